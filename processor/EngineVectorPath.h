#pragma once

#include "EnginePairStages.h"
#include "OverdriveEngine.h"

// The vectorised path, what the optimised engine runs: the chain stage by stage over the whole
// block, left and right side by side in one register, each stage reading the block's values per
// sample (Values: SteadyChainValues or RampedChainValues, EngineBlockValues.h). Its stages are
// defined by family: input, delay and mix and the path itself in EngineVectorPath.cpp, the filter
// passes in EngineVectorFilters.cpp, compressor, clipper and limiter in EngineVectorDynamics.cpp.
//
// Scratch layout (engine.scratch, blockCapacity floats a row): the block as interleaved pairs
// (two rows), dry left, dry right, then the compressor's targets and cube roots or the limiter's
// targets and gains (four rows).

#if JUCE_USE_SSE_INTRINSICS
template <typename Values>
struct OverdriveEngine::VectorPath
{
    VectorPath (OverdriveEngine& engineToUse, const Values& valuesToUse, const FilterSegment* segmentsToUse,
                int numSegmentsToUse, bool isStereo, int numSamples) noexcept
        : engine (engineToUse), values (valuesToUse), segments (segmentsToUse), numSegments (numSegmentsToUse),
          stereo (isStereo), n (numSamples), work (engine.scratch.data()),
          dryLeft (work + 2 * engine.blockCapacity), dryRight (dryLeft + engine.blockCapacity),
          dynamics (dryRight + engine.blockCapacity)
    {
    }

    // The whole block, from the host's buffers back into them.
    template <typename Taps>
    void run (Taps delayTaps, float* left, float* right, bool limiterActive, OverdrivePeaks& peaks) noexcept
    {
        applyInput (left, right, peaks.input);
        runPreCompressorFilters();
        runCompressorAndClipper();
        runPostClipperFilters();

        if (limiterActive)
            runLimiter();

        runDelayAndMix (delayTaps, left, right, peaks);
    }

    // The stages, in signal order.
    void applyInput (const float* left, const float* right, float& inputPeak) noexcept;
    void runPreCompressorFilters() noexcept;
    void runCompressorAndClipper() noexcept;
    void runPostClipperFilters() noexcept;
    void runLimiter() noexcept;
    template <typename Taps>
    void runDelayAndMix (Taps, float* left, float* right, OverdrivePeaks&) noexcept;

    enum class CompressorLevel { left, right, linked };
    void computeCompressorTargets (CompressorLevel, float* targets) noexcept;
    void runStereoCompressor() noexcept;
    struct LimiterGains { bool linked, own; };  // the gains that can reach the output
    void runStereoLimiter() noexcept;
    void computeLimiterTargets (LimiterGains, float* own, float* linked) noexcept;
    void applyLimiterGains (LimiterGains, const float* own, const float* linked) noexcept;
    void loadBiquad (overdrive::pairs::PairBiquad&, int pair) const noexcept;

    OverdriveEngine& engine;
    const Values& values;
    const FilterSegment* segments;
    int numSegments;
    bool stereo;
    int n;
    float* work;        // interleaved left/right, 2n
    float* dryLeft;
    float* dryRight;
    float* dynamics;    // the compressor's or limiter's per-sample arrays, four rows
};

// Where the delay reads: one tap for the whole block, or one per sample while the delay moves.
struct SteadyTap
{
    overdrive::DelayTap tap;
};

struct RampedTaps
{
    const overdrive::DelayTap* perSample;
};
#endif
