#include "OverdriveEngine.h"

#include <algorithm>

// The values both paths read per sample: taken from the ramps as they stand in a steady block,
// or advanced once per sample into the ramped block's arrays. The conversions (tone to bright and
// dark weights, bite, pre-gain floor, delay limits) are written once here for both.

namespace
{
float brightWeight (float tone) noexcept { return juce::jlimit (0.0f, 1.0f, OverdriveEngine::toneToBipolar (tone) * 0.125f); }
float darkWeight (float tone) noexcept   { return juce::jlimit (0.0f, 1.0f, -OverdriveEngine::toneToBipolar (tone) * 0.125f); }
float biteWeight (float bite) noexcept   { return juce::jlimit (0.0f, 1.0f, bite * 0.1f); }
float preGainOf (float ramped) noexcept  { return juce::jmax (1.0f, ramped); }
float dualMonoWeightOf (float ramped) noexcept { return juce::jlimit (0.0f, 1.0f, ramped); }

float delayOf (float ramped, int maxDelaySamples) noexcept
{
    return juce::jlimit (0.0f, (float) maxDelaySamples, std::isfinite (ramped) ? ramped : 0.0f);
}

void setSteady (RampedValue& value, float steadyValue) noexcept
{
    value.indexMask = 0;
    std::fill (value.perSample, value.perSample + 4, steadyValue);
}

// The ramp's next numSamples values, each passed through convert, into value. A ramp that is not
// moving gives its target throughout, as getNextValue() would, converted once.
template <typename Convert>
void advanceInto (OverdriveEngine::Ramp& ramp, RampedValue& value, int numSamples, Convert convert) noexcept
{
    if (! ramp.isSmoothing())
    {
        setSteady (value, convert (ramp.getTargetValue()));
        return;
    }

    value.indexMask = ~0;
    for (int i = 0; i < numSamples; ++i)
        value.perSample[i] = convert (ramp.getNextValue());
}

void advanceInto (OverdriveEngine::Ramp& ramp, RampedValue& value, int numSamples) noexcept
{
    advanceInto (ramp, value, numSamples, [] (float x) { return x; });
}

// The product of two ramps' values, sample by sample; spare takes the second ramp's.
void advanceProduct (OverdriveEngine::Ramp& first, OverdriveEngine::Ramp& second, RampedValue& value,
                     RampedValue& spare, int numSamples) noexcept
{
    advanceInto (first, value, numSamples);
    advanceInto (second, spare, numSamples);

    if (! value.moving() && ! spare.moving())
    {
        setSteady (value, value.at (0) * spare.at (0));
        return;
    }

    if (value.moving())
    {
        for (int i = 0; i < numSamples; ++i)
            value.perSample[i] *= spare.at (i);
    }
    else
    {
        const auto firstValue = value.at (0);
        for (int i = 0; i < numSamples; ++i)
            value.perSample[i] = firstValue * spare.at (i);

        value.indexMask = ~0;
    }
}

// A second value derived from one that has been advanced, sample by sample.
template <typename Convert>
void deriveFrom (const RampedValue& source, RampedValue& value, int numSamples, Convert convert) noexcept
{
    if (! source.moving())
    {
        setSteady (value, convert (source.at (0)));
        return;
    }

    value.indexMask = ~0;
    for (int i = 0; i < numSamples; ++i)
        value.perSample[i] = convert (source.at (i));
}
} // namespace

void RampedBlock::allocate (int capacity)
{
    // The chain's values, then the spare array; a still value takes four places, however short the block.
    constexpr int numArrays = (int) (sizeof (RampedChainValues) / sizeof (RampedValue)) + 1;
    const auto row = juce::jmax (capacity, 4);
    storage.assign ((size_t) (numArrays * row), 0.0f);

    auto* next = storage.data();
    for (auto* value : { &values.inputGain, &values.outputGain, &values.mixWeight, &values.preWeight,
                         &values.postWeight, &values.polarity, &values.delay, &values.makeupLevel,
                         &values.dualMonoWeight, &values.limiterOn, &values.limiterRelease, &values.bright,
                         &values.dark, &values.bite, &values.hpfOn, &values.lpfOn, &values.preGain })
    {
        value->perSample = next;
        next += row;
    }
    spare.perSample = next;

    // At most one retune per sample.
    retunes.assign ((size_t) capacity + 1, {});
    numRetunes = 0;
    delayTaps.assign ((size_t) capacity, {});
}

//==============================================================================
SteadyChainValues OverdriveEngine::steadyValues (bool stereo) noexcept
{
    SteadyChainValues v;
    v.inputGain.value = inputGainRamp.getCurrentValue();
    v.outputGain.value = outputGainRamp.getCurrentValue();
    v.mixWeight.value = mixRamp.getCurrentValue() * wetWeightRamp.getCurrentValue();
    v.postWeight.value = postWeightRamp.getCurrentValue();
    v.preWeight.value = 1.0f - v.postWeight.value;
    v.polarity.value = polarityRamp.getCurrentValue();
    v.delay.value = delayOf (delayRamp.getCurrentValue(), maxDelaySamples);
    v.makeupLevel.value = makeupGain * levelRamp.getCurrentValue();
    v.dualMonoWeight.value = stereo ? dualMonoWeightOf (dualMonoRamp.getCurrentValue()) : 1.0f;
    v.limiterOn.value = limiterOnRamp.getCurrentValue();
    v.limiterRelease.value = limiterReleaseRamp.getCurrentValue();
    v.bright.value = brightWeight (toneRamp.getCurrentValue());
    v.dark.value = darkWeight (toneRamp.getCurrentValue());
    v.bite.value = biteWeight (biteRamp.getCurrentValue());
    v.hpfOn.value = hpfOnRamp.getCurrentValue();
    v.lpfOn.value = lpfOnRamp.getCurrentValue();
    v.preGain.value = preGainOf (preGainRamp.getCurrentValue());
    return v;
}

// Every ramp advances exactly as one getNextValue() per sample would move it; the ramps are
// independent of each other, so each runs through the block on its own.
const RampedChainValues& OverdriveEngine::advanceRamps (int n, bool stereo) noexcept
{
    auto& v = rampedBlock.values;
    auto& spare = rampedBlock.spare;

    rampedBlock.numRetunes = 0;
    if (n == 0)
        return v;

    advanceInto (inputGainRamp, v.inputGain, n);
    advanceInto (outputGainRamp, v.outputGain, n);

    advanceProduct (mixRamp, wetWeightRamp, v.mixWeight, spare, n);

    advanceInto (postWeightRamp, v.postWeight, n);
    deriveFrom (v.postWeight, v.preWeight, n, [] (float post) { return 1.0f - post; });

    advanceInto (polarityRamp, v.polarity, n);
    advanceInto (delayRamp, v.delay, n, [this] (float d) { return delayOf (d, maxDelaySamples); });
    advanceInto (levelRamp, v.makeupLevel, n, [this] (float level) { return makeupGain * level; });

    if (stereo)
        advanceInto (dualMonoRamp, v.dualMonoWeight, n, dualMonoWeightOf);
    else
        setSteady (v.dualMonoWeight, 1.0f);

    advanceInto (limiterOnRamp, v.limiterOn, n);
    advanceInto (limiterReleaseRamp, v.limiterRelease, n);

    advanceInto (toneRamp, spare, n);
    deriveFrom (spare, v.bright, n, brightWeight);
    deriveFrom (spare, v.dark, n, darkWeight);

    advanceInto (biteRamp, v.bite, n, biteWeight);
    advanceInto (hpfOnRamp, v.hpfOn, n);
    advanceInto (lpfOnRamp, v.lpfOn, n);
    advanceInto (preGainRamp, v.preGain, n, preGainOf);
    advanceCutoffRamps (n);
    return v;
}

// The cutoffs move per sample like every ramp, but the filters retune only every 32nd sample
// (the tangent in the coefficients is costly) and where a cutoff reaches its target, so that it
// ends exactly there. The retunes are recorded here; each path applies them at their samples.
void OverdriveEngine::advanceCutoffRamps (int n) noexcept
{
    auto* retunes = rampedBlock.retunes.data();
    auto& count = rampedBlock.numRetunes;
    count = 0;

    if (! hpfFrequencyRamp.isSmoothing() && ! lpfFrequencyRamp.isSmoothing())
    {
        // Still cutoffs: the same retune every 32nd sample from where the countdown runs out.
        const auto hp = hpfFrequencyRamp.getTargetValue(), lp = lpfFrequencyRamp.getTargetValue();
        auto i = filterUpdateCountdown;

        if (i >= n)
        {
            filterUpdateCountdown -= n;
            return;
        }

        for (; i < n; i += 32)
            retunes[count++] = { i, hp, lp, false };

        filterUpdateCountdown = 31 - (n - 1 - (i - 32));
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto hpWasRamping = hpfFrequencyRamp.isSmoothing();
        const auto lpWasRamping = lpfFrequencyRamp.isSmoothing();
        const auto hpCutoff = hpfFrequencyRamp.getNextValue();
        const auto lpCutoff = lpfFrequencyRamp.getNextValue();

        const auto reachedTarget = (hpWasRamping && ! hpfFrequencyRamp.isSmoothing())
                                || (lpWasRamping && ! lpfFrequencyRamp.isSmoothing());

        if (filterUpdateCountdown <= 0 || reachedTarget)
        {
            retunes[count++] = { i, hpCutoff, lpCutoff, reachedTarget };
            filterUpdateCountdown = 31;
        }
        else
        {
            --filterUpdateCountdown;
        }
    }
}
