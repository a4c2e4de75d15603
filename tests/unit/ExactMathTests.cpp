/*
 * Runs the vector tanh and cube root through ExactMath's own checks and compares them with the
 * standard functions. A parameterised suite crosses two functions, two vector widths and denormals
 * kept or flushed into eight modes. Each mode sweeps its mismatch counts near the branch edges and
 * over two strided samples of all 32-bit patterns. One test asks whether this platform chose the
 * vector ports, and another applies each function in place to many offsets and lengths of a
 * 64-value block. The port tests skip when the build has no vector ports.
 */
#include "processor/ExactMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The vector tanh and cube root against std::tanh and std::cbrt. Every one of the 2^32 inputs is
// checked by the tambrilo_exact_math_check tool; here a dense sample and every branch edge, in both
// vector widths and with denormals both kept and flushed (the audio thread flushes them).
namespace
{
using Function = ExactMath::Function;
using Width = ExactMath::Width;

// One parameter set for the suite; its name also becomes the test's name through the lambda passed
// to the instantiation.
struct Mode
{
    const char* name;
    Function function;
    Width width;
    bool flushDenormals;
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo (const Mode& mode, std::ostream* os)
{
    *os << mode.name;
}

class ExactMathPort : public ::testing::TestWithParam<Mode>
{
protected:
    void SetUp() override
    {
        if (! ExactMath::hasVectorPorts())
            GTEST_SKIP() << "no vector ports in this build: the standard functions are used";
    }
};

TEST_P (ExactMathPort, MatchesTheStandardFunctionOnEveryBranchEdgeAndADenseSample)
{
    const auto mode = GetParam();
    // The guard lives for the whole test body, so in a flushing mode all three counts run with
    // denormals flushed; it restores the previous mode when it is destroyed.
    std::unique_ptr<juce::ScopedNoDenormals> flush;
    if (mode.flushDenormals)
        flush = std::make_unique<juce::ScopedNoDenormals>();

    EXPECT_EQ (ExactMath::countMismatchesNearEdges (mode.function, 4096, mode.width), 0u);

    constexpr std::uint32_t step = 4099;
    // Samples are 4099 apart: (2^32 / 4099) + 1 gives 1047809 samples, and 1047809 × 4099 just
    // passes 2^32, so the sample reaches across the whole 32-bit range.
    EXPECT_EQ (ExactMath::countMismatches (mode.function, 0, step, (1ull << 32) / step + 1, mode.width), 0u);
    // A second lattice with another odd stride: 65536 samples 65537 apart from 1234567 also span
    // the 32-bit range, but hit bit patterns the first sweep misses.
    EXPECT_EQ (ExactMath::countMismatches (mode.function, 1234567, 65537, 65536, mode.width), 0u);
}

INSTANTIATE_TEST_SUITE_P (Modes, ExactMathPort, ::testing::Values (
    Mode { "TanhWidest", Function::tanh, Width::widest, false },
    Mode { "TanhWidestFlushingDenormals", Function::tanh, Width::widest, true },
    Mode { "TanhFourLanes", Function::tanh, Width::fourLanes, false },
    Mode { "TanhFourLanesFlushingDenormals", Function::tanh, Width::fourLanes, true },
    Mode { "CbrtWidest", Function::cbrt, Width::widest, false },
    Mode { "CbrtWidestFlushingDenormals", Function::cbrt, Width::widest, true },
    Mode { "CbrtFourLanes", Function::cbrt, Width::fourLanes, false },
    Mode { "CbrtFourLanesFlushingDenormals", Function::cbrt, Width::fourLanes, true }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (ExactMath, VectorPortsAreChosenOnThisPlatform)
{
    if (! ExactMath::hasVectorPorts())
        GTEST_SKIP() << "no vector ports in this build";

    EXPECT_TRUE (ExactMath::vectorPortMatchesStd (Function::tanh));
    EXPECT_TRUE (ExactMath::vectorPortMatchesStd (Function::cbrt));
}

// Blocks of every length and alignment, the tail lanes included, give what the standard function
// gives per value, with or without the vector port, and leave the neighbouring values alone.
TEST (ExactMath, BlocksOfAnyLengthAndAlignment)
{
    // The fixed seed keeps the block the same on every run, so a failing index can be reproduced.
    juce::Random random (7);
    std::vector<float> input (64);
    for (auto& x : input)
        x = (random.nextFloat() - 0.5f) * std::pow (2.0f, (float) random.nextInt ({ -30, 6 }));
    // The infinity, negative zero and NaN sit early in the block, so the short blocks and the
    // offsets from 0 to 7 reach them.
    input[5] = std::numeric_limits<float>::infinity();
    input[9] = -0.0f;
    input[13] = std::numeric_limits<float>::quiet_NaN();

    const auto check = [&] (Function function, bool useVectorPort, int offset, int count)
    {
        SCOPED_TRACE (testing::Message() << "cbrt " << (function == Function::cbrt) << " vector " << useVectorPort
                                         << " offset " << offset << " count " << count);
        // Each call starts again from a fresh copy, so values outside the block can be compared
        // with their input.
        auto values = input;
        ExactMath::apply (function, values.data() + offset, count, useVectorPort);

        for (int i = 0; i < (int) values.size(); ++i)
        {
            const auto x = input[(size_t) i];
            const auto inside = i >= offset && i < offset + count;
            const auto expected = ! inside ? x : function == Function::tanh ? std::tanh (x) : std::cbrt (x);
            // memcmp compares bits, so a +0.0 in place of -0.0 fails. NaNs are compared with isnan
            // alone, because their payloads need not match.
            ASSERT_TRUE (std::memcmp (&values[(size_t) i], &expected, sizeof (float)) == 0
                         || (std::isnan (values[(size_t) i]) && std::isnan (expected)))
                << "at " << i;
        }
    };

    for (const auto function : { Function::tanh, Function::cbrt })
        for (const auto useVectorPort : { false, ExactMath::hasVectorPorts() })
            for (int offset = 0; offset < 8; ++offset)
                for (int count = 0; offset + count + 1 < (int) input.size(); ++count)
                    check (function, useVectorPort, offset, count);
}
} // namespace
