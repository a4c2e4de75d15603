/*
 * Prepares the overdrive chain and routes each block through it. prepare() designs the biquad sets
 * and the state-variable filters, sets every ramp's length and starting value, and sizes the delay
 * and scratch buffers. process() then sets the block's ramp targets from the parameters,
 * converting dB and drive only when they change. It runs the reference or optimised path, steady
 * when no ramp moves and ramped otherwise. Afterwards it releases an inactive limiter and, if any
 * output sample or running gain is not finite, silences those samples and resets the filter, delay
 * and gain state. prepare() must run before process(), and its block size bounds each pass of
 * process().
 */
#include "OverdriveEngine.h"

#include "ExactMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Preparation, the block's targets and the choice of path. The paths themselves live in
// EnginePerSamplePath.cpp (per sample, the reference) and EngineVectorPath.cpp with its stages
// (vectorised, what the plug-in runs); the values they read per sample in EngineBlockValues.cpp.

const float limiterCeiling = std::pow (10.0f, -0.0005f);
// Linear gain of 10^-0.00015, which is -0.003 dB: between the ceiling above and unity.
const float limiterClipLevel = std::pow (10.0f, -0.00015f);

namespace
{
// NaN and both infinities yield the fallback, so every parameter read below can fall back to its
// default.
float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// std::round takes halves away from zero: 0.5 gives 1, 1.5 gives 2 and -0.5 gives -1.
int roundHalfAway (float value) noexcept
{
    return (int) std::round (value);
}

float decibelsToGain (float dB) noexcept
{
    return juce::Decibels::decibelsToGain (dB);
}

// Maps any value to the modes 0, 1 and 2: 1.4 gives 1, 2.6 gives 3 and then 2, -0.7 gives -1 and
// then 0, and NaN gives 0.
int limiterModeFor (float limiter) noexcept
{
    const auto m = roundHalfAway (finiteOr (limiter, 0.0f));
    return m < 0 ? 0 : juce::jmin (m, 2);
}

void zeroNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}
} // namespace

// True when every sample is finite: x - x is +0 for a finite x and NaN otherwise, and the bits of
// all differences are OR-ed together.
bool overdrive::allFinite (const float* samples, int numSamples) noexcept
{
    int i = 0;

   #if JUCE_USE_SSE_INTRINSICS
    // Accumulates the OR of the bits of every x - x over full groups of four.
    auto bits = _mm_setzero_ps();

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto v = _mm_loadu_ps (samples + i);
        bits = _mm_or_ps (bits, _mm_sub_ps (v, v));
    }

    // Compares each 32-bit lane with zero. The byte mask is 0xffff only when all four lanes are
    // zero, that is, when every difference was +0.
    if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (bits), _mm_setzero_si128())) != 0xffff)
        return false;
   #endif

    // Handles the tail after the last full group of four, or every sample when SSE is not in use.
    for (; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            return false;

    return true;
}

//==============================================================================
OverdriveEngine::OverdriveEngine (Implementation implementationToUse)
    : implementation (implementationToUse)
{
}

OverdriveEngine::~OverdriveEngine() = default;

double OverdriveEngine::preparedRateFor (double rate) noexcept
{
    // NaN, infinity, 0 and 4000 all become 44100. A rate such as 48000 passes unchanged.
    return (! std::isfinite (rate) || rate < 8000.0) ? 44100.0 : rate;
}

int OverdriveEngine::preparedBlockSizeFor (int blockSize) noexcept
{
    // Zero and negative sizes become 64.
    return blockSize < 1 ? 64 : blockSize;
}

float OverdriveEngine::limiterReleaseCoefficient (int mode, float rate) noexcept
{
    // Mode 2 uses a 10 ms time constant and every other mode uses 150 ms. At 48000 Hz, mode 1
    // gives exp(-1/7200), about 0.999861. The rate is floored at 1 so the division can never be by
    // zero.
    const auto tau = mode == 2 ? 0.01f : 0.15f;
    return std::exp (-1.0f / (juce::jmax (1.0f, rate) * tau));
}

float OverdriveEngine::hpfDesignFrequency (float hpfHz) noexcept
{
    // Works in whole hertz: 123.6 becomes 124. Anything under 10, including NaN (NaN >= 10 is
    // false), designs at 10 Hz, which is also the value at which isHpfActive() reports off. The
    // top is capped at 20000.
    const auto r = std::round (hpfHz);
    return r >= 10.0f ? juce::jmin (r, 20000.0f) : 10.0f;
}

float OverdriveEngine::lpfDesignFrequency (float lpfHz, float rate) noexcept
{
    const auto r = std::round (lpfHz);
    // The cutoff always stays under Nyquist. At 32000 Hz the limit is 15680, so a request of 18000
    // is designed at 15680.
    const auto limit = 0.49f * rate;

    // A rounded value above 20000, such as the default 20001, or NaN means the low-pass is off. It
    // is then designed at 20000 or at the Nyquist limit, whichever is lower, so the cutoff still
    // has a value to ramp from.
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
    // NaN counts as off for both filters, since every comparison with it is false.
    return std::round (hpfHz) >= 10.0f;
}

bool OverdriveEngine::isLpfActive (float lpfHz) noexcept
{
    return std::round (lpfHz) <= 20000.0f;
}

float OverdriveEngine::toneToBipolar (float tone) noexcept
{
    // Maps 0..10 to -8..+8, with 5 giving 0 and 10 giving 8. A NaN or negative tone is read as 0,
    // which gives -8.
    const auto t = (std::isfinite (tone) && tone >= 0.0f) ? juce::jmin (tone, 10.0f) : 0.0f;
    return (t - 5.0f) * 1.6f;
}

OverdriveEngine::DriveValues OverdriveEngine::driveValuesFor (float drive) noexcept
{
    // j rises from 8 dB at drive 0 to 30 dB at drive 10. At drive 5: d = 0.5 and j = (0.1 + 0.3) *
    // 22 + 8 = 16.8 dB.
    const auto d = juce::jlimit (0.0f, 1.0f, drive / 10.0f);
    const auto j = (0.4f * d * d + 0.6f * d) * 22.0f + 8.0f;

    DriveValues v;
    // At drive 5, 16.8 dB is a gain of about 6.918, so the pre-gain is 1 + 0.5 * 1.15 * 5.918,
    // about 4.40. At drive 0 it is exactly 1.
    v.preGain = juce::jlimit (1.0f, 64.0f, 1.0f + d * 1.15f * (decibelsToGain (j) - 1.0f));
    // Makeup falls as the pre-gain rises. At drive 5: 1.08 * 4.40^-0.45 is about 0.554, times the
    // +2.5 dB gain of 1.334, gives about 0.739.
    v.makeupGain = juce::jlimit (0.08f, 1.0f, 1.08f * std::pow (v.preGain, -0.45f)) * decibelsToGain (5.0f * d);
    // The threshold runs from -3 dB at drive 0 to -8 dB at drive 10. At drive 5 it is -5.5 dB,
    // about 0.531.
    v.threshold = decibelsToGain (-3.0f - 5.0f * d);
    v.outputGain = decibelsToGain (5.0f * d);
    // The floor of 1e-12 keeps the reciprocal finite.
    v.inverseThreshold = 1.0f / juce::jmax (v.threshold, 1e-12f);
    return v;
}

std::array<OverdriveEngine::Ramp*, 18> OverdriveEngine::allRamps() noexcept
{
    // The list must name every Ramp member, so that anyRampSmoothing() and the steady/ramped
    // choice in process() see each one.
    return { &inputGainRamp, &outputGainRamp, &levelRamp, &preGainRamp, &toneRamp, &biteRamp, &mixRamp,
             &wetWeightRamp, &hpfFrequencyRamp, &lpfFrequencyRamp, &hpfOnRamp, &lpfOnRamp, &postWeightRamp,
             &dualMonoRamp, &limiterOnRamp, &limiterReleaseRamp, &delayRamp, &polarityRamp };
}

bool OverdriveEngine::anyRampSmoothing() const noexcept
{
    // The cast exists only because allRamps() is non-const. The ramps are only read here.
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

    // The high-pass on/off weight fades over 40 ms. The other filter ramps take 20 ms.
    hpfOnRamp.reset (sampleRate, 0.04);

    for (auto* ramp : { &dualMonoRamp, &limiterOnRamp, &limiterReleaseRamp, &delayRamp })
        ramp->reset (sampleRate, 0.023f);

    polarityRamp.reset (sampleRate, 0.05f);
}

void OverdriveEngine::refreshIdentityFlags() noexcept
{
    // A set whose normalised coefficients are exactly b0 = 1, b1 = a1, b2 = a2 keeps a zero state
    // and returns its input: skipping it changes no bit.
    for (int i = 0; i < numFilterPairs; ++i)
    {
        // Both channels of a pair hold the same set, so checking channel 0 covers the pair. The
        // raw layout of a normalised second-order set is b0, b1, b2, a1, a2.
        const auto* c = filterPairs[(size_t) i][0].coefficients->getRawCoefficients();
        // The reference implementation always leaves the flag false and runs every set.
        filterIsIdentity[i] = implementation == Implementation::optimised
                           && filterPairs[(size_t) i][0].coefficients->getFilterOrder() == 2
                           && juce::exactlyEqual (c[0], 1.0f) && juce::exactlyEqual (c[1], c[3])
                           && juce::exactlyEqual (c[2], c[4]);
    }
}

//==============================================================================
void OverdriveEngine::prepare (double newSampleRate, int blockSize, const OverdriveParameters& values)
{
    sampleRate = newSampleRate;
    sampleRateFloat = (float) newSampleRate;
    // The vector tanh and cbrt are chosen only when the runtime check finds their results match
    // the standard functions.
    useVectorTanh = implementation == Implementation::optimised && ExactMath::vectorPortMatchesStd (ExactMath::Function::tanh);
    useVectorCbrt = implementation == Implementation::optimised && ExactMath::vectorPortMatchesStd (ExactMath::Function::cbrt);
    blockCapacity = blockSize;

    compressorGainLinked = compressorGainLeft = compressorGainRight = 1.0f;
    // One-pole coefficients with 5 ms attack and 200 ms release. At 48000 Hz the attack
    // coefficient is exp(-1/240), about 0.99584.
    compressorAttack = (float) std::exp (-1.0 / (sampleRate * 0.005));
    compressorRelease = (float) std::exp (-1.0 / (sampleRate * 0.2));
    limiterGainLinked = limiterGainLeft = limiterGainRight = 1.0f;

    // Ramp lengths are set before any ramp value is set, so later targets move at the intended
    // speed.
    setRampLengths();
    prepareFilters (values);
    prepareRamps (values);
    // This runs before the delay below because it sets maxDelaySamples, which caps the starting
    // delay.
    prepareDelayAndScratch();

    // Milliseconds are clamped to 0..6 and converted to samples: 3 ms at 48000 Hz is 144 samples.
    const auto ms = juce::jlimit (0.0f, 6.0f, finiteOr (values.delayMs, 0.0f));
    delayRamp.setCurrentAndTargetValue (juce::jmin (ms * 0.001f * sampleRateFloat, (float) maxDelaySamples));
}

void OverdriveEngine::prepareFilters (const OverdriveParameters& values)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto srf = sampleRateFloat;
    // The exponents are in decades of linear gain: 0.075 is +1.5 dB, 0.19 is +3.8 dB, 0.25 is +5
    // dB and ±0.4 is ±8 dB. Sets with a gain of exactly 1.0 are the candidates for the identity
    // flags.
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
        // Copying the pointer makes each B pair use the same coefficient object as its A pair.
        if (i == biteFlatB)   set = sets[biteFlatA];
        if (i == biteBoostB)  set = sets[biteBoostA];

        for (auto& filter : filterPairs[(size_t) i])
        {
            filter.coefficients = set;
            // Each framework filter is reset after it takes its set, alongside the engine's own
            // biquad states just below.
            filter.reset();
        }
    }

    std::memset (biquadState, 0, sizeof (biquadState));
    refreshIdentityFlags();

    // The cutoffs use the same shaping as setFilterTargets(), so the first block finds their ramps
    // already at target.
    const auto hp = hpfCutoffFor (values.hpf, srf);
    const auto lp = lpfDesignFrequency (values.lpf, srf);
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockCapacity, 2 };

    for (auto* filter : { &preHighPass, &preLowPass, &postHighPass, &postLowPass })
    {
        filter->prepare (spec);
        const auto isHighPass = filter == &preHighPass || filter == &postHighPass;
        filter->setType (isHighPass ? juce::dsp::StateVariableTPTFilterType::highpass
                                    : juce::dsp::StateVariableTPTFilterType::lowpass);
        filter->setResonance (overdrive::svfResonance);
        filter->setCutoffFrequency (isHighPass ? hp : lp);
        filter->reset();
    }

    // The engine's own state-variable coefficients mirror the framework filters' tuning. Recording
    // the applied frequencies lets updateFilterCutoffs() see no change until a cutoff actually
    // moves.
    highPassCoefficients = overdrive::svfCoefficientsFor (hp, sampleRate);
    lowPassCoefficients = overdrive::svfCoefficientsFor (lp, sampleRate);
    appliedHpfFrequency = hp;
    appliedLpfFrequency = lp;
    // Zero is also what setFilterTargets() writes when a cutoff target changes.
    filterUpdateCountdown = 0;
    std::memset (svfState, 0, sizeof (svfState));

    hpfFrequencyRamp.setCurrentAndTargetValue (hp);
    lpfFrequencyRamp.setCurrentAndTargetValue (lp);
    hpfOnRamp.setCurrentAndTargetValue (isHpfActive (values.hpf) ? 1.0f : 0.0f);
    lpfOnRamp.setCurrentAndTargetValue (isLpfActive (values.lpf) ? 1.0f : 0.0f);
    // Placement 1 or more puts the filters after the drive, as weight 1. Anything else puts them
    // before.
    postWeightRamp.setCurrentAndTargetValue (roundHalfAway (finiteOr (values.filterPlacement, 0.0f)) >= 1 ? 1.0f : 0.0f);
}

void OverdriveEngine::prepareRamps (const OverdriveParameters& values)
{
    // The mode is set from the parameter alone here. setChannelModeTarget() later forces 0 for a
    // mono layout.
    dualMono = roundHalfAway (finiteOr (values.channelMode, 0.0f)) >= 1 ? 1 : 0;
    dualMonoRamp.setCurrentAndTargetValue ((float) dualMono);

    const auto drive = juce::jlimit (0.0f, 10.0f, finiteOr (values.drive, 5.0f));
    preGainRamp.setCurrentAndTargetValue (driveValuesFor (drive).preGain);
    toneRamp.setCurrentAndTargetValue (juce::jlimit (0.0f, 10.0f, finiteOr (values.tone, 5.0f)));
    biteRamp.setCurrentAndTargetValue (juce::jlimit (0.0f, 10.0f, finiteOr (values.bite, 0.0f)));
    levelRamp.setCurrentAndTargetValue (decibelsToGain (juce::jlimit (-24.0f, 24.0f, finiteOr (values.level, 0.0f))));

    inputGainRamp.setCurrentAndTargetValue (decibelsToGain (juce::jlimit (-30.0f, 30.0f, finiteOr (values.inputGain, 0.0f))));
    outputGainRamp.setCurrentAndTargetValue (decibelsToGain (juce::jlimit (-30.0f, 30.0f, finiteOr (values.outputGain, 0.0f))));

    const auto mode = limiterModeFor (values.limiter);
    // Storing the mode lets setGainTargets() recompute the release coefficient only when the mode
    // changes.
    limiterRelease = limiterReleaseCoefficient (mode, sampleRateFloat);
    limiterOnRamp.setCurrentAndTargetValue (mode != 0 ? 1.0f : 0.0f);
    limiterReleaseRamp.setCurrentAndTargetValue (limiterRelease);
    limiterMode = mode;

    mixRamp.setCurrentAndTargetValue (juce::jlimit (0.0f, 100.0f, finiteOr (values.mix, 100.0f)) / 100.0f);
    // A NaN bypass or polarity fails the comparison and counts as off.
    wetWeightRamp.setCurrentAndTargetValue (values.bypass > 0.5f ? 0.0f : 1.0f);
    polarityRamp.setCurrentAndTargetValue (values.polarity > 0.5f ? -1.0f : 1.0f);
}

void OverdriveEngine::prepareDelayAndScratch()
{
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockCapacity, 2 };
    // The longest delay is 6 ms, rounded up and capped at 8192: 48000 Hz gives 288 samples and
    // 44100 Hz gives 265.
    maxDelaySamples = juce::jlimit (0, 8192, (int) std::ceil (sampleRateFloat * 0.006f));
    delayLine.setMaximumDelayInSamples (maxDelaySamples + 8);
    delayLine.prepare (spec);
    delayLine.reset();

    // Each channel's buffer holds the history and then one block. At 48000 Hz with 512-sample
    // blocks that is 290 + 512 = 802 floats.
    delayHistory = maxDelaySamples + 2;
    for (auto& buffer : delayBuffer)
        buffer.assign ((size_t) (delayHistory + blockCapacity), 0.0f);

    // Interleaved pair, dry left and right, compressor targets left, right and linked, cube roots.
    scratch.assign ((size_t) blockCapacity * 8, 0.0f);
    compressorIndices.assign ((size_t) blockCapacity, 0);
    rampedBlock.allocate (blockCapacity);
    // One segment per sample plus a margin of four.
    filterSegments.assign ((size_t) blockCapacity + 4, {});
}

//==============================================================================
void OverdriveEngine::setBlockTargets (const OverdriveParameters& values, bool stereo) noexcept
{
    setGainTargets (values);
    setChannelModeTarget (values, stereo);
    setFilterTargets (values);

    const auto ms = juce::jlimit (0.0f, 6.0f, finiteOr (values.delayMs, 0.0f));
    // This is the same conversion prepare() makes, clamped to the same maximum. The ramp then
    // glides between delay times.
    delayRamp.setTargetValue (juce::jlimit (0.0f, (float) maxDelaySamples, sampleRateFloat * (ms * 0.001f)));

    const auto drive = juce::jlimit (0.0f, 10.0f, finiteOr (values.drive, 5.0f));
    // Drive values are recomputed only when the sanitised drive changes. The initial NaN never
    // compares equal, so the first block always converts.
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

    // The target is set every block, including when it is unchanged, which leaves a ramp already
    // at that target at rest.
    preGainRamp.setTargetValue (preGainTarget);
}

// Gains, mix, bypass, tone, bite, polarity and the limiter's mode.
void OverdriveEngine::setGainTargets (const OverdriveParameters& values) noexcept
{
    // Bypass fades the wet weight to 0 rather than cutting it.
    wetWeightRamp.setTargetValue (values.bypass > 0.5f ? 0.0f : 1.0f);

    // Each dB value is clamped before the cache compare, so out-of-range inputs that clamp to the
    // same value cost no conversion.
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

    const auto mode = limiterModeFor (values.limiter);
    limiterOnRamp.setTargetValue (mode != 0 ? 1.0f : 0.0f);

    // The release coefficient ramps only when the mode changes. Switching to off (0) also picks up
    // the 150 ms coefficient.
    if (mode != limiterMode)
    {
        limiterMode = mode;
        limiterRelease = limiterReleaseCoefficient (mode, sampleRateFloat);
        limiterReleaseRamp.setTargetValue (limiterRelease);
    }

    toneRamp.setTargetValue (juce::jlimit (0.0f, 10.0f, finiteOr (values.tone, 5.0f)));
    biteRamp.setTargetValue (juce::jlimit (0.0f, 10.0f, finiteOr (values.bite, 0.0f)));

    const auto levelDb = juce::jlimit (-24.0f, 24.0f, finiteOr (values.level, 0.0f));
    if (! juce::exactlyEqual (levelDb, cachedLevelDb))
    {
        levelLinear = decibelsToGain (levelDb);
        cachedLevelDb = levelDb;
    }
    levelRamp.setTargetValue (levelLinear);

    polarityRamp.setTargetValue (values.polarity > 0.5f ? -1.0f : 1.0f);
}

// Stereo or dual mono. A switch hands the gains over: the linked ones start from the smaller of
// the channels', each channel's from the linked one.
void OverdriveEngine::setChannelModeTarget (const OverdriveParameters& values, bool stereo) noexcept
{
    const auto channelModeIndex = juce::jlimit (0, 1, roundHalfAway (finiteOr (values.channelMode, 0.0f)));
    // A mono layout is always mode 0, whatever the parameter says.
    const auto flag = stereo && channelModeIndex == 1 ? 1 : 0;

    if (stereo && flag != dualMono)
    {
        // Non-finite gains are set back to 1 before the handover, so a NaN is not copied into the
        // other mode's state.
        for (auto* g : { &compressorGainLinked, &compressorGainLeft, &compressorGainRight,
                         &limiterGainLinked, &limiterGainLeft, &limiterGainRight })
            if (! std::isfinite (*g))
                *g = 1.0f;

        if (flag == 1)
        {
            // When entering dual mono, both channels start at the linked gain, so neither jumps.
            limiterGainLeft = limiterGainRight = limiterGainLinked;
            compressorGainLeft = compressorGainRight = compressorGainLinked;
        }
        else
        {
            // When leaving dual mono, the linked gain takes the deeper reduction: left 0.5 and
            // right 0.8 give 0.5.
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
}

// The filters' placement, on/off weights and cutoffs. A new cutoff target retunes at once.
void OverdriveEngine::setFilterTargets (const OverdriveParameters& values) noexcept
{
    const auto srf = sampleRateFloat;
    postWeightRamp.setTargetValue ((float) juce::jlimit (0, 1, roundHalfAway (finiteOr (values.filterPlacement, 0.0f))));

    const auto h = values.hpf, l = values.lpf;
    // A cutoff target moves only while its filter is on. An off filter keeps its last cutoff while
    // its on-weight fades it out.
    if (isHpfActive (h))
    {
        const auto f = hpfCutoffFor (h, srf);
        // A changed target zeroes the countdown, so the retune is not held back by a pending wait.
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
}

void OverdriveEngine::updateFilterCutoffs (float hpfHz, float lpfHz, bool force) noexcept
{
    // The applied frequencies start at -1, so the first call always retunes. force retunes even at
    // an unchanged frequency.
    if (force || ! juce::exactlyEqual (hpfHz, appliedHpfFrequency))
    {
        // Only the reference path reads the framework state-variable filters. Both paths keep the
        // engine's own coefficients current.
        if (implementation == Implementation::reference)
        {
            preHighPass.setCutoffFrequency (hpfHz);
            postHighPass.setCutoffFrequency (hpfHz);
        }

        highPassCoefficients = overdrive::svfCoefficientsFor (hpfHz, sampleRate);
        appliedHpfFrequency = hpfHz;
    }

    if (force || ! juce::exactlyEqual (lpfHz, appliedLpfFrequency))
    {
        if (implementation == Implementation::reference)
        {
            preLowPass.setCutoffFrequency (lpfHz);
            postLowPass.setCutoffFrequency (lpfHz);
        }

        lowPassCoefficients = overdrive::svfCoefficientsFor (lpfHz, sampleRate);
        appliedLpfFrequency = lpfHz;
    }
}

//==============================================================================
void OverdriveEngine::process (const OverdriveParameters& values, float* left, float* right, int numSamples,
                               OverdrivePeaks& peaks) noexcept
{
    jassert (numSamples <= blockCapacity);

    // Never more than prepared for: a longer call is taken in pieces, each with its own targets.
    if (numSamples > blockCapacity)
    {
        // Blocks longer than the capacity are split. With capacity 512, a call of 1200 samples
        // runs as 512, 512 and 176. Each piece sets its targets again from the same values, so the
        // ramps carry on across pieces.
        for (int start = 0; start < numSamples; start += blockCapacity)
        {
            OverdrivePeaks piece;
            process (values, left + start, right != nullptr ? right + start : nullptr,
                     juce::jmin (blockCapacity, numSamples - start), piece);
            // Each piece starts from zero peaks and is merged by maximum into the caller's peaks.
            peaks.input = juce::jmax (peaks.input, piece.input);
            peaks.left = juce::jmax (peaks.left, piece.left);
            peaks.right = juce::jmax (peaks.right, piece.right);
        }
        return;
    }

    const bool stereo = right != nullptr;
    setBlockTargets (values, stereo);

    // The limiter counts as active while its on-weight is above 1e-6 either now or at its target,
    // which covers fading in as well as fading out.
    const auto limiterActive = limiterOnRamp.getCurrentValue() > 1e-6f || limiterOnRamp.getTargetValue() > 1e-6f;
    // This is checked after the targets are set, so a block whose target just changed takes the
    // ramped path.
    const auto steady = ! anyRampSmoothing();

    if (implementation == Implementation::reference)
    {
        if (steady)
            processSteadyPerSample (left, right, numSamples, limiterActive, peaks);
        else
            processRampedPerSample (left, right, numSamples, limiterActive, peaks);
    }
    else
    {
        if (steady)
            processSteadyVectorised (left, right, numSamples, limiterActive, peaks);
        else
            processRampedVectorised (left, right, numSamples, limiterActive, peaks);
    }

    // An inactive limiter starts again from unity gain, and its two ramps are moved on by the
    // block.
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

    if (! gainsFinite || ! overdrive::allFinite (left, numSamples) || (stereo && ! overdrive::allFinite (right, numSamples)))
    {
        // Only the non-finite samples are silenced. Finite samples in the same block are kept.
        zeroNonFinite (left, numSamples);
        if (stereo)
            zeroNonFinite (right, numSamples);

        resetRunningState();
    }
}

void OverdriveEngine::resetRunningState() noexcept
{
    // Ramps, cached conversions, the applied cutoffs and all coefficients are left as they are, so
    // the next block resumes at the same tuning from silent state.
    for (auto& pair : filterPairs)
        for (auto& filter : pair)
            filter.reset();

    for (auto* filter : { &preHighPass, &preLowPass, &postHighPass, &postLowPass })
        filter->reset();

    delayLine.reset();

    std::memset (biquadState, 0, sizeof (biquadState));
    std::memset (svfState, 0, sizeof (svfState));

    // Clearing the buffers empties the delay history as well as the block area.
    for (auto& buffer : delayBuffer)
        std::fill (buffer.begin(), buffer.end(), 0.0f);

    compressorGainLinked = compressorGainLeft = compressorGainRight = 1.0f;
    limiterGainLinked = limiterGainLeft = limiterGainRight = 1.0f;
}

