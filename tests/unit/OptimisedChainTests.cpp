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

} // namespace
