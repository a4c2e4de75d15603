// Project state through the real VST3 boundary: the hosted instance passes it to the bundle's
// IComponent::setState, where the framework's wrapper first takes its own trailer off the end.
#include "HangDetection.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Marker the wrapper writes as the last bytes of the component state.
constexpr const char* trailerId = "JUCEPrivateData";
// Length of trailerId without a terminator: the fifteen characters of "JUCEPrivateData".
constexpr size_t trailerIdSize = 15;

struct Vst3State : public ::testing::Test
{
    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, TAMBRILO_VST3_BUNDLE);
        ASSERT_EQ (types.size(), 1);

        juce::String error;
        instance = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
        ASSERT_NE (instance, nullptr) << error;

        // By name; the wrapper's own bypass, which may share a name with ours, is reached on its own.
        for (auto* p : instance->getParameters())
            if (p != instance->getBypassParameter())
                parameters.set (p->getName (64), p);
    }

    // The name must be one collected in SetUp. No null check is made before the call.
    void setValue (const juce::String& name, float normalised) { parameters[name]->setValueNotifyingHost (normalised); }
    float value (const juce::String& name) { return parameters[name]->getValue(); }

    // Includes the wrapper's bypass and keeps host order, so comparing two vectors compares every
    // parameter position by position.
    std::vector<float> allValues() const
    {
        std::vector<float> values;
        for (auto* p : instance->getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // What the plug-in's IComponent writes: our state followed by the wrapper's trailer.
    juce::MemoryBlock componentState() const
    {
        // The hosted instance's state is binary XML. Its IComponent child holds the bundle's own
        // component bytes in base64. If the state won't parse or has no such child, an empty block
        // is returned.
        juce::MemoryBlock whole;
        instance->getStateInformation (whole);
        auto xml = juce::AudioProcessor::getXmlFromBinary (whole.getData(), (int) whole.getSize());
        juce::MemoryBlock component;
        if (xml != nullptr)
            if (auto* child = xml->getChildByName ("IComponent"))
                component.fromBase64Encoding (child->getAllSubText());
        return component;
    }

    // Hands these bytes to the bundle's IComponent::setState, as a host restoring a project does.
    void setComponentState (const void* data, size_t size)
    {
        // Wraps the bytes in the same shape that componentState unwraps, so setStateInformation
        // passes them to the bundle's setState.
        juce::XmlElement xml ("VST3PluginState");
        xml.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (data, size).toBase64Encoding());
        juce::MemoryBlock whole;
        juce::AudioProcessor::copyXmlToBinary (xml, whole);
        instance->setStateInformation (whole.getData(), (int) whole.getSize());
    }

    void setComponentState (const juce::MemoryBlock& block) { setComponentState (block.getData(), block.getSize()); }

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    // Keys are names cut to 64 characters. The wrapper's bypass is left out of the map.
    juce::HashMap<juce::String, juce::AudioProcessorParameter*> parameters;
};

// Two distinct settings: the instance holds "before"; "saved" is a state of the other one.
struct Vst3DamagedState : public Vst3State
{
    // Order matters. "saved" is captured at Drive 0.9 and Mix 0.25, then the live instance moves
    // to 0.1 and 0.75. The two settings therefore differ in two parameters.
    void SetUp() override
    {
        Vst3State::SetUp();
        setValue ("Drive", 0.9f);
        setValue ("Global Mix", 0.25f);
        saved = componentState();
        savedValues = allValues();

        setValue ("Drive", 0.1f);
        setValue ("Global Mix", 0.75f);
        beforeState = componentState();
        before = allValues();
    }

    // Whatever the host handed over, the instance holds either its old setting or the saved one,
    // and a good state still loads afterwards.
    void expectOldOrSaved (const juce::String& what)
    {
        // A mix of old and saved values fails. Every parameter must match one complete set.
        const auto now = allValues();
        EXPECT_TRUE (now == before || now == savedValues) << what;

        // Next, loading the good state must fully work. Returning to "before" is an ASSERT,
        // because every later case compares against that baseline.
        setComponentState (saved);
        EXPECT_EQ (allValues(), savedValues) << what;

        setComponentState (beforeState);
        ASSERT_EQ (allValues(), before) << what;
    }

    juce::MemoryBlock saved, beforeState;
    std::vector<float> savedValues, before;
};
} // namespace

TEST_F (Vst3State, RoundTripsWithTheWrappersTrailer)
{
    setValue ("Drive", 0.8f);
    setValue ("Bypass", 1.0f);
    // Both bypasses are set. The final check shows the wrapper's bypass also comes back through
    // setState.
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto state = componentState();

    // The state needs room for the 15-byte ID plus the two 8-byte fields that the layout below
    // places in front of it.
    ASSERT_GT (state.getSize(), trailerIdSize + 16);
    EXPECT_EQ (std::memcmp (static_cast<const char*> (state.getData()) + state.getSize() - trailerIdSize, trailerId, trailerIdSize), 0);
    // Our own state comes first, starting with the binary XML header.
    EXPECT_EQ (std::memcmp (state.getData(), "VC2!", 4), 0);

    setValue ("Drive", 0.2f);
    setValue ("Bypass", 0.0f);
    instance->getBypassParameter()->setValueNotifyingHost (0.0f);

    setComponentState (state);
    EXPECT_FLOAT_EQ (value ("Drive"), 0.8f);
    EXPECT_EQ (value ("Bypass"), 1.0f);
    EXPECT_EQ (instance->getBypassParameter()->getValue(), 1.0f) << "the wrapper's own trailer is still read";
}

TEST_F (Vst3DamagedState, TruncatedStatesAreSafe)
{
    const auto size = saved.getSize();
    // Cuts fall in the header (1, 4, 8, 9), mid-state, and around the end. The last 23 bytes are
    // the 8-byte size field plus the 15-byte ID. So size-23 drops exactly both of them, size-24
    // drops one more byte, size-16 drops the ID plus one size byte, and size-15 drops only the ID.
    std::vector<size_t> lengths { 1, 4, 8, 9, 16, size / 2, size - 24, size - 23, size - 16, size - 15, size - 8, size - 1 };

    for (auto length : lengths)
    {
        setComponentState (saved.getData(), length);
        expectOldOrSaved ("cut to " + juce::String ((int) length));
    }
}

TEST_F (Vst3DamagedState, AFlippedTrailerSizeIsNoTrailer)
{
    // Offset of the 8-byte little-endian private-data size, just before the ID.
    const auto sizeOffset = saved.getSize() - trailerIdSize - 8;

    for (int bit = 0; bit < 64; ++bit)
    {
        auto damaged = saved;
        // Byte bit/8, bit bit%8. For example, bit 13 flips bit 5 of the byte at sizeOffset + 1.
        static_cast<juce::uint8*> (damaged.getData())[sizeOffset + (size_t) bit / 8] ^= (juce::uint8) (1u << (bit % 8));
        setComponentState (damaged);
        expectOldOrSaved ("bit " + juce::String (bit));
    }

    // The cases are zero, all ones, only the top bit, and the whole state size. The last two are
    // size-31 and size-30. Size-31 makes the private data claim everything in front of it, leaving
    // our own state empty; size-30 claims one byte more than exists.
    for (juce::uint64 stored : { juce::uint64 (0), ~juce::uint64 (0), juce::uint64 (1) << 63, juce::uint64 (saved.getSize()),
                                 juce::uint64 (saved.getSize() - trailerIdSize - 16), juce::uint64 (saved.getSize() - trailerIdSize - 15) })
    {
        auto damaged = saved;
        // The field is little-endian whatever the machine's byte order.
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (stored);
        std::memcpy (static_cast<char*> (damaged.getData()) + sizeOffset, &littleEndian, 8);
        setComponentState (damaged);
        expectOldOrSaved ("stored size " + juce::String ((juce::int64) stored));
    }

    // Only the trailer: nothing in front of it.
    setComponentState (static_cast<const char*> (saved.getData()) + saved.getSize() - trailerIdSize - 8, trailerIdSize + 8);
    // Here the input is only the size field and the ID, 23 bytes in all.
    expectOldOrSaved ("trailer alone");
}

TEST_F (Vst3DamagedState, HostilePrivateDataInsideAFittingTrailerIsNotRead)
{
    // Our own state without the wrapper's trailer.
    const auto trailerStart = [this]
    {
        juce::uint64 stored = 0;
        std::memcpy (&stored, static_cast<const char*> (saved.getData()) + saved.getSize() - trailerIdSize - 8, 8);
        // Our own state ends 31 bytes (two 8-byte fields plus the ID) before the stored
        // private-data length, counted back from the end.
        return saved.getSize() - trailerIdSize - 16 - (size_t) juce::ByteOrder::swapIfBigEndian (stored);
    }();

    auto withPrivateData = [&] (const juce::MemoryBlock& privateData)
    {
        // Same layout as the wrapper's: our state, a zero 64-bit field, the private data, its
        // length, then the ID. So only the private data's contents differ from a good state.
        juce::MemoryOutputStream out;
        out.write (saved.getData(), trailerStart);
        out.writeInt64 (0);
        out << privateData;
        out.writeInt64 ((juce::int64) privateData.getSize());
        out.write (trailerId, trailerIdSize);
        return out.getMemoryBlock();
    };

    // A child count the reader would reserve storage for, then a child to store.
    juce::MemoryOutputStream hugeChildren;
    hugeChildren.writeString (trailerId);
    hugeChildren.writeCompressedInt (0);
    // 0x7fffffff is the largest positive 32-bit count, yet only one child follows.
    hugeChildren.writeCompressedInt (0x7fffffff);
    hugeChildren.writeString ("child");
    hugeChildren.writeCompressedInt (0);
    hugeChildren.writeCompressedInt (0);

    // Arrays nested deeper than any stack: the reader recurses once per level.
    juce::MemoryOutputStream nestedArrays;
    nestedArrays.writeString (trailerId);
    nestedArrays.writeCompressedInt (1);
    nestedArrays.writeString ("Bypass");
    // 200000 levels, each repeating the same three fields.
    for (int i = 0; i < 200000; ++i)
    {
        nestedArrays.writeCompressedInt (1000);
        nestedArrays.writeByte (7);
        nestedArrays.writeCompressedInt (1);
    }

    // A property count far beyond the data.
    juce::MemoryOutputStream manyProperties;
    manyProperties.writeString (trailerId);
    // A count of 0x7fffffff properties with no bytes after it.
    manyProperties.writeCompressedInt (0x7fffffff);

    for (auto* stream : { &hugeChildren, &nestedArrays, &manyProperties })
    {
        setComponentState (withPrivateData (stream->getMemoryBlock()));
        expectOldOrSaved ("hostile private data");
    }
}

TEST_F (Vst3DamagedState, MarkupInsideElementTextIsRefusedAndReturns)
{
    // Our own state is the framework's binary XML; the wrapper's trailer follows it.
    const auto* bytes = static_cast<const char*> (saved.getData());
    ASSERT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The state starts with a 4-byte header and a 4-byte little-endian text length. Then comes the
    // UTF-8 text and one zero byte, which is why the trailer starts at 8 + textLength + 1.
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) textLength);
    const juce::MemoryBlock trailer (bytes + 8 + textLength + 1, saved.getSize() - 8 - textLength - 1);

    const auto damaged = [&] (const juce::String& markup, bool withTrailer)
    {
        // Inserts 40 characters past the end of the nine-character "<STATE_A>" tag, so the markup
        // lands inside that element's text.
        const auto at = text.indexOf ("<STATE_A>") + 9 + 40;
        const auto xml = text.substring (0, at) + markup + text.substring (at);

        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        // The length is rewritten to the new byte count so that the header agrees with the text.
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        if (withTrailer)
            out << trailer;
        return out.getMemoryBlock();
    };

    // With the trailer, the wrapper takes its part off before our state is read. Without it, the
    // altered bytes arrive as the whole state.
    for (const bool withTrailer : { true, false })
    {
        // A complete instruction, one followed by text, and one left unterminated.
        for (auto* markup : { "<?pi?>", "<?pi x?>more", "<?pi" })
        {
            SCOPED_TRACE (juce::String (markup) + (withTrailer ? " with the trailer" : " without the trailer"));
            {
                // The watchdog covers only the setState call and is gone before the checks run.
                const testing_support::HangWatchdog watchdog ("the bundle's setState");
                setComponentState (damaged (markup, withTrailer));
            }
            // This is stricter than expectOldOrSaved: the damaged state must change no parameter
            // at all.
            EXPECT_EQ (allValues(), before);
            expectOldOrSaved (markup);
        }
    }
}
