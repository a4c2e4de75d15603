/*
 * Runs the overdrive chain one sample at a time through one of two stage sets that share an
 * interface. ReferenceStages calls the framework's objects, and OwnStages repeats the same
 * arithmetic on the engine's own state arrays. runPerSample applies each cutoff retune at its
 * sample and sets the delay tap, then PerSampleChain::run takes the sample through the input gain,
 * the filters, the compressor and tanh clipper, the tone blend, the limiter, the delay and the
 * dry/wet mix. The compressor and limiter gains are engine members, so they carry across samples
 * and blocks. After the last sample, endBlock lets OwnStages keep its delay history.
 */
#include "OverdriveEngine.h"

#include <cstring>

// The per-sample path: the whole chain one sample at a time, as plainly as it can be written. The
// reference implementation runs it on the framework's own filter, state-variable filter and delay
// objects; it is the yardstick the vectorised path (EngineVectorPath.cpp) is tested against bit
// for bit. Where there is no SIMD, the optimised implementation runs it on our own states.

using namespace overdrive;

// Stages through the framework's own objects, one call per sample and channel.
struct OverdriveEngine::ReferenceStages
{
    // Every stage reads and writes the engine's own filter and delay objects, so this struct
    // carries no state of its own.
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

    // The sample is pushed before the pop, the same write-then-read order as OwnStages::delay. The
    // index is unused because the framework's delay line tracks its own position.
    float delay (int channel, float x, int) noexcept
    {
        engine.delayLine.pushSample (channel, x);
        return engine.delayLine.popSample (channel);
    }

    // Nothing to carry over, because the framework's delay line keeps its history between blocks
    // itself.
    void endBlock (int) noexcept {}
};

// The same arithmetic, in the framework's operation order, on our own states.
struct OverdriveEngine::OwnStages
{
    OverdriveEngine& engine;
    // Set by setDelay before each delay() call, so the default built in runPerSample is never
    // read.
    DelayTap tap;

    float biquad (int pair, int channel, float x) noexcept
    {
        // The added 0.0f matters for identical bits: a -0.0f input comes out as +0.0f, as it would
        // after the framework's arithmetic.
        if (engine.filterIsIdentity[pair])
            return x + 0.0f; // what the framework's filter returns from its zero state

        // The coefficients come from the framework's filter object, so both stage sets share one
        // source. Only the state lives in biquadState, with s1 at index 0 and s2 at index 1.
        const auto* c = engine.filterPairs[(size_t) pair][(size_t) channel].coefficients->getRawCoefficients();
        return biquadSample (c, engine.biquadState[pair][0][channel], engine.biquadState[pair][1][channel], x);
    }

    template <bool highPass>
    float svf (int filter, int channel, float x) noexcept
    {
        // All high-pass state-variable filters share one coefficient set, and all low-pass ones
        // share another. Each filter index has its own state.
        const auto& k = highPass ? engine.highPassCoefficients : engine.lowPassCoefficients;
        return svfSample<highPass> (k, engine.svfState[filter][0][channel], engine.svfState[filter][1][channel], x);
    }

    // Filter indices 0 to 3 keep the pre and post sections' states apart.
    float preHigh (int channel, float x) noexcept { return svf<true> (0, channel, x); }
    float preLow (int channel, float x) noexcept { return svf<false> (1, channel, x); }
    float postHigh (int channel, float x) noexcept { return svf<true> (2, channel, x); }
    float postLow (int channel, float x) noexcept { return svf<false> (3, channel, x); }

    // The clamp is to [0, maxDelaySamples + 8]. For example, 3.25 gives whole 3 and fraction 0.25,
    // so the read mixes slot[-3] and slot[-4] at 0.25.
    void setDelay (float delay) noexcept { tap = delayTapFor (delay, engine.maxDelaySamples); }

    float delay (int channel, float x, int index) noexcept
    {
        // Each channel's buffer holds delayHistory samples of the previous blocks, then the
        // current block. The sample is written at history + index, so the read reaches back across
        // the boundary into earlier blocks.
        auto* slot = engine.delayBuffer[channel].data() + engine.delayHistory + index;
        *slot = x;
        return delayRead (slot, tap);
    }

    void endBlock (int numSamples) noexcept
    {
        // Moves the newest delayHistory samples to the front so they become the next block's
        // history. memmove is needed because the ranges overlap when numSamples is less than
        // delayHistory.
        for (auto& buffer : engine.delayBuffer)
            std::memmove (buffer.data(), buffer.data() + numSamples, (size_t) engine.delayHistory * sizeof (float));
    }
};

//==============================================================================
// One sample of the chain, for either set of stages: the part up to the compressor, the
// compressor and the clipper, and the part after the clipper.
template <typename Stages, typename Values>
struct OverdriveEngine::PerSampleChain
{
    static void run (OverdriveEngine& e, Stages& stages, const Values& v, bool stereo, bool limiterActive,
                     float* left, float* right, int i, OverdrivePeaks& peaks) noexcept
    {
        // Zeroed so that in mono the unused right slot passes a defined value to the compressor
        // and limiter, which ignore it.
        float dry[2] {}, x[2] {};
        beforeCompressor (stages, v, stereo, left, right, i, peaks.input, dry, x);
        // Both channels go in together because the stereo gains use the louder channel's level.
        e.processDriveCompressorSample (x[0], x[1], stereo, v.dualMonoWeight.at (i));

        for (int c = 0; c < (stereo ? 2 : 1); ++c)
            x[c] = std::tanh (x[c] * v.preGain.at (i));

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
            // A non-finite input becomes 0 in both the dry and wet paths, so it never reaches a
            // filter state or the mix.
            dry[c] = std::isfinite (in) ? in : 0.0f;
            x[c] = dry[c] * v.inputGain.at (i);
            // The input peak is measured after the input gain.
            keepLargestFinite (inputPeak, x[c]);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto s = x[c];

            // The filters run even when hpfOn or lpfOn is 0, so their states stay current while
            // the section runs.
            if (sectionRuns (v.preWeight.at (i)))
            {
                const auto h = stages.preHigh (c, s);
                // Crossfades toward the filtered sample. For example, s = 1, h = 0.2 and hpfOn =
                // 0.5 give u = 0.6.
                const auto u = s + v.hpfOn.at (i) * (h - s);
                const auto lp = stages.preLow (c, u);
                // Blends the section's result into s by its placement weight.
                s = s + (u + v.lpfOn.at (i) * (lp - u) - s) * v.preWeight.at (i);
            }

            s = stages.biquad (OverdriveEngine::highPass80, c, s);
            // Both bite variants filter the same input every sample, so either can be faded in
            // without a state jump. A bite of 0 gives the flat one and 1 the boosted one.
            const auto a = stages.biquad (OverdriveEngine::biteFlatA, c, s);
            const auto e2 = stages.biquad (OverdriveEngine::biteBoostA, c, s);
            x[c] = a + v.bite.at (i) * (e2 - a);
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
            s = a + v.bite.at (i) * (e2 - a);

            const auto f = stages.biquad (OverdriveEngine::toneFlatHigh, c, stages.biquad (OverdriveEngine::toneFlatLow, c, s));
            const auto r = stages.biquad (OverdriveEngine::toneBrightHigh, c, stages.biquad (OverdriveEngine::toneBrightLow, c, s));
            const auto k = stages.biquad (OverdriveEngine::toneDarkHigh, c, stages.biquad (OverdriveEngine::toneDarkLow, c, s));
            // Bright and dark each add their difference from the flat path. For example, bright
            // 0.3 and dark 0 give f + 0.3(r - f).
            s = f + (r - f) * v.bright.at (i) + (k - f) * v.dark.at (i);

            s = stages.biquad (OverdriveEngine::outputLowPass, c, s);
            s = s * v.makeupLevel.at (i);

            if (sectionRuns (v.postWeight.at (i)))
            {
                const auto h = stages.postHigh (c, s);
                const auto u = s + v.hpfOn.at (i) * (h - s);
                const auto lp = stages.postLow (c, u);
                s = s + (u + v.lpfOn.at (i) * (lp - u) - s) * v.postWeight.at (i);
            }

            x[c] = s * v.outputGain.at (i);
        }

        // When the limiter is inactive its gains are not updated for the block.
        if (limiterActive)
            e.processLimiterSample (x[0], x[1], stereo, v.limiterRelease.at (i), v.dualMonoWeight.at (i), v.limiterOn.at (i));

        for (int c = 0; c < numChannels; ++c)
        {
            // The wet signal is delayed after the limiter, and polarity flips or scales only the
            // wet part. The output peaks are taken after the mix.
            const auto wet = stages.delay (c, x[c], i) * v.polarity.at (i);
            const auto out = mixSample (dry[c], wet, v.mixWeight.at (i));
            channels[c][i] = out;
            keepLargestFinite (c == 0 ? peaks.left : peaks.right, out);
        }
    }
};

//==============================================================================
void OverdriveEngine::processSteadyPerSample (float* left, float* right, int numSamples, bool limiterActive,
                                              OverdrivePeaks& peaks) noexcept
{
    const auto values = steadyValues (right != nullptr);
    // A steady block has no retunes, so the cutoffs are set once from the ramps' current values
    // without forcing.
    updateFilterCutoffs (hpfFrequencyRamp.getCurrentValue(), lpfFrequencyRamp.getCurrentValue(), false);
    runPerSample (values, nullptr, 0, left, right, numSamples, limiterActive, peaks);
}

void OverdriveEngine::processRampedPerSample (float* left, float* right, int numSamples, bool limiterActive,
                                              OverdrivePeaks& peaks) noexcept
{
    // The ramped values also supply the cutoff retunes that fall inside the block.
    const auto& values = advanceRamps (numSamples, right != nullptr);
    runPerSample (values, rampedBlock.retunes.data(), rampedBlock.numRetunes, left, right, numSamples, limiterActive, peaks);
}

// Every sample through the whole chain, on the framework's stages (reference) or our own.
template <typename Values>
void OverdriveEngine::runPerSample (const Values& values, const CutoffRetune* retunes, int numRetunes, float* left,
                                    float* right, int numSamples, bool limiterActive, OverdrivePeaks& peaks) noexcept
{
    const bool stereo = right != nullptr;

    const auto runOn = [&] (auto stages)
    {
        int nextRetune = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            // Retunes are consumed in list order, each applied before the sample at its index.
            if (nextRetune < numRetunes && retunes[nextRetune].sample == i)
            {
                const auto& retune = retunes[nextRetune++];
                updateFilterCutoffs (retune.hpfHz, retune.lpfHz, retune.force);
            }

            // Set every sample because the delay time can ramp within a block.
            stages.setDelay (values.delay.at (i));
            PerSampleChain<decltype (stages), Values>::run (*this, stages, values, stereo, limiterActive, left, right,
                                                            i, peaks);
        }

        stages.endBlock (numSamples);
    };

    // A fresh stage set is built for each block. Only OwnStages has its own member, the tap.
    if (implementation == Implementation::reference)
        runOn (ReferenceStages { *this });
    else
        runOn (OwnStages { *this, {} });
}

//==============================================================================
void OverdriveEngine::processDriveCompressorSample (float& left, float& right, bool stereo, float w) noexcept
{
    const auto threshold = compressorThreshold;
    const auto inverse = compressorInverseThreshold;

    // In mono only the left gain moves, and the linked and right gains keep their values.
    if (! stereo)
    {
        const auto level = compressorLevel (left);
        // Worked example: a level 8 times the threshold gives a ratio of 8, and cbrt(64) = 4, so
        // the target is 0.25. The output is 2 times the threshold, which makes 18 dB over become 6
        // dB over, a ratio of 3:1.
        compressorGainLeft = smoothCompressorGain (compressorGainLeft, compressorTarget (level, threshold, inverse),
                                                   compressorAttack, compressorRelease);
        left = left * compressorOutputGain * compressorGainLeft;
        return;
    }

    const auto levelLeft = compressorLevel (left);
    const auto levelRight = compressorLevel (right);
    const auto levelLinked = juce::jmax (levelLeft, levelRight);

    // All three gains advance every stereo sample whatever w is, so a change of the channel mode
    // finds them current.
    compressorGainLinked = smoothCompressorGain (compressorGainLinked, compressorTarget (levelLinked, threshold, inverse),
                                                 compressorAttack, compressorRelease);
    compressorGainLeft = smoothCompressorGain (compressorGainLeft, compressorTarget (levelLeft, threshold, inverse),
                                               compressorAttack, compressorRelease);
    compressorGainRight = smoothCompressorGain (compressorGainRight, compressorTarget (levelRight, threshold, inverse),
                                                compressorAttack, compressorRelease);

    // A w of 1 uses each channel's own gain and a w of 0 the linked gain. For example, 0.25 takes
    // a quarter of the own gain and three quarters of the linked gain.
    left = left * compressorOutputGain * (w * compressorGainLeft + (1.0f - w) * compressorGainLinked);
    right = right * compressorOutputGain * (w * compressorGainRight + (1.0f - w) * compressorGainLinked);
}

void OverdriveEngine::processLimiterSample (float& left, float& right, bool stereo, float release, float w,
                                            float onWeight) noexcept
{
    if (! stereo)
    {
        // limiterState drops to a lower target at once and rises back through the one-pole
        // release.
        limiterGainLeft = limiterState (limiterGainLeft, limiterTarget (std::abs (left)), release);
        // onWeight fades between the untouched sample (0) and the clipped one (1).
        left = left + (limiterClip (left * limiterGainLeft) - left) * onWeight;
        return;
    }

    const auto levelLeft = std::abs (left), levelRight = std::abs (right);
    // The linked gain follows the louder channel, so a peak in one channel turns down both
    // channels.
    limiterGainLinked = limiterState (limiterGainLinked, limiterTarget (juce::jmax (levelLeft, levelRight)), release);
    limiterGainLeft = limiterState (limiterGainLeft, limiterTarget (levelLeft), release);
    limiterGainRight = limiterState (limiterGainRight, limiterTarget (levelRight), release);

    const auto combine = [&] (float x, float own)
    {
        // y is the clip through the linked gain and z the clip through the channel's own gain,
        // blended by w as in the compressor.
        const auto y = limiterClip (x * limiterGainLinked);
        const auto z = limiterClip (x * own);
        const auto combined = z * w + y * (1.0f - w);
        return x + (combined - x) * onWeight;
    };

    left = combine (left, limiterGainLeft);
    right = combine (right, limiterGainRight);
}
