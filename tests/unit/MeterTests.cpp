/*
 * Tests the processor's level meters: the dB-to-position scale, the per-block envelope update and
 * its decay coefficient, the audio-thread path from processed blocks to the atomic envelope and
 * level fields, the timer-driven idle decay, and how audioActive follows the host transport. The
 * idle tests share a fixture that seeds all four meter atomics and both timestamps, so
 * decayMetersWhenIdle is driven with explicit times from a known start.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

using namespace dsptest;

namespace
{
TEST (Meters, PositionScale)
{
    // At and below -80 dB the position is 0, and at 0 dB and above it is 1, with -24 dB at the
    // midpoint 0.5; each value must match meterPositionFromDb within 1e-5.
    const std::pair<float, float> cases[] {
        { -100.0f, 0.0f }, { -80.0f, 0.0f }, { -60.0f, 0.178571f }, { -30.0f, 0.446429f }, { -24.0f, 0.5f },
        { -18.0f, 0.625f }, { -6.0f, 0.875f }, { 0.0f, 1.0f }, { 6.0f, 1.0f },
        { -79.99f, 0.0f } // below 0.0005 snaps to 0
    };

    for (const auto& [dB, position] : cases)
    {
        SCOPED_TRACE (dB);
        EXPECT_NEAR (GlimorTambriloAudioProcessor::meterPositionFromDb (dB), position, 1e-5f);
    }

    // NaN must map to 0 rather than spread into the meter.
    EXPECT_EQ (GlimorTambriloAudioProcessor::meterPositionFromDb (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (Meters, EnvelopeJumpsUpAndDecaysPerBlock)
{
    GlimorTambriloAudioProcessor p;
    // At 48 kHz a 480-sample block lasts 10 ms, so the expected per-block coefficient is exp(-0.01
    // / 0.1), about 0.905.
    const auto c = p.meterDecayCoefficient (48000.0, 480);
    EXPECT_FLOAT_EQ (c, (float) std::exp (-0.01 / (double) 0.1f));
    // A sample rate of 1 or a block of 0 samples must give a coefficient of exactly 1, so nothing
    // decays.
    EXPECT_EQ (p.meterDecayCoefficient (1.0, 480), 1.0f);
    EXPECT_EQ (p.meterDecayCoefficient (48000.0, 0), 1.0f);

    float envelope = 0.5f, level = 0.0f;
    // A peak above the envelope replaces it at once (0.5 jumps to 1), and the level becomes the
    // position of that peak, which is 1 at 0 dB.
    GlimorTambriloAudioProcessor::updateMeter (envelope, level, 1.0f, c);
    EXPECT_EQ (envelope, 1.0f);
    EXPECT_EQ (level, 1.0f);

    // NaN, negative and zero peaks are all treated as silence, so the envelope only decays, from 1
    // to c.
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), -1.0f, 0.0f })
    {
        float e = 1.0f, l = 0.0f;
        GlimorTambriloAudioProcessor::updateMeter (e, l, bad, c);
        EXPECT_FLOAT_EQ (e, c) << "a bad peak counts as silence";
    }

    float held = 0.25f, heldLevel = 0.0f;
    // With a coefficient of 1 and a silent peak, the envelope stays where it is.
    GlimorTambriloAudioProcessor::updateMeter (held, heldLevel, 0.0f, 1.0f);
    EXPECT_EQ (held, 0.25f);
}

TEST (Meters, FullScaleThenSilenceThroughTheProcessor)
{
    GlimorTambriloAudioProcessor p;
    setParameter (p, ParamIds::globalMix, 0.0f); // output = input, so both meters see the same peaks
    p.prepareToPlay (48000.0, 480);

    juce::AudioBuffer<float> full (2, 480), silence (2, 480);
    full.clear();
    silence.clear();
    // One full-scale sample anywhere in the block is enough to drive both meters to 1.
    full.setSample (0, 10, 1.0f);
    processInBlocks (p, full, 480);
    EXPECT_EQ (p.inputMeterLevel.load(), 1.0f);
    EXPECT_EQ (p.outputMeterLevel.load(), 1.0f);

    auto expected = 1.0f;
    const auto c = p.meterDecayCoefficient (48000.0, 480);
    // Each silent 480-sample block multiplies the output envelope by c exactly once, and the level
    // stays the position of the envelope expressed in dB.
    for (int block = 0; block < 5; ++block)
    {
        processInBlocks (p, silence, 480);
        expected = c * expected;
        EXPECT_FLOAT_EQ (p.outputMeterEnvelope.load(), expected);
        EXPECT_FLOAT_EQ (p.outputMeterLevel.load(),
                         GlimorTambriloAudioProcessor::meterPositionFromDb (20.0f * std::log10 (expected)));
    }
    // After five blocks the envelope is exp(-0.1)^5, about 0.607.
    EXPECT_NEAR (expected, std::pow (std::exp (-0.1f), 5.0f), 1e-5f);
}

//==============================================================================
// The timer step, driven with explicit times.
struct IdleMeters : ::testing::Test
{
    // Every idle test starts with both meters lit, audio marked active, and both the last block
    // and the last decay at t = 1000 s.
    void SetUp() override
    {
        p.inputMeterEnvelope = 1.0f;
        p.outputMeterEnvelope = 0.5f;
        p.inputMeterLevel = 1.0f;
        p.outputMeterLevel = 0.9f;
        p.audioActive = true;
        p.lastProcessTime = start;
        p.lastMeterDecayTime = start;
    }

    GlimorTambriloAudioProcessor p;
    const double start = 1000.0;
};

TEST_F (IdleMeters, BlocksArrivingHoldTheMeters)
{
    for (int tick = 1; tick <= 10; ++tick)
    {
        // Ticks come 16 ms apart while the last block is always 10 ms old, so the meters stay held
        // even though the decay timestamp moves to each tick.
        const auto now = start + tick * 0.016;
        p.lastProcessTime = now - 0.01; // a block every 10 ms
        p.decayMetersWhenIdle (now);
        EXPECT_EQ (p.inputMeterEnvelope.load(), 1.0f);
        EXPECT_EQ (p.lastMeterDecayTime.load(), now);
        EXPECT_TRUE (p.audioActive.load());
    }
}

TEST_F (IdleMeters, FallAfter50msAndGoInactiveAfter200ms)
{
    // At 49 ms since the last block the meters are still inside the 50 ms hold, so nothing decays.
    p.decayMetersWhenIdle (start + 0.049);
    EXPECT_EQ (p.inputMeterEnvelope.load(), 1.0f);

    p.decayMetersWhenIdle (start + 0.065);
    // The decay step is the 16 ms since the 49 ms tick, because held ticks also advance
    // lastMeterDecayTime; with the 0.15 s time constant this gives exp(-0.016 / 0.15), about
    // 0.899.
    const auto g = (float) std::exp (-0.016 / 0.15);
    EXPECT_NEAR (p.inputMeterEnvelope.load(), g, 1e-6f);
    EXPECT_NEAR (p.outputMeterEnvelope.load(), 0.5f * g, 1e-6f);
    EXPECT_FLOAT_EQ (p.inputMeterLevel.load(),
                     GlimorTambriloAudioProcessor::meterPositionFromDb (20.0f * std::log10 (p.inputMeterEnvelope.load())));
    EXPECT_TRUE (p.audioActive.load());

    // audioActive stays true until 200 ms have passed since the last block and turns false at
    // exactly 200 ms.
    p.decayMetersWhenIdle (start + 0.199);
    EXPECT_TRUE (p.audioActive.load());
    p.decayMetersWhenIdle (start + 0.2);
    EXPECT_FALSE (p.audioActive.load());
}

TEST_F (IdleMeters, ALateTickDecaysByOneTimeConstantAtMost)
{
    // The 5 s gap is capped at one time constant, so the envelope falls to exp(-1), about 0.368,
    // rather than to almost nothing.
    p.decayMetersWhenIdle (start + 5.0);
    EXPECT_NEAR (p.inputMeterEnvelope.load(), std::exp (-1.0f), 1e-6f);
}

TEST_F (IdleMeters, UnknownLastDecayUsesOneFrame)
{
    // A last-decay time of 0 counts as unknown, and the step falls back to one 60 Hz frame, 1/60
    // s.
    p.lastMeterDecayTime = 0.0;
    p.decayMetersWhenIdle (start + 0.1);
    EXPECT_NEAR (p.inputMeterEnvelope.load(), (float) std::exp (-(1.0 / 60.0) / 0.15), 1e-6f);
}

TEST_F (IdleMeters, TinyEnvelopesClearAllFour)
{
    // Envelopes this small must be cleared outright after one step, along with both levels, rather
    // than be left to decay forever.
    p.inputMeterEnvelope = 1.05e-5f;
    p.outputMeterEnvelope = 2e-6f;
    p.decayMetersWhenIdle (start + 0.1);
    EXPECT_EQ (p.inputMeterEnvelope.load(), 0.0f);
    EXPECT_EQ (p.outputMeterEnvelope.load(), 0.0f);
    EXPECT_EQ (p.inputMeterLevel.load(), 0.0f);
    EXPECT_EQ (p.outputMeterLevel.load(), 0.0f);
}

//==============================================================================
struct StoppedTransport : juce::AudioPlayHead
{
    // Reports only the playing flag and leaves every other position field unset.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }

    bool playing = false;
};

TEST (Meters, AudioActiveFollowsTheTransport)
{
    GlimorTambriloAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();

    // With no play head set, processing a block marks audio as active.
    processInBlocks (p, block, 64);
    EXPECT_TRUE (p.audioActive.load()) << "no play head counts as running";

    StoppedTransport transport;
    p.setPlayHead (&transport);
    processInBlocks (p, block, 64);
    EXPECT_FALSE (p.audioActive.load());

    transport.playing = true;
    processInBlocks (p, block, 64);
    EXPECT_TRUE (p.audioActive.load());
    // Detach the play head before the local transport goes out of scope.
    p.setPlayHead (nullptr);
}
} // namespace
