/*
 * Checks what prepareToPlay and OverdriveEngine::prepare set up before any audio runs: the rate
 * and block size they settle on, the delay size, the cutoffs and on/off weights derived from the
 * hpf and lpf sentinels, the ramp lengths and starting values, the slot blobs filled on the first
 * prepare, and the reset of meters and filter state on a later prepare. Most tests build a fresh
 * GlimorTambriloAudioProcessor, set parameters with setParameter, prepare it and then read the
 * engine's fields directly. CutoffDesign drives an OverdriveEngine on its own with an
 * OverdriveParameters value.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

using namespace dsptest;

namespace
{
// One host rate, the rate the engine should end up with, and the delay line size that rate gives.
struct RateCase
{
    double hostRate;
    double preparedRate;
    int maxDelaySamples;
};

class PreparedRate : public ::testing::TestWithParam<RateCase> {};

// NaN, infinity, zero and 7999 all fall back to 44100, while 8000 and up are kept. The expected
// delay sizes are the prepared rate times 0.006 s: 48000 gives 288, 192000 gives 1152, 8000 gives
// 48, and 44100 gives 264.6, expected as 265.
TEST_P (PreparedRate, FallsBackBelow8000AndSizesTheDelay)
{
    const auto c = GetParam();
    GlimorTambriloAudioProcessor p;
    p.prepareToPlay (c.hostRate, 256);

    EXPECT_EQ (p.engine.getSampleRate(), c.preparedRate);
    EXPECT_EQ (p.engine.maxDelaySamples, c.maxDelaySamples);
    EXPECT_EQ (p.preparedBlockSize.load(), 256);
}

INSTANTIATE_TEST_SUITE_P (Rates, PreparedRate, ::testing::Values (
    RateCase { std::numeric_limits<double>::quiet_NaN(), 44100.0, 265 },
    RateCase { std::numeric_limits<double>::infinity(), 44100.0, 265 },
    RateCase { 0.0, 44100.0, 265 },
    RateCase { 7999.0, 44100.0, 265 },
    RateCase { 8000.0, 8000.0, 48 },
    RateCase { 44100.0, 44100.0, 265 },
    RateCase { 48000.0, 48000.0, 288 },
    RateCase { 192000.0, 192000.0, 1152 }));

TEST (ProcessingPreparation, BlockSizeFallsBackTo64)
{
    // Zero and negative block sizes fall back to 64; a block of 1 is accepted as it stands.
    for (const auto& [requested, expected] : { std::pair { 0, 64 }, { -5, 64 }, { 1, 1 }, { 512, 512 } })
    {
        SCOPED_TRACE (requested);
        GlimorTambriloAudioProcessor p;
        p.prepareToPlay (48000.0, requested);
        EXPECT_EQ (p.preparedBlockSize.load(), expected);
    }
}

// A 15000 Hz lpf cannot be designed at 8000 Hz; the expected cutoff is 0.49 of the rate, 8000 ×
// 0.49 = 3920, and the output low-pass, the applied frequency and the pre low-pass must all use
// it.
TEST (ProcessingPreparation, At8000HzTheLowPassesStayBelowNyquist)
{
    GlimorTambriloAudioProcessor p;
    setParameter (p, ParamIds::lpfHz, 15000.0f);
    p.prepareToPlay (8000.0, 128);

    // Designed here with the same rate, cutoff and Q, so the loop can compare coefficients exactly
    // rather than within a tolerance.
    const auto expected = juce::dsp::IIR::Coefficients<float>::makeLowPass (8000.0, 3920.0f, 0.7f);
    const auto& actual = p.engine.filterPairs[OverdriveEngine::outputLowPass][0].coefficients->coefficients;
    ASSERT_EQ (actual.size(), expected->coefficients.size());
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_EQ (actual[i], expected->coefficients[i]);

    EXPECT_FLOAT_EQ (p.engine.appliedLpfFrequency, 3920.0f);
    EXPECT_FLOAT_EQ (p.engine.preLowPass.getCutoffFrequency(), 3920.0f);
}

//==============================================================================
struct RampCase
{
    const char* name;
    // A pointer to the OverdriveEngine member under test, so one parameterised test reads each
    // ramp through p.engine.*ramp.
    OverdriveEngine::Ramp OverdriveEngine::* ramp;
    int stepsAt44100, stepsAt48000;
};

class RampLength : public ::testing::TestWithParam<RampCase> {};

// Each ramp is checked at two rates and must be at rest right after prepare. The counts scale with
// the rate: 882 and 960 are 20 ms, 1764 and 1920 are 40 ms, 1014 and 1104 are about 23 ms, 2205
// and 2400 are 50 ms, while 881 and 959 sit one step under the 20 ms counts.
TEST_P (RampLength, StepCountsFollowThePrecisionOfTheLength)
{
    const auto c = GetParam();
    for (const auto& [rate, expected] : { std::pair { 44100.0, c.stepsAt44100 }, { 48000.0, c.stepsAt48000 } })
    {
        SCOPED_TRACE (rate);
        GlimorTambriloAudioProcessor p;
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (rampSteps (p.engine.*c.ramp), expected);
        EXPECT_FALSE ((p.engine.*c.ramp).isSmoothing());
    }
}

// The last argument names each instance after its ramp, so a failure reports the ramp instead of
// an index.
INSTANTIATE_TEST_SUITE_P (Ramps, RampLength, ::testing::Values (
    RampCase { "inputGain", &OverdriveEngine::inputGainRamp, 881, 959 },
    RampCase { "outputGain", &OverdriveEngine::outputGainRamp, 881, 959 },
    RampCase { "level", &OverdriveEngine::levelRamp, 881, 959 },
    RampCase { "preGain", &OverdriveEngine::preGainRamp, 881, 959 },
    RampCase { "tone", &OverdriveEngine::toneRamp, 881, 959 },
    RampCase { "bite", &OverdriveEngine::biteRamp, 881, 959 },
    RampCase { "mix", &OverdriveEngine::mixRamp, 881, 959 },
    RampCase { "wetWeight", &OverdriveEngine::wetWeightRamp, 881, 959 },
    RampCase { "hpfFrequency", &OverdriveEngine::hpfFrequencyRamp, 882, 960 },
    RampCase { "lpfFrequency", &OverdriveEngine::lpfFrequencyRamp, 882, 960 },
    RampCase { "hpfOn", &OverdriveEngine::hpfOnRamp, 1764, 1920 },
    RampCase { "lpfOn", &OverdriveEngine::lpfOnRamp, 882, 960 },
    RampCase { "postWeight", &OverdriveEngine::postWeightRamp, 882, 960 },
    RampCase { "dualMono", &OverdriveEngine::dualMonoRamp, 1014, 1104 },
    RampCase { "limiterOn", &OverdriveEngine::limiterOnRamp, 1014, 1104 },
    RampCase { "limiterRelease", &OverdriveEngine::limiterReleaseRamp, 1014, 1104 },
    RampCase { "delay", &OverdriveEngine::delayRamp, 1014, 1104 },
    RampCase { "polarity", &OverdriveEngine::polarityRamp, 2205, 2400 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
struct CutoffCase
{
    float hpf, lpf;
    double rate;
    // What prepare should produce: the designed cutoffs, and the starting on/off ramp values, 1
    // for an active filter and 0 for one switched off.
    float designedHpf, designedLpf, hpfOn, lpfOn;
};

class CutoffDesign : public ::testing::TestWithParam<CutoffCase> {};

// The hpf counts as off below 9.5 Hz (9.4 off, 9.5 on) and the lpf as off above 20000.4 Hz
// (20000.5 off); an off filter is still designed at 10 Hz or 20000 Hz. Designed frequencies stay
// within 10..20000 and under 0.49 of the rate: 22050 gives 10804.5 and 32000 gives 15680. NaN
// counts as off for both.
TEST_P (CutoffDesign, DesignsTheSectionFromTheSentinels)
{
    const auto c = GetParam();
    OverdriveParameters values;
    values.hpf = c.hpf;
    values.lpf = c.lpf;

    OverdriveEngine engine;
    engine.prepare (c.rate, 256, values);

    EXPECT_FLOAT_EQ (engine.appliedHpfFrequency, c.designedHpf);
    EXPECT_FLOAT_EQ (engine.appliedLpfFrequency, c.designedLpf);
    EXPECT_FLOAT_EQ (engine.postHighPass.getCutoffFrequency(), c.designedHpf);
    EXPECT_FLOAT_EQ (engine.postLowPass.getCutoffFrequency(), c.designedLpf);
    EXPECT_EQ (engine.hpfFrequencyRamp.getCurrentValue(), c.designedHpf);
    EXPECT_EQ (engine.lpfFrequencyRamp.getCurrentValue(), c.designedLpf);
    EXPECT_EQ (engine.hpfOnRamp.getCurrentValue(), c.hpfOn);
    EXPECT_EQ (engine.lpfOnRamp.getCurrentValue(), c.lpfOn);
}

constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P (Sentinels, CutoffDesign, ::testing::Values (
    CutoffCase { 0.0f, 20001.0f, 48000.0, 10.0f, 20000.0f, 0.0f, 0.0f },
    CutoffCase { 9.4f, 20000.5f, 48000.0, 10.0f, 20000.0f, 0.0f, 0.0f },
    CutoffCase { 9.5f, 20000.4f, 48000.0, 10.0f, 20000.0f, 1.0f, 1.0f },
    CutoffCase { 80.0f, 1000.0f, 44100.0, 80.0f, 1000.0f, 1.0f, 1.0f },
    CutoffCase { 20000.0f, 5.0f, 48000.0, 20000.0f, 10.0f, 1.0f, 1.0f },
    CutoffCase { 0.0f, 15000.0f, 22050.0, 10.0f, 10804.5f, 0.0f, 1.0f },
    CutoffCase { 0.0f, 20001.0f, 22050.0, 10.0f, 10804.5f, 0.0f, 0.0f },
    CutoffCase { 20000.0f, 20000.0f, 32000.0, 15680.0f, 15680.0f, 1.0f, 1.0f },
    CutoffCase { nan, nan, 48000.0, 10.0f, 20000.0f, 0.0f, 0.0f }));

// Mode 2 releases over 10 ms and mode 1 over 150 ms, as exp(-1 / (rate × seconds)). Mode 0 with a
// rate of 0 must equal exp(-1 / 0.15), the value the 150 ms formula gives for a rate of 1, so a
// zero rate does not divide by zero.
TEST (ProcessingPreparation, DesignFunctions)
{
    EXPECT_FLOAT_EQ (OverdriveEngine::limiterReleaseCoefficient (2, 48000.0f), std::exp (-1.0f / (48000.0f * 0.01f)));
    EXPECT_FLOAT_EQ (OverdriveEngine::limiterReleaseCoefficient (1, 48000.0f), std::exp (-1.0f / (48000.0f * 0.15f)));
    EXPECT_FLOAT_EQ (OverdriveEngine::limiterReleaseCoefficient (0, 0.0f), std::exp (-1.0f / 0.15f));

    EXPECT_FALSE (OverdriveEngine::isHpfActive (nan));
    EXPECT_FALSE (OverdriveEngine::isLpfActive (nan));
    EXPECT_FLOAT_EQ (OverdriveEngine::hpfDesignFrequency (25000.0f), 20000.0f);
    // 20000 Hz stays 20000 at 44100, where 0.49 of the rate is 21609, and drops to 10804.5 at
    // 22050.
    EXPECT_FLOAT_EQ (OverdriveEngine::hpfCutoffFor (20000.0f, 44100.0f), 20000.0f);
    EXPECT_FLOAT_EQ (OverdriveEngine::hpfCutoffFor (20000.0f, 22050.0f), 10804.5f);
    EXPECT_FLOAT_EQ (OverdriveEngine::lpfDesignFrequency (3.0f, 48000.0f), 10.0f);
}

// Each parameter set before prepare must show in its ramp's current value at once, with no ramp
// left smoothing. Derived checks: 6 dB as a gain, 40 % mix as 0.4, wet polarity 1 as -1, a 6 ms
// delay as 44100 × 0.006 = 264.6 samples, and bypass on as a wet weight of 0. The compressor
// values are one-pole coefficients for 5 ms attack and 200 ms release.
TEST (ProcessingPreparation, SetsEveryRampToTheParametersWithoutRamping)
{
    GlimorTambriloAudioProcessor p;
    setParameter (p, ParamIds::inputGain, 6.0f);
    setParameter (p, ParamIds::ts9DriveKnob, 10.0f);
    setParameter (p, ParamIds::limiterButton, 2.0f);
    setParameter (p, ParamIds::globalMix, 40.0f);
    setParameter (p, ParamIds::bypassOn, 1.0f);
    setParameter (p, ParamIds::wetPolarity, 1.0f);
    setParameter (p, ParamIds::msDelayForPhase, 6.0f);
    setParameter (p, ParamIds::channelMode, 1.0f);
    setParameter (p, ParamIds::filterButton, 1.0f);
    p.prepareToPlay (44100.0, 512);

    auto& e = p.engine;
    EXPECT_FALSE (e.anyRampSmoothing());
    EXPECT_FLOAT_EQ (e.inputGainRamp.getCurrentValue(), juce::Decibels::decibelsToGain (6.0f));
    EXPECT_NEAR (e.preGainRamp.getCurrentValue(), 36.216f, 1e-3f);
    EXPECT_EQ (e.limiterMode, 2);
    EXPECT_EQ (e.limiterOnRamp.getCurrentValue(), 1.0f);
    EXPECT_EQ (e.limiterReleaseRamp.getCurrentValue(), OverdriveEngine::limiterReleaseCoefficient (2, 44100.0f));
    EXPECT_FLOAT_EQ (e.mixRamp.getCurrentValue(), 0.4f);
    EXPECT_EQ (e.wetWeightRamp.getCurrentValue(), 0.0f);
    EXPECT_EQ (e.polarityRamp.getCurrentValue(), -1.0f);
    EXPECT_FLOAT_EQ (e.delayRamp.getCurrentValue(), 264.6f);
    EXPECT_EQ (e.dualMono, 1);
    EXPECT_EQ (e.dualMonoRamp.getCurrentValue(), 1.0f);
    EXPECT_EQ (e.postWeightRamp.getCurrentValue(), 1.0f);
    EXPECT_FLOAT_EQ (e.compressorAttack, (float) std::exp (-1.0 / (44100.0 * 0.005)));
    EXPECT_FLOAT_EQ (e.compressorRelease, (float) std::exp (-1.0 / (44100.0 * 0.2)));
}

//==============================================================================
TEST (ProcessingPreparation, FirstPrepareFillsOnlyEmptySlotsOnce)
{
    // The first prepare copies the live state into slot 0, which is empty, and leaves slot 1's
    // marker untouched; hasPreparedOnce then stops a later prepare from filling the slots again,
    // even after both were emptied.
    GlimorTambriloAudioProcessor p;
    ASSERT_TRUE (p.slotBlobs[0].isEmpty());

    const juce::MemoryBlock marker ("keep", 4);
    p.slotBlobs[1] = marker;

    p.prepareToPlay (48000.0, 256);
    juce::MemoryBlock live;
    p.snapshotLiveState (live);

    EXPECT_TRUE (p.hasPreparedOnce);
    EXPECT_EQ (p.slotBlobs[0], live);
    EXPECT_EQ (p.slotBlobs[1], marker);

    // Both slots emptied, so a second prepare that filled them again would show here.
    p.slotBlobs[0].reset();
    p.slotBlobs[1].reset();
    p.prepareToPlay (44100.0, 128);
    EXPECT_TRUE (p.slotBlobs[0].isEmpty());
    EXPECT_TRUE (p.slotBlobs[1].isEmpty());
}

TEST (ProcessingPreparation, ReprepareStartsFromSilenceAndZeroedMeters)
{
    // A prepare after audio has run must zero the meters and reset filter state, so the
    // processor's next output matches, bit for bit, that of an instance prepared only once.
    GlimorTambriloAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto loud = noise (2, 256, 1.0f);
    processInBlocks (p, loud, 256);
    ASSERT_GT (p.inputMeterEnvelope.load(), 0.0f);

    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.inputMeterEnvelope.load(), 0.0f);
    EXPECT_EQ (p.outputMeterLevel.load(), 0.0f);

    // Fresh filters: a second prepared instance gives the same output as a new one.
    GlimorTambriloAudioProcessor fresh;
    fresh.prepareToPlay (48000.0, 256);
    // b starts as an exact copy of a, so any difference in the output comes from the processors'
    // state.
    auto a = noise (2, 1024, 0.5f, 7), b = a;
    processInBlocks (p, a, 256);
    processInBlocks (fresh, b, 256);
    EXPECT_TRUE (bitIdentical (a, b));
}
} // namespace
