#pragma once

#include "EngineStageMath.h"

#include <vector>

// The parameter values the stages read for each sample of a block, on either path.
//
// A steady block (no ramp moving) has one value per parameter for the whole block. A ramped block
// first advances every moving ramp once per sample into a per-block array (OverdriveEngine::
// advanceRamps, EngineBlockValues.cpp); the stages then read the arrays. Stage code reads both
// kinds with `at (i)`, so it is the same code for a still and a moving value.
struct SteadyValue
{
    float value = 0.0f;
    bool moving() const noexcept { return false; }
    float at (int) const noexcept { return value; }
};

// A ramped block's value: one per sample while its ramp moves. A still one keeps its value in the
// first four places only (enough for a vector read) and every sample reads there: no array to
// fill, and little for the cache to hold.
struct RampedValue
{
    float* perSample = nullptr;
    int indexMask = 0;              // ~0 while moving, 0 when the value is the same throughout

    bool moving() const noexcept { return indexMask != 0; }
    float at (int i) const noexcept { return perSample[i & indexMask]; }
    const float* from (int i) const noexcept { return perSample + (i & indexMask); }
};

template <typename Value>
struct ChainValues
{
    Value inputGain, outputGain,
          mixWeight,                  // dry/wet mix times the bypass fade
          preWeight, postWeight,      // the filter section's weight before and after the pedal
          polarity, delay,            // delay in samples, within 0..maxDelaySamples
          makeupLevel,                // the drive's makeup gain times Level
          dualMonoWeight,             // 1 in a mono layout
          limiterOn, limiterRelease,
          bright, dark, bite,         // tone and bite blend weights, 0..1
          hpfOn, lpfOn,
          preGain;
};

using SteadyChainValues = ChainValues<SteadyValue>;
using RampedChainValues = ChainValues<RampedValue>;

// A new cutoff for the state-variable filters, from this sample on: every 32nd sample while a
// cutoff ramps, and where one reaches its target (force). Each path applies it where it processes
// that sample.
struct CutoffRetune
{
    int sample = 0;
    float hpfHz = 0.0f, lpfHz = 0.0f;
    bool force = false;
};

// A stretch of a block over which the state-variable filters keep their coefficients and each
// filter section either runs or waits: the vectorised path's unit for the filter passes. A steady
// block is one segment.
struct FilterSegment
{
    int start = 0, end = 0;
    overdrive::SvfCoefficients highPass, lowPass;
    bool runPre = true, runPost = false;
};

// The ramped path's per-block arrays, allocated by prepare() for the prepared block size.
struct RampedBlock
{
    void allocate (int capacity);

    RampedChainValues values;
    std::vector<CutoffRetune> retunes;      // numRetunes of them are this block's
    int numRetunes = 0;
    std::vector<overdrive::DelayTap> delayTaps;
    RampedValue spare;                      // one more array, for values of two ramps

private:
    std::vector<float> storage;
};
