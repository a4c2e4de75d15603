#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The overdrive chain's formulas for one sample of one channel, shared by every path of the
// engine: the per-sample path (EnginePerSamplePath.cpp) calls them as they stand, and each stage
// of the vectorised path (EnginePairStages.h, EngineVector*.cpp) repeats one of them lane by lane
// with its operations in the same order, so that both give the same bits. A change here is a
// change of the sound.

// Output limiter constants, single precision: the ceiling (-0.01 dB) and the hard-clip level (-0.003 dB).
extern const float limiterCeiling;
extern const float limiterClipLevel;

namespace overdrive
{
constexpr float svfResonance = 0.70710677f; // 1/sqrt(2) in single precision

// Drive compressor: 3:1 above the threshold, gains smoothed with separate attack and release.
inline float compressorTarget (float level, float threshold, float inverseThreshold) noexcept
{
    if (level <= threshold)
        return 1.0f;

    const auto ratio = level * inverseThreshold;
    return juce::jlimit (0.0f, 1.0f, 1.0f / std::cbrt (ratio * ratio));
}

inline float compressorLevel (float x) noexcept
{
    return juce::jmax (std::abs (x), 1e-12f);
}

inline float smoothCompressorGain (float state, float target, float attack, float release) noexcept
{
    if (state > target)
        return state * attack + target * (1.0f - attack);

    return state * release + target * (1.0f - release);
}

// Output limiter: instant attack, one-pole release, then a hard clip just above the ceiling.
inline float limiterTarget (float level) noexcept
{
    return level > limiterCeiling ? limiterCeiling / level : 1.0f;
}

inline float limiterState (float state, float target, float release) noexcept
{
    return state > target ? target : (1.0f - release) * target + release * state;
}

inline float limiterClip (float x) noexcept
{
    return juce::jlimit (-limiterClipLevel, limiterClipLevel, x);
}

// True when every sample is finite.
bool allFinite (const float* samples, int numSamples) noexcept;

// The meters' peaks: the largest finite magnitude.
inline void keepLargestFinite (float& peak, float value) noexcept
{
    const auto magnitude = std::abs (value);
    if (std::isfinite (magnitude) && magnitude > peak)
        peak = magnitude;
}

//==============================================================================
// The framework's transposed direct form II biquad on our own state, its operation order kept.
// c holds the framework's normalised coefficients b0, b1, b2, a1, a2.
inline float biquadSample (const float* c, float& s1, float& s2, float x) noexcept
{
    const auto output = (c[0] * x) + s1;
    s1 = (c[1] * x) - (c[3] * output) + s2;
    s2 = (c[2] * x) - (c[4] * output);
    return output;
}

// The framework's TPT state-variable filter coefficients, with its formulas and precisions.
struct SvfCoefficients
{
    float g = 0.0f, h = 0.0f, r2 = 0.0f;
};

inline SvfCoefficients svfCoefficientsFor (float cutoff, double rate) noexcept
{
    SvfCoefficients k;
    k.g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / rate));
    k.r2 = static_cast<float> (1.0 / svfResonance);
    k.h = static_cast<float> (1.0 / (1.0 + k.r2 * k.g + k.g * k.g));
    return k;
}

template <bool highPass>
float svfSample (const SvfCoefficients& k, float& s1, float& s2, float x) noexcept
{
    const auto yHP = k.h * (x - s1 * (k.g + k.r2) - s2);
    const auto yBP = yHP * k.g + s1;
    s1 = yHP * k.g + yBP;
    const auto yLP = yBP * k.g + s2;
    s2 = yBP * k.g + yLP;
    return highPass ? yHP : yLP;
}

// The high-pass/low-pass section in either place; weight is 1 - placement before the pedal and
// the placement after it. A section whose weight is this close to 0 is not run at all, and its
// filters' states wait.
inline bool sectionRuns (float weight) noexcept
{
    return weight > 1e-6f;
}

//==============================================================================
// Where the delay reads, as the framework's linear-interpolation delay line splits it.
struct DelayTap
{
    int whole = 0;
    float fraction = 0.0f;
};

inline DelayTap delayTapFor (float delaySamples, int maxDelaySamples) noexcept
{
    const auto limited = juce::jlimit (0.0f, (float) (maxDelaySamples + 8), delaySamples);
    DelayTap tap;
    tap.whole = (int) std::floor (limited);
    tap.fraction = limited - (float) tap.whole;
    return tap;
}

inline float delayRead (const float* slot, DelayTap tap) noexcept
{
    const auto value1 = slot[-tap.whole];
    const auto value2 = slot[-tap.whole - 1];
    return value1 + tap.fraction * (value2 - value1);
}

inline float mixSample (float dry, float wet, float mixWeight) noexcept
{
    return dry + (wet - dry) * mixWeight;
}
} // namespace overdrive
