/*
 * Runs GlimorTambriloAudioProcessor and its OverdriveEngine on noise and sine buffers from the
 * dsptest helpers, and checks behaviour at the edges: unprepared or empty blocks, overlong blocks,
 * non-finite and near-overflow input, ramps for bypass, polarity and channel mode, the fractional
 * delay, the drive curve, the limiter ceiling, filter placement and low sample rates. Most tests
 * build two Rig instances whose parameters are set before prepareToPlay, feed them the same input
 * and compare the outputs bit for bit. Several tests read engine fields and meter atomics
 * directly, so they depend on what those public members hold.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

using namespace dsptest;

namespace
{
// exactlyEqual treats -0.0f as zero and NaN as nonzero; a buffer with no channels or no samples
// counts as all zero.
bool allZero (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! juce::exactlyEqual (b.getSample (c, i), 0.0f))
                return false;
    return true;
}

// A prepared processor with a few knobs set before preparing (so no ramp runs at the start).
struct Rig
{
    using Settings = std::vector<std::pair<const char*, float>>;

    // Mono layout first, then each setting, then prepareToPlay, so preparing already finds the
    // targets; setting them after preparing would start ramps in the first blocks.
    explicit Rig (double sampleRate = 44100.0, int samplesPerBlock = 512, const Settings& settings = {},
                  bool mono = false)
        : rate (sampleRate), blockSize (samplesPerBlock)
    {
        if (mono)
            setMono (p);
        for (const auto& [id, value] : settings)
            setParameter (p, id, value);
        p.prepareToPlay (rate, blockSize);
    }

    // Takes the buffer by value and returns the processed copy, so the caller keeps its input for
    // comparison; the prepared blockSize goes to processInBlocks.
    juce::AudioBuffer<float> run (juce::AudioBuffer<float> input)
    {
        processInBlocks (p, input, blockSize);
        return input;
    }

    GlimorTambriloAudioProcessor p;
    double rate;
    int blockSize;
};

//==============================================================================
TEST (SignalChain, SilenceWhenUnpreparedOrEmpty)
{
    juce::MidiBuffer midi;
    GlimorTambriloAudioProcessor p;

    // An unprepared processor must clear the buffer rather than pass the noise through.
    auto before = noise (2, 64, 0.5f);
    p.processBlock (before, midi);
    EXPECT_TRUE (allZero (before)) << "before prepare";

    p.prepareToPlay (48000.0, 64);
    // After releaseResources the processor must act as unprepared again.
    p.releaseResources();
    auto after = noise (2, 64, 0.5f);
    p.processBlock (after, midi);
    EXPECT_TRUE (allZero (after)) << "after releaseResources";

    p.prepareToPlay (48000.0, 64);
    // Two degenerate shapes: two channels with no samples, and no channels with 64 samples.
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    p.processBlock (noSamples, midi);
    p.processBlock (noChannels, midi);
    EXPECT_EQ (p.inputMeterEnvelope.load(), 0.0f);
    // The test relies on cachedDrive staying NaN until the chain first runs, so NaN here shows
    // that neither empty block reached it.
    EXPECT_TRUE (std::isnan (p.engine.cachedDrive)) << "an empty block must not reach the chain";
}

TEST (SignalChain, OverlongBlocksRunAsPreparedSizePieces)
{
    Rig whole (44100.0, 512, { { ParamIds::ts9DriveKnob, 8.0f } });
    Rig pieces (44100.0, 512, { { ParamIds::ts9DriveKnob, 8.0f } });

    // Loud start, then silence: every piece moves the meters once, so the pieces' lengths show.
    auto input = noise (2, 1300, 0.9f);
    // Samples 400 to 1299 are cleared on both channels, leaving 400 loud samples first.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::clear (input.getWritePointer (c, 400), 900);

    auto a = input, b = input;
    juce::MidiBuffer midi;
    // 1300 samples against a prepared size of 512, so the processor must split the block itself.
    whole.p.processBlock (a, midi);

    // The same split done by hand, 512 + 512 + 276 = 1300. Each piece wraps b's memory at an
    // offset, so processing writes into b in place.
    for (const auto& [start, length] : { std::pair { 0, 512 }, { 512, 512 }, { 1024, 276 } })
    {
        juce::AudioBuffer<float> piece (b.getArrayOfWritePointers(), 2, start, length);
        pieces.p.processBlock (piece, midi);
    }

    EXPECT_TRUE (bitIdentical (a, b));
    EXPECT_EQ (whole.p.inputMeterEnvelope.load(), pieces.p.inputMeterEnvelope.load());
    EXPECT_EQ (whole.p.outputMeterEnvelope.load(), pieces.p.outputMeterEnvelope.load());
    // The last piece is 1300 - 1024 = 276 samples, so the meter coefficient was last computed for
    // that length.
    EXPECT_EQ (whole.p.meterCoefficientBlockSize, 276);
}

TEST (SignalChain, NonFiniteInputBecomesZeroAndOutputStaysFinite)
{
    // Runs fully wet and fully dry, so the dry path must also see the cleaned input.
    for (const auto mix : { 100.0f, 0.0f })
    {
        SCOPED_TRACE (mix);
        Rig rig (48000.0, 256, { { ParamIds::globalMix, mix }, { ParamIds::ts9DriveKnob, 10.0f } });
        auto input = noise (2, 2048, 0.5f);
        // At every 97th index, NaN goes on the left at i and an infinity on the right at i + 1,
        // with the sign set by the parity of i; i = 97 puts NaN at left 97 and +inf at right 98.
        for (int i = 0; i < 2048; i += 97)
        {
            input.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
            input.setSample (1, i + 1 < 2048 ? i + 1 : i, (i & 1) ? std::numeric_limits<float>::infinity()
                                                                   : -std::numeric_limits<float>::infinity());
        }

        const auto out = rig.run (input);
        EXPECT_TRUE (allFinite (out));
        EXPECT_TRUE (std::isfinite (rig.p.inputMeterEnvelope.load()));

        // At mix 0 the output is the input with non-finite samples zeroed: left 97 held NaN and
        // right 98 held +inf, while sample 5 was finite and must pass unchanged.
        if (juce::exactlyEqual (mix, 0.0f))
        {
            EXPECT_EQ (out.getSample (0, 97), 0.0f);
            EXPECT_EQ (out.getSample (1, 98), 0.0f);
            EXPECT_EQ (out.getSample (0, 5), input.getSample (0, 5));
        }
    }
}

// A block of finite samples near the float limit (say from a crashed plug-in upstream) overflows
// the filters before the clipper. What leaves must stay finite, and from the next block on the
// processor must sound exactly like one just prepared.
struct OverflowCase
{
    const char* name;
    float amplitude;
    bool mono;
    // The length of the single bad block; 700 is above the prepared 256 and 5 is far below it.
    int badBlockLength;
    Rig::Settings settings;
};

// gtest finds this overload by argument-dependent lookup and prints a parameter by its name
// instead of its raw bytes.
void PrintTo (const OverflowCase& c, std::ostream* os)
{
    *os << c.name;
}

class OverflowRecovery : public ::testing::TestWithParam<OverflowCase> {};

TEST_P (OverflowRecovery, BadBlockLeavesFiniteAndTheNextSoundsFresh)
{
    const auto& c = GetParam();
    constexpr int blockSize = 256;
    const auto channels = c.mono ? 1 : 2;
    // hit gets the lead-in and the bad block; fresh gets neither and serves as the reference.
    Rig hit (48000.0, blockSize, c.settings, c.mono);
    Rig fresh (48000.0, blockSize, c.settings, c.mono);

    // Leading normal audio first, so the bad block meets a running chain.
    const auto lead = hit.run (noise (channels, 3 * blockSize, 0.5f, 3));
    ASSERT_TRUE (allFinite (lead));

    auto bad = noise (channels, c.badBlockLength, c.amplitude, 5);
    // Forces opposite full peaks on the first two samples, one on each channel in stereo and both
    // on channel 0 in mono.
    bad.setSample (0, 0, c.amplitude);
    bad.setSample (channels - 1, 1, -c.amplitude);
    juce::MidiBuffer midi;
    hit.p.processBlock (bad, midi); // longer than prepared: the processor takes it in pieces
    EXPECT_TRUE (allFinite (bad));

    const auto music = noise (channels, 6 * blockSize, 0.5f, 8);
    // Bit-identical output means that after the bad block hit keeps no trace of either the
    // overflow or the lead-in.
    const auto expected = fresh.run (music);
    const auto got = hit.run (music);
    EXPECT_TRUE (allFinite (got));
    EXPECT_TRUE (bitIdentical (got, expected));
    EXPECT_TRUE (std::isfinite (hit.p.outputMeterEnvelope.load()));
}

// Every stage engaged at once: high input gain and drive, limiter mode 2, channel mode 1, both
// filters, delay, partial mix and flipped polarity.
const std::vector<std::pair<const char*, float>> everythingOn {
    { ParamIds::inputGain, 30.0f }, { ParamIds::ts9DriveKnob, 10.0f }, { ParamIds::ts9BiteKnob, 10.0f },
    { ParamIds::limiterButton, 2.0f }, { ParamIds::channelMode, 1.0f }, { ParamIds::hpfHz, 120.0f },
    { ParamIds::lpfHz, 6000.0f }, { ParamIds::msDelayForPhase, 3.5f }, { ParamIds::globalMix, 60.0f },
    { ParamIds::wetPolarity, 1.0f }
};

// The lambda makes each case's name the test suffix, so the names must stay unique and usable as
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P (NearTheFloatLimit, OverflowRecovery, ::testing::Values (
    OverflowCase { "FloatMaxAt30dB", std::numeric_limits<float>::max(), false, 256,
                   { { ParamIds::inputGain, 30.0f }, { ParamIds::ts9DriveKnob, 5.0f } } },
    OverflowCase { "FloatMaxAt0dB", std::numeric_limits<float>::max(), false, 256, {} },
    OverflowCase { "EverythingOn", 3.4e38f, false, 256, everythingOn },
    OverflowCase { "FiltersAfterTheClipper", 3.4e38f, false, 256,
                   { { ParamIds::inputGain, 30.0f }, { ParamIds::filterButton, 1.0f }, { ParamIds::hpfHz, 80.0f },
                     { ParamIds::lpfHz, 9000.0f } } },
    OverflowCase { "Mono", 3.4e38f, true, 256, { { ParamIds::inputGain, 30.0f }, { ParamIds::limiterButton, 1.0f } } },
    OverflowCase { "HostBlockInPieces", 1.0e37f, false, 700, { { ParamIds::inputGain, 30.0f } } },
    OverflowCase { "ShortBlock", 3.4e38f, false, 5, { { ParamIds::inputGain, 30.0f } } }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (SignalChain, StateLoadPassesAudioThroughAndStillMeters)
{
    Rig rig (48000.0, 256, { { ParamIds::ts9DriveKnob, 10.0f }, { ParamIds::inputGain, 6.0f } });
    // While stateLoading is set, the audio must pass through untouched except that non-finite
    // samples become zero, and the meters must keep running.
    rig.p.stateLoading = true;

    auto input = noise (2, 512, 0.25f);
    input.setSample (1, 10, std::numeric_limits<float>::quiet_NaN());
    const auto out = rig.run (input);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            EXPECT_EQ (out.getSample (c, i), (c == 1 && i == 10) ? 0.0f : input.getSample (c, i));

    EXPECT_GT (rig.p.outputMeterLevel.load(), 0.0f);
    EXPECT_GT (rig.p.inputMeterEnvelope.load(), rig.p.outputMeterEnvelope.load()) << "input meter after +6 dB";
}

TEST (SignalChain, GlobalMixZeroGivesTheInputExactly)
{
    // Mix 0 must return the input bit for bit even with drive, limiter and a 3 ms delay set, so
    // the dry path takes neither the delay nor any gain.
    Rig rig (44100.0, 512, { { ParamIds::globalMix, 0.0f }, { ParamIds::ts9DriveKnob, 10.0f },
                             { ParamIds::limiterButton, 2.0f }, { ParamIds::msDelayForPhase, 3.0f } });
    const auto input = noise (2, 4096, 0.8f);
    EXPECT_TRUE (bitIdentical (rig.run (input), input));
}

TEST (SignalChain, BypassFadesToTheDryInputAndBack)
{
    // 441-sample blocks are 10 ms at 44.1 kHz, so block indices double as time marks.
    Rig bypassed (44100.0, 441, { { ParamIds::ts9DriveKnob, 7.0f } });
    Rig running (44100.0, 441, { { ParamIds::ts9DriveKnob, 7.0f } });
    const auto input = noise (2, 441 * 20, 0.5f);

    // 2 blocks processing, bypass on for 6 blocks, then off again.
    auto a = input, b = input;
    juce::MidiBuffer midi;
    // Both rigs get the same blocks; only bypassed switches bypassOn, on at block 2 and off at
    // block 8.
    for (int block = 0; block < 20; ++block)
    {
        if (block == 2)  setParameter (bypassed.p, ParamIds::bypassOn, 1.0f);
        if (block == 8)  setParameter (bypassed.p, ParamIds::bypassOn, 0.0f);
        juce::AudioBuffer<float> pa (a.getArrayOfWritePointers(), 2, block * 441, 441);
        juce::AudioBuffer<float> pb (b.getArrayOfWritePointers(), 2, block * 441, 441);
        bypassed.p.processBlock (pa, midi);
        running.p.processBlock (pb, midi);
    }

    const int onStart = 2 * 441, offStart = 8 * 441;
    for (int c = 0; c < 2; ++c)
    {
        // Sample 879 after the switch still differs and everything from 880 on matches, so the
        // fade lasts 880 samples, about 20 ms.
        EXPECT_NE (a.getSample (c, onStart + 879), input.getSample (c, onStart + 879));
        for (int i = onStart + 880; i < offStart; ++i)
            ASSERT_EQ (a.getSample (c, i), input.getSample (c, i)) << i;

        // The chain kept running while bypassed: once faded back it is the never-bypassed output.
        EXPECT_NE (a.getSample (c, offStart + 879), b.getSample (c, offStart + 879));
        for (int i = offStart + 880; i < 20 * 441; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << i;
    }
}

TEST (SignalChain, PolarityFlipsOverItsRamp)
{
    Rig flipped (44100.0, 512);
    Rig plain (44100.0, 512);
    // Set after preparing, so the flip ramps instead of jumping.
    setParameter (flipped.p, ParamIds::wetPolarity, 1.0f);

    const auto input = sine (2, 6000, 0.3f, 330.0, 44100.0);
    const auto a = flipped.run (input), b = plain.run (input);

    for (int i = 0; i < 6000; ++i)
    {
        // A 2205-step ramp from +1 to -1: sample i is scaled by 1 - 2(i + 1)/2205, so i = 0 gives
        // about 0.99909, and from i = 2204 on the factor is -1.
        const auto polarity = i < 2204 ? 1.0f - 2.0f * (float) (i + 1) / 2205.0f : -1.0f;
        ASSERT_NEAR (a.getSample (0, i), polarity * b.getSample (0, i), 1e-4f) << i;
    }
}

TEST (SignalChain, DelayIsFractionalAndRateDependent)
{
    for (const auto& [rate, delay] : { std::pair { 44100.0, 264.6f }, { 48000.0, 288.0f } })
    {
        SCOPED_TRACE (rate);
        Rig delayed (rate, 512, { { ParamIds::msDelayForPhase, 6.0f } });
        Rig direct (rate, 512);
        // Set before preparing, so the delay ramp already sits at its target; 6 ms is 264.6
        // samples at 44.1 kHz and 288 at 48 kHz.
        EXPECT_FLOAT_EQ (delayed.p.engine.delayRamp.getCurrentValue(), delay);

        const auto input = noise (2, 3000, 0.4f);
        const auto a = delayed.run (input), b = direct.run (input);
        const auto whole = (int) std::floor (delay);
        const auto frac = delay - (float) whole;

        // Channel 1 is expected to be linear interpolation of the undelayed output; at 44.1 kHz
        // whole is 264 and frac about 0.6, so a[i] is about 0.4·b[i-264] + 0.6·b[i-265], and at 48
        // kHz frac is 0, giving an exact shift of 288.
        for (int i = whole + 1; i < 3000; ++i)
        {
            const auto v1 = b.getSample (1, i - whole), v2 = b.getSample (1, i - whole - 1);
            ASSERT_NEAR (a.getSample (1, i), v1 + frac * (v2 - v1), 1e-6f) << i;
        }
    }
}

//==============================================================================
struct DriveCase
{
    // A drive knob value and the engine values it must produce: pre-gain target, compressor
    // threshold, makeup gain and compressor output gain.
    float drive, preGain, threshold, makeup, gain;
};

class DriveValues : public ::testing::TestWithParam<DriveCase> {};

TEST_P (DriveValues, FollowTheDriveCurve)
{
    const auto c = GetParam();
    Rig rig (48000.0, 128, { { ParamIds::ts9DriveKnob, c.drive } });
    auto silence = juce::AudioBuffer<float> (2, 128);
    silence.clear();
    // One silent block makes the engine read the drive and compute its derived values.
    rig.run (silence);

    const auto& e = rig.p.engine;
    EXPECT_NEAR (e.preGainTarget, c.preGain, 1e-3f);
    EXPECT_NEAR (e.compressorThreshold, c.threshold, 1e-4f);
    EXPECT_NEAR (e.makeupGain, c.makeup, 1e-4f);
    EXPECT_NEAR (e.compressorOutputGain, c.gain, 1e-4f);
    EXPECT_FLOAT_EQ (e.compressorInverseThreshold, 1.0f / e.compressorThreshold);
    EXPECT_EQ (e.cachedDrive, c.drive);
}

// At 0 the pre-gain, makeup and output gain are unity; as drive rises, pre-gain and output gain
// grow while threshold and makeup fall.
INSTANTIATE_TEST_SUITE_P (Knob, DriveValues, ::testing::Values (
    DriveCase { 0.0f, 1.0f, 0.70795f, 1.0f, 1.0f },
    DriveCase { 5.0f, 4.4033f, 0.53088f, 0.7392f, 1.33352f },
    DriveCase { 10.0f, 36.216f, 0.39811f, 0.3819f, 1.77828f }));

//==============================================================================
class LimiterCeiling : public ::testing::TestWithParam<float> {};

TEST_P (LimiterCeiling, NothingAboveTheClipLevelLeavesOnceOn)
{
    // +30 dB in, +30 dB out, level 24 and full drive push the signal far past the clip level.
    Rig rig (44100.0, 512, { { ParamIds::inputGain, 30.0f }, { ParamIds::outputGain, 30.0f },
                             { ParamIds::ts9LevelKnob, 24.0f }, { ParamIds::ts9DriveKnob, 10.0f } });
    setParameter (rig.p, ParamIds::limiterButton, GetParam()); // switched on: its on ramp runs first

    auto input = noise (2, 44100, 1.0f, 3);
    // A full-scale left sample every 50 samples keeps peaks arriving all through the second.
    for (int i = 0; i < 44100; i += 50)
        input.setSample (0, i, 1.0f);
    const auto out = rig.run (input);

    // The mix after the limiter adds at most one rounding step of a full-scale sample.
    const auto bound = std::nextafter (limiterClipLevel, 2.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 1104; i < 44100; ++i)
            ASSERT_LE (std::abs (out.getSample (c, i)), bound) << c << " " << i;
}

INSTANTIATE_TEST_SUITE_P (Modes, LimiterCeiling, ::testing::Values (1.0f, 2.0f));

TEST (SignalChain, LimiterSampleNeverExceedsTheClipLevel)
{
    OverdriveEngine e;
    // A fixed seed makes the random stream repeatable.
    juce::Random random (5);
    for (const auto w : { 0.0f, 0.4f, 1.0f })
        for (int i = 0; i < 20000; ++i)
        {
            // Left spans ±40 and right ±2, so the channels differ widely and the left goes far
            // past the clip level.
            auto l = (random.nextFloat() * 2.0f - 1.0f) * 40.0f, r = (random.nextFloat() * 2.0f - 1.0f) * 2.0f;
            // The same engine runs 20000 samples for each of three w values, so the limiter state
            // carries over between them.
            e.processLimiterSample (l, r, true, OverdriveEngine::limiterReleaseCoefficient (2, 44100.0f), w, 1.0f);
            ASSERT_LE (std::abs (l), limiterClipLevel);
            ASSERT_LE (std::abs (r), limiterClipLevel);
        }
}

//==============================================================================
TEST (SignalChain, DualMonoFollowsEachChannelAlone)
{
    const Rig::Settings settings {
        { ParamIds::channelMode, 1.0f }, { ParamIds::ts9DriveKnob, 10.0f }, { ParamIds::limiterButton, 2.0f },
        { ParamIds::inputGain, 12.0f }, { ParamIds::outputGain, 20.0f } };

    Rig withLoudLeft (44100.0, 512, settings), withSilentLeft (44100.0, 512, settings);
    auto input = noise (2, 8192, 0.05f, 11);
    auto silentLeft = input;
    // The left channel becomes a ±1 square wave with 100-sample half periods, while the copy keeps
    // only the quiet right channel.
    for (int i = 0; i < 8192; ++i)
        input.setSample (0, i, (i / 100) % 2 == 0 ? 1.0f : -1.0f);
    silentLeft.clear (0, 0, 8192);

    const auto a = withLoudLeft.run (input), b = withSilentLeft.run (silentLeft);
    // With channelMode 1 the right output must not depend on the left at all, down to the bit.
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i;

    // Linked, the loud left channel pulls the right one down.
    Rig linked (44100.0, 512, { { ParamIds::ts9DriveKnob, 10.0f }, { ParamIds::limiterButton, 2.0f },
                                { ParamIds::inputGain, 12.0f }, { ParamIds::outputGain, 20.0f } });
    const auto c = linked.run (input);
    // RMS over the second half, after the gains settle; the linked right channel must come out
    // below 80% of the dual-mono right channel.
    EXPECT_LT (c.getRMSLevel (1, 4096, 4096), 0.8f * a.getRMSLevel (1, 4096, 4096));
}

TEST (SignalChain, SwitchingToLinkedStartsFromTheSmallerChannelGain)
{
    OverdriveParameters values;
    values.channelMode = 1.0f;
    values.drive = 10.0f;
    values.limiter = 1.0f;
    values.inputGain = 12.0f;
    values.outputGain = 20.0f;

    OverdriveEngine e;
    e.prepare (44100.0, 512, values);

    // Turns on denormal flushing for this scope, since the engine is driven here without the
    // processor.
    juce::ScopedNoDenormals noDenormals;
    auto input = noise (2, 512, 0.05f, 11);
    // A loud left and a quiet right channel, so the two channels' gains differ before the switch.
    for (int i = 0; i < 512; ++i)
        input.setSample (0, i, 1.0f);
    OverdrivePeaks peaks;
    e.process (values, input.getWritePointer (0), input.getWritePointer (1), 512, peaks);

    ASSERT_NE (e.compressorGainLeft, e.compressorGainRight);
    ASSERT_NE (e.limiterGainLeft, e.limiterGainRight);
    // The smaller gain is the one reducing more, which is the loud channel's.
    const auto compressor = juce::jmin (e.compressorGainLeft, e.compressorGainRight);
    const auto limiter = juce::jmin (e.limiterGainLeft, e.limiterGainRight);

    // An empty block applies the new targets only.
    values.channelMode = 0.0f;
    e.process (values, input.getWritePointer (0), input.getWritePointer (1), 0, peaks);
    EXPECT_EQ (e.dualMono, 0);
    EXPECT_EQ (e.compressorGainLinked, compressor);
    EXPECT_EQ (e.limiterGainLinked, limiter);
    // 1014 steps of the channel-mode crossfade remain, about 23 ms at 44.1 kHz.
    EXPECT_EQ (rampSteps (e.dualMonoRamp), 1014);
    EXPECT_EQ (e.dualMonoRamp.getTargetValue(), 0.0f);

    // And back: both channels start from the linked gains.
    values.channelMode = 1.0f;
    e.process (values, input.getWritePointer (0), input.getWritePointer (1), 0, peaks);
    EXPECT_EQ (e.compressorGainLeft, compressor);
    EXPECT_EQ (e.compressorGainRight, compressor);
    EXPECT_EQ (e.limiterGainRight, limiter);
}

TEST (SignalChain, MonoIgnoresChannelModeAndLeavesNoRampRunning)
{
    // Both rigs use a mono layout (the last argument), and only channelMode differs.
    Rig stereoMode (44100.0, 256, { { ParamIds::channelMode, 0.0f }, { ParamIds::ts9DriveKnob, 9.0f },
                                    { ParamIds::limiterButton, 2.0f }, { ParamIds::inputGain, 10.0f } }, true);
    Rig dualMode (44100.0, 256, { { ParamIds::channelMode, 1.0f }, { ParamIds::ts9DriveKnob, 9.0f },
                                  { ParamIds::limiterButton, 2.0f }, { ParamIds::inputGain, 10.0f } }, true);
    ASSERT_EQ (stereoMode.p.getTotalNumInputChannels(), 1);

    const auto input = noise (1, 4096, 0.9f);
    // In mono the stored channel mode must make no difference to the output.
    EXPECT_TRUE (bitIdentical (stereoMode.run (input), dualMode.run (input)));

    // A stored "Dual Mono" in a mono layout must not keep the ramped path busy.
    EXPECT_FALSE (dualMode.p.engine.anyRampSmoothing());
    EXPECT_EQ (dualMode.p.engine.dualMonoRamp.getTargetValue(), 0.0f);
}

//==============================================================================
TEST (SignalChain, FiltersOffPassTheSectionUnchanged)
{
    // With both filters off the section is exact identity, so its position cannot matter.
    Rig pre (48000.0, 512, { { ParamIds::filterButton, 0.0f }, { ParamIds::ts9DriveKnob, 6.0f } });
    Rig post (48000.0, 512, { { ParamIds::filterButton, 1.0f }, { ParamIds::ts9DriveKnob, 6.0f } });
    // Both on ramps already sit at 0, so nothing fades a filter in.
    EXPECT_EQ (pre.p.engine.hpfOnRamp.getCurrentValue(), 0.0f);
    EXPECT_EQ (pre.p.engine.lpfOnRamp.getCurrentValue(), 0.0f);

    const auto input = noise (2, 8192, 0.7f);
    EXPECT_TRUE (bitIdentical (pre.run (input), post.run (input)));
}

// Energy at one frequency over the buffer's second half.
double magnitudeAt (const juce::AudioBuffer<float>& b, int channel, double frequency, double rate)
{
    const auto n = b.getNumSamples();
    double re = 0.0, im = 0.0;
    for (int i = n / 2; i < n; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / rate;
        re += b.getSample (channel, i) * std::cos (phase);
        im += b.getSample (channel, i) * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / (n - n / 2);
}

TEST (SignalChain, FilterPlacementDecidesWhatTheClipperSees)
{
    // A loud 100 Hz tone and a high-pass at 3 kHz: before the pedal it leaves the clipper almost
    // nothing to distort; after it, the clipper's high harmonics pass.
    const double rate = 48000.0;
    const auto settings = [] (float placement) {
        return Rig::Settings {
            { ParamIds::hpfHz, 3000.0f }, { ParamIds::filterButton, placement }, { ParamIds::ts9DriveKnob, 10.0f } };
    };
    // 480-sample blocks are 10 ms at 48 kHz.
    Rig pre (rate, 480, settings (0.0f)), post (rate, 480, settings (1.0f));
    const auto input = sine (2, 48000, 0.9f, 100.0, rate);
    const auto a = pre.run (input), b = post.run (input);

    // 3100 Hz is the 31st harmonic of 100 Hz, above the 3 kHz cutoff; post must beat pre by 100
    // times and also exceed 1e-3 outright.
    const auto harmonicPre = magnitudeAt (a, 0, 3100.0, rate);
    const auto harmonicPost = magnitudeAt (b, 0, 3100.0, rate);
    EXPECT_GT (harmonicPost, 100.0 * harmonicPre);
    EXPECT_GT (harmonicPost, 1e-3);
}
//==============================================================================
TEST (SignalChain, NoSubnormalLeavesAfterNoiseThenLongSilence)
{
    Rig rig (48000.0, 512, { { ParamIds::hpfHz, 30.0f }, { ParamIds::lpfHz, 9000.0f },
                             { ParamIds::limiterButton, 1.0f }, { ParamIds::msDelayForPhase, 2.5f } });
    auto loud = noise (2, 48000, 0.8f);
    // One second of loud noise fills every filter, delay and envelope state.
    rig.run (loud);

    juce::AudioBuffer<float> silence (2, 48000);
    // Then ten seconds of silence, checked once per second while those states decay toward zero,
    // where subnormals would appear.
    for (int second = 0; second < 10; ++second)
    {
        silence.clear();
        const auto out = rig.run (silence);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_NE (std::fpclassify (out.getSample (c, i)), FP_SUBNORMAL) << second << " " << i;
    }
}

TEST (SignalChain, HighCutoffsAtLowSampleRatesStayStable)
{
    for (const auto rate : { 8000.0, 22050.0, 32000.0 })
        for (const auto placement : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (juce::String (rate) + " " + juce::String (placement));
            // Both cutoffs at 20 kHz, above Nyquist at every rate tried (4, 11.025 and 16 kHz).
            Rig rig (rate, 256, { { ParamIds::hpfHz, 20000.0f }, { ParamIds::lpfHz, 20000.0f },
                                  { ParamIds::filterButton, placement } });
            const auto out = rig.run (noise (2, (int) rate, 0.5f));
            EXPECT_TRUE (allFinite (out));
            // A peak below 4 on input of amplitude 0.5 rules out a filter running away.
            EXPECT_LT (out.getMagnitude (0, out.getNumSamples()), 4.0f);
        }
}
TEST (SignalChain, At8000HzBlocksUseThePreparedRate)
{
    GlimorTambriloAudioProcessor p;
    p.setRateAndBufferSizeDetails (8000.0, 256); // as a host does before preparing
    p.prepareToPlay (8000.0, 256);

    // Set after preparing, so the new values must be picked up while the blocks run.
    setParameter (p, ParamIds::lpfHz, 15000.0f);
    setParameter (p, ParamIds::msDelayForPhase, 3.0f);
    auto input = noise (2, 4096, 0.5f);
    processInBlocks (p, input, 256);

    // 15 kHz is clamped to 3920 Hz, which is 0.49 times the 8 kHz rate.
    EXPECT_FLOAT_EQ (p.engine.appliedLpfFrequency, 3920.0f) << "never above Nyquist";
    EXPECT_FLOAT_EQ (p.engine.delayRamp.getTargetValue(), 24.0f) << "3 ms at 8000 Hz";
    // The meter coefficients must be computed for the prepared rate.
    EXPECT_EQ (p.meterCoefficientSampleRate, 8000.0);
    EXPECT_TRUE (allFinite (input));
}
} // namespace
