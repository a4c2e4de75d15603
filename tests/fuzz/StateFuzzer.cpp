// Feeds arbitrary bytes to everything that reads XML from outside, as a damaged or hostile project,
// slot or preset file would. The first byte picks the road:
//   'H' the rest is the host state's XML text, put into the framework's binary wrapper here, so that
//       a mutation that changes the text's length still reaches the XML reader whole;
//   'S' the rest is a slot blob's XML text, wrapped the same way and carried, as hosts store
//       slots, in both slots of a host state;
//   'P' the rest is a preset file, loaded by the preset store;
//   'X' the rest is XML text for the framework's parser itself, without our checks in front
//       (except for the depth of nesting, see parseXml);
//   anything else: the whole input is the host state, exactly as a host hands it over.
#include "processor/GlimorTambriloAudioProcessor.h"
#include "processor/PresetManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{
// Nothing the processor writes (its preset folders) may reach a real home folder.
struct TemporaryHome
{
    TemporaryHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    juce::File folder { juce::File::createTempFile ("tambrilo-fuzz-home") };
};

struct Instances
{
    TemporaryHome home;   // first: set before any processor exists
    juce::ScopedJuceInitialiser_GUI juce;
    GlimorTambriloAudioProcessor processor, witness;

    // Presets load without the host state's slots and names; they get an instance of their own.
    GlimorTambriloAudioProcessor presets;
};

Instances* instances = nullptr;

void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}

juce::MemoryBlock wrapped (const std::uint8_t* text, std::size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);   // "VC2!"
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

void checkParameters (GlimorTambriloAudioProcessor& p)
{
    check (! p.stateLoading.load() && ! p.slotTrackingSuspended.load());

    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto normalised = parameter->getValue();
        check (normalised >= 0.0f && normalised <= 1.0f);

        const auto real = ranged->convertFrom0to1 (normalised);
        check (real >= ranged->getNormalisableRange().start && real <= ranged->getNormalisableRange().end);
    }
}

void readHostState (const void* data, std::size_t size)
{
    auto& p = instances->processor;

    juce::MemoryBlock before;
    p.getStateInformation (before);

    p.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));
    checkParameters (p);

    // Either nothing changed, or the new state is whole: it survives a save and restore as it is.
    juce::MemoryBlock after;
    p.getStateInformation (after);

    if (after != before)
    {
        instances->witness.setStateInformation (after.getData(), (int) after.getSize());
        juce::MemoryBlock again;
        instances->witness.getStateInformation (again);
        check (again == after);
    }
}

juce::String liveTree (GlimorTambriloAudioProcessor& p)
{
    auto xml = p.parameters.copyState().createXml();
    return xml != nullptr ? xml->toString() : juce::String();
}

juce::MemoryBlock hostStateWithSlots (const std::uint8_t* text, std::size_t size)
{
    const auto slot = wrapped (text, size).toBase64Encoding();
    const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TAMBRILOStateV3_RESET isStateA=\"1\"><STATE_A>" + slot
                   + "</STATE_A><STATE_B>" + slot + "</STATE_B></TAMBRILOStateV3_RESET>";
    return wrapped (reinterpret_cast<const std::uint8_t*> (xml.toRawUTF8()), xml.getNumBytesAsUTF8());
}

void loadPreset (const std::uint8_t* text, std::size_t size)
{
    auto& p = instances->presets;
    auto& store = *p.presetManager;

    if (! store.isAvailable())
        return;

    const auto file = store.getPresetRoot().getChildFile ("User/Fuzz.yab");
    file.replaceWithData (text, size);

    const auto before = liveTree (p);
    const auto loaded = store.loadPresetFile (file);
    check (loaded || liveTree (p) == before);
    checkParameters (p);
}

// Our checks let only well-formed UTF-8 reach the parser: it steps over a multi-byte character by
// the length its first byte announces, so a broken sequence carries it into the bytes after it,
// and at the end past the text. (The framework's own test of UTF-8 lets such sequences through.)
bool isWellFormedUtf8 (const std::uint8_t* text, std::size_t size)
{
    for (std::size_t i = 0; i < size;)
    {
        const auto lead = text[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        std::uint32_t value = 0;

        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; value = lead & 0x1fu; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; value = lead & 0x0fu; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; value = lead & 0x07u; }
        else                                   return false;

        if (i + extra >= size)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            if ((text[i + k] & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (text[i + k] & 0x3fu);
        }

        const std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (value < smallest[extra] || value > 0x10ffff)
            return false;

        i += extra + 1;
    }

    return true;
}

void parseXml (const std::uint8_t* text, std::size_t size)
{
    if (! isWellFormedUtf8 (text, size))
        return;

    const auto xml = juce::String::fromUTF8 (reinterpret_cast<const char*> (text), (int) size);

    // The parser recurses once per level of nesting, and entities of a document type can nest
    // markup without end, so deep documents only find the end of the stack. Our checks refuse
    // both before anything is parsed (the unit tests hold the document-type bounds); here the
    // nesting stays far below what the stack takes.
    if (std::count (text, text + size, '<') > 1024 || xml.contains ("<!DOCTYPE"))
        return;

    // With empty text kept, a parser that stays in place also grows the tree without bound.
    for (const bool keepEmptyText : { false, true })
    {
        juce::XmlDocument document (xml);
        document.setEmptyTextElementsIgnored (! keepEmptyText);
        document.getDocumentElement();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept for the whole run: building an instance costs more than reading a state.
    instances = new Instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto* rest = data + 1;
    const auto restSize = size > 0 ? size - 1 : 0;

    switch (size > 0 ? data[0] : 0)
    {
        case 'H':
        {
            const auto state = wrapped (rest, restSize);
            readHostState (state.getData(), state.getSize());
            break;
        }

        case 'S':
        {
            const auto state = hostStateWithSlots (rest, restSize);
            readHostState (state.getData(), state.getSize());
            break;
        }

        case 'P':   loadPreset (rest, restSize); break;
        case 'X':   parseXml (rest, restSize); break;
        default:    readHostState (data, size); break;
    }

    return 0;
}
