/*
 * Helpers for the DSP tests: setting a parameter in its own units, forcing a mono layout, building
 * seeded noise and sine buffers, feeding a buffer to processBlock in consecutive block-sized
 * views, and checking results for non-finite samples or exact equality. rampSteps counts how many
 * steps a ramp takes for a fresh move. The helpers keep no state; each one acts only on the
 * processor, buffer or ramp passed in.
 */
#pragma once

#include "processor/GlimorTambriloAudioProcessor.h"

#include <cmath>
#include <cstring>
#include <vector>

// Shared helpers of the DSP tests: parameter setting, signals and block processing.
namespace dsptest
{
inline void setParameter (GlimorTambriloAudioProcessor& p, const char* id, float value)
{
    // The value is given in the parameter's own units, and convertTo0to1 maps it into the
    // normalised range that setValueNotifyingHost expects; e.g. on a 0 to 10 range a value of 8
    // becomes 0.8.
    auto* parameter = p.parameters.getParameter (id);
    // An unknown id stops here in debug builds.
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline void setMono (GlimorTambriloAudioProcessor& p)
{
    // The result of setBusesLayout is not checked, so the caller relies on the processor accepting
    // mono in and mono out.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    p.setBusesLayout (layout);
}

inline juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, juce::int64 seed = 1)
{
    // The same seed gives the same samples, so runs can be compared exactly; nextFloat lies in [0,
    // 1), which maps to [-amplitude, amplitude).
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

inline juce::AudioBuffer<float> sine (int channels, int samples, float amplitude, double frequency, double rate)
{
    // Every channel holds the same sine, starting at phase zero; e.g. 1000 Hz at a rate of 48000
    // repeats every 48 samples.
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    return buffer;
}

// Runs the whole buffer through the processor in blocks of blockSize, in place.
inline void processInBlocks (GlimorTambriloAudioProcessor& p, juce::AudioBuffer<float>& buffer, int blockSize)
{
    // One empty MIDI buffer serves every block.
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The piece points into the buffer's own memory from start, so processing writes back in
        // place; the last piece is shorter when the length is not a multiple of blockSize, e.g.
        // 1000 samples in blocks of 256 give 256, 256, 256 and 232.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (blockSize, buffer.getNumSamples() - start));
        p.processBlock (piece, midi);
    }
}

inline bool allFinite (const juce::AudioBuffer<float>& b)
{
    // Stops at the first NaN or infinity.
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shapes count as different without any sample being read.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// Number of steps a ramp takes for a fresh move (its prepared length).
inline int rampSteps (const OverdriveEngine::Ramp& ramp)
{
    // Works on a copy, so the caller's ramp is untouched; moving the target by one starts a new
    // move, and each getNextValue call until isSmoothing turns false is one step.
    auto copy = ramp;
    copy.setTargetValue (copy.getTargetValue() + 1.0f);
    int steps = 0;
    while (copy.isSmoothing())
    {
        copy.getNextValue();
        ++steps;
    }
    return steps;
}
} // namespace dsptest
