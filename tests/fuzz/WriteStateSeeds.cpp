// Writes the fuzzer's seed corpus into the folder given as the argument: real host states as hosts
// hand them over, and for each of the fuzzer's roads (see StateFuzzer.cpp) real documents, also with
// markup inside element text as damaged files carry it.
#include "processor/GlimorTambriloAudioProcessor.h"
#include "processor/PresetManager.h"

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

juce::String textOf (const juce::MemoryBlock& wrapped)
{
    return juce::String::fromUTF8 (static_cast<const char*> (wrapped.getData()) + 8, (int) wrapped.getSize() - 9);
}

juce::String insertedAfter (const juce::String& text, const juce::String& after, const juce::String& markup, int offset = 0)
{
    const auto at = text.indexOf (after);
    if (at < 0)
        return text + markup;

    const auto position = juce::jmin (text.length(), at + after.length() + offset);
    return text.substring (0, position) + markup + text.substring (position);
}

// Markup that damaged documents carry inside element text; every kind goes into each document once.
const char* const markupInText[] = { "<?pi?>", "<!-- c -->", "<![CDATA[<a>]]>", "</other>", "&lt;&#x41;", "<?pi" };

void addRoad (std::vector<juce::MemoryBlock>& seeds, char road, const juce::String& text)
{
    juce::MemoryBlock seed (&road, 1);
    seed.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    seeds.push_back (seed);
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

        // The host state's text on its own, whole and with markup inside the slots' text.
        const auto hostText = textOf (seeds[1]);
        addRoad (seeds, 'H', hostText);
        for (auto* markup : markupInText)
            addRoad (seeds, 'H', insertedAfter (hostText, "<STATE_A>", juce::String ("text") + markup + "more", 40));
        addRoad (seeds, 'H', insertedAfter (hostText, "</STATE_A>", "text<?pi?>more"));

        // A slot blob's text, as the instance stores it for slot A; the fuzzer puts it into both
        // slots of a host state. Also with a number too long for the framework's reader.
        juce::MemoryBlock slot;
        p.snapshotLiveState (slot);
        const auto slotText = textOf (slot);
        addRoad (seeds, 'S', slotText);
        for (auto* markup : markupInText)
            addRoad (seeds, 'S', slotText.replaceFirstOccurrenceOf ("<PARAM", juce::String ("text") + markup + "more<PARAM"));
        const auto valueStart = slotText.indexOf ("value=\"") + 7;
        addRoad (seeds, 'S', slotText.substring (0, valueStart) + "1e99999999999" + slotText.substring (slotText.indexOf (valueStart, "\"")));

        // A preset file as the store writes it.
        const auto presetFile = home.getChildFile ("Seed.yab");
        if (p.presetManager->writePresetFile (presetFile).wasOk())
        {
            const auto presetText = presetFile.loadFileAsString();
            addRoad (seeds, 'P', presetText);
            for (auto* markup : markupInText)
                addRoad (seeds, 'P', presetText.replaceFirstOccurrenceOf ("<PARAM", juce::String ("text") + markup + "more<PARAM"));
            addRoad (seeds, 'P', presetText.replaceFirstOccurrenceOf ("?>", "?>\n<?xml-stylesheet href=\"a.css\"?>"));
        }

        // The framework's parser on its own: markup and entities in text and values.
        for (auto* text : { "<r>text<?pi?>more<a/>a<!--c-->b<![CDATA[x]]>c</r>",
                            "<r a=\"&amp;&lt;&#x41;&#65;\">&quot;&apos;&unknown;&<b>x</b>;</r>",
                            "<?xml version=\"1.0\"?><?pi?><r a='1'><b>&lt;</b></other></r>" })
            addRoad (seeds, 'X', text);
    }

    for (size_t i = 0; i < seeds.size(); ++i)
        if (! folder.getChildFile ("seed-" + juce::String ((int) i) + ".bin").replaceWithData (seeds[i].getData(), seeds[i].getSize()))
            return 1;

    home.deleteRecursively();
    std::cout << "wrote " << seeds.size() << " seeds to " << folder.getFullPathName() << "\n";
    return 0;
}
