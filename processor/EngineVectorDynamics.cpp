#include "EngineVectorPath.h"

#include "ExactMath.h"

// The vectorised path's dynamics: the drive compressor with the clipper, and the output limiter.
// Both depend on the signal's levels only through targets that need no state, so the targets of
// the whole block come first (the compressor's cube roots taken together), then the gains'
// recursion, then the outputs.

#if JUCE_USE_SSE_INTRINSICS
using namespace overdrive;
using namespace overdrive::pairs;

namespace
{
// Stereo or dual mono: a gain whose weight is exactly 0 throughout the block cannot reach the
// output, and every switch of the channel mode re-seeds it from the other gains, so it is left
// alone (for the compressor's, see runStereoCompressor). While the mode ramps, every gain runs.
bool mayReachOutput (SteadyValue dualMonoWeight, float weightThatExcludes) noexcept
{
    return ! juce::exactlyEqual (dualMonoWeight.value, weightThatExcludes);
}

bool mayReachOutput (RampedValue dualMonoWeight, float weightThatExcludes) noexcept
{
    return dualMonoWeight.moving() || ! juce::exactlyEqual (dualMonoWeight.at (0), weightThatExcludes);
}
} // namespace

// The compressor's target gains of a block depend on the levels alone, so they are computed
// ahead of the recursive smoothing, with the cube roots of all samples above the threshold taken
// together: what compressorTarget() computes, with the cube root deferred.
template <typename Values>
void OverdriveEngine::VectorPath<Values>::computeCompressorTargets (CompressorLevel which, float* targets) noexcept
{
    const auto threshold = engine.compressorThreshold, inverse = engine.compressorInverseThreshold;
    float* roots = dynamics + 3 * engine.blockCapacity;
    int* indices = engine.compressorIndices.data();
    int count = 0;

    for (int i = 0; i < n; ++i)
    {
        const auto levelLeft = compressorLevel (work[2 * i]);
        const auto levelRight = compressorLevel (work[2 * i + 1]);
        const auto level = which == CompressorLevel::left    ? levelLeft
                         : which == CompressorLevel::right   ? levelRight
                                                             : juce::jmax (levelLeft, levelRight);
        if (level <= threshold)
        {
            targets[i] = 1.0f;
            continue;
        }

        const auto ratio = level * inverse;
        roots[count] = ratio * ratio;
        indices[count++] = i;
    }

    ExactMath::apply (ExactMath::Function::cbrt, roots, count, engine.useVectorCbrt);

    for (int j = 0; j < count; ++j)
        targets[indices[j]] = juce::jlimit (0.0f, 1.0f, 1.0f / roots[j]);
}

// processDriveCompressorSample() over the block, then the clipper's tanh, which is not recursive:
// the whole block at once, both channels in the same vectors.
template <typename Values>
void OverdriveEngine::VectorPath<Values>::runCompressorAndClipper() noexcept
{
    if (stereo)
    {
        runStereoCompressor();
    }
    else
    {
        const auto gain = engine.compressorOutputGain;
        const auto preGain = values.preGain;
        const CompressorSmoother smoother (engine.compressorAttack, engine.compressorRelease);
        float* targets = dynamics;
        computeCompressorTargets (CompressorLevel::left, targets);

        auto s = splat (engine.compressorGainLeft);
        for (int i = 0; i < n; ++i)
        {
            s = smoother.step (s, targets[i]);
            work[2 * i] = work[2 * i] * gain * _mm_cvtss_f32 (s) * preGain.at (i);
        }
        engine.compressorGainLeft = _mm_cvtss_f32 (s);
    }

    ExactMath::apply (ExactMath::Function::tanh, work, 2 * n, engine.useVectorTanh);
}

template <typename Values>
void OverdriveEngine::VectorPath<Values>::runStereoCompressor() noexcept
{
    auto& e = engine;
    const auto gain = e.compressorOutputGain;
    const auto preGain = values.preGain, weight = values.dualMonoWeight;
    const CompressorSmoother smoother (e.compressorAttack, e.compressorRelease);
    float* targetLeft = dynamics;
    float* targetRight = targetLeft + e.blockCapacity;
    float* targetLinked = targetRight + e.blockCapacity;

    // Its weight of 0 keeps a gain from the output only while the gain is a number. A NaN level
    // (the filters before overflowed) turns gains NaN; the per-sample path passes that on (0 x NaN)
    // and restarts the chain after the block. Such a block runs every gain.
    const auto everyGain = ! allFinite (work, 2 * n);
    const auto useLinked = everyGain || mayReachOutput (weight, 1.0f);
    const auto useOwn = everyGain || mayReachOutput (weight, 0.0f);
    auto sLinked = splat (e.compressorGainLinked), sLeft = splat (e.compressorGainLeft), sRight = splat (e.compressorGainRight);

    if (useLinked)
        computeCompressorTargets (CompressorLevel::linked, targetLinked);

    if (useOwn)
    {
        computeCompressorTargets (CompressorLevel::left, targetLeft);
        computeCompressorTargets (CompressorLevel::right, targetRight);
    }

    // One loop per combination of gains in use, so no test sits in the recursion.
    const auto run = [&] (auto linked, auto own)
    {
        for (int i = 0; i < n; ++i)
        {
            if constexpr (decltype (linked)::value)
                sLinked = smoother.step (sLinked, targetLinked[i]);

            if constexpr (decltype (own)::value)
            {
                sLeft = smoother.step (sLeft, targetLeft[i]);
                sRight = smoother.step (sRight, targetRight[i]);
            }

            const auto w = weight.at (i), m = preGain.at (i);
            const auto gLinked = _mm_cvtss_f32 (sLinked);
            work[2 * i] = work[2 * i] * gain * (w * _mm_cvtss_f32 (sLeft) + (1.0f - w) * gLinked) * m;
            work[2 * i + 1] = work[2 * i + 1] * gain * (w * _mm_cvtss_f32 (sRight) + (1.0f - w) * gLinked) * m;
        }
    };

    if (useLinked && useOwn)
        run (std::true_type {}, std::true_type {});
    else if (useLinked)
        run (std::true_type {}, std::false_type {});
    else
        run (std::false_type {}, std::true_type {});

    e.compressorGainLinked = _mm_cvtss_f32 (sLinked);
    e.compressorGainLeft = _mm_cvtss_f32 (sLeft);
    e.compressorGainRight = _mm_cvtss_f32 (sRight);
}

//==============================================================================
// processLimiterSample() over the block.
template <typename Values>
void OverdriveEngine::VectorPath<Values>::runLimiter() noexcept
{
    if (stereo)
    {
        runStereoLimiter();
        return;
    }

    const auto release = values.limiterRelease, on = values.limiterOn;
    auto s = engine.limiterGainLeft;
    for (int i = 0; i < n; ++i)
    {
        auto& x = work[2 * i];
        s = limiterState (s, limiterTarget (std::abs (x)), release.at (i));
        x = x + (limiterClip (x * s) - x) * on.at (i);
    }
    engine.limiterGainLeft = s;
}

// Targets for the block (they depend on the levels alone), the gains' recursion, then the outputs.
// Own targets and gains are interleaved like the samples, linked ones one per sample.
template <typename Values>
void OverdriveEngine::VectorPath<Values>::runStereoLimiter() noexcept
{
    auto& e = engine;
    const auto release = values.limiterRelease, weight = values.dualMonoWeight;
    const LimiterGains use { mayReachOutput (weight, 1.0f), mayReachOutput (weight, 0.0f) };
    float* own = dynamics;
    float* linked = own + 2 * e.blockCapacity;

    computeLimiterTargets (use, own, linked);

    auto sLinked = splat (e.limiterGainLinked), sLeft = splat (e.limiterGainLeft), sRight = splat (e.limiterGainRight);

    for (int i = 0; i < n; ++i)
    {
        const auto r = release.at (i);
        const auto rate = splat (r), complement = splat (1.0f - r);

        if (use.linked)
        {
            sLinked = limiterStep (sLinked, linked[i], rate, complement);
            linked[i] = _mm_cvtss_f32 (sLinked);
        }

        if (use.own)
        {
            sLeft = limiterStep (sLeft, own[2 * i], rate, complement);
            sRight = limiterStep (sRight, own[2 * i + 1], rate, complement);
            own[2 * i] = _mm_cvtss_f32 (sLeft);
            own[2 * i + 1] = _mm_cvtss_f32 (sRight);
        }
    }

    e.limiterGainLinked = _mm_cvtss_f32 (sLinked);
    e.limiterGainLeft = _mm_cvtss_f32 (sLeft);
    e.limiterGainRight = _mm_cvtss_f32 (sRight);

    applyLimiterGains (use, own, linked);
}

// limiterTarget() of each channel's level and of the louder one, two samples at a time.
template <typename Values>
void OverdriveEngine::VectorPath<Values>::computeLimiterTargets (LimiterGains use, float* own, float* linked) noexcept
{
    const auto ceiling = splat (limiterCeiling);
    const auto targetsOf = [ceiling] (Pair level)
    {
        return select (_mm_cmpgt_ps (level, ceiling), _mm_div_ps (ceiling, level), splat (1.0f));
    };

    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const auto levels = absolute (_mm_loadu_ps (work + 2 * i));

        if (use.own)
            _mm_storeu_ps (own + 2 * i, targetsOf (levels));

        if (use.linked)
        {
            // juce::jmax (left, right) in lanes 0 and 2
            const auto swapped = _mm_shuffle_ps (levels, levels, _MM_SHUFFLE (2, 3, 0, 1));
            const auto t = targetsOf (select (_mm_cmplt_ps (levels, swapped), swapped, levels));
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, t);
            linked[i] = lanes[0];
            linked[i + 1] = lanes[2];
        }
    }

    for (; i < n; ++i)
    {
        const auto levelLeft = std::abs (work[2 * i]), levelRight = std::abs (work[2 * i + 1]);
        own[2 * i] = limiterTarget (levelLeft);
        own[2 * i + 1] = limiterTarget (levelRight);
        linked[i] = limiterTarget (juce::jmax (levelLeft, levelRight));
    }
}

// Clips through the linked and the own gains and blends them by the channel mode's weight; a gain
// left alone holds its value from before the block.
template <typename Values>
void OverdriveEngine::VectorPath<Values>::applyLimiterGains (LimiterGains use, const float* own, const float* linked) noexcept
{
    auto& e = engine;
    const auto weight = values.dualMonoWeight, on = values.limiterOn;
    const auto fixedLinked = splat (e.limiterGainLinked);
    const auto fixedOwn = _mm_setr_ps (e.limiterGainLeft, e.limiterGainRight, e.limiterGainLeft, e.limiterGainRight);
    const auto one = splat (1.0f);
    const auto clipLevel = splat (limiterClipLevel), negativeClipLevel = splat (-limiterClipLevel);

    const auto clip = [&] (Pair x)
    {
        // limiterClip() in every lane
        const auto upper = select (_mm_cmplt_ps (clipLevel, x), clipLevel, x);
        return select (_mm_cmplt_ps (x, negativeClipLevel), negativeClipLevel, upper);
    };

    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const auto x = _mm_loadu_ps (work + 2 * i);
        const auto gLinked = use.linked ? _mm_unpacklo_ps (loadPair (linked + i), loadPair (linked + i)) : fixedLinked;
        const auto gOwn = use.own ? _mm_loadu_ps (own + 2 * i) : fixedOwn;
        const auto y = clip (mul (x, gLinked));
        const auto z = clip (mul (x, gOwn));
        const auto w = twoAt (weight, i);
        const auto combined = add (mul (z, w), mul (y, sub (one, w)));
        _mm_storeu_ps (work + 2 * i, add (x, mul (sub (combined, x), twoAt (on, i))));
    }

    for (; i < n; ++i)
    {
        const auto gLinked = use.linked ? linked[i] : e.limiterGainLinked;
        const auto w = weight.at (i), onWeight = on.at (i);
        for (int c = 0; c < 2; ++c)
        {
            auto& x = work[2 * i + c];
            const auto gOwn = use.own ? own[2 * i + c] : (c == 0 ? e.limiterGainLeft : e.limiterGainRight);
            const auto y = limiterClip (x * gLinked);
            const auto z = limiterClip (x * gOwn);
            x = x + ((z * w + y * (1.0f - w)) - x) * onWeight;
        }
    }
}

template void OverdriveEngine::VectorPath<SteadyChainValues>::runCompressorAndClipper() noexcept;
template void OverdriveEngine::VectorPath<RampedChainValues>::runCompressorAndClipper() noexcept;
template void OverdriveEngine::VectorPath<SteadyChainValues>::runLimiter() noexcept;
template void OverdriveEngine::VectorPath<RampedChainValues>::runLimiter() noexcept;
#endif
