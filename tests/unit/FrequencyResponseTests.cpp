/*
 * Checks the processor's small-signal response at drive 0 against the engine's own linear filters.
 * A steady low-level sine is run through a fresh processor, and its gain is measured by
 * correlating the second half of the output. That gain is compared, within 0.02 dB, with the
 * product of the magnitudes of the fixed voicing filters, plus the high- and low-pass section when
 * it is used. The second test sets that section to 400 Hz and 3000 Hz in both placements and
 * compares it with Butterworth biquads.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

using namespace dsptest;

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;

// Gain of a steady sine through the processor, measured by correlation over the last half second.
double measuredGain (GlimorTambriloAudioProcessor& p, double frequency, double rate, float amplitude)
{
    // One second of signal; at 48 kHz the buffer holds 48000 samples per channel.
    const int length = (int) rate;
    auto buffer = sine (2, length, amplitude, frequency, rate);
    processInBlocks (p, buffer, 480);

    double re = 0.0, im = 0.0;
    // Only the second half is used, so the filters' start-up transients have died away.
    for (int i = length / 2; i < length; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * frequency * i / rate;
        re += buffer.getSample (0, i) * std::cos (phase);
        im += buffer.getSample (0, i) * std::sin (phase);
    }
    // For a sine of amplitude A over whole cycles, each correlation sum adds up to about A·N/2 in
    // magnitude. Twice the magnitude over N, divided by the input amplitude, is therefore the
    // gain, whatever the phase shift. At 48 kHz, N = 48000 - 24000 = 24000.
    return 2.0 * std::sqrt (re * re + im * im) / (length - length / 2) / amplitude;
}

double expectedGain (const OverdriveEngine& engine, double frequency, double rate,
                     std::initializer_list<Coefficients::Ptr> extra = {})
{
    // The fixed voicing at drive 0, Tone 5 and Bite 0: the flat branches of the bite and tone
    // blends and every filter on the signal's way, in any order (they are linear here).
    double gain = 1.0;
    // Only each pair's first filter is read; at these settings the chain is linear, so its
    // magnitudes multiply in any order.
    for (const auto pair : { OverdriveEngine::highPass80, OverdriveEngine::biteFlatA, OverdriveEngine::highPass12,
                             OverdriveEngine::lowShelf220, OverdriveEngine::peak850, OverdriveEngine::biteFlatB,
                             OverdriveEngine::toneFlatLow, OverdriveEngine::toneFlatHigh, OverdriveEngine::outputLowPass })
        gain *= engine.filterPairs[(size_t) pair][0].coefficients->getMagnitudeForFrequency (frequency, rate);

    for (const auto& c : extra)
        gain *= c->getMagnitudeForFrequency (frequency, rate);

    return gain;
}

TEST (FrequencyResponse, FixedVoicingAtDriveZero)
{
    const double rate = 48000.0;
    for (const auto frequency : { 30.0, 80.0, 220.0, 850.0, 2500.0, 6000.0, 11000.0, 16000.0 })
    {
        SCOPED_TRACE (frequency);
        GlimorTambriloAudioProcessor p;
        setParameter (p, ParamIds::ts9DriveKnob, 0.0f);
        p.prepareToPlay (rate, 480);

        // An amplitude of 1e-3 keeps the signal small enough for the drive stage to act as linear.
        const auto measured = measuredGain (p, frequency, rate, 1e-3f);
        const auto expected = expectedGain (p.engine, frequency, rate);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (measured), juce::Decibels::gainToDecibels (expected), 0.02);
    }
}

TEST (FrequencyResponse, HighAndLowPassSectionInBothPlaces)
{
    const double rate = 44100.0;
    for (const auto placement : { 0.0f, 1.0f })
        for (const auto frequency : { 100.0, 400.0, 1000.0, 3000.0, 8000.0 })
        {
            SCOPED_TRACE (juce::String (placement) + " " + juce::String (frequency));
            GlimorTambriloAudioProcessor p;
            setParameter (p, ParamIds::ts9DriveKnob, 0.0f);
            setParameter (p, ParamIds::hpfHz, 400.0f);
            setParameter (p, ParamIds::lpfHz, 3000.0f);
            // filterButton 0 and 1 put the section in its two places; at drive 0 both must give
            // the same overall response.
            setParameter (p, ParamIds::filterButton, placement);
            p.prepareToPlay (rate, 480);

            // The state-variable filters at resonance 1/sqrt(2) have the Butterworth biquad's response.
            const auto measured = measuredGain (p, frequency, rate, 1e-3f);
            // 0.70710677 is 1/sqrt(2) rounded to float.
            const auto expected = expectedGain (p.engine, frequency, rate,
                                                { Coefficients::makeHighPass (rate, 400.0f, 0.70710677f),
                                                  Coefficients::makeLowPass (rate, 3000.0f, 0.70710677f) });
            EXPECT_NEAR (juce::Decibels::gainToDecibels (measured), juce::Decibels::gainToDecibels (expected), 0.02);
        }
}
} // namespace
