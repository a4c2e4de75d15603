/*
 * Tests the processor's two preset slots, A and B: switching, copying, resetting, storing and
 * reading slot blobs, and the tracking of each slot's modified state against a baseline. Each slot
 * keeps a stored blob guarded by slotBlobLock, a baseline of tracked parameter values and a
 * modified mask. The live parameter tree belongs to whichever slot is active, while the bypass
 * stays with the instance and is kept out of every blob. Changes are tracked at once on the thread
 * that makes them and recomputed by handleAsyncUpdate on the message thread. Every load into the
 * live tree must run with stateLoading and slotTrackingSuspended set, then clear both and request
 * a UI refresh, even when it fails.
 */
#include "HangDetection.h"
#include "StateTestHelpers.h"
#include "processor/StateChecks.h"

namespace
{
using testing_support::ProcessorFixture;

struct StateSlots : public ProcessorFixture
{
    // Slot B is reset before slot A's baseline is taken, and handleAsyncUpdate then settles
    // pending flags, so each test starts with neither slot modified.
    void SetUp() override
    {
        // The first prepareToPlay fills empty slots; here slot B starts from the defaults.
        ASSERT_TRUE (p.resetSlotToDefaults (1));
        p.captureSlotBaseline (0);
        p.handleAsyncUpdate();
    }

    juce::String name (int slot) const { return testing_support::slotPresetName (p, slot); }

    juce::MemoryBlock storedBlob (int slot) const
    {
        // slotBlobs is shared with the processor's own slot code, so reads take the same spin lock
        // and return a copy.
        const juce::SpinLock::ScopedLockType lock (p.slotBlobLock);
        return p.slotBlobs[slot];
    }

    // Baselines are atomics indexed by the parameter's bit in the modified mask.
    float baseline (int slot, const juce::String& id) const { return p.slotBaselines[slot][bitOf (id)].load(); }

    // Records the load flags each time the live tree's parameters change during an operation.
    struct LoadProbe : public juce::AudioProcessorValueTreeState::Listener
    {
        // Listens on every parameter for the probe's lifetime. The destructor detaches it, so no
        // listener call can reach a destroyed probe.
        explicit LoadProbe (GlimorTambriloAudioProcessor& proc) : processor (proc)
        {
            for (auto* id : ParamIds::all)
                processor.parameters.addParameterListener (id, this);
        }

        ~LoadProbe() override
        {
            for (auto* id : ParamIds::all)
                processor.parameters.removeParameterListener (id, this);
        }

        void parameterChanged (const juce::String& id, float) override
        {
            ++changes;
            // A change counts as inside the bracket only while both flags are set. Either flag
            // alone is not enough.
            if (! processor.stateLoading.load() || ! processor.slotTrackingSuspended.load())
                changedOutsideBracket.add (id);
        }

        GlimorTambriloAudioProcessor& processor;
        int changes = 0;
        juce::StringArray changedOutsideBracket;
    };

    // The state every load must end in: both flags cleared and a UI refresh requested.
    void expectBracketClosed() const
    {
        EXPECT_FALSE (p.stateLoading.load());
        EXPECT_FALSE (p.slotTrackingSuspended.load());
        EXPECT_TRUE (p.uiRefreshRequested.load());
    }
};
} // namespace

//==============================================================================
TEST_F (StateSlots, SwitchingKeepsEachSlotsSettingsAndTheInstanceBypass)
{
    set (ParamIds::ts9DriveKnob, 7.0f);
    set (ParamIds::hpfHz, 120.0f);
    set (ParamIds::bypassOn, 1.0f);

    // Slot B was reset in SetUp, so it shows the defaults, 5 for drive and 0 for the high-pass,
    // while the live bypass carries over.
    p.switchToSlotB();
    EXPECT_FALSE (p.isStateA.load());
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 5.0f);
    EXPECT_EQ (get (ParamIds::hpfHz), 0.0f);
    EXPECT_EQ (get (ParamIds::bypassOn), 1.0f) << "the bypass belongs to the instance";

    set (ParamIds::ts9DriveKnob, 3.0f);
    set (ParamIds::bypassOn, 0.0f);

    // Slot A gets back its drive and high-pass, but the bypass keeps the 0 just set on B.
    p.switchToSlotA();
    EXPECT_TRUE (p.isStateA.load());
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 7.0f);
    EXPECT_EQ (get (ParamIds::hpfHz), 120.0f);
    EXPECT_EQ (get (ParamIds::bypassOn), 0.0f);

    p.switchToSlotB();
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 3.0f);

    // Neither stored blob carries the bypass.
    for (int slot = 0; slot < 2; ++slot)
    {
        // Each blob is parsed under a limit of 1 << 20 bytes, as in the other slot checks.
        auto xml = TambriloState::getXmlFromBinarySafely (storedBlob (slot).getData(), (int) storedBlob (slot).getSize(), 1 << 20);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (juce::ValueTree::fromXml (*xml).getChildWithProperty ("id", ParamIds::bypassOn).isValid(), false);
        EXPECT_EQ ((int) juce::ValueTree::fromXml (*xml).getProperty ("filterOffSentinelsVersion"), 1);
    }
}

TEST_F (StateSlots, SwitchingToTheActiveSlotDoesNothingAndABadTargetLeavesTheSlotActive)
{
    set (ParamIds::ts9DriveKnob, 7.0f);
    const auto blobA = storedBlob (0);
    // Cleared so the checks below can show that switching to the slot already active requests no
    // refresh.
    p.uiRefreshRequested = false;

    p.switchToSlotA();
    EXPECT_TRUE (p.isStateA.load());
    EXPECT_EQ (storedBlob (0), blobA);
    EXPECT_FALSE (p.uiRefreshRequested.load());

    {
        const juce::SpinLock::ScopedLockType lock (p.slotBlobLock);
        // An empty blob gives the switch to B nothing to load.
        p.slotBlobs[1].reset();
    }

    p.switchToSlotB();
    // The failed switch keeps slot A active with its live values, yet still requests a refresh and
    // clears the loading flag.
    EXPECT_TRUE (p.isStateA.load());
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 7.0f);
    EXPECT_TRUE (p.uiRefreshRequested.load());
    EXPECT_FALSE (p.stateLoading.load());

    // The slot being left has still received the live tree.
    juce::MemoryBlock snapshot;
    p.snapshotLiveState (snapshot);
    EXPECT_EQ (storedBlob (0), snapshot);
}

TEST_F (StateSlots, SwitchingToASlotWithoutBaselineTakesOne)
{
    // With the flag cleared, the switch must take B's baseline from the values it just loaded.
    p.slotHasBaseline[1] = false;
    p.switchToSlotB();
    EXPECT_TRUE (p.slotHasBaseline[1].load());
    EXPECT_FALSE (dirty (1));
    // A switch that takes a fresh baseline leaves no suppression deadline behind.
    EXPECT_EQ (p.slotChangeSuppressUntil.load(), 0u);
}

TEST_F (StateSlots, CopySlotCarriesSettingsNameAndModifiedState)
{
    p.setSlotPresetName (0, "  User/Rock  ");
    set (ParamIds::ts9DriveKnob, 8.0f);
    // SetUp captured slot A's baseline, so the drive change marks the slot modified.
    ASSERT_TRUE (dirty (0));

    EXPECT_TRUE (p.copySlot (0, 0));
    // The out-of-range indices end up copying slot 0 into slot 1, as the checks below show: name,
    // modified state and baseline all arrive in slot 1.
    EXPECT_TRUE (p.copySlot (-3, 7));

    // The copied name comes out without the spaces passed to setSlotPresetName.
    EXPECT_EQ (name (1), "User/Rock");
    EXPECT_TRUE (dirty (1));
    EXPECT_TRUE (p.slotHasBaseline[1].load());
    EXPECT_EQ (baseline (1, ParamIds::ts9DriveKnob), baseline (0, ParamIds::ts9DriveKnob));
    EXPECT_TRUE (p.isStateA.load());

    set (ParamIds::ts9DriveKnob, 2.0f);
    set (ParamIds::bypassOn, 1.0f);

    // Copying into the active slot applies the copy, keeping the bypass.
    EXPECT_TRUE (p.copySlot (1, 0));
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 8.0f);
    EXPECT_EQ (get (ParamIds::bypassOn), 1.0f);
    expectBracketClosed();
}

TEST_F (StateSlots, CopyFailsWithoutTouchingTheTarget)
{
    {
        const juce::SpinLock::ScopedLockType lock (p.slotBlobLock);
        // A blob whose root type is Other, which copySlot refuses.
        p.slotBlobs[1] = makeBlob ({ { ParamIds::inputGain, "1" } }, "Other");
    }

    p.setSlotPresetName (0, "User/Keep");
    set (ParamIds::ts9DriveKnob, 6.0f);

    EXPECT_FALSE (p.copySlot (1, 0));
    EXPECT_EQ (name (0), "User/Keep");
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 6.0f);
}

TEST_F (StateSlots, ResetOfTheInactiveSlotLeavesTheLiveTreeAlone)
{
    p.switchToSlotB();
    set (ParamIds::globalMix, 40.0f);
    p.switchToSlotA();

    set (ParamIds::ts9DriveKnob, 9.0f);
    const auto live = allValues();

    // Resetting the inactive slot rewrites only its blob, name and baseline. The live values stay
    // as they were.
    ASSERT_TRUE (p.resetSlotToDefaults (1));
    EXPECT_EQ (allValues(), live);
    EXPECT_EQ (name (1), "Factory/Default");
    EXPECT_FALSE (dirty (1));
    EXPECT_TRUE (p.slotHasBaseline[1].load());

    for (int j = 0; j < ParamIds::numTracked; ++j)
        EXPECT_EQ (p.slotBaselines[1][j].load(), p.trackedParameters[j]->getDefaultValue()) << ParamIds::tracked[(size_t) j];

    p.switchToSlotB();
    // The 40 set on B earlier was replaced by the reset, and 100 is the mix value B now loads.
    EXPECT_EQ (get (ParamIds::globalMix), 100.0f);
    EXPECT_FALSE (dirty (1));
}

TEST_F (StateSlots, ResetOfTheActiveSlotAppliesDefaultsButKeepsTheBypass)
{
    set (ParamIds::inputGain, 12.0f);
    set (ParamIds::lpfHz, 5000.0f);
    set (ParamIds::bypassOn, 1.0f);
    p.setSlotPresetName (0, "User/Loud");

    // Resetting the active slot loads the defaults into the live tree, such as 0 for input gain
    // and 20001 for the low-pass, but leaves the bypass alone.
    ASSERT_TRUE (p.resetSlotToDefaults (0));
    expectBracketClosed();
    EXPECT_EQ (get (ParamIds::inputGain), 0.0f);
    EXPECT_EQ (get (ParamIds::lpfHz), 20001.0f);
    EXPECT_EQ (get (ParamIds::bypassOn), 1.0f);
    EXPECT_EQ (name (0), "Factory/Default");

    // After the message-thread refresh the reset slot is clean and its mask is empty.
    p.handleAsyncUpdate();
    EXPECT_FALSE (dirty (0));
    EXPECT_EQ (mask (0), 0u);
}

//==============================================================================
TEST_F (StateSlots, ModifiedFollowsTheResolutionTheUserSees)
{
    // Each case sets a baseline at from, moves to to, and says whether the slot should count as
    // modified.
    struct Case { const char* id; float from; float to; bool modified; };
    // Values count as equal when they look equal on screen: drive and gain at two decimals, mix
    // and filters at whole units, 0 and 9 on the high-pass both read as off, and the bypass never
    // counts.
    const Case cases[] = {
        { ParamIds::ts9DriveKnob, 5.0f, 5.004f, false },
        { ParamIds::ts9DriveKnob, 5.0f, 5.01f, true },
        { ParamIds::globalMix, 100.0f, 99.6f, false },
        { ParamIds::globalMix, 100.0f, 99.4f, true },
        { ParamIds::hpfHz, 0.0f, 10.0f, true },
        { ParamIds::hpfHz, 0.0f, 9.0f, false },
        { ParamIds::hpfHz, 120.0f, 120.4f, false },
        { ParamIds::lpfHz, 20001.0f, 20000.0f, true },
        { ParamIds::inputGain, 0.0f, 0.004f, false },
        { ParamIds::inputGain, 0.0f, -0.01f, true },
        { ParamIds::limiterButton, 0.0f, 1.0f, true },
        { ParamIds::channelMode, 0.0f, 1.0f, true },
        { ParamIds::msDelayForPhase, 0.0f, 0.01f, true },
        { ParamIds::bypassOn, 0.0f, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.from) + " -> " + juce::String (c.to));
        set (c.id, c.from);
        // The baseline is retaken at from for each case, so earlier cases leave no mark.
        p.captureSlotBaseline (0);
        ASSERT_FALSE (dirty (0));

        // Tracked at once on the changing thread...
        set (c.id, c.to);
        EXPECT_EQ (dirty (0), c.modified);
        const auto bit = bitOf (c.id);
        // Exactly the changed parameter's bit is set, or no bit at all.
        EXPECT_EQ (mask (0), c.modified ? (1u << bit) : 0u);

        // ...and recomputed the same on the message thread.
        p.handleAsyncUpdate();
        EXPECT_EQ (dirty (0), c.modified);

        // Back to the baseline clears it.
        set (c.id, c.from);
        EXPECT_FALSE (dirty (0));
        EXPECT_EQ (mask (0), 0u);
    }
}

TEST (SlotComparison, QuantisesEachParameterToWhatTheUserSees)
{
    struct Case { const char* id; double in; double out; };
    // The high-pass below 9.5 and the low-pass from 20000.5 up become -1, one value for a filter
    // that is off. Halves go to the even neighbour: 9.5 and 10.5 both give 10, 11.5 gives 12, 98.5
    // gives 98, and unknown ids round 0.125 to 0.12.
    const Case cases[] = {
        { ParamIds::hpfHz, 9.4, -1.0 },      { ParamIds::hpfHz, 9.5, 10.0 },     { ParamIds::hpfHz, 10.5, 10.0 },
        { ParamIds::hpfHz, 11.5, 12.0 },     { ParamIds::lpfHz, 20000.4, 20000.0 }, { ParamIds::lpfHz, 20000.5, -1.0 },
        { ParamIds::lpfHz, 20001.0, -1.0 },  { ParamIds::globalMix, 99.5, 100.0 }, { ParamIds::globalMix, 98.5, 98.0 },
        { ParamIds::limiterButton, 1.4, 1.0 }, { ParamIds::channelMode, 0.5, 0.0 }, { ParamIds::ts9DriveKnob, 5.004, 5.0 },
        { ParamIds::ts9DriveKnob, 5.006, 5.01 }, { ParamIds::inputGain, -3.456, -3.46 }, { "unknownId", 0.125, 0.12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.in));
        EXPECT_DOUBLE_EQ (GlimorTambriloAudioProcessor::quantiseForCompare (c.id, c.in), c.out);
    }

    GlimorTambriloAudioProcessor processor;
    // A NaN never compares equal.
    EXPECT_FALSE (GlimorTambriloAudioProcessor::parameterValuesEqual (processor.parameters, ParamIds::globalMix, 0.5f, std::nanf ("")));
    // An unknown id compares with a tolerance: a gap of 5e-7 counts as equal, while a gap of 1e-5
    // does not.
    EXPECT_TRUE (GlimorTambriloAudioProcessor::parameterValuesEqual (processor.parameters, "unknownId", 0.5f, 0.5000005f));
    EXPECT_FALSE (GlimorTambriloAudioProcessor::parameterValuesEqual (processor.parameters, "unknownId", 0.5f, 0.50001f));
}

TEST_F (StateSlots, ChangesDuringALoadAreCaughtByTheMessageThreadRefresh)
{
    // Setting both flags by hand imitates a load in progress.
    p.stateLoading = true;
    p.slotTrackingSuspended = true;
    p.parametersChanged = false;

    // During a load the change is not tracked, but it still raises parametersChanged and wakes the
    // poller.
    set (ParamIds::ts9ToneKnob, 8.0f);
    EXPECT_EQ (mask (0), 0u);
    EXPECT_TRUE (p.parametersChanged.load()) << "every change is flagged, also a skipped one";
    EXPECT_TRUE (p.poller.pending.load());

    // Once the load ends, the message-thread refresh compares the live values with the baseline
    // and finds the skipped change.
    p.endStateLoad();
    p.handleAsyncUpdate();
    EXPECT_EQ (mask (0), 1u << bitOf (ParamIds::ts9ToneKnob));
    EXPECT_TRUE (dirty (0));
    EXPECT_FALSE (p.parametersChanged.load());
}

TEST_F (StateSlots, SuppressionDeadlineUsesASignedDifference)
{
    // The millisecond counter is unsigned and wraps, so a deadline is judged by its signed
    // difference from now.
    const auto now = juce::Time::getMillisecondCounter();

    // A deadline ahead suppresses.
    p.slotChangeSuppressUntil = now + 100000;
    set (ParamIds::ts9BiteKnob, 4.0f);
    EXPECT_EQ (mask (0), 0u);

    // One behind does not.
    p.slotChangeSuppressUntil = now - 100000;
    set (ParamIds::ts9BiteKnob, 5.0f);
    EXPECT_EQ (mask (0), 1u << bitOf (ParamIds::ts9BiteKnob));

    // Nor one far behind that, as an unsigned number, lies above the counter (the counter wrapped).
    p.slotChangeSuppressUntil = now - 0x70000000u;
    set (ParamIds::ts9BiteKnob, 0.0f);
    EXPECT_EQ (mask (0), 0u);
}

TEST_F (StateSlots, NoBaselineMeansNeverModified)
{
    // Without a baseline there is nothing to compare with, so even the message-thread recompute
    // leaves the slot clean.
    p.slotHasBaseline[0] = false;
    set (ParamIds::ts9DriveKnob, 9.0f);
    p.handleAsyncUpdate();
    EXPECT_FALSE (dirty (0));
    EXPECT_EQ (mask (0), 0u);
}

//==============================================================================
TEST_F (StateSlots, StoreSlotBlobChecksStripsAndAppliesToTheActiveSlot)
{
    // One byte more than 1 << 20. It is refused, as are a wrong root type and an empty blob.
    juce::MemoryBlock tooLarge (1048577, true);
    EXPECT_FALSE (p.storeSlotBlob (1, tooLarge));
    EXPECT_FALSE (p.storeSlotBlob (1, makeBlob ({ { ParamIds::inputGain, "1" } }, "Other")));
    EXPECT_FALSE (p.storeSlotBlob (1, {}));

    // Metadata and the bypass are stripped before the blob is stored.
    juce::XmlElement root ("TAMBRILOParamsV3_RESET");
    root.setAttribute ("isStateA", "1");
    root.setAttribute ("presetName", "x");
    for (auto [id, value] : { std::pair { ParamIds::ts9DriveKnob, "2.5" }, std::pair { ParamIds::bypassOn, "1" } })
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }

    ASSERT_TRUE (p.storeSlotBlob (1, wrap (root)));
    auto stored = TambriloState::getXmlFromBinarySafely (storedBlob (1).getData(), (int) storedBlob (1).getSize(), 1 << 20);
    ASSERT_NE (stored, nullptr);
    EXPECT_FALSE (stored->hasAttribute ("isStateA"));
    EXPECT_FALSE (stored->hasAttribute ("presetName"));
    EXPECT_EQ (stored->getNumChildElements(), 1);
    // Slot 1 is inactive, so storing into it leaves the live drive at its default.
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 5.0f) << "the inactive slot does not touch the live tree";

    // Stored into the active slot it is applied, migrated on the way, with the live bypass kept.
    set (ParamIds::bypassOn, 0.0f);
    // The stored high-pass of 10 loads as 0, and the live bypass of 0 wins over the blob's 1.
    ASSERT_TRUE (p.storeSlotBlob (0, makeBlob ({ { ParamIds::ts9DriveKnob, "2.5" }, { ParamIds::hpfHz, "10" },
                                                 { ParamIds::bypassOn, "1" } }, "TAMBRILOParamsV3_RESET", false)));
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 2.5f);
    EXPECT_EQ (get (ParamIds::hpfHz), 0.0f);
    EXPECT_EQ (get (ParamIds::bypassOn), 0.0f);
    expectBracketClosed();
}

TEST_F (StateSlots, BlobsWithMarkupInsideTheirTextAreRefused)
{
    const auto good = unwrapText (makeBlob ({ { ParamIds::ts9DriveKnob, "2.5" }, { ParamIds::hpfHz, "120" } }));
    set (ParamIds::ts9DriveKnob, 7.0f);
    const auto live = p.parameters.copyState().createXml()->toString();
    const juce::MemoryBlock stored[] = { storedBlob (0), storedBlob (1) };

    // Each variant puts a processing instruction among the elements or inside one, with or without
    // surrounding text. The last one is left unterminated.
    const juce::String damaged[] = {
        good.replaceFirstOccurrenceOf ("<PARAM", "text<?pi?>more<PARAM"),
        good.replaceFirstOccurrenceOf ("<PARAM", "<?pi?>more<PARAM"),
        good.replaceFirstOccurrenceOf ("/>", ">text<?pi?>more</PARAM>"),
        good.replaceFirstOccurrenceOf ("<PARAM", "text<?pi"),
    };

    for (const auto& xml : damaged)
    {
        SCOPED_TRACE (xml);
        const auto blob = wrapText (xml);

        const testing_support::HangWatchdog watchdog ("a slot operation");
        EXPECT_FALSE (p.isValidSlotBlob (blob));
        EXPECT_FALSE (p.storeSlotBlob (0, blob));
        EXPECT_FALSE (p.storeSlotBlob (1, blob));
        EXPECT_FALSE (p.applyStateSlot (blob));
    }

    // No refused blob changed the live tree, either stored blob or the load flags.
    EXPECT_EQ (p.parameters.copyState().createXml()->toString(), live);
    EXPECT_EQ (storedBlob (0), stored[0]);
    EXPECT_EQ (storedBlob (1), stored[1]);
    EXPECT_FALSE (p.stateLoading.load());
    EXPECT_FALSE (p.slotTrackingSuspended.load());

    // The same text without the instruction is a good blob.
    EXPECT_TRUE (p.storeSlotBlob (0, wrapText (good)));
    EXPECT_EQ (get (ParamIds::ts9DriveKnob), 2.5f);
}

TEST_F (StateSlots, GetSlotBlobAndTree)
{
    set (ParamIds::ts9LevelKnob, 6.0f);
    const auto storedA = storedBlob (0);

    // The active slot answers with a fresh snapshot without storing it.
    juce::MemoryBlock blob;
    // Index -1 resolves to the active slot A, which answers with a fresh snapshot rather than its
    // stored blob.
    ASSERT_TRUE (p.getSlotBlob (-1, blob));
    juce::MemoryBlock snapshot;
    p.snapshotLiveState (snapshot);
    EXPECT_EQ (blob, snapshot);
    EXPECT_EQ (storedBlob (0), storedA);

    // Index 5 resolves to slot 1 and returns its stored blob.
    ASSERT_TRUE (p.getSlotBlob (5, blob));
    EXPECT_EQ (blob, storedBlob (1));

    juce::ValueTree tree;
    ASSERT_TRUE (p.getSlotTree (0, tree));
    // The tree has the live state's type and the slot's values, but no bypass child.
    EXPECT_EQ (tree.getType(), p.parameters.state.getType());
    EXPECT_FLOAT_EQ ((float) tree.getChildWithProperty ("id", ParamIds::ts9LevelKnob)["value"], 6.0f);
    EXPECT_FALSE (tree.getChildWithProperty ("id", ParamIds::bypassOn).isValid());

    {
        const juce::SpinLock::ScopedLockType lock (p.slotBlobLock);
        // A wrong root type makes both getters fail, and getSlotTree leaves the tree invalid.
        p.slotBlobs[1] = makeBlob ({}, "Other");
    }
    EXPECT_FALSE (p.getSlotBlob (1, blob));
    EXPECT_FALSE (p.getSlotTree (1, tree));
    EXPECT_FALSE (tree.isValid());
}

TEST_F (StateSlots, NamesAndMetadata)
{
    // A blank name falls back to Factory/Default, and names are trimmed.
    p.setSlotPresetName (1, "   ");
    EXPECT_EQ (name (1), "Factory/Default");
    p.setSlotPresetNames (" User/A ", "");
    EXPECT_EQ (name (0), "User/A");
    EXPECT_EQ (name (1), "Factory/Default");

    // Baselines are clamped into 0..1, so 1.7 gives 1 and -2 gives 0. Entries past the given list
    // read 0.
    p.setSlotMetadata (1, "User/Pasted", true, true, { 1.7f, -2.0f, 0.25f });
    EXPECT_EQ (name (1), "User/Pasted");
    EXPECT_TRUE (dirty (1));
    EXPECT_EQ (p.slotBaselines[1][0].load(), 1.0f);
    EXPECT_EQ (p.slotBaselines[1][1].load(), 0.0f);
    EXPECT_EQ (p.slotBaselines[1][2].load(), 0.25f);
    EXPECT_EQ (p.slotBaselines[1][13].load(), 0.0f);

    // With the baseline flag false the slot loses its baseline, so it can no longer count as
    // modified.
    p.setSlotMetadata (1, "User/Pasted", true, false, {});
    EXPECT_FALSE (dirty (1)) << "no baseline, never modified";
    EXPECT_FALSE (p.slotHasBaseline[1].load());
}

TEST_F (StateSlots, EveryLoadIsBracketedAlsoWhenItFails)
{
    // The probe is attached before the setup changes, and its counters are then cleared so only
    // the steps are measured.
    LoadProbe probe (p);
    set (ParamIds::ts9DriveKnob, 7.0f);
    set (ParamIds::bypassOn, 1.0f);
    probe.changes = 0;
    probe.changedOutsideBracket.clear();

    // driveBefore sets the drive just before each step so a load has something to change.
    // changesTree says whether the step should touch the tree at all.
    struct Step { const char* name; std::function<void()> run; bool changesTree; float driveBefore; };
    const Step steps[] = {
        { "apply", [&] { EXPECT_TRUE (p.applyStateSlot (makeBlob ({ { ParamIds::ts9DriveKnob, "3" } }))); }, true, 7.0f },
        { "apply refused", [&] { EXPECT_FALSE (p.applyStateSlot (makeBlob ({}, "Other"))); }, false, 7.0f },
        { "switch", [&] { p.switchToSlotB(); }, true, 7.0f },
        { "switch back", [&] { p.switchToSlotA(); }, true, 1.0f },
        { "store into active", [&] { EXPECT_TRUE (p.storeSlotBlob (0, makeBlob ({ { ParamIds::ts9DriveKnob, "4" } }))); }, true, 7.0f },
        { "reset active", [&] { EXPECT_TRUE (p.resetSlotToDefaults (0)); }, true, 7.0f },
        { "copy into active", [&] { EXPECT_TRUE (p.copySlot (1, 0)); }, true, 2.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        set (ParamIds::ts9DriveKnob, step.driveBefore);
        p.uiRefreshRequested = false;
        probe.changes = 0;
        probe.changedOutsideBracket.clear();

        step.run();

        // A step changes the tree exactly when expected, and never outside the bracket.
        EXPECT_EQ (probe.changes > 0, step.changesTree);
        EXPECT_TRUE (probe.changedOutsideBracket.isEmpty()) << probe.changedOutsideBracket.joinIntoString (",");
        expectBracketClosed();
        // The bypass of 1 set at the start survives every step.
        EXPECT_EQ (get (ParamIds::bypassOn), 1.0f);
    }

    // A switch whose target cannot be read still closes the bracket.
    {
        const juce::SpinLock::ScopedLockType lock (p.slotBlobLock);
        // Seven bytes that do not form a valid blob.
        p.slotBlobs[1] = juce::MemoryBlock ("garbage", 7);
    }
    p.uiRefreshRequested = false;
    p.switchToSlotB();
    expectBracketClosed();
    EXPECT_TRUE (p.isStateA.load());
}

TEST_F (StateSlots, ParameterChangesFromAnotherThreadAreTrackedAndReachTheMessageThread)
{
    p.parametersChanged = false;
    p.uiRefreshRequested = false;

    // The change comes from a thread other than the test's own, as host automation may.
    std::thread automation ([this] { set (ParamIds::ts9DriveKnob, 9.0f); });
    automation.join();

    EXPECT_TRUE (dirty (0));
    EXPECT_TRUE (p.parametersChanged.load());
    // A refresh is requested because the slot's modified flag changed state.
    EXPECT_TRUE (p.uiRefreshRequested.load()) << "the modified flag flipped";

    // The poller carries it to the message thread within a few ticks.
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return ! p.parametersChanged.load(); }, 1000));
    // Handling the change also clears the refresh request.
    EXPECT_FALSE (p.uiRefreshRequested.load());
}
