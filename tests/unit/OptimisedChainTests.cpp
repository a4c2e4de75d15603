#include "DspTestHelpers.h"

#include <gtest/gtest.h>

using namespace dsptest;

namespace
{
// The optimised chain must give the reference chain's output bit for bit, in steady and ramped
// blocks alike, whatever the parameters do.
struct ChainPair
{
    ChainPair (double rate, int blockSize, const OverdriveParameters& start)
    {
        reference.prepare (rate, blockSize, start);
        optimised.prepare (rate, blockSize, start);
    }

    // Processes one block in both; returns false at the first differing bit.
    bool run (const OverdriveParameters& values, juce::AudioBuffer<float>& input, int channels)
    {
        juce::ScopedNoDenormals noDenormals;
        auto a = input, b = input;
        OverdrivePeaks pa, pb;
        reference.process (values, a.getWritePointer (0), channels == 2 ? a.getWritePointer (1) : nullptr,
                           input.getNumSamples(), pa);
        optimised.process (values, b.getWritePointer (0), channels == 2 ? b.getWritePointer (1) : nullptr,
                           input.getNumSamples(), pb);
        input = b;
        return bitIdentical (a, b) && juce::exactlyEqual (pa.input, pb.input) && juce::exactlyEqual (pa.left, pb.left)
            && juce::exactlyEqual (pa.right, pb.right);
    }

    OverdriveEngine reference { OverdriveEngine::Implementation::reference };
    OverdriveEngine optimised { OverdriveEngine::Implementation::optimised };
};

OverdriveParameters randomParameters (juce::Random& r)
{
    OverdriveParameters v;
    v.inputGain = r.nextFloat() * 60.0f - 30.0f;
    v.drive = r.nextFloat() * 10.0f;
    v.tone = r.nextFloat() * 10.0f;
    v.level = r.nextFloat() * 48.0f - 24.0f;
    v.outputGain = r.nextFloat() * 40.0f - 20.0f;
    v.bypass = r.nextInt (6) == 0 ? 1.0f : 0.0f;
    v.bite = r.nextFloat() * 10.0f;
    v.limiter = (float) r.nextInt (3);
    v.channelMode = (float) r.nextInt (2);
    v.filterPlacement = (float) r.nextInt (2);
    v.hpf = r.nextBool() ? 0.0f : (float) (10 + r.nextInt (2000));
    v.lpf = r.nextBool() ? 20001.0f : (float) (500 + r.nextInt (19500));
    v.polarity = r.nextInt (4) == 0 ? 1.0f : 0.0f;
    v.delayMs = r.nextBool() ? 0.0f : r.nextFloat() * 6.0f;
    v.mix = r.nextBool() ? 100.0f : r.nextFloat() * 100.0f;
    return v;
}

struct Scenario
{
    const char* name;
    double rate;
    int channels, blockSize;
};

class OptimisedChain : public ::testing::TestWithParam<Scenario> {};

TEST_P (OptimisedChain, BitIdenticalToTheReference)
{
    const auto s = GetParam();
    juce::Random random (42);
    auto values = randomParameters (random);
    ChainPair pair (s.rate, s.blockSize, values);

    // Steady stretches longer than the longest ramp between moves, so both paths run often.
    const auto period = juce::jmax (25, (int) (s.rate * 0.125) / s.blockSize);
    int steadyBlocks = 0, rampedBlocks = 0;
    for (int block = 0; block < 400; ++block)
    {
        if (block % period == 0)
            values = randomParameters (random);
        else if (block % period == period / 2)
            values.drive = random.nextFloat() * 10.0f;

        const auto length = block % 7 == 3 ? 1 + random.nextInt (s.blockSize) : s.blockSize;
        const auto loudness = block % 3 == 0 ? 1.0f : 0.05f;
        auto input = noise (s.channels, length, loudness, block + 1);
        if (block % 11 == 0)
            input.setSample (0, length / 2, std::numeric_limits<float>::quiet_NaN());

        (pair.optimised.anyRampSmoothing() ? rampedBlocks : steadyBlocks)++;
        ASSERT_TRUE (pair.run (values, input, s.channels)) << "block " << block;
    }

    EXPECT_GT (steadyBlocks, 100);
    EXPECT_GT (rampedBlocks, 30);
}

INSTANTIATE_TEST_SUITE_P (Layouts, OptimisedChain, ::testing::Values (
    Scenario { "Stereo48k512", 48000.0, 2, 512 },
    Scenario { "Stereo44k64", 44100.0, 2, 64 },
    Scenario { "Mono96k256", 96000.0, 1, 256 },
    Scenario { "Stereo8kOdd", 8000.0, 2, 37 }),
    [] (const auto& param) { return std::string (param.param.name); });

// Hot settings with inputs from far below to far beyond full scale drive the clipper through every
// finite branch of its tanh: tiny arguments, both expm1 ranges and saturation. Inputs near the
// float limit overflow the filters in every block: the chains must silence and restart alike.
struct Extreme
{
    const char* name;
    float amplitude, inputGainDb;
};

void PrintTo (const Extreme& e, std::ostream* os)
{
    *os << e.name;
}

class OptimisedChainAtExtremes : public ::testing::TestWithParam<Extreme> {};

TEST_P (OptimisedChainAtExtremes, BitIdenticalToTheReference)
{
    const auto e = GetParam();
    OverdriveParameters hot;
    hot.drive = 10.0f;
    hot.inputGain = e.inputGainDb;
    hot.bite = 10.0f;
    hot.tone = 10.0f;
    hot.level = 24.0f;
    hot.channelMode = 1.0f;

    auto hotter = hot;
    hotter.drive = 9.0f;
    hotter.limiter = 2.0f;
    hotter.hpf = 40.0f;
    hotter.lpf = 9000.0f;

    ChainPair pair (48000.0, 256, hot);
    constexpr float specials[] = { std::numeric_limits<float>::infinity(), 1.0e32f, -1.0e32f,
                                   std::numeric_limits<float>::denorm_min(), -0.0f, 1.0e-38f };
    int steadyBlocks = 0, rampedBlocks = 0;

    for (int block = 0; block < 120; ++block)
    {
        const auto& values = (block / 30) % 2 == 0 ? hot : hotter;
        auto input = noise (2, 256, e.amplitude, block + 11);
        input.setSample (block % 2, (block * 37) % 256, specials[block % 6]);

        (pair.optimised.anyRampSmoothing() ? rampedBlocks : steadyBlocks)++;
        ASSERT_TRUE (pair.run (values, input, 2)) << "block " << block;
    }

    EXPECT_GT (steadyBlocks, 60);
    EXPECT_GT (rampedBlocks, 5);
}

INSTANTIATE_TEST_SUITE_P (Inputs, OptimisedChainAtExtremes, ::testing::Values (
    Extreme { "NearSilence", 1.0e-30f, 30.0f },
    Extreme { "Tiny", 1.0e-9f, 30.0f },
    Extreme { "Quiet", 1.0e-4f, 0.0f },
    Extreme { "FullScale", 1.0f, 30.0f },
    Extreme { "FarBeyond", 1.0e6f, 30.0f },
    Extreme { "Enormous", 1.0e30f, 30.0f },
    Extreme { "NearFloatLimit", 3.0e38f, 30.0f }),
    [] (const auto& param) { return std::string (param.param.name); });

// One block overflowing the filters, then normal audio: both chains must leave the same finite
// samples and, once the ramps are still, continue exactly as freshly prepared chains do.
struct Overflow
{
    const char* name;
    int channels, badSamples;
    bool rampsRunning;
};

void PrintTo (const Overflow& o, std::ostream* os)
{
    *os << o.name;
}

class OptimisedChainAfterOverflow : public ::testing::TestWithParam<Overflow> {};

TEST_P (OptimisedChainAfterOverflow, BitIdenticalFiniteAndFresh)
{
    const auto o = GetParam();
    constexpr int blockSize = 256;
    OverdriveParameters values;
    values.inputGain = 30.0f;
    values.drive = 8.0f;
    values.limiter = 1.0f;
    values.channelMode = 1.0f;
    values.hpf = 60.0f;
    values.lpf = 8000.0f;
    values.delayMs = 2.0f;
    values.mix = 80.0f;

    ChainPair hit (48000.0, blockSize, values), fresh (48000.0, blockSize, values);

    for (int block = 0; block < 3; ++block)
    {
        auto lead = noise (o.channels, blockSize, 0.5f, block + 1);
        ASSERT_TRUE (hit.run (values, lead, o.channels));
    }

    auto badValues = values;
    if (o.rampsRunning)
    {
        badValues.drive = 3.0f;
        badValues.tone = 9.0f;
        badValues.lpf = 4000.0f;
    }

    // Garbage in the last badSamples of the block, finite all of it.
    auto bad = noise (o.channels, blockSize, 0.5f, 9);
    const auto garbage = noise (o.channels, o.badSamples, std::numeric_limits<float>::max(), 10);
    for (int c = 0; c < o.channels; ++c)
        bad.copyFrom (c, blockSize - o.badSamples, garbage, c, 0, o.badSamples);
    bad.setSample (0, blockSize - o.badSamples, std::numeric_limits<float>::max());

    ASSERT_TRUE (hit.run (badValues, bad, o.channels));
    EXPECT_TRUE (allFinite (bad));

    for (int block = 0; block < 30; ++block)
    {
        const auto music = noise (o.channels, blockSize, 0.5f, block + 20);
        auto got = music, expected = music;
        ASSERT_TRUE (hit.run (badValues, got, o.channels)) << "block " << block;
        ASSERT_TRUE (allFinite (got)) << "block " << block;

        if (! o.rampsRunning)
        {
            ASSERT_TRUE (fresh.run (badValues, expected, o.channels));
            ASSERT_TRUE (bitIdentical (got, expected)) << "block " << block;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Blocks, OptimisedChainAfterOverflow, ::testing::Values (
    Overflow { "WholeStereoBlock", 2, 256, false },
    Overflow { "WholeMonoBlock", 1, 256, false },
    Overflow { "TailOfTheBlock", 2, 40, false },
    Overflow { "WhileRamping", 2, 256, true }),
    [] (const auto& param) { return std::string (param.param.name); });

// A channel that overflows to NaN before the compressor makes its gains NaN. The reference passes
// that on through a gain's weight of 0 (0 x NaN) and restarts the chain after the block, even when
// the delay still holds the NaN at the block's end. The optimised chain leaves a gain whose weight
// is 0 alone, so it must run every gain in such a block, steady or ramping.
struct LevelOverflow
{
    const char* name;
    float channelMode, delayMs;
    int channel, first, last;   // the overflowing samples of one block
    bool ramping;
};

void PrintTo (const LevelOverflow& o, std::ostream* os)
{
    *os << o.name;
}

class OptimisedChainWhenOneChannelOverflows : public ::testing::TestWithParam<LevelOverflow> {};

TEST_P (OptimisedChainWhenOneChannelOverflows, BitIdenticalToTheReference)
{
    const auto o = GetParam();
    OverdriveParameters values;
    values.channelMode = o.channelMode;
    values.delayMs = o.delayMs;
    values.inputGain = 30.0f;
    values.drive = 8.0f;
    values.limiter = 1.0f;
    ChainPair pair (48000.0, 256, values);

    for (int block = 0; block < 12; ++block)
    {
        if (o.ramping)
            values.drive = block % 2 == 0 ? 7.0f : 8.0f;

        auto input = noise (2, 256, 0.5f, block + 1);
        if (block == 4)
            for (int i = o.first; i <= o.last; ++i)
                input.setSample (o.channel, i, 3.0e38f);

        ASSERT_TRUE (pair.run (values, input, 2)) << "block " << block;
        ASSERT_EQ (pair.optimised.anyRampSmoothing(), o.ramping);
    }
}

INSTANTIATE_TEST_SUITE_P (Blocks, OptimisedChainWhenOneChannelOverflows, ::testing::Values (
    LevelOverflow { "DualMonoLeft", 1.0f, 0.0f, 0, 100, 139, false },
    LevelOverflow { "DualMonoLeftRamping", 1.0f, 0.0f, 0, 100, 139, true },
    LevelOverflow { "LinkedRightIntoTheDelay", 0.0f, 6.0f, 1, 220, 255, false },
    LevelOverflow { "LinkedRightIntoTheDelayRamping", 0.0f, 6.0f, 1, 220, 255, true }),
    [] (const auto& param) { return std::string (param.param.name); });

} // namespace
