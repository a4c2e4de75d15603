// Audio-thread side of the processor: preparation, the signal chain and the meters.
#include "GlimorTambriloAudioProcessor.h"

void GlimorTambriloAudioProcessor::prepareToPlay (double, int)
{
    hasPreparedOnce = true;
}

void GlimorTambriloAudioProcessor::releaseResources()
{
    poller.pending = false;
    uiRefreshRequested = false;
    cancelPendingUpdate();
}

void GlimorTambriloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (auto& s : juce::Span<float> (buffer.getWritePointer (ch), (size_t) buffer.getNumSamples()))
            if (! std::isfinite (s))
                s = 0.0f;
}

void GlimorTambriloAudioProcessor::timerCallback()
{
}

