#pragma once

#include <cstdint>

// tanh over whole blocks of floats, giving for every input exactly the bits that this platform's
// std::tanh (float) gives.
//
// The vector port repeats the scalar algorithm of the C library we build against (glibc's tanhf
// with its expm1f, the same operations in the same order on the same constants, no fused
// multiply-adds), four or eight values at a time. Whether it really matches the C library that
// runs is checked once per process on a dense probe; where it does not (another C library or
// version, another architecture), apply() falls back to std::tanh, so the result is always what
// std::tanh gives.
struct ExactTanh
{
    // True when this build has the vector port (x86 with GCC-compatible vector extensions).
    static bool hasVectorPort() noexcept;

    // True when the vector port agrees with std::tanh on the probe. The first call runs the probe
    // (about a millisecond); call it where allocation and waiting are allowed, e.g. in prepare.
    static bool vectorPortMatchesStdTanh() noexcept;

    // tanh of each value, in place: the vector port when useVectorPort is set (which the caller
    // takes from vectorPortMatchesStdTanh()), std::tanh otherwise. Real-time safe.
    static void apply (float* values, int count, bool useVectorPort) noexcept;

    // The vector port alone, whatever the platform's std::tanh does; requires hasVectorPort().
    // widest takes eight lanes where the processor has AVX2; fourLanes is the SSE2 code.
    enum class Width { widest, fourLanes };
    static void applyVectorPort (float* values, int count, Width width = Width::widest) noexcept;

    // Number of bit patterns first, first + step, ... (count of them, wrapping at 2^32) on which
    // the vector port and std::tanh differ. NaN results count as equal when both are NaN.
    static std::uint64_t countMismatches (std::uint32_t first, std::uint32_t step, std::uint64_t count,
                                          Width width = Width::widest) noexcept;

    // Mismatches on the regions where the algorithm changes branch (zero, subnormals, 2^-55, the
    // reduction and scaling thresholds of expm1, 1, 22, infinities, NaNs), both signs, each
    // region radius patterns wide on either side.
    static std::uint64_t countMismatchesNearEdges (std::uint32_t radius, Width width = Width::widest) noexcept;
};
