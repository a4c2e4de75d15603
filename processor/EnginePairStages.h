#pragma once

#include "EngineBlockValues.h"

#include <juce_audio_basics/juce_audio_basics.h> // JUCE_USE_SSE_INTRINSICS

#include <limits>

// The vectorised path's building blocks (used by EngineVector*.cpp): left and right of one
// sample in the two low lanes of an SSE register, a "pair", and the filters, smoothers and value
// reads that work on pairs. Each repeats a formula of EngineStageMath.h lane by lane with its
// operations in the same order; packed single-precision operations round exactly like scalar ones,
// so every lane computes what the per-sample path computes.

#if JUCE_USE_SSE_INTRINSICS
#include <emmintrin.h>

namespace overdrive::pairs
{
using Pair = __m128;

inline Pair loadPair (const float* p) noexcept  { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))); }
inline void storePair (float* p, Pair v) noexcept { _mm_store_sd (reinterpret_cast<double*> (p), _mm_castps_pd (v)); }
inline Pair splat (float v) noexcept { return _mm_set1_ps (v); }
inline Pair add (Pair a, Pair b) noexcept { return _mm_add_ps (a, b); }
inline Pair sub (Pair a, Pair b) noexcept { return _mm_sub_ps (a, b); }
inline Pair mul (Pair a, Pair b) noexcept { return _mm_mul_ps (a, b); }

// mask ? a : b, lane by lane.
inline Pair select (Pair mask, Pair a, Pair b) noexcept { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); }

inline Pair absolute (Pair v) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), v); }

// Lanes whose value is not finite become 0, like the scalar sanitising.
inline Pair finiteOrZero (Pair v) noexcept
{
    return _mm_and_ps (v, _mm_cmple_ps (absolute (v), splat (std::numeric_limits<float>::max())));
}

//==============================================================================
// A block value as the loops need it: the sample's value in every lane (for a pair), four
// consecutive samples (for a channel, four at a time), or two consecutive samples each twice (for
// interleaved pairs, two at a time). A steady value is the same register throughout, which the
// compiler keeps out of the loop.
inline Pair pairAt (SteadyValue v, int) noexcept { return splat (v.value); }
inline Pair pairAt (RampedValue v, int i) noexcept { return splat (v.at (i)); }
inline Pair fourAt (SteadyValue v, int) noexcept { return splat (v.value); }
inline Pair fourAt (RampedValue v, int i) noexcept { return _mm_loadu_ps (v.from (i)); }
inline Pair twoAt (SteadyValue v, int) noexcept { return splat (v.value); }
inline Pair twoAt (RampedValue v, int i) noexcept { const auto p = loadPair (v.from (i)); return _mm_unpacklo_ps (p, p); }

//==============================================================================
// The largest finite magnitude of everything added, as keepLargestFinite() keeps it.
struct LargestFinite
{
    Pair lanes = _mm_setzero_ps();

    void add (Pair v) noexcept
    {
        const auto a = absolute (v);
        lanes = _mm_max_ps (lanes, _mm_and_ps (a, _mm_cmple_ps (a, splat (std::numeric_limits<float>::max()))));
    }

    void mergeInto (float& peak) const noexcept
    {
        alignas (16) float values[4];
        _mm_store_ps (values, lanes);
        for (auto value : values)
            keepLargestFinite (peak, value);
    }
};

// smoothCompressorGain() without a branch, on lane 0: both candidates are computed exactly as
// there and one is kept, since the choice can flip too often to predict.
struct CompressorSmoother
{
    Pair attack, attackComplement, release, releaseComplement;

    CompressorSmoother (float a, float r) noexcept
        : attack (splat (a)), attackComplement (splat (1.0f - a)), release (splat (r)), releaseComplement (splat (1.0f - r))
    {
    }

    Pair step (Pair state, float target) const noexcept
    {
        const auto t = _mm_set1_ps (target);
        const auto up = _mm_add_ss (_mm_mul_ss (state, attack), _mm_mul_ss (t, attackComplement));
        const auto down = _mm_add_ss (_mm_mul_ss (state, release), _mm_mul_ss (t, releaseComplement));
        return select (_mm_cmpgt_ss (state, t), up, down);
    }
};

// limiterState() without a branch, on lane 0, for a release coefficient r and its complement 1 - r.
inline Pair limiterStep (Pair state, float target, Pair release, Pair releaseComplement) noexcept
{
    const auto t = _mm_set1_ps (target);
    const auto blended = _mm_add_ss (_mm_mul_ss (releaseComplement, t), _mm_mul_ss (release, state));
    return select (_mm_cmpgt_ss (state, t), t, blended);
}

//==============================================================================
// The framework's transposed direct form II biquad in every lane, its operation order kept.
struct BiquadLanes
{
    Pair b0, b1, b2, a1, a2, s1, s2;

    Pair process (Pair x) noexcept
    {
        const auto y = add (mul (b0, x), s1);
        s1 = add (sub (mul (b1, x), mul (a1, y)), s2);
        s2 = sub (mul (b2, x), mul (a2, y));
        return y;
    }
};

// One biquad on a pair of channels. Through an identity filter (see refreshIdentityFlags) x comes
// out as x + 0, what the framework's filter gives from its zero state, and the state stays as loaded.
struct PairBiquad : BiquadLanes
{
    float* state;
    bool identity;

    void load (const float* c, float* stateToUse, bool isIdentity) noexcept
    {
        b0 = splat (c[0]); b1 = splat (c[1]); b2 = splat (c[2]); a1 = splat (c[3]); a2 = splat (c[4]);
        state = stateToUse;
        identity = isIdentity;
        s1 = loadPair (state);
        s2 = loadPair (state + 2);
    }

    Pair through (Pair x) noexcept { return identity ? add (x, _mm_setzero_ps()) : process (x); }

    void save() const noexcept
    {
        storePair (state, s1);
        storePair (state + 2, s2);
    }
};

// Two biquads side by side on the same input, left and right of the first in the low lanes and
// of the second in the high lanes.
struct TwinBiquad : BiquadLanes
{
    float* firstState;
    float* secondState;

    void load (const float* c, const float* d, float* first, float* second) noexcept
    {
        const auto twin = [] (float u, float w) { return _mm_setr_ps (u, u, w, w); };
        b0 = twin (c[0], d[0]); b1 = twin (c[1], d[1]); b2 = twin (c[2], d[2]);
        a1 = twin (c[3], d[3]); a2 = twin (c[4], d[4]);
        firstState = first;
        secondState = second;
        s1 = _mm_movelh_ps (loadPair (first), loadPair (second));
        s2 = _mm_movelh_ps (loadPair (first + 2), loadPair (second + 2));
    }

    void save() const noexcept
    {
        storePair (firstState, s1);
        storePair (secondState, _mm_movehl_ps (s1, s1));
        storePair (firstState + 2, s2);
        storePair (secondState + 2, _mm_movehl_ps (s2, s2));
    }
};

// The framework's TPT state-variable filter on a pair of channels.
struct PairSvf
{
    Pair g, h, gr, s1, s2;
    float* state;

    void load (float* stateToUse) noexcept
    {
        state = stateToUse;
        s1 = loadPair (state);
        s2 = loadPair (state + 2);
    }

    void retune (const SvfCoefficients& k) noexcept
    {
        g = splat (k.g);
        h = splat (k.h);
        gr = splat (k.g + k.r2);
    }

    template <bool highPass>
    Pair process (Pair x) noexcept
    {
        const auto yHP = mul (h, sub (sub (x, mul (s1, gr)), s2));
        const auto yBP = add (mul (yHP, g), s1);
        s1 = add (mul (yHP, g), yBP);
        const auto yLP = add (mul (yBP, g), s2);
        s2 = add (mul (yBP, g), yLP);
        return highPass ? yHP : yLP;
    }

    void save() const noexcept
    {
        storePair (state, s1);
        storePair (state + 2, s2);
    }
};

// The high-pass/low-pass section in either place: weight is 1 - placement before the pedal and
// the placement after it.
struct PairFilterSection
{
    PairSvf high, low;

    void load (float* highState, float* lowState) noexcept
    {
        high.load (highState);
        low.load (lowState);
    }

    void retune (const FilterSegment& segment) noexcept
    {
        high.retune (segment.highPass);
        low.retune (segment.lowPass);
    }

    Pair process (Pair x, Pair hpfOn, Pair lpfOn, Pair weight) noexcept
    {
        const auto h = high.process<true> (x);
        const auto u = add (x, mul (hpfOn, sub (h, x)));
        const auto v = low.process<false> (u);
        return add (x, mul (sub (add (u, mul (lpfOn, sub (v, u))), x), weight));
    }

    void save() const noexcept
    {
        high.save();
        low.save();
    }
};
} // namespace overdrive::pairs
#endif
