#pragma once

#include "EngineBlockValues.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The parameter values of one block as the host left them in the raw value atomics. A missing
// parameter already holds its default here; non-finite values are the engine's business, since a
// few reads (the filter cutoffs) deliberately let them through.
struct OverdriveParameters
{
    float inputGain = 0.0f, drive = 5.0f, tone = 5.0f, level = 0.0f, outputGain = 0.0f, bypass = 0.0f,
          bite = 0.0f, limiter = 0.0f, channelMode = 0.0f, filterPlacement = 0.0f, hpf = 0.0f,
          lpf = 20001.0f, polarity = 0.0f, delayMs = 0.0f, mix = 100.0f;
};

// Largest finite magnitudes of one block, for the meters.
struct OverdrivePeaks
{
    float input = 0.0f, left = 0.0f, right = 0.0f;
};

// The overdrive's DSP state and its signal chain, owned by the processor. All of it belongs to the
// audio thread (and to prepare, which the host never runs beside a process call).
//
// Two implementations of the same chain share this state layout:
// - reference: the per-sample path (EnginePerSamplePath.cpp), every sample through the framework's
//   own filter, state-variable filter and delay-line objects, exactly as written; the tested yardstick.
// - optimised (what the plug-in runs): the vectorised path (EngineVector*.cpp), the same arithmetic
//   in the same order on our own filter states, over the framework's coefficients, stage by stage
//   over the block with left and right in one SIMD register. Its output is bit-identical to the
//   reference.
// Either runs a block as steady (no ramp moving: one value per parameter) or ramped (the ramps
// advanced per sample into per-block arrays first, EngineBlockValues.cpp). This file and
// OverdriveEngine.cpp hold preparation, the block's targets and the choice of path.
class OverdriveEngine
{
public:
    enum class Implementation { reference, optimised };

    explicit OverdriveEngine (Implementation implementationToUse = Implementation::optimised);
    ~OverdriveEngine();

    //==============================================================================
    // Sample rate and block size as they are prepared: a rate that is not finite or is below 8000 Hz
    // becomes 44100 Hz, a block size below 1 becomes 64.
    static double preparedRateFor (double sampleRate) noexcept;
    static int preparedBlockSizeFor (int blockSize) noexcept;

    // Designs every filter, resets every state and sets every ramp to the current parameters.
    // Allocates: message thread only. Takes the already sanitised rate and block size.
    void prepare (double sampleRate, int blockSize, const OverdriveParameters& values);

    // One block (at most the prepared block size) of one or two channels, in place; right is null
    // in a mono layout. Sets the block's ramp targets, runs the chain and reports the peaks.
    void process (const OverdriveParameters& values, float* left, float* right, int numSamples,
                  OverdrivePeaks& peaks) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    Implementation getImplementation() const noexcept { return implementation; }

    //==============================================================================
    static float limiterReleaseCoefficient (int mode, float sampleRate) noexcept;
    static float hpfDesignFrequency (float hpfHz) noexcept;
    static float lpfDesignFrequency (float lpfHz, float sampleRate) noexcept;
    // The high-pass cutoff actually used: below Nyquist like the low-pass, since a state-variable
    // filter tuned above it is unstable (only rates under 40.8 kHz are affected).
    static float hpfCutoffFor (float hpfHz, float sampleRate) noexcept;
    static bool isHpfActive (float hpfHz) noexcept;
    static bool isLpfActive (float lpfHz) noexcept;
    static float toneToBipolar (float tone) noexcept;

    // Pre-gain M, makeup, compressor threshold T and gain G for a drive value of 0..10.
    struct DriveValues
    {
        float preGain = 1.0f, makeupGain = 1.0f, threshold = 1.0f, outputGain = 1.0f, inverseThreshold = 1.0f;
    };
    static DriveValues driveValuesFor (float drive) noexcept;

    //==============================================================================
    enum FilterPairIndex
    {
        highPass80, highPass12, lowShelf220, peak850, outputLowPass, biteFlatA, biteFlatB, biteBoostA,
        biteBoostB, toneFlatLow, toneFlatHigh, toneBrightLow, toneBrightHigh, toneDarkLow, toneDarkHigh,
        numFilterPairs
    };

    using Filter = juce::dsp::IIR::Filter<float>;
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    std::array<std::array<Filter, 2>, numFilterPairs> filterPairs;
    juce::dsp::StateVariableTPTFilter<float> preHighPass, preLowPass, postHighPass, postLowPass;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine;
    int maxDelaySamples = 0;
    float appliedHpfFrequency = -1.0f, appliedLpfFrequency = -1.0f;
    int filterUpdateCountdown = 0;

    float compressorGainLinked = 1.0f, compressorGainLeft = 1.0f, compressorGainRight = 1.0f;
    float compressorAttack = 0.0f, compressorRelease = 0.0f;
    float limiterGainLinked = 1.0f, limiterGainLeft = 1.0f, limiterGainRight = 1.0f;
    float limiterRelease = 0.0f;
    int limiterMode = -1;
    int dualMono = 0;

    Ramp inputGainRamp, outputGainRamp, levelRamp, preGainRamp, toneRamp, biteRamp, mixRamp, wetWeightRamp,
         hpfFrequencyRamp, lpfFrequencyRamp, hpfOnRamp, lpfOnRamp, postWeightRamp, dualMonoRamp,
         limiterOnRamp, limiterReleaseRamp, delayRamp, polarityRamp;

    // Values converted only when their input changes; NaN forces the first conversion.
    float cachedInputGainDb = std::numeric_limits<float>::quiet_NaN(), inputGainLinear = 1.0f;
    float cachedOutputGainDb = std::numeric_limits<float>::quiet_NaN(), outputGainLinear = 1.0f;
    float cachedLevelDb = std::numeric_limits<float>::quiet_NaN(), levelLinear = 1.0f;
    float cachedDrive = std::numeric_limits<float>::quiet_NaN();
    float preGainTarget = 1.0f, makeupGain = 1.0f, compressorThreshold = 1.0f, compressorOutputGain = 1.0f,
          compressorInverseThreshold = 1.0f;

    bool anyRampSmoothing() const noexcept;

    // One sample of the drive compressor and of the output limiter, in place.
    void processDriveCompressorSample (float& left, float& right, bool stereo, float dualMonoWeight) noexcept;
    void processLimiterSample (float& left, float& right, bool stereo, float releaseCoefficient,
                               float dualMonoWeight, float onWeight) noexcept;
    void updateFilterCutoffs (float hpfHz, float lpfHz, bool force) noexcept;

    // Puts every filter, delay and gain state back where prepare() leaves it; parameters and
    // ramps stay. No allocation.
    void resetRunningState() noexcept;

    // The ramps in one list, for whole-set checks.
    std::array<Ramp*, 18> allRamps() noexcept;

private:
    struct ReferenceStages;
    struct OwnStages;
    template <typename Stages, typename Values> struct PerSampleChain;
    template <typename Values> struct VectorPath;

    void prepareFilters (const OverdriveParameters&);
    void prepareRamps (const OverdriveParameters&);
    void prepareDelayAndScratch();
    void setRampLengths();
    void refreshIdentityFlags() noexcept;

    void setBlockTargets (const OverdriveParameters& values, bool stereo) noexcept;
    void setGainTargets (const OverdriveParameters& values) noexcept;
    void setChannelModeTarget (const OverdriveParameters& values, bool stereo) noexcept;
    void setFilterTargets (const OverdriveParameters& values) noexcept;

    // The block's values (EngineBlockValues.cpp): the steady values, or every ramp advanced once
    // per sample into the ramped block, with the retunes of the state-variable filters recorded.
    SteadyChainValues steadyValues (bool stereo) noexcept;
    const RampedChainValues& advanceRamps (int numSamples, bool stereo) noexcept;
    void advanceCutoffRamps (int numSamples) noexcept;

    // The paths. Per sample (EnginePerSamplePath.cpp): the reference, and the optimised engine where
    // there is no SIMD. Vectorised (EngineVectorPath.cpp): the optimised engine.
    void processSteadyPerSample (float* left, float* right, int numSamples, bool limiterActive, OverdrivePeaks&) noexcept;
    void processRampedPerSample (float* left, float* right, int numSamples, bool limiterActive, OverdrivePeaks&) noexcept;
    template <typename Values>
    void runPerSample (const Values&, const CutoffRetune* retunes, int numRetunes, float* left, float* right,
                       int numSamples, bool limiterActive, OverdrivePeaks&) noexcept;
    void processSteadyVectorised (float* left, float* right, int numSamples, bool limiterActive, OverdrivePeaks&) noexcept;
    void processRampedVectorised (float* left, float* right, int numSamples, bool limiterActive, OverdrivePeaks&) noexcept;
    template <typename Values>
    void runVectorised (const Values&, const CutoffRetune* retunes, int numRetunes, float* left, float* right,
                        int numSamples, bool limiterActive, OverdrivePeaks&) noexcept;

    Implementation implementation;
    double sampleRate = 44100.0;
    float sampleRateFloat = 44100.0f;
    int blockCapacity = 0;

    // Our own copies of the filter states for the optimised implementation; the coefficients stay
    // the framework's. Left in lane 0, right in lane 1.
    alignas (16) float biquadState[numFilterPairs][2][2] {};   // [pair][state][channel]
    bool filterIsIdentity[numFilterPairs] {};
    overdrive::SvfCoefficients highPassCoefficients, lowPassCoefficients;
    alignas (16) float svfState[4][2][2] {};                    // [filter][s1, s2][channel]

    // Delay history followed by the block being written: [history (delayHistory) | block].
    std::vector<float> delayBuffer[2];
    int delayHistory = 0;

    // Per-block scratch of the vectorised path: the interleaved pair, dry left and right, the
    // compressor's and limiter's targets, cube roots.
    std::vector<float> scratch;
    std::vector<int> compressorIndices;     // samples whose compressor target needs a cube root

    RampedBlock rampedBlock;

    // The vectorised path's segments of a block: each retune or change of a section's running
    // splits one, at most one of each per sample.
    std::vector<FilterSegment> filterSegments;

    // The block-wise tanh of the clipper and cube roots of the compressor may use the vector
    // ports: they give the standard functions' bits here.
    bool useVectorTanh = false, useVectorCbrt = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverdriveEngine)
};
