#include "EngineVectorPath.h"

#include <cstring>

// The vectorised path: its steady and ramped entries, its first stage (input) and its last
// (delay and mix). A steady block reads one value per parameter; a ramped block first advances
// the ramps into per-block arrays and splits itself where the state-variable filters retune, then
// runs the very same stages on the arrays.

#if JUCE_USE_SSE_INTRINSICS
using namespace overdrive;
using namespace overdrive::pairs;

namespace
{
// Delay reads of four consecutive samples and of one, as delayRead() gives them.
Pair delayedFour (const float* history, int i, SteadyTap t) noexcept
{
    const auto value1 = _mm_loadu_ps (history + i - t.tap.whole);
    const auto value2 = _mm_loadu_ps (history + i - t.tap.whole - 1);
    return add (value1, mul (splat (t.tap.fraction), sub (value2, value1)));
}

Pair delayedFour (const float* history, int i, RampedTaps t) noexcept
{
    return _mm_setr_ps (delayRead (history + i, t.perSample[i]), delayRead (history + i + 1, t.perSample[i + 1]),
                        delayRead (history + i + 2, t.perSample[i + 2]), delayRead (history + i + 3, t.perSample[i + 3]));
}

float delayedOne (const float* history, int i, SteadyTap t) noexcept { return delayRead (history + i, t.tap); }
float delayedOne (const float* history, int i, RampedTaps t) noexcept { return delayRead (history + i, t.perSample[i]); }

// Splits a block where the state-variable filters retune or (while the placement moves) a filter
// section starts or stops running; a steady block stays whole. Each retune is applied at its
// sample through retune, which sets the segment's new coefficients, as the per-sample path applies it.
template <typename Values, typename Retune>
int splitIntoSegments (const Values& values, const CutoffRetune* retunes, int numRetunes, int n, FilterSegment current,
                       FilterSegment* segments, Retune&& retune) noexcept
{
    const auto preWeight = values.preWeight, postWeight = values.postWeight;
    int count = 0, nextRetune = 0;

    const auto splitAt = [&] (int sample)
    {
        if (sample <= current.start)
            return;

        current.end = sample;
        segments[count++] = current;
        current.start = sample;
    };

    for (int i = 0; i < n;)
    {
        const auto end = nextRetune < numRetunes ? retunes[nextRetune].sample : n;

        if (end == i)
        {
            splitAt (i);
            retune (retunes[nextRetune++], current);
            continue;
        }

        for (int j = i; postWeight.moving() && j < end; ++j)
        {
            const auto runPre = sectionRuns (preWeight.at (j)), runPost = sectionRuns (postWeight.at (j));
            if (runPre != current.runPre || runPost != current.runPost)
            {
                splitAt (j);
                current.runPre = runPre;
                current.runPost = runPost;
            }
        }

        i = end;
    }

    splitAt (n);
    return count;
}
} // namespace

//==============================================================================
// Dry input (non-finite samples as 0), input gain and the input peak, four samples at a time.
template <typename Values>
void OverdriveEngine::VectorPath<Values>::applyInput (const float* left, const float* right, float& inputPeak) noexcept
{
    const auto inputGain = values.inputGain;
    LargestFinite peak;
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const auto gain = fourAt (inputGain, i);
        const auto dl = finiteOrZero (_mm_loadu_ps (left + i));
        const auto dr = stereo ? finiteOrZero (_mm_loadu_ps (right + i)) : _mm_setzero_ps();
        const auto xl = mul (dl, gain);
        const auto xr = mul (dr, gain);
        _mm_storeu_ps (dryLeft + i, dl);
        _mm_storeu_ps (work + 2 * i, _mm_unpacklo_ps (xl, xr));
        _mm_storeu_ps (work + 2 * i + 4, _mm_unpackhi_ps (xl, xr));
        peak.add (xl);

        if (stereo)
        {
            _mm_storeu_ps (dryRight + i, dr);
            peak.add (xr);
        }
    }

    peak.mergeInto (inputPeak);

    for (; i < n; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            const auto in = c == 0 ? left[i] : (stereo ? right[i] : 0.0f);
            const auto d = std::isfinite (in) ? in : 0.0f;
            const auto x = d * inputGain.at (i);
            (c == 0 ? dryLeft : dryRight)[i] = d;
            work[2 * i + c] = x;
            if (c == 0 || stereo)
                keepLargestFinite (inputPeak, x);
        }
    }
}

// The delay with polarity, then the dry/wet mix back into the host's buffer, per channel.
template <typename Values>
template <typename Taps>
void OverdriveEngine::VectorPath<Values>::runDelayAndMix (Taps taps, float* left, float* right, OverdrivePeaks& peaks) noexcept
{
    const auto polarity = values.polarity, mixWeight = values.mixWeight;

    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        float* history = engine.delayBuffer[c].data() + engine.delayHistory;
        float* out = c == 0 ? left : right;
        const float* dry = c == 0 ? dryLeft : dryRight;
        auto& peak = c == 0 ? peaks.left : peaks.right;

        for (int i = 0; i < n; ++i)
            history[i] = work[2 * i + c];

        LargestFinite outputPeak;
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const auto wet = mul (delayedFour (history, i, taps), fourAt (polarity, i));
            const auto d = _mm_loadu_ps (dry + i);
            const auto o = add (d, mul (sub (wet, d), fourAt (mixWeight, i)));
            _mm_storeu_ps (out + i, o);
            outputPeak.add (o);
        }

        outputPeak.mergeInto (peak);

        for (; i < n; ++i)
        {
            out[i] = mixSample (dry[i], delayedOne (history, i, taps) * polarity.at (i), mixWeight.at (i));
            keepLargestFinite (peak, out[i]);
        }
    }

    for (auto& buffer : engine.delayBuffer)
        std::memmove (buffer.data(), buffer.data() + n, (size_t) engine.delayHistory * sizeof (float));
}

//==============================================================================
void OverdriveEngine::processSteadyVectorised (float* left, float* right, int numSamples, bool limiterActive,
                                               OverdrivePeaks& peaks) noexcept
{
    const auto values = steadyValues (right != nullptr);
    updateFilterCutoffs (hpfFrequencyRamp.getCurrentValue(), lpfFrequencyRamp.getCurrentValue(), false);
    runVectorised (values, nullptr, 0, left, right, numSamples, limiterActive, peaks);
}

void OverdriveEngine::processRampedVectorised (float* left, float* right, int numSamples, bool limiterActive,
                                               OverdrivePeaks& peaks) noexcept
{
    const auto& values = advanceRamps (numSamples, right != nullptr);
    runVectorised (values, rampedBlock.retunes.data(), rampedBlock.numRetunes, left, right, numSamples, limiterActive,
                   peaks);
}

// The block's segments, then the stages over them, with one delay tap or one per sample.
template <typename Values>
void OverdriveEngine::runVectorised (const Values& values, const CutoffRetune* retunes, int numRetunes, float* left,
                                     float* right, int numSamples, bool limiterActive, OverdrivePeaks& peaks) noexcept
{
    FilterSegment first;
    first.highPass = highPassCoefficients;
    first.lowPass = lowPassCoefficients;
    first.runPre = sectionRuns (values.preWeight.at (0));
    first.runPost = sectionRuns (values.postWeight.at (0));

    const auto numSegments = splitIntoSegments (values, retunes, numRetunes, numSamples, first, filterSegments.data(),
                                                [this] (const CutoffRetune& r, FilterSegment& segment)
                                                {
                                                    updateFilterCutoffs (r.hpfHz, r.lpfHz, r.force);
                                                    segment.highPass = highPassCoefficients;
                                                    segment.lowPass = lowPassCoefficients;
                                                });

    VectorPath<Values> path (*this, values, filterSegments.data(), numSegments, right != nullptr, numSamples);

    if (! values.delay.moving())
    {
        path.run (SteadyTap { delayTapFor (values.delay.at (0), maxDelaySamples) }, left, right, limiterActive, peaks);
        return;
    }

    auto* taps = rampedBlock.delayTaps.data();
    for (int i = 0; i < numSamples; ++i)
        taps[i] = delayTapFor (values.delay.at (i), maxDelaySamples);

    path.run (RampedTaps { taps }, left, right, limiterActive, peaks);
}

#else
// Without SIMD registers the optimised engine runs the per-sample path on its own states.
void OverdriveEngine::processSteadyVectorised (float* left, float* right, int numSamples, bool limiterActive,
                                               OverdrivePeaks& peaks) noexcept
{
    processSteadyPerSample (left, right, numSamples, limiterActive, peaks);
}

void OverdriveEngine::processRampedVectorised (float* left, float* right, int numSamples, bool limiterActive,
                                               OverdrivePeaks& peaks) noexcept
{
    processRampedPerSample (left, right, numSamples, limiterActive, peaks);
}
#endif
