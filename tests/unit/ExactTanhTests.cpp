#include "processor/ExactTanh.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The vector tanh against std::tanh. Every one of the 2^32 inputs is checked by the
// tambrilo_tanh_check tool; here a dense sample and every branch edge, in both vector widths and
// with denormals both kept and flushed (the audio thread flushes them).
namespace
{
using Width = ExactTanh::Width;

struct Mode
{
    const char* name;
    Width width;
    bool flushDenormals;
};

class ExactTanhPort : public ::testing::TestWithParam<Mode>
{
protected:
    void SetUp() override
    {
        if (! ExactTanh::hasVectorPort())
            GTEST_SKIP() << "no vector port in this build: std::tanh is used";
    }
};

TEST_P (ExactTanhPort, MatchesStdTanhOnEveryBranchEdgeAndADenseSample)
{
    const auto mode = GetParam();
    std::unique_ptr<juce::ScopedNoDenormals> flush;
    if (mode.flushDenormals)
        flush = std::make_unique<juce::ScopedNoDenormals>();

    EXPECT_EQ (ExactTanh::countMismatchesNearEdges (4096, mode.width), 0u);

    constexpr std::uint32_t step = 4099;
    EXPECT_EQ (ExactTanh::countMismatches (0, step, (1ull << 32) / step + 1, mode.width), 0u);
    EXPECT_EQ (ExactTanh::countMismatches (1234567, 65537, 65536, mode.width), 0u);
}

INSTANTIATE_TEST_SUITE_P (Modes, ExactTanhPort, ::testing::Values (
    Mode { "Widest", Width::widest, false },
    Mode { "WidestFlushingDenormals", Width::widest, true },
    Mode { "FourLanes", Width::fourLanes, false },
    Mode { "FourLanesFlushingDenormals", Width::fourLanes, true }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (ExactTanh, VectorPortIsChosenOnThisPlatform)
{
    if (! ExactTanh::hasVectorPort())
        GTEST_SKIP() << "no vector port in this build";

    EXPECT_TRUE (ExactTanh::vectorPortMatchesStdTanh());
}

// Blocks of every length and alignment, the tail lanes included, give what std::tanh gives per
// value, with or without the vector port, and leave the neighbouring values alone.
TEST (ExactTanh, BlocksOfAnyLengthAndAlignment)
{
    juce::Random random (7);
    std::vector<float> input (64);
    for (auto& x : input)
        x = (random.nextFloat() - 0.5f) * std::pow (2.0f, (float) random.nextInt ({ -30, 6 }));
    input[5] = std::numeric_limits<float>::infinity();
    input[9] = -0.0f;
    input[13] = std::numeric_limits<float>::quiet_NaN();

    for (const auto useVectorPort : { false, ExactTanh::hasVectorPort() })
    {
        for (int offset = 0; offset < 8; ++offset)
        {
            for (int count = 0; offset + count + 1 < (int) input.size(); ++count)
            {
                SCOPED_TRACE (testing::Message() << "vector " << useVectorPort << " offset " << offset << " count " << count);
                auto values = input;
                ExactTanh::apply (values.data() + offset, count, useVectorPort);

                for (int i = 0; i < (int) values.size(); ++i)
                {
                    const auto inside = i >= offset && i < offset + count;
                    const auto expected = inside ? std::tanh (input[(size_t) i]) : input[(size_t) i];
                    ASSERT_TRUE (std::memcmp (&values[(size_t) i], &expected, sizeof (float)) == 0
                                 || (std::isnan (values[(size_t) i]) && std::isnan (expected)))
                        << "at " << i;
                }
            }
        }
    }
}
} // namespace
