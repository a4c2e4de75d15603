// Damaged and hostile input, made by mutating real states and presets with a fixed seed.
#include "StateTestHelpers.h"
#include "processor/StateChecks.h"

#include <BinaryData.h>

#include <random>

namespace
{
using testing_support::ProcessorFixture;

using Bytes = std::vector<char>;

// Copies the block's bytes into a vector that mutators can grow, cut and index freely.
Bytes toBytes (const juce::MemoryBlock& block) { return Bytes (block.begin(), block.end()); }

// Takes only the UTF-8 bytes of the characters, without a terminating NUL.
Bytes toBytes (const juce::String& text) { return Bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8()); }

// Byte-level damage: flips, cuts, repeats and splices.
class Mutator
{
public:
    // A fixed seed makes the whole sequence of damage repeatable, so a failing case number always
    // names the same input.
    explicit Mutator (unsigned seed) : rng (seed) {}

    // Returns a uniform integer in [0, n - 1]. For n of 0 or less the range collapses to [0, 0],
    // so below (0) and below (1) both give 0, and empty buffers need no special case.
    int below (int n) { return std::uniform_int_distribution<int> (0, juce::jmax (0, n - 1)) (rng); }

    // Applies one to three random mutations to a copy of input. other supplies foreign bytes for
    // splicing and may be the same seed as input.
    Bytes mutate (const Bytes& input, const Bytes& other)
    {
        auto out = input;
        for (int round = 0, rounds = 1 + below (3); round < rounds; ++round)
            mutateOnce (out, other);
        return out;
    }

private:
    void mutateOnce (Bytes& b, const Bytes& other)
    {
        const auto size = (int) b.size();

        // Seven cases, each equally likely. Every branch copes with an empty buffer, either
        // through a size check or because below then returns 0.
        switch (below (7))
        {
            case 0: // flip bits
                // Flips one to eight single bits, each in a random byte. The size check skips this
                // step when the buffer is empty.
                for (int i = 0, n = 1 + below (8); i < n && size > 0; ++i)
                    b[(size_t) below (size)] ^= (char) (1 << below (8));
                break;

            case 1: // truncate
                b.resize ((size_t) below (size + 1));
                break;

            case 2: // repeat a range
            {
                // start lies in [0, size - 1] and length in [0, min (64, size - start)], so the
                // range never runs past the end. With size 10 and start 7, length is at most 3.
                const auto start = below (size), length = below (juce::jmin (64, size - start) + 1);
                // The range is copied out first, because inserting from b's own iterators after a
                // reallocation would read freed memory.
                Bytes range (b.begin() + start, b.begin() + start + length);
                b.insert (b.begin() + below (size + 1), range.begin(), range.end());
                break;
            }

            case 3: // splice with another input
            {
                // Keeps the first cut bytes of b and appends other from otherCut onward, so the
                // header of one input can meet the body of another.
                const auto cut = below (size + 1), otherCut = below ((int) other.size() + 1);
                b.resize ((size_t) cut);
                b.insert (b.end(), other.begin() + otherCut, other.end());
                break;
            }

            case 4: // overwrite with bytes that matter to the parsers
            {
                // sizeof counts all 18 entries because a brace list adds no terminator, so the NUL
                // in the list is a real candidate.
                static const char interesting[] = { '<', '>', '/', '"', '\'', '&', ';', '=', '.', ',', '-', 'e', '0', '9', ' ', '\0', '\xc3', '\xff' };
                for (int i = 0, n = 1 + below (4); i < n && size > 0; ++i)
                    b[(size_t) below (size)] = interesting[below ((int) sizeof (interesting))];
                break;
            }

            case 5: // delete a range
            {
                const auto start = below (size), length = below (juce::jmin (64, size - start) + 1);
                b.erase (b.begin() + start, b.begin() + start + length);
                break;
            }

            default: // random bytes
                for (int i = 0, n = 1 + below (16); i < n; ++i)
                    b.insert (b.begin() + below ((int) b.size() + 1), (char) below (256));
                break;
        }
    }

    std::mt19937 rng;
};

struct StateMutation : public ProcessorFixture
{
    // After any input, every parameter holds a legal value of its range.
    void expectParametersInRange (const juce::String& context) const
    {
        for (auto* id : ParamIds::all)
        {
            auto& parameter = param (id);
            const auto normalised = parameter.getValue();
            const auto real = parameter.convertFrom0to1 (normalised);
            const auto& range = parameter.getNormalisableRange();

            ASSERT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << context << " " << id;
            ASSERT_TRUE (real >= range.start && real <= range.end) << context << " " << id << " " << real;
        }
    }

    // Seeds: a rich state, one saved before the first prepareToPlay, and states as a VST3 host
    // stores them, with the framework wrapper's own trailer behind ours.
    std::vector<Bytes> makeStateSeeds()
    {
        std::vector<Bytes> seeds;
        seeds.push_back (toBytes (saveState()));

        // The name holds characters that markup must escape, so the saved text exercises escaping.
        p.setSlotPresetName (0, "User/Seed & <Co>");
        set (ParamIds::ts9DriveKnob, 7.3f);
        set (ParamIds::hpfHz, 95.0f);
        // Slot A's baseline is taken before the mix change, so the saved state also carries a slot
        // that differs from its baseline.
        p.captureSlotBaseline (0);
        set (ParamIds::globalMix, 45.0f);
        EXPECT_TRUE (p.resetSlotToDefaults (1));
        // Slot B was just reset, so the switch loads defaults and the second seed is saved with B
        // active.
        p.switchToSlotB();
        set (ParamIds::limiterButton, 2.0f);
        set (ParamIds::bypassOn, 1.0f);
        seeds.push_back (toBytes (saveState()));

        juce::MemoryOutputStream withTrailer;
        withTrailer << saveState();
        juce::ValueTree privateData ("JUCEPrivateData");
        privateData.setProperty ("Bypass", true, nullptr);
        // The trailer is written in this order: a zero 64-bit word, the serialised tree, the
        // tree's byte length as a 64-bit word, then the marker string.
        withTrailer.writeInt64 (0);
        juce::MemoryOutputStream tree;
        privateData.writeToStream (tree);
        withTrailer << tree.getMemoryBlock();
        withTrailer.writeInt64 ((juce::int64) tree.getDataSize());
        withTrailer << "JUCEPrivateData";
        seeds.push_back (toBytes (withTrailer.getMemoryBlock()));
        return seeds;
    }

    // The framework's binary wrapper around any text, with a correct length.
    static Bytes wrapText (const Bytes& text)
    {
        juce::MemoryOutputStream stream;
        stream << "VC2!";
        // The length field counts the zero byte written after the text. Ten bytes of text give a
        // field of 11 and 19 bytes in all.
        stream.writeInt ((int) text.size() + 1);
        stream.write (text.data(), text.size());
        stream.writeByte (0);
        return toBytes (stream.getMemoryBlock());
    }

    static Bytes textInside (const void* data, size_t size)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
        return xml != nullptr ? toBytes (xml->toString (juce::XmlElement::TextFormat().singleLine())) : Bytes();
    }

    // Structure-aware variants reach the layers behind the wrapper: the document text, and the
    // slot blobs inside it, re-wrapped with correct lengths and base64 so damage lands deeper.
    static Bytes rewrapDocument (Mutator& m, const Bytes& state, const Bytes& other)
    {
        const auto text = textInside (state.data(), state.size());
        // Only the inner text is damaged, and the wrapper is rebuilt with a correct length so the
        // damage gets past the outer length check.
        return text.empty() ? state : wrapText (m.mutate (text, other));
    }

    static Bytes damageSlot (Mutator& m, const Bytes& state, const Bytes& other)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.data(), (int) state.size());
        if (xml == nullptr)
            return state;

        auto* slot = xml->getChildByName (m.below (2) == 0 ? "STATE_A" : "STATE_B");
        juce::MemoryBlock blob;
        // Seeds without that slot, or whose slot text is not base64 or decodes to nothing, come
        // back unchanged.
        if (slot == nullptr || ! blob.fromBase64Encoding (slot->getAllSubText()) || blob.isEmpty())
            return state;

        // Half the time the raw blob bytes are damaged. Otherwise the blob's inner text is mutated
        // and re-wrapped, so the damage reaches past the blob's own length field.
        const auto damaged = m.below (2) == 0 ? m.mutate (toBytes (blob), other)
                                              : wrapText (m.mutate (textInside (blob.getData(), blob.getSize()), other));
        slot->deleteAllTextElements();
        slot->addTextElement (juce::MemoryBlock (damaged.data(), damaged.size()).toBase64Encoding());
        return toBytes (wrap (*xml));
    }
};
} // namespace

TEST_F (StateMutation, DamagedHostStatesChangeNothingOrLoadCompletely)
{
    const auto seeds = makeStateSeeds();
    Mutator m (20240611);
    // A separate processor receives each accepted state, so the round trip does not depend on p's
    // history.
    GlimorTambriloAudioProcessor witness;

    int accepted = 0;
    constexpr int numCases = 3000;

    for (int i = 0; i < numCases; ++i)
    {
        const auto& seed = seeds[(size_t) m.below ((int) seeds.size())];
        const auto& other = seeds[(size_t) m.below ((int) seeds.size())];

        Bytes input;
        // Cases rotate through whole-state, document-text and slot-blob damage by i modulo 3,
        // giving each strategy 1000 cases.
        switch (i % 3)
        {
            case 0:  input = m.mutate (seed, other); break;
            case 1:  input = rewrapDocument (m, seed, other); break;
            default: input = damageSlot (m, seed, other); break;
        }

        const auto context = "case " + juce::String (i);
        // The state saved before loading tells a refused input, which must leave the saved bytes
        // identical, from an accepted one.
        const auto before = saveState();

        p.setStateInformation (input.data(), (int) input.size());
        // The loading flag must be cleared on return, whether the input was taken or refused.
        ASSERT_FALSE (p.stateLoading.load()) << context;
        expectParametersInRange (context);

        const auto after = saveState();
        if (after == before)
            continue;

        // A state that was taken is whole: it survives a save and restore unchanged.
        ++accepted;
        restore (witness, after);
        juce::MemoryBlock again;
        witness.getStateInformation (again);
        ASSERT_EQ (again, after) << context;
    }

    // The mutations must reach past the first checks often enough to test the later ones.
    EXPECT_GT (accepted, numCases / 20);
}

TEST_F (StateMutation, DamagedPresetsAreRefusedOrSanitisedIntoRange)
{
    std::vector<Bytes> seeds;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (juce::String (BinaryData::originalFilenames[i]).endsWith (".yab"))
        {
            int size = 0;
            auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            seeds.emplace_back (data, data + size);
        }
    }
    ASSERT_FALSE (seeds.empty());

    Mutator m (7);
    int sanitised = 0;

    for (int i = 0; i < 3000; ++i)
    {
        const auto input = m.mutate (seeds[(size_t) m.below ((int) seeds.size())], seeds[(size_t) m.below ((int) seeds.size())]);
        const auto context = "case " + juce::String (i);

        // A null result means the size-limited parse refused the bytes, and the case is skipped.
        auto xml = TambriloState::parseXmlSafely (input.data(), input.size(), TambriloState::maxSlotBlobBytes);
        if (xml == nullptr)
            continue;

        // Whatever the guard lets through nests no deeper than it promises.
        std::function<int (const juce::XmlElement&)> depthOf = [&] (const juce::XmlElement& e)
        {
            int deepest = 0;
            for (auto* child : e.getChildIterator())
                deepest = juce::jmax (deepest, depthOf (*child));
            return deepest + 1;
        };
        ASSERT_LE (depthOf (*xml), TambriloState::maxXmlNestingDepth + 1) << context;   // text nodes count one more

        // Validation, conversion and sanitising may each refuse. Only inputs that pass all three
        // are checked for ranges.
        if (! validateStateXml (*xml, p.parameters))
            continue;

        auto tree = juce::ValueTree::fromXml (*xml);
        if (! sanitiseParameterTree (tree, p.parameters, {}))
            continue;

        ++sanitised;
        for (auto* id : ParamIds::all)
        {
            const auto child = tree.getChildWithProperty ("id", id);
            ASSERT_TRUE (child.isValid()) << context << " " << id;

            const auto value = (double) child["value"];
            const auto& range = param (id).getNormalisableRange();
            ASSERT_TRUE (value >= range.start && value <= range.end) << context << " " << id << " " << value;
            // Each value must already equal its own snapped value, so sanitising has to snap as
            // well as clamp.
            ASSERT_EQ ((float) value, range.snapToLegalValue ((float) value)) << context << " " << id;
        }
    }

    // At least 41 of the 3000 mutated presets must get through every stage.
    EXPECT_GT (sanitised, 40);
}
