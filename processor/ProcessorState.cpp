// Host state, A/B slots and change tracking.
#include "GlimorTambriloAudioProcessor.h"

void GlimorTambriloAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void GlimorTambriloAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

void GlimorTambriloAudioProcessor::parameterChanged (const juce::String&, float)
{
    parametersChanged = true;
    poller.pending = true;
}

