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

void GlimorTambriloAudioProcessor::snapshotLiveState (juce::MemoryBlock& out)
{
    auto tree = parameters.copyState();
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    stripSlotTree (tree);

    out.reset();
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, out);
}

void GlimorTambriloAudioProcessor::stripSlotTree (juce::ValueTree& tree)
{
    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);
    removeParamChildren (tree, ParamIds::bypassOn);
}

void GlimorTambriloAudioProcessor::removeParamChildren (juce::ValueTree& tree, const juce::String& id)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            tree.removeChild (i, nullptr);
    }
}

void GlimorTambriloAudioProcessor::parameterChanged (const juce::String&, float)
{
    parametersChanged = true;
    poller.pending = true;
}

