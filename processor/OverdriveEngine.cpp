#include "OverdriveEngine.h"

#include "ExactMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

const float limiterCeiling = std::pow (10.0f, -0.0005f);
const float limiterClipLevel = std::pow (10.0f, -0.00015f);

namespace
{
constexpr float svfResonance = 0.70710677f; // 1/sqrt(2) in single precision

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

int roundHalfAway (float value) noexcept
{
    return (int) std::round (value);
}

float decibelsToGain (float dB) noexcept
{
    return juce::Decibels::decibelsToGain (dB);
}

// Drive compressor: 3:1 above the threshold, gains smoothed with separate attack and release.
float compressorTarget (float level, float threshold, float inverseThreshold) noexcept
{
    if (level <= threshold)
        return 1.0f;

    const auto ratio = level * inverseThreshold;
    return juce::jlimit (0.0f, 1.0f, 1.0f / std::cbrt (ratio * ratio));
}

float smoothCompressorGain (float state, float target, float attack, float release) noexcept
{
    if (state > target)
        return state * attack + target * (1.0f - attack);

    return state * release + target * (1.0f - release);
}

// Output limiter: instant attack, one-pole release, then a hard clip just above the ceiling.
float limiterTarget (float level) noexcept
{
    return level > limiterCeiling ? limiterCeiling / level : 1.0f;
}

float limiterState (float state, float target, float release) noexcept
{
    return state > target ? target : (1.0f - release) * target + release * state;
}

float limiterClip (float x) noexcept
{
    return juce::jlimit (-limiterClipLevel, limiterClipLevel, x);
}

void keepLargestFinite (float& peak, float value) noexcept
{
    const auto magnitude = std::abs (value);
    if (std::isfinite (magnitude) && magnitude > peak)
        peak = magnitude;
}

// True when every sample is finite: x - x is +0 for a finite x and NaN otherwise, and the bits of
// all differences are OR-ed together.
bool allFinite (const float* samples, int numSamples) noexcept
{
    int i = 0;

   #if JUCE_USE_SSE_INTRINSICS
    auto bits = _mm_setzero_ps();

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto v = _mm_loadu_ps (samples + i);
        bits = _mm_or_ps (bits, _mm_sub_ps (v, v));
    }

    if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (bits), _mm_setzero_si128())) != 0xffff)
        return false;
   #endif

    for (; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            return false;

    return true;
}

void zeroNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}
} // namespace

//==============================================================================
// Everything one sample of the chain needs, whether it comes from steady ramps or from ramps
// advancing per sample.
struct OverdriveEngine::SampleValues
{
    float gIn = 1.0f, gOut = 1.0f, mixWeight = 1.0f, postWeight = 0.0f, polarity = 1.0f, delay = 0.0f,
          level = 1.0f, dualMonoWeight = 0.0f, onWeight = 0.0f, release = 0.0f, bright = 0.0f, dark = 0.0f,
          bite = 0.0f, hpOn = 0.0f, lpOn = 0.0f, preGain = 1.0f;
    bool runPre = true, runPost = false;
};

// Stages through the framework's own objects, one call per sample and channel.
struct OverdriveEngine::ReferenceStages
{
    OverdriveEngine& engine;

    float biquad (int pair, int channel, float x) noexcept
    {
        return engine.filterPairs[(size_t) pair][(size_t) channel].processSample (x);
    }

    float preHigh (int channel, float x) noexcept { return engine.preHighPass.processSample (channel, x); }
    float preLow (int channel, float x) noexcept { return engine.preLowPass.processSample (channel, x); }
    float postHigh (int channel, float x) noexcept { return engine.postHighPass.processSample (channel, x); }
    float postLow (int channel, float x) noexcept { return engine.postLowPass.processSample (channel, x); }

    void setDelay (float delay) noexcept { engine.delayLine.setDelay (delay); }

    float delay (int channel, float x, int) noexcept
    {
        engine.delayLine.pushSample (channel, x);
        return engine.delayLine.popSample (channel);
    }

    void endBlock (int) noexcept {}
};

// The same arithmetic, in the framework's operation order, on our own states.
struct OverdriveEngine::OwnStages
{
    OverdriveEngine& engine;
    int delayInt = 0;
    float delayFrac = 0.0f;

    float biquad (int pair, int channel, float x) noexcept
    {
        if (engine.filterIsIdentity[pair])
            return x + 0.0f; // what the framework's filter returns from its zero state

        const auto* c = engine.filterPairs[(size_t) pair][(size_t) channel].coefficients->getRawCoefficients();
        auto& s1 = engine.biquadState[pair][0][channel];
        auto& s2 = engine.biquadState[pair][1][channel];

        const auto output = (c[0] * x) + s1;
        s1 = (c[1] * x) - (c[3] * output) + s2;
        s2 = (c[2] * x) - (c[4] * output);
        return output;
    }

    template <bool highPass>
    float svf (int filter, int channel, float x) noexcept
    {
        const auto& k = highPass ? engine.highPassCoefficients : engine.lowPassCoefficients;
        auto& s1 = engine.svfState[filter][0][channel];
        auto& s2 = engine.svfState[filter][1][channel];

        const auto yHP = k.h * (x - s1 * (k.g + k.r2) - s2);
        const auto yBP = yHP * k.g + s1;
        s1 = yHP * k.g + yBP;
        const auto yLP = yBP * k.g + s2;
        s2 = yBP * k.g + yLP;
        return highPass ? yHP : yLP;
    }

    float preHigh (int channel, float x) noexcept { return svf<true> (0, channel, x); }
    float preLow (int channel, float x) noexcept { return svf<false> (1, channel, x); }
    float postHigh (int channel, float x) noexcept { return svf<true> (2, channel, x); }
    float postLow (int channel, float x) noexcept { return svf<false> (3, channel, x); }

    void setDelay (float delay) noexcept
    {
        const auto limited = juce::jlimit (0.0f, (float) (engine.maxDelaySamples + 8), delay);
        delayInt = (int) std::floor (limited);
        delayFrac = limited - (float) delayInt;
    }

    float delay (int channel, float x, int index) noexcept
    {
        auto* slot = engine.delayBuffer[channel].data() + engine.delayHistory + index;
        *slot = x;
        const auto value1 = slot[-delayInt];
        const auto value2 = slot[-delayInt - 1];
        return value1 + delayFrac * (value2 - value1);
    }

    void endBlock (int numSamples) noexcept
    {
        for (auto& buffer : engine.delayBuffer)
            std::memmove (buffer.data(), buffer.data() + numSamples, (size_t) engine.delayHistory * sizeof (float));
    }
};

// One sample of the chain, for either set of stages: the part up to the compressor, the
// compressor and the clipper, and the part after the clipper.
template <typename Stages>
struct ChainRunner
{
    using Values = OverdriveEngine::SampleValues;

    static void run (OverdriveEngine& e, Stages& stages, const Values& v, bool stereo, bool limiterActive,
                     float* left, float* right, int i, float& inputPeak, OverdrivePeaks& peaks) noexcept
    {
        float dry[2] {}, x[2] {};
        beforeCompressor (stages, v, stereo, left, right, i, inputPeak, dry, x);
        e.processDriveCompressorSample (x[0], x[1], stereo, v.dualMonoWeight);

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
            x[c] = std::tanh (x[c] * v.preGain);

        afterClipper (e, stages, v, stereo, limiterActive, left, right, i, peaks, dry, x);
    }

    // Leaves the dry samples and the compressor's input in dry and x.
    static void beforeCompressor (Stages& stages, const Values& v, bool stereo, const float* left, const float* right,
                                  int i, float& inputPeak, float* dry, float* x) noexcept
    {
        const int numChannels = stereo ? 2 : 1;
        const float* channels[2] = { left, right };

        for (int c = 0; c < numChannels; ++c)
        {
            const auto in = channels[c][i];
            dry[c] = std::isfinite (in) ? in : 0.0f;
            x[c] = dry[c] * v.gIn;
            keepLargestFinite (inputPeak, x[c]);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto s = x[c];

            if (v.runPre)
            {
                const auto h = stages.preHigh (c, s);
                const auto u = s + v.hpOn * (h - s);
                const auto lp = stages.preLow (c, u);
                s = s + (u + v.lpOn * (lp - u) - s) * (1.0f - v.postWeight);
            }

            s = stages.biquad (OverdriveEngine::highPass80, c, s);
            const auto a = stages.biquad (OverdriveEngine::biteFlatA, c, s);
            const auto e2 = stages.biquad (OverdriveEngine::biteBoostA, c, s);
            x[c] = a + v.bite * (e2 - a);
        }
    }

    // Takes the clipper's output in x and writes the output sample.
    static void afterClipper (OverdriveEngine& e, Stages& stages, const Values& v, bool stereo, bool limiterActive,
                              float* left, float* right, int i, OverdrivePeaks& peaks, const float* dry, float* x) noexcept
    {
        const int numChannels = stereo ? 2 : 1;
        float* channels[2] = { left, right };

        for (int c = 0; c < numChannels; ++c)
        {
            auto s = x[c];
            s = stages.biquad (OverdriveEngine::highPass12, c, s);
            s = stages.biquad (OverdriveEngine::peak850, c, stages.biquad (OverdriveEngine::lowShelf220, c, s));

            const auto a = stages.biquad (OverdriveEngine::biteFlatB, c, s);
            const auto e2 = stages.biquad (OverdriveEngine::biteBoostB, c, s);
            s = a + v.bite * (e2 - a);

            const auto f = stages.biquad (OverdriveEngine::toneFlatHigh, c, stages.biquad (OverdriveEngine::toneFlatLow, c, s));
            const auto r = stages.biquad (OverdriveEngine::toneBrightHigh, c, stages.biquad (OverdriveEngine::toneBrightLow, c, s));
            const auto k = stages.biquad (OverdriveEngine::toneDarkHigh, c, stages.biquad (OverdriveEngine::toneDarkLow, c, s));
            s = f + (r - f) * v.bright + (k - f) * v.dark;

            s = stages.biquad (OverdriveEngine::outputLowPass, c, s);
            s = s * (e.makeupGain * v.level);

            if (v.runPost)
            {
                const auto h = stages.postHigh (c, s);
                const auto u = s + v.hpOn * (h - s);
                const auto lp = stages.postLow (c, u);
                s = s + (u + v.lpOn * (lp - u) - s) * v.postWeight;
            }

            x[c] = s * v.gOut;
        }

        if (limiterActive)
            e.processLimiterSample (x[0], x[1], stereo, v.release, v.dualMonoWeight, v.onWeight);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto wet = stages.delay (c, x[c], i) * v.polarity;
            const auto out = dry[c] + (wet - dry[c]) * v.mixWeight;
            channels[c][i] = out;
            keepLargestFinite (c == 0 ? peaks.left : peaks.right, out);
        }
    }
};

// What the later passes of the optimised ramped path need of each sample.
struct OverdriveEngine::RampedSample
{
    SampleValues values;
    SvfCoefficients highPass, lowPass;
};

//==============================================================================
OverdriveEngine::OverdriveEngine (Implementation implementationToUse)
    : implementation (implementationToUse)
{
}

OverdriveEngine::~OverdriveEngine() = default;

double OverdriveEngine::preparedRateFor (double rate) noexcept
{
    return (! std::isfinite (rate) || rate < 8000.0) ? 44100.0 : rate;
}

int OverdriveEngine::preparedBlockSizeFor (int blockSize) noexcept
{
    return blockSize < 1 ? 64 : blockSize;
}

float OverdriveEngine::limiterReleaseCoefficient (int mode, float rate) noexcept
{
    const auto tau = mode == 2 ? 0.01f : 0.15f;
    return std::exp (-1.0f / (juce::jmax (1.0f, rate) * tau));
}

float OverdriveEngine::hpfDesignFrequency (float hpfHz) noexcept
{
    const auto r = std::round (hpfHz);
    return r >= 10.0f ? juce::jmin (r, 20000.0f) : 10.0f;
}

float OverdriveEngine::lpfDesignFrequency (float lpfHz, float rate) noexcept
{
    const auto r = std::round (lpfHz);
    const auto limit = 0.49f * rate;

    if (r <= 20000.0f)
        return juce::jmin (juce::jmax (r, 10.0f), limit);

    return juce::jmin (limit, 20000.0f);
}

float OverdriveEngine::hpfCutoffFor (float hpfHz, float rate) noexcept
{
    return juce::jmin (hpfDesignFrequency (hpfHz), 0.49f * rate);
}

bool OverdriveEngine::isHpfActive (float hpfHz) noexcept
{
    return std::round (hpfHz) >= 10.0f;
}

bool OverdriveEngine::isLpfActive (float lpfHz) noexcept
{
    return std::round (lpfHz) <= 20000.0f;
}

float OverdriveEngine::toneToBipolar (float tone) noexcept
{
    const auto t = (std::isfinite (tone) && tone >= 0.0f) ? juce::jmin (tone, 10.0f) : 0.0f;
    return (t - 5.0f) * 1.6f;
}

OverdriveEngine::DriveValues OverdriveEngine::driveValuesFor (float drive) noexcept
{
    const auto d = juce::jlimit (0.0f, 1.0f, drive / 10.0f);
    const auto j = (0.4f * d * d + 0.6f * d) * 22.0f + 8.0f;

    DriveValues v;
    v.preGain = juce::jlimit (1.0f, 64.0f, 1.0f + d * 1.15f * (decibelsToGain (j) - 1.0f));
    v.makeupGain = juce::jlimit (0.08f, 1.0f, 1.08f * std::pow (v.preGain, -0.45f)) * decibelsToGain (5.0f * d);
    v.threshold = decibelsToGain (-3.0f - 5.0f * d);
    v.outputGain = decibelsToGain (5.0f * d);
    v.inverseThreshold = 1.0f / juce::jmax (v.threshold, 1e-12f);
    return v;
}

std::array<OverdriveEngine::Ramp*, 18> OverdriveEngine::allRamps() noexcept
{
    return { &inputGainRamp, &outputGainRamp, &levelRamp, &preGainRamp, &toneRamp, &biteRamp, &mixRamp,
             &wetWeightRamp, &hpfFrequencyRamp, &lpfFrequencyRamp, &hpfOnRamp, &lpfOnRamp, &postWeightRamp,
             &dualMonoRamp, &limiterOnRamp, &limiterReleaseRamp, &delayRamp, &polarityRamp };
}

bool OverdriveEngine::anyRampSmoothing() const noexcept
{
    for (auto* ramp : const_cast<OverdriveEngine*> (this)->allRamps())
        if (ramp->isSmoothing())
            return true;

    return false;
}

void OverdriveEngine::setRampLengths()
{
    // Lengths written as float literals are meant: their widened values set the step counts.
    for (auto* ramp : { &inputGainRamp, &outputGainRamp, &levelRamp, &preGainRamp, &toneRamp, &biteRamp,
                        &mixRamp, &wetWeightRamp })
        ramp->reset (sampleRate, 0.02f);

    for (auto* ramp : { &hpfFrequencyRamp, &lpfFrequencyRamp, &lpfOnRamp, &postWeightRamp })
        ramp->reset (sampleRate, 0.02);

    hpfOnRamp.reset (sampleRate, 0.04);

    for (auto* ramp : { &dualMonoRamp, &limiterOnRamp, &limiterReleaseRamp, &delayRamp })
        ramp->reset (sampleRate, 0.023f);

    polarityRamp.reset (sampleRate, 0.05f);
}

OverdriveEngine::SvfCoefficients OverdriveEngine::svfCoefficientsFor (float cutoff, double rate, float resonance) noexcept
{
    // The framework's own formulas and precisions for its TPT state-variable filter.
    SvfCoefficients k;
    k.g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / rate));
    k.r2 = static_cast<float> (1.0 / resonance);
    k.h = static_cast<float> (1.0 / (1.0 + k.r2 * k.g + k.g * k.g));
    return k;
}

void OverdriveEngine::refreshIdentityFlags() noexcept
{
    // A set whose normalised coefficients are exactly b0 = 1, b1 = a1, b2 = a2 keeps a zero state
    // and returns its input: skipping it changes no bit.
    for (int i = 0; i < numFilterPairs; ++i)
    {
        const auto* c = filterPairs[(size_t) i][0].coefficients->getRawCoefficients();
        filterIsIdentity[i] = implementation == Implementation::optimised
                           && filterPairs[(size_t) i][0].coefficients->getFilterOrder() == 2
                           && juce::exactlyEqual (c[0], 1.0f) && juce::exactlyEqual (c[1], c[3])
                           && juce::exactlyEqual (c[2], c[4]);
    }
}

//==============================================================================
void OverdriveEngine::prepare (double newSampleRate, int blockSize, const OverdriveParameters& values)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    sampleRate = newSampleRate;
    sampleRateFloat = (float) newSampleRate;
    useVectorTanh = implementation == Implementation::optimised && ExactMath::vectorPortMatchesStd (ExactMath::Function::tanh);
    useVectorCbrt = implementation == Implementation::optimised && ExactMath::vectorPortMatchesStd (ExactMath::Function::cbrt);
    blockCapacity = blockSize;
    const auto srf = sampleRateFloat;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };

    compressorGainLinked = compressorGainLeft = compressorGainRight = 1.0f;
    compressorAttack = (float) std::exp (-1.0 / (sampleRate * 0.005));
    compressorRelease = (float) std::exp (-1.0 / (sampleRate * 0.2));

    setRampLengths();

    dualMono = roundHalfAway (finiteOr (values.channelMode, 0.0f)) >= 1 ? 1 : 0;
    dualMonoRamp.setCurrentAndTargetValue ((float) dualMono);

    for (auto& pair : filterPairs)
        for (auto& filter : pair)
            filter.reset();

    const auto gain = [] (float exponent) { return std::pow (10.0f, exponent); };
    const Coefficients::Ptr sets[numFilterPairs] {
        Coefficients::makeHighPass (sampleRate, 80.0f, 0.7f),
        Coefficients::makeHighPass (sampleRate, 12.0f, 0.707f),
        Coefficients::makeLowShelf (sampleRate, 220.0f, 0.707f, gain (0.075f)),
        Coefficients::makePeakFilter (sampleRate, 850.0f, 0.65f, gain (0.19f)),
        Coefficients::makeLowPass (sampleRate, juce::jmin (0.49f * srf, 11000.0f), 0.7f),
        Coefficients::makePeakFilter (sampleRate, 2500.0f, 0.5f, 1.0f),
        nullptr, // biteFlatB shares biteFlatA's set
        Coefficients::makePeakFilter (sampleRate, 2500.0f, 0.5f, gain (0.25f)),
        nullptr, // biteBoostB shares biteBoostA's set
        Coefficients::makeLowShelf (sampleRate, 300.0f, 0.707f, 1.0f),
        Coefficients::makeHighShelf (sampleRate, 900.0f, 0.707f, 1.0f),
        Coefficients::makeLowShelf (sampleRate, 300.0f, 0.707f, gain (-0.4f)),
        Coefficients::makeHighShelf (sampleRate, 900.0f, 0.707f, gain (0.4f)),
        Coefficients::makeLowShelf (sampleRate, 300.0f, 0.707f, gain (0.4f)),
        Coefficients::makeHighShelf (sampleRate, 900.0f, 0.707f, gain (-0.4f)),
    };

    for (int i = 0; i < numFilterPairs; ++i)
    {
        auto set = sets[i];
        if (i == biteFlatB)   set = sets[biteFlatA];
        if (i == biteBoostB)  set = sets[biteBoostA];

        for (auto& filter : filterPairs[(size_t) i])
        {
            filter.coefficients = set;
            filter.reset();
        }
    }

    std::memset (biquadState, 0, sizeof (biquadState));
    refreshIdentityFlags();

    const auto hp = hpfCutoffFor (values.hpf, srf);
    const auto lp = lpfDesignFrequency (values.lpf, srf);

    for (auto* filter : { &preHighPass, &preLowPass, &postHighPass, &postLowPass })
    {
        filter->prepare (spec);
        const auto isHighPass = filter == &preHighPass || filter == &postHighPass;
        filter->setType (isHighPass ? juce::dsp::StateVariableTPTFilterType::highpass
                                    : juce::dsp::StateVariableTPTFilterType::lowpass);
        filter->setResonance (svfResonance);
        filter->setCutoffFrequency (isHighPass ? hp : lp);
    }

    highPassCoefficients = svfCoefficientsFor (hp, sampleRate, svfResonance);
    lowPassCoefficients = svfCoefficientsFor (lp, sampleRate, svfResonance);
    appliedHpfFrequency = hp;
    appliedLpfFrequency = lp;
    filterUpdateCountdown = 0;

    for (auto* filter : { &preHighPass, &preLowPass, &postHighPass, &postLowPass })
        filter->reset();

    std::memset (svfState, 0, sizeof (svfState));

    hpfFrequencyRamp.setCurrentAndTargetValue (hp);
    lpfFrequencyRamp.setCurrentAndTargetValue (lp);
    hpfOnRamp.setCurrentAndTargetValue (isHpfActive (values.hpf) ? 1.0f : 0.0f);
    lpfOnRamp.setCurrentAndTargetValue (isLpfActive (values.lpf) ? 1.0f : 0.0f);

    postWeightRamp.setCurrentAndTargetValue (roundHalfAway (finiteOr (values.filterPlacement, 0.0f)) >= 1 ? 1.0f : 0.0f);

    limiterGainLinked = limiterGainLeft = limiterGainRight = 1.0f;

    const auto drive = juce::jlimit (0.0f, 10.0f, finiteOr (values.drive, 5.0f));
    preGainRamp.setCurrentAndTargetValue (driveValuesFor (drive).preGain);
    toneRamp.setCurrentAndTargetValue (juce::jlimit (0.0f, 10.0f, finiteOr (values.tone, 5.0f)));
    biteRamp.setCurrentAndTargetValue (juce::jlimit (0.0f, 10.0f, finiteOr (values.bite, 0.0f)));
    levelRamp.setCurrentAndTargetValue (decibelsToGain (juce::jlimit (-24.0f, 24.0f, finiteOr (values.level, 0.0f))));

    inputGainRamp.setCurrentAndTargetValue (decibelsToGain (juce::jlimit (-30.0f, 30.0f, finiteOr (values.inputGain, 0.0f))));
    outputGainRamp.setCurrentAndTargetValue (decibelsToGain (juce::jlimit (-30.0f, 30.0f, finiteOr (values.outputGain, 0.0f))));

    const auto m = roundHalfAway (finiteOr (values.limiter, 0.0f));
    const auto mode = m < 0 ? 0 : juce::jmin (m, 2);
    limiterRelease = limiterReleaseCoefficient (mode, srf);
    limiterOnRamp.setCurrentAndTargetValue (mode != 0 ? 1.0f : 0.0f);
    limiterReleaseRamp.setCurrentAndTargetValue (limiterRelease);
    limiterMode = mode;

    mixRamp.setCurrentAndTargetValue (juce::jlimit (0.0f, 100.0f, finiteOr (values.mix, 100.0f)) / 100.0f);
    wetWeightRamp.setCurrentAndTargetValue (values.bypass > 0.5f ? 0.0f : 1.0f);
    polarityRamp.setCurrentAndTargetValue (values.polarity > 0.5f ? -1.0f : 1.0f);

    maxDelaySamples = juce::jlimit (0, 8192, (int) std::ceil (srf * 0.006f));
    delayLine.setMaximumDelayInSamples (maxDelaySamples + 8);
    delayLine.prepare (spec);
    delayLine.reset();
    const auto ms = juce::jlimit (0.0f, 6.0f, finiteOr (values.delayMs, 0.0f));
    delayRamp.setCurrentAndTargetValue (juce::jmin (ms * 0.001f * srf, (float) maxDelaySamples));

    delayHistory = maxDelaySamples + 2;
    for (auto& buffer : delayBuffer)
        buffer.assign ((size_t) (delayHistory + blockCapacity), 0.0f);

    // Interleaved pair, dry left and right, compressor targets left, right and linked, cube roots.
    scratch.assign ((size_t) blockCapacity * 8, 0.0f);
    compressorIndices.assign ((size_t) blockCapacity, 0);
    rampedSamples.assign ((size_t) blockCapacity, {});
}

//==============================================================================
void OverdriveEngine::setBlockTargets (const OverdriveParameters& values, bool stereo) noexcept
{
    const auto srf = sampleRateFloat;

    wetWeightRamp.setTargetValue (values.bypass > 0.5f ? 0.0f : 1.0f);

    const auto inDb = juce::jlimit (-30.0f, 30.0f, finiteOr (values.inputGain, 0.0f));
    if (! juce::exactlyEqual (inDb, cachedInputGainDb))
    {
        inputGainLinear = decibelsToGain (inDb);
        cachedInputGainDb = inDb;
    }

    const auto outDb = juce::jlimit (-30.0f, 30.0f, finiteOr (values.outputGain, 0.0f));
    if (! juce::exactlyEqual (outDb, cachedOutputGainDb))
    {
        outputGainLinear = decibelsToGain (outDb);
        cachedOutputGainDb = outDb;
    }

    inputGainRamp.setTargetValue (inputGainLinear);
    outputGainRamp.setTargetValue (outputGainLinear);

    mixRamp.setTargetValue (juce::jlimit (0.0f, 100.0f, finiteOr (values.mix, 100.0f)) / 100.0f);

    const auto m = roundHalfAway (finiteOr (values.limiter, 0.0f));
    const auto mode = m < 0 ? 0 : juce::jmin (m, 2);
    limiterOnRamp.setTargetValue (mode != 0 ? 1.0f : 0.0f);

    if (mode != limiterMode)
    {
        limiterMode = mode;
        limiterRelease = limiterReleaseCoefficient (mode, srf);
        limiterReleaseRamp.setTargetValue (limiterRelease);
    }

    const auto channelModeIndex = juce::jlimit (0, 1, roundHalfAway (finiteOr (values.channelMode, 0.0f)));
    const auto flag = stereo && channelModeIndex == 1 ? 1 : 0;

    if (stereo && flag != dualMono)
    {
        for (auto* g : { &compressorGainLinked, &compressorGainLeft, &compressorGainRight,
                         &limiterGainLinked, &limiterGainLeft, &limiterGainRight })
            if (! std::isfinite (*g))
                *g = 1.0f;

        if (flag == 1)
        {
            limiterGainLeft = limiterGainRight = limiterGainLinked;
            compressorGainLeft = compressorGainRight = compressorGainLinked;
        }
        else
        {
            limiterGainLinked = juce::jmin (limiterGainLeft, limiterGainRight);
            compressorGainLinked = juce::jmin (compressorGainLeft, compressorGainRight);
        }

        dualMono = flag;
    }

    // A mono layout never reads this ramp, so it must not be left running there: it would keep
    // every block on the ramped path.
    if (stereo)
        dualMonoRamp.setTargetValue ((float) flag);
    else
        dualMonoRamp.setCurrentAndTargetValue (0.0f);

    const auto drive = juce::jlimit (0.0f, 10.0f, finiteOr (values.drive, 5.0f));
    toneRamp.setTargetValue (juce::jlimit (0.0f, 10.0f, finiteOr (values.tone, 5.0f)));
    biteRamp.setTargetValue (juce::jlimit (0.0f, 10.0f, finiteOr (values.bite, 0.0f)));

    const auto levelDb = juce::jlimit (-24.0f, 24.0f, finiteOr (values.level, 0.0f));
    if (! juce::exactlyEqual (levelDb, cachedLevelDb))
    {
        levelLinear = decibelsToGain (levelDb);
        cachedLevelDb = levelDb;
    }
    levelRamp.setTargetValue (levelLinear);

    postWeightRamp.setTargetValue ((float) juce::jlimit (0, 1, roundHalfAway (finiteOr (values.filterPlacement, 0.0f))));
    polarityRamp.setTargetValue (values.polarity > 0.5f ? -1.0f : 1.0f);

    const auto h = values.hpf, l = values.lpf;
    if (isHpfActive (h))
    {
        const auto f = hpfCutoffFor (h, srf);
        if (! juce::exactlyEqual (f, hpfFrequencyRamp.getTargetValue()))
            filterUpdateCountdown = 0;
        hpfFrequencyRamp.setTargetValue (f);
    }

    if (isLpfActive (l))
    {
        const auto f = lpfDesignFrequency (l, srf);
        if (! juce::exactlyEqual (f, lpfFrequencyRamp.getTargetValue()))
            filterUpdateCountdown = 0;
        lpfFrequencyRamp.setTargetValue (f);
    }

    hpfOnRamp.setTargetValue (isHpfActive (h) ? 1.0f : 0.0f);
    lpfOnRamp.setTargetValue (isLpfActive (l) ? 1.0f : 0.0f);

    const auto ms = juce::jlimit (0.0f, 6.0f, finiteOr (values.delayMs, 0.0f));
    delayRamp.setTargetValue (juce::jlimit (0.0f, (float) maxDelaySamples, srf * (ms * 0.001f)));

    if (! juce::exactlyEqual (drive, cachedDrive))
    {
        const auto v = driveValuesFor (drive);
        preGainTarget = v.preGain;
        makeupGain = v.makeupGain;
        compressorThreshold = v.threshold;
        compressorOutputGain = v.outputGain;
        compressorInverseThreshold = v.inverseThreshold;
        cachedDrive = drive;
    }

    preGainRamp.setTargetValue (preGainTarget);
}

void OverdriveEngine::updateFilterCutoffs (float hpfHz, float lpfHz, bool force) noexcept
{
    if (force || ! juce::exactlyEqual (hpfHz, appliedHpfFrequency))
    {
        if (implementation == Implementation::reference)
        {
            preHighPass.setCutoffFrequency (hpfHz);
            postHighPass.setCutoffFrequency (hpfHz);
        }

        highPassCoefficients = svfCoefficientsFor (hpfHz, sampleRate, svfResonance);
        appliedHpfFrequency = hpfHz;
    }

    if (force || ! juce::exactlyEqual (lpfHz, appliedLpfFrequency))
    {
        if (implementation == Implementation::reference)
        {
            preLowPass.setCutoffFrequency (lpfHz);
            postLowPass.setCutoffFrequency (lpfHz);
        }

        lowPassCoefficients = svfCoefficientsFor (lpfHz, sampleRate, svfResonance);
        appliedLpfFrequency = lpfHz;
    }
}

//==============================================================================
void OverdriveEngine::processDriveCompressorSample (float& left, float& right, bool stereo, float w) noexcept
{
    const auto threshold = compressorThreshold;
    const auto inverse = compressorInverseThreshold;

    if (! stereo)
    {
        const auto level = juce::jmax (std::abs (left), 1e-12f);
        compressorGainLeft = smoothCompressorGain (compressorGainLeft, compressorTarget (level, threshold, inverse),
                                                   compressorAttack, compressorRelease);
        left = left * compressorOutputGain * compressorGainLeft;
        return;
    }

    const auto levelLeft = juce::jmax (std::abs (left), 1e-12f);
    const auto levelRight = juce::jmax (std::abs (right), 1e-12f);
    const auto levelLinked = juce::jmax (levelLeft, levelRight);

    compressorGainLinked = smoothCompressorGain (compressorGainLinked, compressorTarget (levelLinked, threshold, inverse),
                                                 compressorAttack, compressorRelease);
    compressorGainLeft = smoothCompressorGain (compressorGainLeft, compressorTarget (levelLeft, threshold, inverse),
                                               compressorAttack, compressorRelease);
    compressorGainRight = smoothCompressorGain (compressorGainRight, compressorTarget (levelRight, threshold, inverse),
                                                compressorAttack, compressorRelease);

    left = left * compressorOutputGain * (w * compressorGainLeft + (1.0f - w) * compressorGainLinked);
    right = right * compressorOutputGain * (w * compressorGainRight + (1.0f - w) * compressorGainLinked);
}

void OverdriveEngine::processLimiterSample (float& left, float& right, bool stereo, float release, float w,
                                            float onWeight) noexcept
{
    if (! stereo)
    {
        limiterGainLeft = limiterState (limiterGainLeft, limiterTarget (std::abs (left)), release);
        left = left + (limiterClip (left * limiterGainLeft) - left) * onWeight;
        return;
    }

    const auto levelLeft = std::abs (left), levelRight = std::abs (right);
    limiterGainLinked = limiterState (limiterGainLinked, limiterTarget (juce::jmax (levelLeft, levelRight)), release);
    limiterGainLeft = limiterState (limiterGainLeft, limiterTarget (levelLeft), release);
    limiterGainRight = limiterState (limiterGainRight, limiterTarget (levelRight), release);

    const auto combine = [&] (float x, float own)
    {
        const auto y = limiterClip (x * limiterGainLinked);
        const auto z = limiterClip (x * own);
        const auto combined = z * w + y * (1.0f - w);
        return x + (combined - x) * onWeight;
    };

    left = combine (left, limiterGainLeft);
    right = combine (right, limiterGainRight);
}

//==============================================================================
OverdriveEngine::SampleValues OverdriveEngine::steadyValues (bool stereo) noexcept
{
    SampleValues v;
    v.gIn = inputGainRamp.getCurrentValue();
    v.gOut = outputGainRamp.getCurrentValue();
    v.mixWeight = mixRamp.getCurrentValue() * wetWeightRamp.getCurrentValue();
    v.postWeight = postWeightRamp.getCurrentValue();
    v.runPre = (1.0f - v.postWeight) > 1e-6f;
    v.runPost = v.postWeight > 1e-6f;
    v.polarity = polarityRamp.getCurrentValue();
    v.level = levelRamp.getCurrentValue();
    v.hpOn = hpfOnRamp.getCurrentValue();
    v.lpOn = lpfOnRamp.getCurrentValue();
    v.dualMonoWeight = stereo ? juce::jlimit (0.0f, 1.0f, dualMonoRamp.getCurrentValue()) : 1.0f;
    v.onWeight = limiterOnRamp.getCurrentValue();
    v.release = limiterReleaseRamp.getCurrentValue();

    const auto delay = delayRamp.getCurrentValue();
    v.delay = juce::jlimit (0.0f, (float) maxDelaySamples, std::isfinite (delay) ? delay : 0.0f);
    v.preGain = juce::jmax (1.0f, preGainRamp.getCurrentValue());

    const auto t = toneToBipolar (toneRamp.getCurrentValue());
    v.bright = juce::jlimit (0.0f, 1.0f, t * 0.125f);
    v.dark = juce::jlimit (0.0f, 1.0f, -t * 0.125f);
    v.bite = juce::jlimit (0.0f, 1.0f, biteRamp.getCurrentValue() * 0.1f);
    return v;
}

template <typename Stages>
void OverdriveEngine::processSteadyPerSample (Stages& stages, float* left, float* right, int numSamples,
                                              bool limiterActive, OverdrivePeaks& peaks) noexcept
{
    const bool stereo = right != nullptr;
    const auto v = steadyValues (stereo);

    updateFilterCutoffs (hpfFrequencyRamp.getCurrentValue(), lpfFrequencyRamp.getCurrentValue(), false);
    stages.setDelay (v.delay);

    for (int i = 0; i < numSamples; ++i)
        ChainRunner<Stages>::run (*this, stages, v, stereo, limiterActive, left, right, i, peaks.input, peaks);

    stages.endBlock (numSamples);
}

template <typename Stages>
void OverdriveEngine::processRamped (Stages& stages, float* left, float* right, int numSamples,
                                     bool limiterActive, OverdrivePeaks& peaks) noexcept
{
    const bool stereo = right != nullptr;
    SampleValues v;

    for (int i = 0; i < numSamples; ++i)
    {
        v.gIn = inputGainRamp.getNextValue();
        v.gOut = outputGainRamp.getNextValue();
        const auto mix = mixRamp.getNextValue();
        v.mixWeight = mix * wetWeightRamp.getNextValue();
        v.postWeight = postWeightRamp.getNextValue();
        v.runPre = (1.0f - v.postWeight) > 1e-6f;
        v.runPost = v.postWeight > 1e-6f;
        v.polarity = polarityRamp.getNextValue();
        const auto delay = delayRamp.getNextValue();
        v.level = levelRamp.getNextValue();
        v.dualMonoWeight = stereo ? juce::jlimit (0.0f, 1.0f, dualMonoRamp.getNextValue()) : 1.0f;
        v.onWeight = limiterOnRamp.getNextValue();
        v.release = limiterReleaseRamp.getNextValue();

        const auto t = toneToBipolar (toneRamp.getNextValue());
        v.bright = juce::jlimit (0.0f, 1.0f, t * 0.125f);
        v.dark = juce::jlimit (0.0f, 1.0f, -t * 0.125f);
        v.bite = juce::jlimit (0.0f, 1.0f, biteRamp.getNextValue() * 0.1f);

        const auto hpWasRamping = hpfFrequencyRamp.isSmoothing();
        const auto lpWasRamping = lpfFrequencyRamp.isSmoothing();
        const auto hpCutoff = hpfFrequencyRamp.getNextValue();
        const auto lpCutoff = lpfFrequencyRamp.getNextValue();
        v.hpOn = hpfOnRamp.getNextValue();
        v.lpOn = lpfOnRamp.getNextValue();

        const auto reachedTarget = (hpWasRamping && ! hpfFrequencyRamp.isSmoothing())
                                || (lpWasRamping && ! lpfFrequencyRamp.isSmoothing());

        if (filterUpdateCountdown <= 0 || reachedTarget)
        {
            updateFilterCutoffs (hpCutoff, lpCutoff, reachedTarget);
            filterUpdateCountdown = 31;
        }
        else
        {
            --filterUpdateCountdown;
        }

        v.preGain = juce::jmax (1.0f, preGainRamp.getNextValue());
        v.delay = juce::jlimit (0.0f, (float) maxDelaySamples, std::isfinite (delay) ? delay : 0.0f);

        if constexpr (std::is_same_v<Stages, OwnStages>)
        {
            // Up to the compressor now; the rest in passes over the block (below).
            float dry[2] {}, x[2] {};
            ChainRunner<Stages>::beforeCompressor (stages, v, stereo, left, right, i, peaks.input, dry, x);
            scratch[(size_t) (2 * i)] = x[0];
            scratch[(size_t) (2 * i + 1)] = stereo ? x[1] : 0.0f;
            scratch[(size_t) (2 * blockCapacity + i)] = dry[0];
            scratch[(size_t) (3 * blockCapacity + i)] = dry[1];
            rampedSamples[(size_t) i] = { v, highPassCoefficients, lowPassCoefficients };
        }
        else
        {
            stages.setDelay (v.delay);
            ChainRunner<Stages>::run (*this, stages, v, stereo, limiterActive, left, right, i, peaks.input, peaks);
        }
    }

    if constexpr (std::is_same_v<Stages, OwnStages>)
    {
        // The compressor's targets for the whole block, its smoothing as processDriveCompressorSample()
        // does it (every gain advances here), the clipper for the whole block, then the rest.
        float* work = scratch.data();
        float* targetLeft = work + 4 * blockCapacity;
        float* targetRight = targetLeft + blockCapacity;
        float* targetLinked = targetRight + blockCapacity;

        computeCompressorTargets (work, CompressorLevel::left, numSamples, targetLeft);
        if (stereo)
        {
            computeCompressorTargets (work, CompressorLevel::right, numSamples, targetRight);
            computeCompressorTargets (work, CompressorLevel::linked, numSamples, targetLinked);
        }

        const auto gain = compressorOutputGain;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto& values = rampedSamples[(size_t) i].values;
            auto& xl = work[2 * i];
            auto& xr = work[2 * i + 1];
            compressorGainLeft = smoothCompressorGain (compressorGainLeft, targetLeft[i], compressorAttack, compressorRelease);

            if (! stereo)
            {
                xl = xl * gain * compressorGainLeft * values.preGain;
                continue;
            }

            const auto w = values.dualMonoWeight;
            compressorGainLinked = smoothCompressorGain (compressorGainLinked, targetLinked[i], compressorAttack, compressorRelease);
            compressorGainRight = smoothCompressorGain (compressorGainRight, targetRight[i], compressorAttack, compressorRelease);
            xl = xl * gain * (w * compressorGainLeft + (1.0f - w) * compressorGainLinked) * values.preGain;
            xr = xr * gain * (w * compressorGainRight + (1.0f - w) * compressorGainLinked) * values.preGain;
        }

        ExactMath::apply (ExactMath::Function::tanh, work, 2 * numSamples, useVectorTanh);

        for (int i = 0; i < numSamples; ++i)
        {
            // The state-variable coefficients this sample had in the first pass.
            const auto& sample = rampedSamples[(size_t) i];
            highPassCoefficients = sample.highPass;
            lowPassCoefficients = sample.lowPass;
            stages.setDelay (sample.values.delay);

            const float dry[2] = { work[2 * blockCapacity + i], work[3 * blockCapacity + i] };
            ChainRunner<Stages>::afterClipper (*this, stages, sample.values, stereo, limiterActive, left, right, i,
                                               peaks, dry, work + 2 * i);
        }
    }

    stages.endBlock (numSamples);
}

//==============================================================================
void OverdriveEngine::process (const OverdriveParameters& values, float* left, float* right, int numSamples,
                               OverdrivePeaks& peaks) noexcept
{
    jassert (numSamples <= blockCapacity);

    // Never more than prepared for: a longer call is taken in pieces, each with its own targets.
    if (numSamples > blockCapacity)
    {
        for (int start = 0; start < numSamples; start += blockCapacity)
        {
            OverdrivePeaks piece;
            process (values, left + start, right != nullptr ? right + start : nullptr,
                     juce::jmin (blockCapacity, numSamples - start), piece);
            peaks.input = juce::jmax (peaks.input, piece.input);
            peaks.left = juce::jmax (peaks.left, piece.left);
            peaks.right = juce::jmax (peaks.right, piece.right);
        }
        return;
    }

    const bool stereo = right != nullptr;
    setBlockTargets (values, stereo);

    const auto limiterActive = limiterOnRamp.getCurrentValue() > 1e-6f || limiterOnRamp.getTargetValue() > 1e-6f;
    const auto steady = ! anyRampSmoothing();

    if (implementation == Implementation::reference)
    {
        ReferenceStages stages { *this };
        if (steady)
            processSteadyPerSample (stages, left, right, numSamples, limiterActive, peaks);
        else
            processRamped (stages, left, right, numSamples, limiterActive, peaks);
    }
    else
    {
        OwnStages stages { *this };
        if (steady)
            processSteadyVectorised (left, right, numSamples, limiterActive, peaks);
        else
            processRamped (stages, left, right, numSamples, limiterActive, peaks);
    }

    if (! limiterActive)
    {
        limiterGainLinked = limiterGainLeft = limiterGainRight = 1.0f;
        limiterOnRamp.skip (numSamples);
        limiterReleaseRamp.skip (numSamples);
    }

    // Finite input near the float limit can overflow the filters, and a NaN in a recursive state
    // never leaves by itself. Such a block's broken samples go silent and the chain starts afresh.
    const auto gainsFinite = std::isfinite (compressorGainLinked + compressorGainLeft + compressorGainRight
                                            + limiterGainLinked + limiterGainLeft + limiterGainRight);

    if (! gainsFinite || ! allFinite (left, numSamples) || (stereo && ! allFinite (right, numSamples)))
    {
        zeroNonFinite (left, numSamples);
        if (stereo)
            zeroNonFinite (right, numSamples);

        resetRunningState();
    }
}

void OverdriveEngine::resetRunningState() noexcept
{
    for (auto& pair : filterPairs)
        for (auto& filter : pair)
            filter.reset();

    for (auto* filter : { &preHighPass, &preLowPass, &postHighPass, &postLowPass })
        filter->reset();

    delayLine.reset();

    std::memset (biquadState, 0, sizeof (biquadState));
    std::memset (svfState, 0, sizeof (svfState));

    for (auto& buffer : delayBuffer)
        std::fill (buffer.begin(), buffer.end(), 0.0f);

    compressorGainLinked = compressorGainLeft = compressorGainRight = 1.0f;
    limiterGainLinked = limiterGainLeft = limiterGainRight = 1.0f;
}

#if JUCE_USE_SSE_INTRINSICS
namespace
{
// Left and right of one sample in the two low lanes of an SSE register. Packed single-precision
// operations round exactly like the scalar ones, so each lane computes what the scalar code does.
using Pair = __m128;

inline Pair loadPair (const float* p) noexcept  { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))); }
inline void storePair (float* p, Pair v) noexcept { _mm_store_sd (reinterpret_cast<double*> (p), _mm_castps_pd (v)); }
inline Pair splat (float v) noexcept { return _mm_set1_ps (v); }
inline Pair add (Pair a, Pair b) noexcept { return _mm_add_ps (a, b); }
inline Pair sub (Pair a, Pair b) noexcept { return _mm_sub_ps (a, b); }
inline Pair mul (Pair a, Pair b) noexcept { return _mm_mul_ps (a, b); }

inline Pair absolute (Pair v) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), v); }

// Lanes whose value is not finite become 0, like the scalar sanitising.
inline Pair finiteOrZero (Pair v) noexcept
{
    return _mm_and_ps (v, _mm_cmple_ps (absolute (v), splat (std::numeric_limits<float>::max())));
}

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
        const auto mask = _mm_cmpgt_ss (state, t);
        return _mm_or_ps (_mm_and_ps (mask, up), _mm_andnot_ps (mask, down));
    }
};

// limiterState() without a branch, on lane 0.
struct LimiterSmoother
{
    Pair release, releaseComplement;

    explicit LimiterSmoother (float r) noexcept
        : release (splat (r)), releaseComplement (splat (1.0f - r))
    {
    }

    Pair step (Pair state, float target) const noexcept
    {
        const auto t = _mm_set1_ps (target);
        const auto blended = _mm_add_ss (_mm_mul_ss (releaseComplement, t), _mm_mul_ss (release, state));
        const auto mask = _mm_cmpgt_ss (state, t);
        return _mm_or_ps (_mm_and_ps (mask, t), _mm_andnot_ps (mask, blended));
    }
};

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

// One biquad on a pair of channels.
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

// The framework's TPT state-variable filter, one pair of channels.
struct PairSvf
{
    Pair g, h, gr, s1, s2;
    float* state;

    void load (float gIn, float hIn, float r2, float* stateToUse) noexcept
    {
        g = splat (gIn);
        h = splat (hIn);
        gr = splat (gIn + r2);
        state = stateToUse;
        s1 = loadPair (state);
        s2 = loadPair (state + 2);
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

// The high-pass/low-pass section in either place: weight is 1 - p before the pedal, p after it.
struct PairSection
{
    PairSvf high, low;
    Pair hpOn, lpOn, weight;

    Pair process (Pair x) noexcept
    {
        const auto h = high.process<true> (x);
        const auto u = add (x, mul (hpOn, sub (h, x)));
        const auto v = low.process<false> (u);
        return add (x, mul (sub (add (u, mul (lpOn, sub (v, u))), x), weight));
    }
};
} // namespace
#endif

// The compressor's target gains of a block depend on the levels alone, so they are computed
// ahead of the recursive smoothing, with the cube roots of all samples above the threshold taken
// together.
void OverdriveEngine::computeCompressorTargets (const float* pairs, CompressorLevel which, int n, float* targets) noexcept
{
    const auto threshold = compressorThreshold, inverse = compressorInverseThreshold;
    float* roots = scratch.data() + 7 * blockCapacity;
    int* indices = compressorIndices.data();
    int count = 0;

    for (int i = 0; i < n; ++i)
    {
        const auto levelLeft = juce::jmax (std::abs (pairs[2 * i]), 1e-12f);
        const auto levelRight = juce::jmax (std::abs (pairs[2 * i + 1]), 1e-12f);
        const auto level = which == CompressorLevel::left    ? levelLeft
                         : which == CompressorLevel::right   ? levelRight
                                                             : juce::jmax (levelLeft, levelRight);
        // What compressorTarget() computes, with the cube root deferred.
        if (level <= threshold)
        {
            targets[i] = 1.0f;
            continue;
        }

        const auto ratio = level * inverse;
        roots[count] = ratio * ratio;
        indices[count++] = i;
    }

    ExactMath::apply (ExactMath::Function::cbrt, roots, count, useVectorCbrt);

    for (int j = 0; j < count; ++j)
        targets[indices[j]] = juce::jlimit (0.0f, 1.0f, 1.0f / roots[j]);
}

void OverdriveEngine::processSteadyVectorised (float* left, float* right, int numSamples, bool limiterActive,
                                               OverdrivePeaks& peaks) noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    const bool stereo = right != nullptr;
    const auto v = steadyValues (stereo);
    updateFilterCutoffs (hpfFrequencyRamp.getCurrentValue(), lpfFrequencyRamp.getCurrentValue(), false);

    const auto n = numSamples;
    float* work = scratch.data();              // interleaved left/right, 2n
    float* dryLeft = work + 2 * blockCapacity;
    float* dryRight = dryLeft + blockCapacity;

    // Dry input, input gain and the input peak, four samples at a time.
    {
        LargestFinite inputPeak;
        const auto gIn = splat (v.gIn);
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            const auto dl = finiteOrZero (_mm_loadu_ps (left + i));
            const auto dr = stereo ? finiteOrZero (_mm_loadu_ps (right + i)) : _mm_setzero_ps();
            const auto xl = mul (dl, gIn);
            const auto xr = mul (dr, gIn);
            _mm_storeu_ps (dryLeft + i, dl);
            _mm_storeu_ps (work + 2 * i, _mm_unpacklo_ps (xl, xr));
            _mm_storeu_ps (work + 2 * i + 4, _mm_unpackhi_ps (xl, xr));
            inputPeak.add (xl);

            if (stereo)
            {
                _mm_storeu_ps (dryRight + i, dr);
                inputPeak.add (xr);
            }
        }

        inputPeak.mergeInto (peaks.input);

        for (; i < n; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                const auto in = c == 0 ? left[i] : (stereo ? right[i] : 0.0f);
                const auto d = std::isfinite (in) ? in : 0.0f;
                const auto x = d * v.gIn;
                (c == 0 ? dryLeft : dryRight)[i] = d;
                work[2 * i + c] = x;
                if (c == 0 || stereo)
                    keepLargestFinite (peaks.input, x);
            }
        }
    }

    const auto coefficientsOf = [this] (int pair) { return filterPairs[(size_t) pair][0].coefficients->getRawCoefficients(); };
    const auto loadBiquad = [&] (PairBiquad& q, int pair) { q.load (coefficientsOf (pair), &biquadState[pair][0][0], filterIsIdentity[pair]); };
    const auto zero = _mm_setzero_ps();

    // Recursive filters up to the compressor, in one pass.
    {
        PairSection pre;
        if (v.runPre)
        {
            pre.high.load (highPassCoefficients.g, highPassCoefficients.h, highPassCoefficients.r2, &svfState[0][0][0]);
            pre.low.load (lowPassCoefficients.g, lowPassCoefficients.h, lowPassCoefficients.r2, &svfState[1][0][0]);
            pre.hpOn = splat (v.hpOn);
            pre.lpOn = splat (v.lpOn);
            pre.weight = splat (1.0f - v.postWeight);
        }

        PairBiquad hp80, flatA, boostA;
        loadBiquad (hp80, highPass80);
        loadBiquad (flatA, biteFlatA);
        loadBiquad (boostA, biteBoostA);
        const auto bite = splat (v.bite);

        for (int i = 0; i < n; ++i)
        {
            auto x = loadPair (work + 2 * i);
            if (v.runPre)
                x = pre.process (x);

            x = hp80.process (x);
            const auto a = flatA.identity ? add (x, zero) : flatA.process (x);
            const auto e = boostA.process (x);
            storePair (work + 2 * i, add (a, mul (bite, sub (e, a))));
        }

        if (v.runPre)
        {
            pre.high.save();
            pre.low.save();
        }
        hp80.save();
        if (! flatA.identity)
            flatA.save();
        boostA.save();
    }

    // Drive compressor, then the clipper. A gain whose weight is exactly 0 cannot reach the output, and
    // every mode switch re-seeds it from the other gains, so it is left alone.
    {
        const auto gain = compressorOutputGain, m = v.preGain, w = v.dualMonoWeight;
        const auto attack = compressorAttack, release = compressorRelease;
        float* targetLeft = dryRight + blockCapacity;
        float* targetRight = targetLeft + blockCapacity;
        float* targetLinked = targetRight + blockCapacity;

        const CompressorSmoother smoother (attack, release);

        if (! stereo)
        {
            computeCompressorTargets (work, CompressorLevel::left, n, targetLeft);

            auto s = splat (compressorGainLeft);
            for (int i = 0; i < n; ++i)
            {
                s = smoother.step (s, targetLeft[i]);
                work[2 * i] = work[2 * i] * gain * _mm_cvtss_f32 (s) * m;
            }
            compressorGainLeft = _mm_cvtss_f32 (s);
        }
        else
        {
            const bool useLinked = ! juce::exactlyEqual (w, 1.0f);
            const bool useOwn = ! juce::exactlyEqual (w, 0.0f);
            auto sLinked = splat (compressorGainLinked), sLeft = splat (compressorGainLeft), sRight = splat (compressorGainRight);

            if (useLinked)
                computeCompressorTargets (work, CompressorLevel::linked, n, targetLinked);

            if (useOwn)
            {
                computeCompressorTargets (work, CompressorLevel::left, n, targetLeft);
                computeCompressorTargets (work, CompressorLevel::right, n, targetRight);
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

            compressorGainLinked = _mm_cvtss_f32 (sLinked);
            compressorGainLeft = _mm_cvtss_f32 (sLeft);
            compressorGainRight = _mm_cvtss_f32 (sRight);
        }

        // The clipper is not recursive: the whole block at once, both channels in the same vectors.
        ExactMath::apply (ExactMath::Function::tanh, work, 2 * n, useVectorTanh);
    }

    // Recursive filters after the clipper, in one pass.
    {
        PairBiquad hp12, shelf, peak, flatB, boostB, flatLow, flatHigh, brightLow, brightHigh, darkLow, darkHigh, lowPass;
        loadBiquad (hp12, highPass12);
        loadBiquad (shelf, lowShelf220);
        loadBiquad (peak, peak850);
        loadBiquad (flatB, biteFlatB);
        loadBiquad (boostB, biteBoostB);
        loadBiquad (flatLow, toneFlatLow);
        loadBiquad (flatHigh, toneFlatHigh);
        loadBiquad (brightLow, toneBrightLow);
        loadBiquad (brightHigh, toneBrightHigh);
        loadBiquad (darkLow, toneDarkLow);
        loadBiquad (darkHigh, toneDarkHigh);
        loadBiquad (lowPass, outputLowPass);

        PairSection post;
        if (v.runPost)
        {
            post.high.load (highPassCoefficients.g, highPassCoefficients.h, highPassCoefficients.r2, &svfState[2][0][0]);
            post.low.load (lowPassCoefficients.g, lowPassCoefficients.h, lowPassCoefficients.r2, &svfState[3][0][0]);
            post.hpOn = splat (v.hpOn);
            post.lpOn = splat (v.lpOn);
            post.weight = splat (v.postWeight);
        }

        const auto bite = splat (v.bite), bright = splat (v.bright), dark = splat (v.dark);
        const auto makeupLevel = splat (makeupGain * v.level), gOut = splat (v.gOut);
        const auto through = [zero] (PairBiquad& q, Pair x) { return q.identity ? add (x, zero) : q.process (x); };

        // The bright and dark tone branches take the same input: with neither identity, each
        // of their two stages runs as one four-lane filter.
        const auto twinTone = ! (brightLow.identity || brightHigh.identity || darkLow.identity || darkHigh.identity);
        TwinBiquad toneLow, toneHigh;
        if (twinTone)
        {
            toneLow.load (coefficientsOf (toneBrightLow), coefficientsOf (toneDarkLow),
                          &biquadState[toneBrightLow][0][0], &biquadState[toneDarkLow][0][0]);
            toneHigh.load (coefficientsOf (toneBrightHigh), coefficientsOf (toneDarkHigh),
                           &biquadState[toneBrightHigh][0][0], &biquadState[toneDarkHigh][0][0]);
        }

        const auto run = [&] (auto twin)
        {
            for (int i = 0; i < n; ++i)
            {
                auto x = loadPair (work + 2 * i);
                x = hp12.process (x);
                x = through (peak, through (shelf, x));

                const auto a = through (flatB, x);
                const auto e = boostB.process (x);
                x = add (a, mul (bite, sub (e, a)));

                const auto f = through (flatHigh, through (flatLow, x));
                Pair r, k;
                if constexpr (decltype (twin)::value)
                {
                    const auto rk = toneHigh.process (toneLow.process (_mm_movelh_ps (x, x)));
                    r = rk;
                    k = _mm_movehl_ps (rk, rk);
                }
                else
                {
                    r = through (brightHigh, through (brightLow, x));
                    k = through (darkHigh, through (darkLow, x));
                }
                x = add (add (f, mul (sub (r, f), bright)), mul (sub (k, f), dark));

                x = mul (through (lowPass, x), makeupLevel);
                if (v.runPost)
                    x = post.process (x);

                storePair (work + 2 * i, mul (x, gOut));
            }
        };

        if (twinTone)
        {
            run (std::true_type {});
            toneLow.save();
            toneHigh.save();
        }
        else
        {
            run (std::false_type {});
            for (auto* q : { &brightLow, &brightHigh, &darkLow, &darkHigh })
                if (! q->identity)
                    q->save();
        }

        for (auto* q : { &hp12, &shelf, &peak, &flatB, &boostB, &flatLow, &flatHigh, &lowPass })
            if (! q->identity)
                q->save();

        if (v.runPost)
        {
            post.high.save();
            post.low.save();
        }
    }

    // Output limiter, with the same rule for gains that cannot reach the output.
    if (limiterActive)
    {
        const auto r = v.release, w = v.dualMonoWeight, on = v.onWeight;

        if (! stereo)
        {
            auto s = limiterGainLeft;
            for (int i = 0; i < n; ++i)
            {
                auto& x = work[2 * i];
                s = limiterState (s, limiterTarget (std::abs (x)), r);
                x = x + (limiterClip (x * s) - x) * on;
            }
            limiterGainLeft = s;
        }
        else
        {
            // Targets for the block (they depend on the levels alone), the gains' recursion, then
            // the outputs; own targets and gains interleaved like the samples.
            const bool useLinked = ! juce::exactlyEqual (w, 1.0f);
            const bool useOwn = ! juce::exactlyEqual (w, 0.0f);
            float* own = dryRight + blockCapacity;
            float* linked = own + 2 * blockCapacity;
            const auto ceiling = splat (limiterCeiling);

            const auto targetsOf = [ceiling] (Pair level)
            {
                // limiterTarget() in every lane
                const auto above = _mm_cmpgt_ps (level, ceiling);
                return _mm_or_ps (_mm_and_ps (above, _mm_div_ps (ceiling, level)), _mm_andnot_ps (above, splat (1.0f)));
            };

            int i = 0;
            for (; i + 2 <= n; i += 2)
            {
                const auto levels = absolute (_mm_loadu_ps (work + 2 * i));

                if (useOwn)
                    _mm_storeu_ps (own + 2 * i, targetsOf (levels));

                if (useLinked)
                {
                    // juce::jmax (left, right) in lanes 0 and 2
                    const auto swapped = _mm_shuffle_ps (levels, levels, _MM_SHUFFLE (2, 3, 0, 1));
                    const auto louder = _mm_cmplt_ps (levels, swapped);
                    const auto t = targetsOf (_mm_or_ps (_mm_and_ps (louder, swapped), _mm_andnot_ps (louder, levels)));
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

            const LimiterSmoother smoother (r);
            auto sLinked = splat (limiterGainLinked), sLeft = splat (limiterGainLeft), sRight = splat (limiterGainRight);

            for (i = 0; i < n; ++i)
            {
                if (useLinked)
                {
                    sLinked = smoother.step (sLinked, linked[i]);
                    linked[i] = _mm_cvtss_f32 (sLinked);
                }

                if (useOwn)
                {
                    sLeft = smoother.step (sLeft, own[2 * i]);
                    sRight = smoother.step (sRight, own[2 * i + 1]);
                    own[2 * i] = _mm_cvtss_f32 (sLeft);
                    own[2 * i + 1] = _mm_cvtss_f32 (sRight);
                }
            }

            limiterGainLinked = _mm_cvtss_f32 (sLinked);
            limiterGainLeft = _mm_cvtss_f32 (sLeft);
            limiterGainRight = _mm_cvtss_f32 (sRight);

            const auto fixedLinked = splat (limiterGainLinked);
            const auto fixedOwn = _mm_setr_ps (limiterGainLeft, limiterGainRight, limiterGainLeft, limiterGainRight);
            const auto ownWeight = splat (w), linkedWeight = splat (1.0f - w), onWeight = splat (on);
            const auto clipLevel = splat (limiterClipLevel), negativeClipLevel = splat (-limiterClipLevel);

            const auto clip = [&] (Pair x)
            {
                // limiterClip() in every lane
                const auto below = _mm_cmplt_ps (x, negativeClipLevel);
                const auto over = _mm_cmplt_ps (clipLevel, x);
                const auto upper = _mm_or_ps (_mm_and_ps (over, clipLevel), _mm_andnot_ps (over, x));
                return _mm_or_ps (_mm_and_ps (below, negativeClipLevel), _mm_andnot_ps (below, upper));
            };

            for (i = 0; i + 2 <= n; i += 2)
            {
                const auto x = _mm_loadu_ps (work + 2 * i);
                const auto gLinked = useLinked ? _mm_unpacklo_ps (loadPair (linked + i), loadPair (linked + i)) : fixedLinked;
                const auto gOwn = useOwn ? _mm_loadu_ps (own + 2 * i) : fixedOwn;
                const auto y = clip (mul (x, gLinked));
                const auto z = clip (mul (x, gOwn));
                _mm_storeu_ps (work + 2 * i, add (x, mul (sub (add (mul (z, ownWeight), mul (y, linkedWeight)), x), onWeight)));
            }

            for (; i < n; ++i)
            {
                const auto gLinked = useLinked ? linked[i] : limiterGainLinked;
                for (int c = 0; c < 2; ++c)
                {
                    auto& x = work[2 * i + c];
                    const auto gOwn = useOwn ? own[2 * i + c] : (c == 0 ? limiterGainLeft : limiterGainRight);
                    const auto y = limiterClip (x * gLinked);
                    const auto z = limiterClip (x * gOwn);
                    x = x + ((z * w + y * (1.0f - w)) - x) * on;
                }
            }
        }
    }

    // Delay with polarity, then the dry/wet mix back into the host's buffer.
    {
        OwnStages stages { *this };
        stages.setDelay (v.delay);
        const auto delayInt = stages.delayInt;
        const auto delayFrac = stages.delayFrac;

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
        {
            float* history = delayBuffer[c].data() + delayHistory;
            float* out = c == 0 ? left : right;
            const float* dry = c == 0 ? dryLeft : dryRight;
            auto peak = c == 0 ? peaks.left : peaks.right;

            for (int i = 0; i < n; ++i)
                history[i] = work[2 * i + c];

            const auto frac = splat (delayFrac), polarity = splat (v.polarity), mix = splat (v.mixWeight);
            LargestFinite outputPeak;
            int i = 0;

            for (; i + 4 <= n; i += 4)
            {
                const auto value1 = _mm_loadu_ps (history + i - delayInt);
                const auto value2 = _mm_loadu_ps (history + i - delayInt - 1);
                const auto wet = mul (add (value1, mul (frac, sub (value2, value1))), polarity);
                const auto d = _mm_loadu_ps (dry + i);
                const auto o = add (d, mul (sub (wet, d), mix));
                _mm_storeu_ps (out + i, o);
                outputPeak.add (o);
            }

            outputPeak.mergeInto (peak);

            for (; i < n; ++i)
            {
                const auto value1 = history[i - delayInt];
                const auto value2 = history[i - delayInt - 1];
                const auto wet = (value1 + delayFrac * (value2 - value1)) * v.polarity;
                out[i] = dry[i] + (wet - dry[i]) * v.mixWeight;
                keepLargestFinite (peak, out[i]);
            }

            (c == 0 ? peaks.left : peaks.right) = peak;
        }

        stages.endBlock (n);
    }
   #else
    OwnStages stages { *this };
    processSteadyPerSample (stages, left, right, numSamples, limiterActive, peaks);
   #endif
}
