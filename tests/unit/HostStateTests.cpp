/*
 * Tests the host state that getStateInformation writes and setStateInformation reads. The state is
 * a wrapper made of a "VC2!" tag, a little-endian text length, XML text and a closing zero byte.
 * The XML root carries slot and UI attributes and two base64 slot blobs. The tests pin the exact
 * layout and a byte-exact round trip into a fresh instance, and check that malformed, oversized or
 * markup-laced input leaves the saved state unchanged. They also cover repair of one broken slot
 * from the other, bypass handling, checks on slot text before it is decoded, baseline lists, the
 * shortcut flag and the sanitising of old values.
 */
#include "HangDetection.h"
#include "StateTestHelpers.h"
#include "processor/StateChecks.h"

#include <cstring>

namespace
{
using testing_support::ProcessorFixture;

struct HostState : public ProcessorFixture
{
    juce::String name (int slot) const { return testing_support::slotPresetName (p, slot); }

    // A host state with slot A and B made from these blobs and the given root attributes.
    static juce::MemoryBlock makeState (const juce::String& textA, const juce::String& textB,
                                        const juce::StringPairArray& attributes = {}, const juce::String& tag = "TAMBRILOStateV3_RESET")
    {
        juce::XmlElement root (tag);
        for (auto& key : attributes.getAllKeys())
            root.setAttribute (key, attributes[key]);
        if (textA.isNotEmpty())
            root.createNewChildElement ("STATE_A")->addTextElement (textA);
        if (textB.isNotEmpty())
            root.createNewChildElement ("STATE_B")->addTextElement (textB);
        return wrap (root);
    }

    // JUCE's encoding is "byteCount." followed by the base64 data; the slot-text tests below build
    // on that split.
    static juce::String text (const juce::MemoryBlock& blob) { return blob.toBase64Encoding(); }

    // A rich instance: both slots with their own values, names, baselines and modified flags.
    void buildRichState()
    {
        // Slot B has to reset to defaults before the two slots are given their own values.
        ASSERT_TRUE (p.resetSlotToDefaults (1));
        set (ParamIds::ts9DriveKnob, 7.25f);
        set (ParamIds::inputGain, -3.5f);
        set (ParamIds::hpfHz, 85.0f);
        // The ampersand and quotes check that the name survives attribute escaping on the way out
        // and back in.
        p.setSlotPresetName (0, "User/Crunch & \"Co\"");
        p.captureSlotBaseline (0);
        // The tone changes after the baseline was captured, so A differs from its baseline and
        // counts as modified.
        set (ParamIds::ts9ToneKnob, 6.4f);   // A is modified

        p.switchToSlotB();
        set (ParamIds::lpfHz, 6000.0f);
        set (ParamIds::limiterButton, 2.0f);
        set (ParamIds::globalMix, 62.0f);
        p.setSlotPresetName (1, "Factory/Bass Grind");
        p.captureSlotBaseline (1);
        // The bypass is set after B's baseline is captured. It is saved as a root attribute and
        // never inside a slot blob.
        set (ParamIds::bypassOn, 1.0f);
        p.uiShortcutsState = 0;
        // This runs the pending asynchronous update now, so the slot bookkeeping is settled before
        // the state is saved.
        p.handleAsyncUpdate();
    }
};
} // namespace

//==============================================================================
TEST_F (HostState, WritesTheExactLayout)
{
    // Fourteen values, one for each of the fourteen parameters in a slot blob. Stored as a float,
    // 0.3 is written with nine decimals as 0.300000012.
    std::vector<float> baseline (14, 0.5f);
    baseline[1] = 0.3f;
    p.setSlotMetadata (0, "User/Mine", false, true, baseline);
    set (ParamIds::bypassOn, 1.0f);

    const auto block = saveState();
    const auto* bytes = static_cast<const char*> (block.getData());

    // The layout is 4 tag bytes, a 4-byte length, the text and one zero byte. The length field
    // counts only the text, which is why it equals the size minus 9.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    juce::MemoryBlock snapshot;
    p.snapshotLiveState (snapshot);

    juce::String baselineA = "0.500000000,0.300000012";
    for (int j = 2; j < 14; ++j)
        baselineA << ",0.500000000";
    // Fourteen "0.000000000" tokens joined by commas, for B, which has no baseline yet.
    const auto zeros = juce::StringArray::fromTokens (juce::String::repeatedString ("0.000000000 ", 14).trim(), " ", "").joinIntoString (",");

    // Before the first prepareToPlay slot B has no blob yet: its text is "0.".
    const juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TAMBRILOStateV3_RESET isStateA=\"1\" globalBypassOn=\"1\" "
                                  "uiShortcutsEnabled=\"1\" slotPresetA=\"User/Mine\" slotPresetB=\"Factory/Default\" slotDirtyA=\"0\" "
                                  "slotDirtyB=\"0\" slotHasBaselineA=\"1\" slotHasBaselineB=\"0\" slotBaselineA01=\"" + baselineA + "\" "
                                  "slotBaselineB01=\"" + zeros + "\" pluginVersion=\"1.5.4\"><STATE_A>" + snapshot.toBase64Encoding()
                                + "</STATE_A><STATE_B>0.</STATE_B></TAMBRILOStateV3_RESET>";

    // The text starts after the 8 header bytes and stops before the closing zero.
    EXPECT_EQ (juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9), expected);

    // The slot blob: the live tree, marked migrated, without the bypass or slot metadata.
    auto slot = TambriloState::getXmlFromBinarySafely (snapshot.getData(), (int) snapshot.getSize(), 1 << 20);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getTagName(), "TAMBRILOParamsV3_RESET");
    EXPECT_EQ (slot->getStringAttribute ("filterOffSentinelsVersion"), "1");
    EXPECT_EQ (slot->getNumChildElements(), 14);
    EXPECT_EQ (slot->getChildByAttribute ("id", ParamIds::bypassOn), nullptr);
}

TEST_F (HostState, RoundTripIntoAFreshInstanceIsExact)
{
    buildRichState();
    const auto first = saveState();

    GlimorTambriloAudioProcessor fresh;
    restore (fresh, first);

    juce::MemoryBlock second;
    fresh.getStateInformation (second);
    // Saving the restored instance gives back the same bytes; the text is printed on failure so
    // the difference can be seen.
    EXPECT_EQ (second, first) << juce::String::fromUTF8 (static_cast<const char*> (second.getData()) + 8, (int) second.getSize() - 9);

    for (auto* id : ParamIds::all)
    {
        auto* a = p.parameters.getParameter (id);
        auto* b = fresh.parameters.getParameter (id);
        EXPECT_EQ (a->getValue(), b->getValue()) << id;
    }

    // B was active when the state was saved, so the fresh instance comes back on B.
    EXPECT_FALSE (fresh.isStateA.load());
    juce::String a, b;
    fresh.getSlotPresetNames (a, b);
    EXPECT_EQ (a, "User/Crunch & \"Co\"");
    EXPECT_EQ (b, "Factory/Bass Grind");
    EXPECT_EQ (fresh.uiShortcutsState.load(), 0u);

    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_TRUE (fresh.slotHasBaseline[slot].load());
        EXPECT_EQ (fresh.slotDirty[slot].load(), p.slotDirty[slot].load()) << slot;
        EXPECT_EQ (fresh.slotModifiedMask[slot].load(), p.slotModifiedMask[slot].load()) << slot;
        for (int j = 0; j < ParamIds::numTracked; ++j)
            EXPECT_NEAR (fresh.slotBaselines[slot][j].load(), p.slotBaselines[slot][j].load(), 1.0e-9) << slot << " " << j;
    }

    EXPECT_TRUE (fresh.slotDirty[0].load());
    EXPECT_FALSE (fresh.slotDirty[1].load());

    // And back to A in the fresh instance gives A's settings.
    fresh.switchToSlotA();
    EXPECT_FLOAT_EQ (fresh.parameters.getParameter (ParamIds::ts9ToneKnob)->convertFrom0to1 (
                         fresh.parameters.getParameter (ParamIds::ts9ToneKnob)->getValue()), 6.4f);
    EXPECT_TRUE (fresh.slotDirty[0].load());
}

TEST_F (HostState, UnusableDataChangesNothing)
{
    buildRichState();
    const auto good = saveState();
    const auto before = saveState();

    // 4194305 bytes is one byte more than 4 MiB, the largest state that is read (the test at 900
    // reads exactly 4194304).
    std::vector<char> oversized ((size_t) 4194305, 0);
    std::memcpy (oversized.data(), good.getData(), good.getSize());

    const auto wrongTag = makeState (text (makeBlob ({})), {}, {}, "TAMBRILOStateV2");
    // "0." stands for an empty slot and "12.abc" for a count with data that does not match it, so
    // neither slot is usable.
    const auto badBoth = makeState ("0.", "12.abc");

    struct Case { const char* name; const void* data; int size; };
    const Case cases[] = {
        { "null", nullptr, 100 },
        { "empty", good.getData(), 0 },
        { "negative size", good.getData(), -5 },
        { "one byte over the limit", oversized.data(), (int) oversized.size() },
        { "not the wrapper", "hello world, this is no state", 29 },
        { "truncated wrapper", good.getData(), 8 },
        { "cut in the middle", good.getData(), (int) good.getSize() / 2 },
        { "wrong tag", wrongTag.getData(), (int) wrongTag.getSize() },
        { "both slots bad", badBoth.getData(), (int) badBoth.getSize() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        p.setStateInformation (c.data, c.size);
        EXPECT_EQ (saveState(), before);
    }

    // Two states whose slots are each rejected: one has the slot blobs' own tag at its root, the
    // other has a non-numeric value in A and an unknown tag in B.
    for (const auto& state : { makeState (text (makeBlob ({ { ParamIds::inputGain, "1" } })), {}, {}, "TAMBRILOParamsV3_RESET"),
                               makeState (text (makeBlob ({ { ParamIds::inputGain, "abc" } })), text (makeBlob ({}, "Other"))) })
    {
        restore (state);
        EXPECT_EQ (saveState(), before);
    }
}

TEST_F (HostState, MarkupInsideElementTextIsRefusedWithoutHanging)
{
    // A whole saved project, and the other setting the instance holds when it is opened.
    buildRichState();
    const auto saved = saveState();
    const auto savedText = unwrapText (saved);
    ASSERT_GT (saved.getSize(), 2000u);

    p.switchToSlotA();
    set (ParamIds::ts9DriveKnob, 1.5f);
    set (ParamIds::globalMix, 20.0f);
    const auto before = saveState();
    ASSERT_NE (before, saved);

    // Inserts markup into the saved text after the first occurrence of after, plus offset
    // characters. An offset of 40 lands inside the base64 text.
    const auto inserted = [&savedText] (const juce::String& after, const juce::String& markup, int offset = 0)
    {
        const auto at = savedText.indexOf (after) + after.length() + offset;
        return savedText.substring (0, at) + markup + savedText.substring (at);
    };

    // The damage the fuzzer found: an instruction inside a slot's text ("text<?pi?>more").
    struct Case { const char* name; juce::String text; };
    const Case refused[] = {
        { "inside slot A's text",           inserted ("<STATE_A>", "<?pi?>", 40) },
        { "inside slot B's text",           inserted ("<STATE_B>", "<?pi?>", 40) },
        { "at the start of a slot's text",  inserted ("<STATE_A>", "<?pi?>") },
        { "after blanks",                   inserted ("<STATE_A>", " \n <?pi?>") },
        { "between the slots",              inserted ("</STATE_A>", "text<?pi x?>more") },
        { "after a comment",                inserted ("<STATE_B>", "<!-- c --><?pi?>", 40) },
        { "unterminated",                   inserted ("<STATE_A>", "<?pi", 40) },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        {
            const testing_support::HangWatchdog watchdog ("setStateInformation");
            restore (wrapText (c.text));
        }
        EXPECT_EQ (saveState(), before);
        // A refused load must not leave the loading or tracking-suspended flags raised.
        EXPECT_FALSE (p.stateLoading.load());
        EXPECT_FALSE (p.slotTrackingSuspended.load());
    }

    // The same place with a comment: the parser passes over it and the project loads whole.
    restore (wrapText (inserted ("<STATE_A>", "<!-- c -->", 40)));
    EXPECT_EQ (saveState(), saved);
}

TEST_F (HostState, SlotsWithMarkupInsideTheirTextAreBroken)
{
    const auto slotText = [] (const juce::String& driveValue, const juce::String& markup)
    {
        auto xml = unwrapText (makeBlob ({ { ParamIds::ts9DriveKnob, driveValue } }));
        // Inserts text, the markup and more text before the first PARAM element of the slot XML.
        xml = xml.replaceFirstOccurrenceOf ("<PARAM", "text" + markup + "more<PARAM");
        return text (wrapText (xml));
    };

    set (ParamIds::ts9DriveKnob, 8.0f);
    const auto before = saveState();

    {
        const testing_support::HangWatchdog watchdog ("setStateInformation");
        // Both slots are broken, so nothing is applied.
        restore (makeState (slotText ("2", "<?pi?>"), slotText ("3", "<?pi?>")));
    }
    EXPECT_EQ (saveState(), before);

    // One broken slot is repaired from the good one, as any broken slot is.
    {
        const testing_support::HangWatchdog watchdog ("setStateInformation");
        // Only A is broken. B's drive of 3 is applied and B becomes the active slot.
        restore (makeState (slotText ("2", "<?pi?>"), text (makeBlob ({ { ParamIds::ts9DriveKnob, "3" } }))));
    }
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 3.0f);
    EXPECT_FALSE (p.isStateA.load());
}

TEST_F (HostState, TheLargestAllowedStateIsRead)
{
    auto state = makeState (text (makeBlob ({ { ParamIds::inputGain, "6" } })), {});
    // The padding grows the block to exactly 4194304 bytes, the largest size that is read.
    state.setSize (4194304, true);   // the wrapper's length field ignores the padding
    restore (state);
    EXPECT_EQ (get (ParamIds::inputGain), 6.0f);
}

TEST_F (HostState, RootTagIgnoresCaseAndIsStateAReadsLikeABool)
{
    const auto blobA = text (makeBlob ({ { ParamIds::ts9DriveKnob, "1" } }));
    const auto blobB = text (makeBlob ({ { ParamIds::ts9DriveKnob, "2" } }));

    struct Case { const char* isStateA; bool present; float drive; };
    // A missing attribute leaves A active. 1, true and " yes", leading blank included, pick A; 0,
    // false, no and an empty value pick B.
    const Case cases[] = {
        { "", false, 1.0f }, { "1", true, 1.0f }, { "true", true, 1.0f }, { " yes", true, 1.0f },
        { "0", true, 2.0f }, { "false", true, 2.0f }, { "no", true, 2.0f }, { "", true, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("isStateA=") + c.isStateA + (c.present ? "" : " (missing)"));
        juce::StringPairArray attributes;
        if (c.present)
            attributes.set ("isStateA", c.isStateA);

        // The root tag is given in lower case and is still accepted.
        restore (makeState (blobA, blobB, attributes, "tambrilostatev3_reset"));
        EXPECT_EQ (get (ParamIds::ts9DriveKnob), c.drive);
        EXPECT_EQ (p.isStateA.load(), juce::exactlyEqual (c.drive, 1.0f));
    }
}

TEST_F (HostState, ABrokenSlotIsRepairedFromTheGoodOne)
{
    const auto good = text (makeBlob ({ { ParamIds::ts9DriveKnob, "3" } }));
    juce::StringPairArray attributes;
    attributes.set ("isStateA", "1");
    attributes.set ("slotPresetA", "User/Broken");
    attributes.set ("slotPresetB", "User/Good");

    restore (makeState ({}, good, attributes));

    EXPECT_FALSE (p.isStateA.load()) << "the valid slot is active whatever isStateA says";
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 3.0f);
    EXPECT_EQ (name (0), "User/Good");
    // Both slots take the good slot's name as well as its values.
    EXPECT_EQ (name (1), "User/Good");

    p.switchToSlotA();
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 3.0f);

    // Two STATE_A children: only the first counts, even when it is the broken one.
    juce::XmlElement root ("TAMBRILOStateV3_RESET");
    root.createNewChildElement ("STATE_A")->addTextElement ("12.garbage");
    root.createNewChildElement ("STATE_A")->addTextElement (text (makeBlob ({ { ParamIds::ts9DriveKnob, "9" } })));
    root.createNewChildElement ("STATE_B")->addTextElement (text (makeBlob ({ { ParamIds::ts9DriveKnob, "4" } })));
    restore (wrap (root));
    EXPECT_FALSE (p.isStateA.load());
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 4.0f);

    // A state saved before the first prepareToPlay ("0." for the empty slot) restores the other.
    GlimorTambriloAudioProcessor fresh;
    // A normalised value of 0.3 reads back as a mix of 30.
    fresh.parameters.getParameter (ParamIds::globalMix)->setValueNotifyingHost (0.3f);
    juce::MemoryBlock early;
    fresh.getStateInformation (early);
    ASSERT_TRUE (stateXml (early)->getChildByName ("STATE_B")->getAllSubText() == "0.");
    restore (early);
    EXPECT_TRUE (p.isStateA.load());
    EXPECT_FLOAT_EQ (get (ParamIds::globalMix), 30.0f);
}

TEST_F (HostState, TheLiveBypassIsKeptWhileTheSlotIsAppliedAndTheSavedOneAppliedAfter)
{
    // Records each bypass change together with whether a state load was in progress when it
    // happened.
    struct BypassProbe : public juce::AudioProcessorValueTreeState::Listener
    {
        explicit BypassProbe (GlimorTambriloAudioProcessor& proc) : processor (proc)
        {
            processor.parameters.addParameterListener (ParamIds::bypassOn, this);
        }
        ~BypassProbe() override { processor.parameters.removeParameterListener (ParamIds::bypassOn, this); }

        void parameterChanged (const juce::String&, float value) override
        {
            changes.push_back ({ value, processor.stateLoading.load() });
        }

        GlimorTambriloAudioProcessor& processor;
        std::vector<std::pair<float, bool>> changes;
    };

    BypassProbe probe (p);
    const auto slotWithBypass = text (makeBlob ({ { ParamIds::bypassOn, "1" }, { ParamIds::ts9DriveKnob, "2" } }));

    // A bypass saved inside a slot never applies.
    restore (makeState (slotWithBypass, {}));
    EXPECT_EQ (get (ParamIds::bypassOn), 0.0f);
    // The slot's bypass of 1 is ignored, and the listener never fires.
    EXPECT_TRUE (probe.changes.empty());

    juce::StringPairArray attributes;
    attributes.set ("globalBypassOn", "1");
    restore (makeState (slotWithBypass, {}, attributes));
    EXPECT_EQ (get (ParamIds::bypassOn), 1.0f);
    ASSERT_EQ (probe.changes.size(), 1u);
    EXPECT_EQ (probe.changes[0], std::make_pair (1.0f, false)) << "applied after the load, not during it";

    attributes.set ("globalBypassOn", "0");
    restore (makeState (slotWithBypass, {}, attributes));
    EXPECT_EQ (get (ParamIds::bypassOn), 0.0f);
}

TEST_F (HostState, SlotTextIsCheckedBeforeItIsDecoded)
{
    set (ParamIds::ts9DriveKnob, 8.0f);
    const auto before = saveState();

    const auto blob = makeBlob ({ { ParamIds::ts9DriveKnob, "1" } });
    const auto valid = text (blob);
    // The base64 data after the byte count, which the refused texts reuse with bad counts.
    const auto data = valid.fromFirstOccurrenceOf (".", false, false);

    // Counts the framework's decoder would turn into huge or negative allocations, or that do not match.
    const juce::String refused[] = {
        "-5." + data, "99999999999." + data, "4294967296." + data, "1048577." + data, "0." + data,
        "." + data, "abc", juce::String::repeatedString ("9", 400) + "." + data,
    };

    for (const auto& t : refused)
    {
        SCOPED_TRACE (t.substring (0, 40));
        restore (makeState (t, {}));
        EXPECT_EQ (saveState(), before);
    }

    // Slot text up to 2,097,152 characters is read; blanks inside are skipped by the decoder.
    const auto count = juce::String (blob.getSize()) + ".";
    // Builds slot text of exactly the given length: the count, then blanks, then the data.
    auto padded = [&] (int length) { return count + juce::String::repeatedString (" ", length - count.length() - data.length()) + data; };

    // 2097153 characters is one over the limit, so the slot is refused and the drive stays at 8.
    restore (makeState (padded (2097153), {}));
    EXPECT_EQ (saveState(), before);
    restore (makeState (padded (2097152), {}));
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 1.0f);

    // The largest count decodes: the blob is padded with zeros after the wrapped text, which is still read.
    set (ParamIds::ts9DriveKnob, 8.0f);
    // 1048576 is larger than the blob, yet it is accepted; 1048577 is refused above.
    restore (makeState ("1048576." + data, {}));
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 1.0f);
}

TEST_F (HostState, BaselineListsAndFlags)
{
    const auto blobA = text (makeBlob ({ { ParamIds::ts9DriveKnob, "6" } }));
    const auto driveBit = bitOf (ParamIds::ts9DriveKnob);

    // The drive's token goes at index 2; the checks at driveBit rely on that index being the
    // drive's.
    auto listWith = [] (const juce::String& driveToken, int count = 14)
    {
        juce::StringArray tokens;
        for (int j = 0; j < count; ++j)
            tokens.add (j == 2 ? driveToken : "0.5");
        return tokens.joinIntoString (",");
    };

    struct Case { const char* name; juce::String list; const char* hasBaseline; bool used; float drive; };
    // When a list is not used, the drive's baseline becomes 0.6, the blob's drive of 6 as a 0-to-1
    // value. Out-of-range values are clamped into 0 to 1, and any malformed list or a missing or
    // false flag discards the list.
    const Case cases[] = {
        { "well formed", listWith ("0.5"), "1", true, 0.5f },
        { "clamped high", listWith ("1.7"), "1", true, 1.0f },
        { "clamped low", listWith ("-2"), "1", true, 0.0f },
        { "13 values", listWith ("0.5", 13), "1", false, 0.6f },
        { "15 values", listWith ("0.5", 15), "1", false, 0.6f },
        { "an empty value", listWith (""), "1", false, 0.6f },
        { "trailing letters", listWith ("0.5abc"), "1", false, 0.6f },
        { "switched off", listWith ("0.5"), "0", false, 0.6f },
        { "flag missing", listWith ("0.5"), nullptr, false, 0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringPairArray attributes;
        attributes.set ("slotBaselineA01", c.list);
        attributes.set ("slotDirtyA", "1");
        // A blank name is replaced by Factory/Default.
        attributes.set ("slotPresetA", "   ");
        if (c.hasBaseline != nullptr)
            attributes.set ("slotHasBaselineA", c.hasBaseline);

        restore (makeState (blobA, {}, attributes));

        EXPECT_FLOAT_EQ (p.slotBaselines[0][driveBit].load(), c.drive);
        EXPECT_TRUE (p.slotHasBaseline[0].load());
        EXPECT_EQ (name (0), "Factory/Default");

        // A used baseline that differs marks the slot; an unused one makes its own values the baseline.
        EXPECT_EQ (p.slotDirty[0].load(), c.used);
        EXPECT_EQ ((p.slotModifiedMask[0].load() >> driveBit) & 1u, c.used ? 1u : 0u);
        // With no STATE_B, B is copied from A, and that includes A's modified state.
        EXPECT_EQ (p.slotDirty[1].load(), c.used) << "B is a copy of A";
    }
}

TEST_F (HostState, ShortcutSwitchFollowsTheStateUnlessTheFlagFileRules)
{
    const auto blob = text (makeBlob ({}));

    struct Case { juce::uint32 before; const char* attribute; juce::uint32 after; };
    // With states 0 and 1, the attribute decides: 0 or junk gives 0, while 1, 7 or a missing
    // attribute gives 1. States 2 and 3 stay as they are whatever the attribute says.
    const Case cases[] = {
        { 1, "0", 0 }, { 0, "1", 1 }, { 0, nullptr, 1 }, { 0, "7", 1 }, { 1, "junk", 0 },
        { 3, "0", 3 }, { 2, "1", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.before) + " " + (c.attribute != nullptr ? c.attribute : "(missing)"));
        p.uiShortcutsState = c.before;
        juce::StringPairArray attributes;
        if (c.attribute != nullptr)
            attributes.set ("uiShortcutsEnabled", c.attribute);
        restore (makeState (blob, {}, attributes));
        EXPECT_EQ (p.uiShortcutsState.load(), c.after);
    }
}

TEST_F (HostState, OldStatesAreMigratedAndSanitised)
{
    // The unknown id makes this blob fail validation, so nothing is applied and hpfHz keeps its
    // starting value of 0.
    const auto old = makeBlob ({ { ParamIds::hpfHz, "10" }, { ParamIds::lpfHz, "20000" }, { ParamIds::inputGain, "45" },
                                 { ParamIds::ts9DriveKnob, "5.554" }, { "unknownThing", "1" } },
                               "TAMBRILOParamsV3_RESET", false);

    // An unknown id fails validation; without it the slot is read.
    restore (makeState (text (old), {}));
    EXPECT_EQ (get (ParamIds::hpfHz), 0.0f);

    const auto clean = makeBlob ({ { ParamIds::hpfHz, "10" }, { ParamIds::lpfHz, "20000" }, { ParamIds::inputGain, "45" },
                                   { ParamIds::ts9DriveKnob, "5.554" } },
                                 "TAMBRILOParamsV3_RESET", false);
    // Setting 300 first shows that the 0 read after this restore comes from the restore.
    set (ParamIds::hpfHz, 300.0f);
    restore (makeState (text (clean), {}));
    EXPECT_EQ (get (ParamIds::hpfHz), 0.0f);
    // A 10 Hz high-pass reads as 0 and a 20000 Hz low-pass as 20001. The input gain of 45 is
    // clamped to 30, and the drive of 5.554 becomes 5.55.
    EXPECT_EQ (get (ParamIds::lpfHz), 20001.0f);
    EXPECT_EQ (get (ParamIds::inputGain), 30.0f);
    EXPECT_FLOAT_EQ (get (ParamIds::ts9DriveKnob), 5.55f);
    EXPECT_EQ (get (ParamIds::globalMix), 100.0f) << "missing parameters take their defaults";
}
