// Writes real host states into the folder given as the argument: the fuzzer's seed corpus.
#include "processor/GlimorTambriloAudioProcessor.h"

#include <cstdlib>
#include <iostream>

namespace
{
void set (GlimorTambriloAudioProcessor& p, const char* id, float realValue)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

// The framework's VST3 wrapper appends its own data behind ours; hosts store both.
juce::MemoryBlock withWrapperTrailer (const juce::MemoryBlock& state)
{
    juce::MemoryOutputStream out;
    out << state;
    out.writeInt64 (0);
    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", true, nullptr);
    juce::MemoryOutputStream tree;
    privateData.writeToStream (tree);
    out << tree.getMemoryBlock();
    out.writeInt64 ((juce::int64) tree.getDataSize());
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " corpus-folder\n";
        return 2;
    }

    const auto home = juce::File::createTempFile ("tambrilo-seeds-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    std::vector<juce::MemoryBlock> seeds;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        GlimorTambriloAudioProcessor p;

        juce::MemoryBlock state;
        p.getStateInformation (state);          // before the first prepareToPlay: slot B is empty
        seeds.push_back (state);

        p.resetSlotToDefaults (1);
        p.setSlotPresetName (0, "User/Seed & <Co>");
        set (p, "ts9DriveKnob", 7.3f);
        set (p, "hpfHz", 95.0f);
        p.captureSlotBaseline (0);
        set (p, "globalMix", 45.0f);
        p.switchToSlotB();
        set (p, "limiterButton", 2.0f);
        set (p, "lpfHz", 5000.0f);
        set (p, "bypassOn", 1.0f);
        p.getStateInformation (state);
        seeds.push_back (state);
        seeds.push_back (withWrapperTrailer (state));

        // A state from before 0 and 20001 meant "off", with a tag in other letters.
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        xml->setTagName ("tambrilostatev3_reset");
        juce::XmlElement old ("TAMBRILOParamsV3_RESET");
        for (auto [id, value] : { std::pair { "hpfHz", "10" }, std::pair { "lpfHz", "20000" }, std::pair { "ts9DriveKnob", "5.554" } })
        {
            auto* child = old.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            child->setAttribute ("value", value);
        }
        juce::MemoryBlock oldBlob;
        juce::AudioProcessor::copyXmlToBinary (old, oldBlob);
        xml->getChildByName ("STATE_A")->deleteAllTextElements();
        xml->getChildByName ("STATE_A")->addTextElement (oldBlob.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        seeds.push_back (state);
    }

    for (size_t i = 0; i < seeds.size(); ++i)
        if (! folder.getChildFile ("seed-" + juce::String ((int) i) + ".bin").replaceWithData (seeds[i].getData(), seeds[i].getSize()))
            return 1;

    home.deleteRecursively();
    std::cout << "wrote " << seeds.size() << " seeds to " << folder.getFullPathName() << "\n";
    return 0;
}
