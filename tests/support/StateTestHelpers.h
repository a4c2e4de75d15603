#pragma once

#include "processor/GlimorTambriloAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <thread>

namespace testing_support
{
// Slot 0's or slot 1's preset name, as the processor hands it out.
inline juce::String slotPresetName (GlimorTambriloAudioProcessor& p, int slot)
{
    juce::String names[2];
    p.getSlotPresetNames (names[0], names[1]);
    return names[slot];
}

// A processor with helpers that speak in real parameter values (dB, Hz, %), as users and hosts do.
struct ProcessorFixture : public ::testing::Test
{
    std::unique_ptr<GlimorTambriloAudioProcessor> owned = std::make_unique<GlimorTambriloAudioProcessor>();
    GlimorTambriloAudioProcessor& p = *owned;

    juce::RangedAudioParameter& param (const juce::String& id) const
    {
        auto* parameter = p.parameters.getParameter (id);
        if (parameter == nullptr)
            throw std::runtime_error ("no parameter " + id.toStdString());
        return *parameter;
    }

    void set (const juce::String& id, float realValue) const
    {
        auto& parameter = param (id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (realValue));
    }

    float get (const juce::String& id) const
    {
        auto& parameter = param (id);
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    std::map<juce::String, float> allValues() const
    {
        std::map<juce::String, float> values;
        for (auto* id : ParamIds::all)
            values[id] = get (id);
        return values;
    }

    juce::MemoryBlock saveState() const
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static void restore (GlimorTambriloAudioProcessor& target, const juce::MemoryBlock& block)
    {
        target.setStateInformation (block.getData(), (int) block.getSize());
    }

    void restore (const juce::MemoryBlock& block) const { restore (p, block); }

    // The host-state document inside the framework's binary wrapper.
    static std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    static juce::MemoryBlock wrap (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // XML text as it stands (markup an XmlElement cannot hold included) in the same wrapper:
    // "VC2!", the length of the text, the text and a zero byte.
    static juce::MemoryBlock wrapText (const juce::String& xmlText)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8());
        out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // The XML text inside a wrapped block.
    static juce::String unwrapText (const juce::MemoryBlock& block)
    {
        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, length);
    }

    // A slot blob holding these PARAM values under the given root type.
    static juce::MemoryBlock makeBlob (const std::map<juce::String, juce::String>& values,
                                       const juce::String& type = "TAMBRILOParamsV3_RESET", bool migrated = true)
    {
        juce::XmlElement root (type);
        if (migrated)
            root.setAttribute ("filterOffSentinelsVersion", 1);
        for (const auto& [id, value] : values)
        {
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", value);
        }
        return wrap (root);
    }

    juce::uint32 mask (int slot) const { return p.slotModifiedMask[slot].load(); }
    bool dirty (int slot) const { return p.slotDirty[slot].load(); }

    static int bitOf (const juce::String& id)
    {
        for (int j = 0; j < ParamIds::numTracked; ++j)
            if (id == ParamIds::tracked[(size_t) j])
                return j;
        return -1;
    }
};
} // namespace testing_support
