#include "ExactMath.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#if (defined (__x86_64__) || defined (__i386__)) && defined (__SSE2__) && defined (__GNUC__)
 #define TAMBRILO_EXACT_VECTOR_PORTS 1
#else
 #define TAMBRILO_EXACT_VECTOR_PORTS 0
#endif

namespace
{
using Function = ExactMath::Function;
using Width = ExactMath::Width;

bool sameResult (float a, float b) noexcept
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

float standard (Function f, float x) noexcept
{
    return f == Function::tanh ? std::tanh (x) : std::cbrt (x);
}

#if TAMBRILO_EXACT_VECTOR_PORTS
typedef float Float4 __attribute__ ((vector_size (16)));
typedef std::int32_t Int4 __attribute__ ((vector_size (16)));
typedef std::uint32_t Bits4 __attribute__ ((vector_size (16)));
typedef double Double4 __attribute__ ((vector_size (32)));
typedef std::int64_t Long4 __attribute__ ((vector_size (32)));
typedef float Float8 __attribute__ ((vector_size (32)));
typedef std::int32_t Int8 __attribute__ ((vector_size (32)));
typedef std::uint32_t Bits8 __attribute__ ((vector_size (32)));
typedef double Double8 __attribute__ ((vector_size (64)));
typedef std::int64_t Long8 __attribute__ ((vector_size (64)));

template <typename F, typename I, typename B, typename D, typename L>
struct Lanes
{
    using Float = F;
    using Int = I;
    using Bits = B;
    using Double = D;
    using Long = L;
};

using Lanes4 = Lanes<Float4, Int4, Bits4, Double4, Long4>;
using Lanes8 = Lanes<Float8, Int8, Bits8, Double8, Long8>;

// Both ports follow the C library's scalar code (glibc's tanhf, expm1f, cbrtf, frexpf and
// scalbnf): every lane runs every branch and keeps the one the scalar code would take for it.
// Each kept value comes from the same operations, in the same precision and order and on the
// same constants, so it rounds the same way, under flush-to-zero too. The operations must stay
// separate roundings: the project builds without floating-point contraction, and the AVX2
// variant enables no FMA.

// tanhf with its expm1f. Only expm1's branches that tanh can reach are kept: its argument is
// -2|x| for |x| in [2^-55, 1) and 2|x| for |x| in [1, 22).
// expm1's constants, as the bit patterns the C library stores.
constexpr float invLn2 = 0x1.715476p+0f;    // 0x3fb8aa3b
constexpr float ln2Hi = 0x1.62e3p-1f;       // 0x3f317180
constexpr float ln2Lo = 0x1.2fefa2p-17f;    // 0x3717f7d1
constexpr float q1 = -0x1.111112p-5f;       // 0xbd088889
constexpr float q2 = 0x1.a01a02p-10f;       // 0x3ad00d01
constexpr float q3 = -0x1.4ce19ap-14f;      // 0xb8a670cd
constexpr float q4 = 0x1.0cfca8p-18f;       // 0x36867e54
constexpr float q5 = -0x1.afdb76p-23f;      // 0xb457edbb
constexpr float tinyValue = 0x1.4484cp-100f; // 1.0e-30, 0x0da24260

template <typename V>
[[gnu::always_inline]] inline void tanhLanes (typename V::Float& x) noexcept
{
    using F = typename V::Float;
    using I = typename V::Int;
    using B = typename V::Bits;

    const auto bits = (B) x;
    const auto signBit = bits & 0x80000000u;
    const auto ix = (I) (bits & 0x7fffffffu); // non-negative, so signed compares order it
    const auto ax = (F) ix;

    const auto atLeastOne = ix >= 0x3f800000;
    const auto tiny = ix < 0x24000000;
    const auto saturated = ix >= 0x41b00000;
    const auto notFinite = ix >= 0x7f800000;

    // expm1's argument: 2|x| from 1 up, -2|x| below it.
    const auto a = (F) ((B) (ax + ax) | ((B) ~atLeastOne & 0x80000000u));
    const auto ha = (I) ((B) a & 0x7fffffffu);

    // Argument reduction a = k ln2 + (hi - lo). Between 0.5 ln2 and 1.5 ln2 the only multiple
    // tanh reaches is k = -1; below 0.5 ln2 k = 0. For both, the general formulas give exactly
    // the scalar code's hi and lo (a - (-ln2Hi) is a + ln2Hi; a - 0 is a).
    const auto half = (F) (((B) a & 0x80000000u) | (B) (F {} + 0.5f));
    auto scaled = a * invLn2 + half;
    scaled = ((scaled > -256.0f) & (scaled < 256.0f)) ? scaled : F {}; // keeps the conversion defined in unused lanes
    auto k = __builtin_convertvector (scaled, I);
    k = ha < 0x3f851592 ? I {} - 1 : k;
    k = ha <= 0x3eb17218 ? I {} : k;

    const auto t = __builtin_convertvector (k, F);
    const auto hi = a - t * ln2Hi;
    const auto lo = t * ln2Lo;
    const auto r = hi - lo;
    const auto c = (hi - r) - lo;

    const auto hfx = 0.5f * r;
    const auto hxs = r * hfx;
    const auto r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
    const auto t3 = 3.0f - r1 * hfx;
    const auto e = hxs * ((r1 - t3) / (6.0f - r * t3));

    // The ways back from the reduced argument, each exactly as the scalar code writes it.
    const auto noScale = r - (r * e - hxs);
    const auto e2 = (r * (e - c) - c) - hxs;
    const auto minusOne = 0.5f * (r - e2) - 0.5f;

    const auto exponentStep = (B) (k << 23);
    const auto twoToMinusK = (F) ((B) (127 - k) << 23);
    const auto scaledWide = (F) ((B) (1.0f - (e2 - r)) + exponentStep) - 1.0f;
    const auto scaledMid = (F) ((B) ((1.0f - twoToMinusK) - (e2 - r)) + exponentStep); // 1 - 2^-k is exact
    const auto scaledHigh = (F) ((B) ((r - (e2 + twoToMinusK)) + 1.0f) + exponentStep);

    auto em1 = k < 23 ? scaledMid : scaledHigh;
    em1 = ((k <= -2) | (k > 56)) ? scaledWide : em1;
    em1 = k == -1 ? minusOne : em1;
    em1 = k == 0 ? noScale : em1;
    em1 = ha < 0x33000000 ? a : em1;

    // tanh: 1 - 2/(t + 2) from 1 up, -t/(t + 2) below; one division serves both.
    const auto numerator = atLeastOne ? F {} + 2.0f : (F) ((B) em1 ^ 0x80000000u);
    const auto quotient = numerator / (em1 + 2.0f);
    auto z = atLeastOne ? 1.0f - quotient : quotient;
    z = saturated ? F {} + (1.0f - tinyValue) : z;
    z = (F) ((B) z ^ signBit);

    z = tiny ? x * (1.0f + x) : z;
    const auto signedOne = (F) ((B) (F {} + 1.0f) | signBit);
    x = notFinite ? 1.0f / x + signedOne : z;
}

// cbrtf over every float, with frexpf's reduction and scalbnf's scaling (whose results here are
// always normal, so scaling is an exponent add).
constexpr double cbrt2 = 1.2599210498948731648;
constexpr double squareCbrt2 = 1.5874010519681994748;

template <typename V>
[[gnu::always_inline]] inline void cbrtLanes (typename V::Float& x) noexcept
{
    using F = typename V::Float;
    using I = typename V::Int;
    using B = typename V::Bits;
    using D = typename V::Double;
    using L = typename V::Long;

    const auto ix = (I) ((B) x & 0x7fffffffu);
    const auto passThrough = (ix == 0) | (ix >= 0x7f800000); // zero, infinity, NaN: x + x

    // frexpf (|x|): subnormals are first lifted by 2^25.
    const auto subnormal = ix < 0x00800000;
    const auto lifted = (B) (subnormal ? (F) ix * 0x1p25f : (F) ix);
    const auto exponent = (I) ((lifted & 0x7fffffffu) >> 23) - 126 + (subnormal ? I {} - 25 : I {});
    const auto mantissa = (F) ((lifted & 0x807fffffu) | 0x3f000000u);

    const auto m = __builtin_convertvector (mantissa, D);
    const auto u = __builtin_convertvector (0.492659620528969547 + (0.697570460207922770 - 0.191502161678719066 * m) * m, F);
    const auto t2 = u * u * u;
    const auto ud = __builtin_convertvector (u, D);
    const auto t2d = __builtin_convertvector (t2, D);

    // exponent / 3 and exponent % 3 as C computes them, rounding towards zero.
    auto third = __builtin_convertvector (exponent, F) / 3.0f;
    third = ((third > -256.0f) & (third < 256.0f)) ? third : F {}; // keeps the conversion defined in unused lanes
    const auto quotient = __builtin_convertvector (third, I);
    const auto remainder = __builtin_convertvector (exponent - quotient * 3, L);

    auto factor = D {} + squareCbrt2;
    factor = remainder == 1 ? D {} + cbrt2 : factor;
    factor = remainder == 0 ? D {} + 1.0 : factor;
    factor = remainder == -1 ? D {} + 1.0 / cbrt2 : factor;
    factor = remainder == -2 ? D {} + 1.0 / squareCbrt2 : factor;

    auto ym = __builtin_convertvector ((ud * (t2d + (m + m))) / ((t2d + t2d) + m) * factor, F);
    ym = x > 0.0f ? ym : (F) ((B) ym ^ 0x80000000u);
    const auto scaled = (F) ((B) ym + (B) (quotient << 23));
    x = passThrough ? x + x : scaled;
}

template <Function function, typename V>
[[gnu::always_inline]] inline void applyInPlace (float* values) noexcept
{
    typename V::Float x;
    std::memcpy (&x, values, sizeof x);
    if constexpr (function == Function::tanh)
        tanhLanes<V> (x);
    else
        cbrtLanes<V> (x);
    std::memcpy (values, &x, sizeof x);
}

// The last fewer-than-four values, through a padded vector.
template <Function function>
[[gnu::always_inline]] inline void applyToTail (float* values, int count) noexcept
{
    float padded[4] {};
    std::memcpy (padded, values, sizeof (float) * (size_t) count);
    applyInPlace<function, Lanes4> (padded);
    std::memcpy (values, padded, sizeof (float) * (size_t) count);
}

template <Function function>
void applyFourLanes (float* values, int count) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        applyInPlace<function, Lanes4> (values + i);

    if (i < count)
        applyToTail<function> (values + i, count - i);
}

template <Function function>
[[gnu::target ("avx2")]] void applyEightLanes (float* values, int count) noexcept
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        applyInPlace<function, Lanes8> (values + i);

    for (; i + 4 <= count; i += 4)
        applyInPlace<function, Lanes4> (values + i);

    if (i < count)
        applyToTail<function> (values + i, count - i);
}

using BlockFunction = void (*) (float*, int) noexcept;

bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

BlockFunction blockFunction (Function function, Width width) noexcept
{
    static const bool wide = processorHasAvx2();
    const auto eight = wide && width == Width::widest;

    if (function == Function::tanh)
        return eight ? applyEightLanes<Function::tanh> : applyFourLanes<Function::tanh>;

    return eight ? applyEightLanes<Function::cbrt> : applyFourLanes<Function::cbrt>;
}
#endif

std::uint64_t countMismatchesIn (Function function, const std::uint32_t* patterns, int count, Width width) noexcept
{
    float in[256], out[256];
    std::uint64_t mismatches = 0;

    for (int start = 0; start < count; start += 256)
    {
        const auto n = count - start < 256 ? count - start : 256;
        std::memcpy (in, patterns + start, sizeof (float) * (size_t) n);
        std::memcpy (out, in, sizeof (float) * (size_t) n);
        ExactMath::applyVectorPort (function, out, n, width);

        for (int i = 0; i < n; ++i)
            if (! sameResult (out[i], standard (function, in[i])))
                ++mismatches;
    }

    return mismatches;
}

bool probeMatches (Function function) noexcept
{
    return ExactMath::hasVectorPorts()
        && ExactMath::countMismatches (function, 0, 65521, 65551) == 0
        && ExactMath::countMismatchesNearEdges (function, 64) == 0;
}
} // namespace

bool ExactMath::hasVectorPorts() noexcept
{
    return TAMBRILO_EXACT_VECTOR_PORTS != 0;
}

bool ExactMath::vectorPortMatchesStd (Function function) noexcept
{
    static const bool tanhMatches = probeMatches (Function::tanh);
    static const bool cbrtMatches = probeMatches (Function::cbrt);
    return function == Function::tanh ? tanhMatches : cbrtMatches;
}

void ExactMath::apply (Function function, float* values, int count, bool useVectorPort) noexcept
{
    if (useVectorPort)
    {
        applyVectorPort (function, values, count);
        return;
    }

    for (int i = 0; i < count; ++i)
        values[i] = standard (function, values[i]);
}

void ExactMath::applyVectorPort (Function function, float* values, int count, Width width) noexcept
{
   #if TAMBRILO_EXACT_VECTOR_PORTS
    blockFunction (function, width) (values, count);
   #else
    (void) function;
    (void) values;
    (void) count;
    (void) width;
   #endif
}

std::uint64_t ExactMath::countMismatches (Function function, std::uint32_t first, std::uint32_t step,
                                          std::uint64_t count, Width width) noexcept
{
    std::uint32_t patterns[1024];
    std::uint64_t mismatches = 0;
    auto pattern = first;

    while (count > 0)
    {
        const auto n = count < 1024 ? (int) count : 1024;
        for (int i = 0; i < n; ++i, pattern += step)
            patterns[i] = pattern;

        mismatches += countMismatchesIn (function, patterns, n, width);
        count -= (std::uint64_t) n;
    }

    return mismatches;
}

std::uint64_t ExactMath::countMismatchesNearEdges (Function function, std::uint32_t radius, Width width) noexcept
{
    // Magnitudes where a branch of tanh or of its expm1 (whose argument is 2|x|) changes, and
    // where cbrt's reduction and scaling change.
    std::uint32_t centres[16 + 64] = {
        0x00000000u, // zero and the subnormals
        0x00800000u, // smallest normal
        0x24000000u, // 2^-55
        0x32800000u, // expm1's 2^-25
        0x3e317218u, // expm1's 0.5 ln2
        0x3f051592u, // expm1's 1.5 ln2
        0x3f800000u, // 1
        0x4115b844u, // expm1's 27 ln2
        0x41b00000u, // 22
        0x7f7fffffu, // largest finite
        0x7f800000u, // infinity
        0x7fc00000u, // quiet NaN
        0x7fffffffu, // last NaN
        0x3f000000u, 0x40000000u, 0x41000000u // 0.5, 2, 8: cbrt's exponent steps
    };

    // Where expm1's reduction multiple k steps: |2x| = (m - 0.5) ln2.
    for (int m = 1; m <= 64; ++m)
    {
        const auto x = ((float) m - 0.5f) * 0.3465735903f;
        std::memcpy (&centres[16 + m - 1], &x, sizeof x);
    }

    const auto windowLength = 2 * (std::uint64_t) radius + 1;
    std::uint32_t patterns[1024];
    std::uint64_t mismatches = 0;

    for (const auto centre : centres)
    {
        for (const auto sign : { 0u, 0x80000000u })
        {
            int n = 0;
            for (std::uint64_t d = 0; d < windowLength; ++d)
            {
                const auto magnitude = (std::int64_t) centre + (std::int64_t) d - (std::int64_t) radius;
                if (magnitude < 0 || magnitude > 0x7fffffff)
                    continue;

                patterns[n++] = sign | (std::uint32_t) magnitude;
                if (n == 1024)
                {
                    mismatches += countMismatchesIn (function, patterns, n, width);
                    n = 0;
                }
            }

            mismatches += countMismatchesIn (function, patterns, n, width);
        }
    }

    return mismatches;
}
