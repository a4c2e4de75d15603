#pragma once

#include <cstdint>

// tanh and cube root over whole blocks of floats, giving for every input exactly the bits that
// this platform's std::tanh and std::cbrt (float) give.
//
// The vector ports repeat the scalar algorithms of the C library we build against (glibc's
// tanhf with its expm1f, and its cbrtf), the same operations in the same order on the same
// constants, no fused multiply-adds, four or eight values at a time. Whether they really match
// the C library that runs is checked once per process on a dense probe; where one does not
// (another C library or version, another architecture), its caller takes the standard function
// instead, so the result is always what the standard function gives.
struct ExactMath
{
    enum class Function { tanh, cbrt };

    // widest takes eight lanes where the processor has AVX2; fourLanes is the SSE2 code.
    enum class Width { widest, fourLanes };

    // True when this build has the vector ports (x86 with GCC-compatible vector extensions).
    static bool hasVectorPorts() noexcept;

    // True when the function's vector port agrees with the standard function on the probe. The
    // first call runs both probes (a few milliseconds); call it where waiting is allowed, e.g. in
    // prepare.
    static bool vectorPortMatchesStd (Function) noexcept;

    // The function of each value, in place: the vector port when useVectorPort is set (which the
    // caller takes from vectorPortMatchesStd()), the standard function otherwise. Real-time safe.
    static void apply (Function, float* values, int count, bool useVectorPort) noexcept;

    // The vector port alone, whatever the standard function does; requires hasVectorPorts().
    static void applyVectorPort (Function, float* values, int count, Width width = Width::widest) noexcept;

    // Number of bit patterns first, first + step, ... (count of them, wrapping at 2^32) on which
    // the vector port and the standard function differ. NaN results count as equal when both are NaN.
    static std::uint64_t countMismatches (Function, std::uint32_t first, std::uint32_t step, std::uint64_t count,
                                          Width width = Width::widest) noexcept;

    // Mismatches on the regions where the algorithms change branch (zero, subnormals, 2^-55, the
    // reduction and scaling thresholds of expm1, 0.5, 1, 2, 8, 22, infinities, NaNs), both signs,
    // each region radius patterns wide on either side.
    static std::uint64_t countMismatchesNearEdges (Function, std::uint32_t radius, Width width = Width::widest) noexcept;
};
