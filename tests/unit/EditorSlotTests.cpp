// The A and B buttons' state menu: its items and shape, the process-wide clipboard between
// instances, resets, and how the menu opens, takes its clicks and goes away.
#include "EditorTestHelpers.h"
#include "SnapshotHelpers.h"
#include "StateTestHelpers.h"

#include "ui/editor/StateClipboard.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
using Editor = GlimorTambriloAudioProcessorEditor;

// The clipboard lives as long as the process: each test starts from an empty one.
struct EmptyClipboard
{
    // Clearing the clipboard both on construction and on destruction means no earlier test can
    // leave a blob that enables "Paste state" here, and this test leaves none behind for later
    // ones.
    EmptyClipboard() { getStateClipboard().write ({}); }
    ~EmptyClipboard() { getStateClipboard().write ({}); }
};

// Reads the slot's record from the processor and returns the "value" of the child whose "id"
// matches. A missing parameter yields NaN, which equals nothing, so any EXPECT_FLOAT_EQ against it
// fails instead of passing on a default.
float slotValue (GlimorTambriloAudioProcessor& p, int slot, const char* id)
{
    juce::ValueTree tree;
    p.getSlotTree (slot, tree);
    for (const auto& child : tree)
        if (child.getProperty ("id").toString() == id)
            return (float) child.getProperty ("value");
    return std::numeric_limits<float>::quiet_NaN();
}

// This uses the same scan as slotValue but reports only presence. It lets a test show that a
// parameter, such as bypassOn, is not stored in a slot at all.
bool slotHasParameter (GlimorTambriloAudioProcessor& p, int slot, const char* id)
{
    juce::ValueTree tree;
    p.getSlotTree (slot, tree);
    for (const auto& child : tree)
        if (child.getProperty ("id").toString() == id)
            return true;
    return false;
}

// Loads each atomic of the slot's baseline into a plain vector, so baselines from two processors
// can be compared with ==.
std::vector<float> baselineOf (GlimorTambriloAudioProcessor& p, int slot)
{
    std::vector<float> values;
    for (auto& v : p.slotBaselines[slot])
        values.push_back (v.load());
    return values;
}

// Wraps the tree's XML in JUCE's binary XML format. If the tree produces no XML, the returned
// block stays empty.
juce::MemoryBlock binaryXml (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

// Clicks a menu item through the window and waits until the box has left.
void clickItem (EditorHarness& h, const juce::String& text)
{
    // ASSERT_NE returns from this void helper on failure, and the streamed text names the missing
    // item in the message.
    auto* item = h.stateMenuItem (text);
    ASSERT_NE (item, nullptr) << text;
    h.click (*item);
    // A click on an item dismisses the call-out box, so the test continues only once no modal
    // component remains.
    EXPECT_TRUE (waitUntilNothingIsModal());
}

// Waits for the earlier flashes and clicks to be over.
void settle (EditorHarness& h)
{
    // FlashSeen checks later in a test assume they see only the flash of the step under test.
    // Without this wait, a flash from earlier setup could be read instead.
    pumpFor (30);
    h.run (1200);
}
} // namespace

//==============================================================================
TEST (EditorStateMenu, ItsFourItemsAndItsShape)
{
    // The "Paste state" check below relies on this empty clipboard.
    EmptyClipboard clipboard;

    // Both slots get the same menu, except for the wording of the first item.
    for (int slot : { 0, 1 })
    {
        SCOPED_TRACE (slot);
        EditorHarness h;
        ASSERT_TRUE (h.openStateMenu (slot));

        // The box is a child of the editor rather than a desktop window, and it uses the editor's
        // call-out look and feel.
        auto* box = h.editor->stateMenuBox.getComponent();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getParentComponent(), h.editor.get());
        EXPECT_EQ (&box->getLookAndFeel(), static_cast<juce::LookAndFeel*> (h.editor->calloutLookAndFeel.get()));
        auto* menu = box->getChildComponent (0);
        ASSERT_NE (menu, nullptr);
        // The menu measures 160 by 128: four rows of 32 pixels stacked.
        EXPECT_EQ (menu->getBounds().withZeroOrigin(), juce::Rectangle<int> (160, 128));
        EXPECT_FALSE (menu->isOpaque());

        const auto items = h.stateMenuItems();
        ASSERT_EQ (items.size(), 4u);

        struct Expected
        {
            juce::String text;
            bool topLeft, topRight, bottomRight, bottomLeft;
        };
        // The corner flags follow isCornerRounded's indices 0 to 3. Only the first row rounds its
        // top corners and only the last row its bottom ones, so the four rows read as a single
        // panel with 12-pixel corners.
        const Expected expected[] = {
            { slot == 1 ? "Copy B to A" : "Copy A to B", true, true, false, false },
            { "Copy state", false, false, false, false },
            { "Paste state", false, false, false, false },
            { "Reset to default", false, false, true, true },
        };

        for (size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (expected[i].text);
            auto& item = *items[i];
            EXPECT_EQ (item.getButtonText(), expected[i].text);
            // Row i starts at y = 32 * i. For example, "Paste state" (i = 2) starts at y = 64, and
            // "Reset to default" spans 96 to 128.
            EXPECT_EQ (item.getBounds(), juce::Rectangle<int> (0, 32 * (int) i, 160, 32));
            EXPECT_EQ (item.getCornerSize(), 12.0f);
            EXPECT_EQ (item.isCornerRounded (0), expected[i].topLeft);
            EXPECT_EQ (item.isCornerRounded (1), expected[i].topRight);
            EXPECT_EQ (item.isCornerRounded (2), expected[i].bottomRight);
            EXPECT_EQ (item.isCornerRounded (3), expected[i].bottomLeft);
        }

        // Nothing was copied yet in this process: there is nothing to paste.
        EXPECT_FALSE (items[2]->isEnabled());
        EXPECT_TRUE (items[0]->isEnabled() && items[1]->isEnabled() && items[3]->isEnabled());

        // The menu under "B", faded in, with the pointer over its first item.
        if (slot == 1)
        {
            // A mouse move to the first item's centre, followed by 300 ms of pumping, covers the
            // fade-in before the picture is taken.
            h.mouse().send (h.centreOf (*items[0]), {}, 0);
            pumpFor (300);
            h.run (300);
            // The box may already have closed, and then the snapshot is skipped rather than
            // failing the test.
            if (h.editor->stateMenuBox != nullptr)
                writeSnapshot (snapshotOf (*h.editor), "editor-state-menu");
        }

        // The menu is closed explicitly, and the test waits until nothing is modal, so no box
        // survives into the next slot's harness.
        h.editor->closeStateMenu();
        EXPECT_TRUE (waitUntilNothingIsModal());
    }
}

TEST (EditorStateMenu, PasteIsOfferedOnlyForASlotOfThisPlugIn)
{
    EmptyClipboard clipboard;
    EditorHarness h;
    auto& p = *h.processor;

    juce::MemoryBlock valid;
    // A blob taken from slot A is the one case that must be accepted.
    ASSERT_TRUE (p.getSlotBlob (0, valid));

    // A tree of the right type that is too big once written out.
    auto huge = p.parameters.copyState();
    // A padding property of 1,100,000 characters keeps the tree of the right type but makes its
    // binary far larger than a normal slot.
    huge.setProperty ("padding", juce::String::repeatedString ("x", 1100000), nullptr);

    // This tree holds a real parameter child under a different root type, so only its type sets it
    // apart from a slot.
    juce::ValueTree otherType ("SomeOtherPlugInState");
    otherType.appendChild (p.parameters.copyState().getChild (0).createCopy(), nullptr);

    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
        bool canPaste;
    };

    // The byte counts 15 and 25 are the exact lengths of the strings, without terminators. The
    // valid case must come last: once it has pasted, slot B is named "User/Pasted", and any later
    // refused case would then fail its "Factory/Default" check.
    const Case cases[] = {
        { "empty", {}, false },
        { "oversized", binaryXml (huge), false },
        { "not XML", juce::MemoryBlock ("just some bytes", 15), false },
        { "XML text without the binary wrapper", juce::MemoryBlock ("<TAMBRILOParamsV3_RESET/>", 25), false },
        { "another tree type", binaryXml (otherType), false },
        { "a slot of this plug-in", valid, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case replaces the whole clipboard. The "User/Pasted" name makes a successful paste
        // visible as slot B's preset name.
        StateClipboard::Contents contents;
        contents.blob = c.blob;
        contents.presetName = "User/Pasted";
        getStateClipboard().write (contents);

        // The menu is reopened for every case because each case ends with it closed, either by the
        // paste or by closeStateMenu.
        ASSERT_TRUE (h.openStateMenu (1));
        auto* paste = h.stateMenuItem ("Paste state");
        ASSERT_NE (paste, nullptr);
        EXPECT_EQ (paste->isEnabled(), c.canPaste);

        // A disabled item takes no click: the menu stays, slot B keeps its name.
        if (! c.canPaste)
        {
            h.click (*paste);
            EXPECT_NE (h.editor->stateMenuBox, nullptr);
            EXPECT_EQ (slotPresetName (p, 1), "Factory/Default");
            h.editor->closeStateMenu();
        }
        else
        {
            h.click (*paste);
            EXPECT_EQ (slotPresetName (p, 1), "User/Pasted");
        }

        EXPECT_TRUE (waitUntilNothingIsModal());
    }
}

// A setting carried from one plug-in instance to another through the menus.
TEST (EditorStateMenu, CopyStateInOneInstanceAndPasteIntoBOfAnother)
{
    EmptyClipboard clipboard;
    EditorHarness source;
    // A second harness, opened at another window position, stands in for a second plug-in instance
    // that shares the process-wide clipboard.
    EditorHarness target ({}, true, EditorHarness::secondWindowPosition);
    auto& from = *source.processor;
    auto& to = *target.processor;

    // Slot A of the source gets a name, drive 7, tone 3 and bypass on. Of these, only bypass must
    // not travel.
    from.setSlotPresetName (0, "User/Crunch");
    source.setParameter (ParamIds::ts9DriveKnob, 7.0f);
    source.setParameter (ParamIds::ts9ToneKnob, 3.0f);
    source.setParameter (ParamIds::bypassOn, 1.0f);
    // Waiting for slot A to become dirty shows the parameter changes have reached the slot's
    // record before it is copied.
    pumpUntil ([&] { return from.slotDirty[0].load(); });
    ASSERT_TRUE (from.slotHasBaseline[0].load());
    // The baseline is kept so the target's slot B can be compared with it after the paste.
    const auto sourceBaseline = baselineOf (from, 0);
    // Both harnesses are settled so the flashes read below come from the copy and the paste alone.
    settle (source);
    settle (target);

    ASSERT_TRUE (source.openStateMenu (0));
    clickItem (source, "Copy state");
    const auto copyFlash = FlashSeen::of (*source.editor);
    // "Copy state" flashes the source's own slot button twice at alpha 0.4.
    EXPECT_EQ (copyFlash.bounds, source.editor->slotAButton.getBounds());
    EXPECT_EQ (copyFlash.repeats, 2);
    EXPECT_FLOAT_EQ (copyFlash.alpha, 0.4f);

    ASSERT_TRUE (target.openStateMenu (1));
    ASSERT_TRUE (target.stateMenuItem ("Paste state")->isEnabled());
    clickItem (target, "Paste state");

    // Drive and tone arrive in B, but bypassOn is absent from B's record, so the live footswitch
    // is not carried by a slot.
    EXPECT_FLOAT_EQ (slotValue (to, 1, ParamIds::ts9DriveKnob), 7.0f);
    EXPECT_FLOAT_EQ (slotValue (to, 1, ParamIds::ts9ToneKnob), 3.0f);
    EXPECT_FALSE (slotHasParameter (to, 1, ParamIds::bypassOn));
    // The name, the dirty flag and the baseline arrive along with the values.
    EXPECT_EQ (slotPresetName (to, 1), "User/Crunch");
    EXPECT_TRUE (to.slotDirty[1].load());
    EXPECT_TRUE (to.slotHasBaseline[1].load());
    EXPECT_EQ (baselineOf (to, 1), sourceBaseline);

    // The target's own slot A, its live sound and its bypass are untouched.
    EXPECT_EQ (to.getActiveSlot(), 0);
    EXPECT_EQ (target.parameterValue (ParamIds::bypassOn), 0.0f);
    EXPECT_NE (target.parameterValue (ParamIds::ts9DriveKnob), 7.0f);

    const auto pasteFlash = FlashSeen::of (*target.editor);
    EXPECT_EQ (pasteFlash.bounds, target.editor->slotBButton.getBounds());
    // A paste flashes the destination once at alpha 0.35, unlike the double flash at 0.4 for a
    // copy.
    EXPECT_EQ (pasteFlash.repeats, 1);
    EXPECT_FLOAT_EQ (pasteFlash.alpha, 0.35f);

    // The editor shows what arrived once B is active; the live bypass stays as it was.
    target.click (target.editor->slotBButton);
    target.tick();
    EXPECT_EQ (target.editor->presetNameButton.getButtonText(), " Crunch * ");
    EXPECT_FLOAT_EQ (target.parameterValue (ParamIds::ts9DriveKnob), 7.0f);
    EXPECT_EQ (target.parameterValue (ParamIds::bypassOn), 0.0f);
}

TEST (EditorStateMenu, ResetToDefault)
{
    struct Case
    {
        const char* name;
        int slot; // the slot reset; slot A is active
    };

    for (const auto& c : { Case { "inactive slot", 1 }, Case { "active slot", 0 } })
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        auto& p = *h.processor;
        auto& drive = h.parameter (ParamIds::ts9DriveKnob);
        // getDefaultValue is normalised to 0 to 1. Converting it into the knob's range makes it
        // comparable with slotValue and parameterValue, which are compared against 8 and 9 below.
        const auto defaultDrive = drive.convertFrom0to1 (drive.getDefaultValue());

        // Both slots away from the defaults, and bypass on.
        h.setParameter (ParamIds::ts9DriveKnob, 9.0f);
        ASSERT_TRUE (p.copySlot (0, 1));
        p.setSlotPresetName (1, "User/Other");
        h.setParameter (ParamIds::ts9DriveKnob, 8.0f);
        h.setParameter (ParamIds::bypassOn, 1.0f);
        settle (h);

        ASSERT_TRUE (h.openStateMenu (c.slot));
        clickItem (h, "Reset to default");
        // tick lets the editor take up the processor's new values before the knob and the name
        // button are read.
        h.tick();

        EXPECT_FLOAT_EQ (slotValue (p, c.slot, ParamIds::ts9DriveKnob), defaultDrive);
        EXPECT_EQ (slotPresetName (p, c.slot), "Factory/Default");
        EXPECT_FALSE (p.slotDirty[c.slot].load());

        // The other slot keeps its setting.
        EXPECT_FLOAT_EQ (slotValue (p, 1 - c.slot, ParamIds::ts9DriveKnob), c.slot == 1 ? 8.0f : 9.0f);

        if (c.slot == 1)
        {
            // What plays is slot A: unchanged.
            EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::ts9DriveKnob), 8.0f);
            EXPECT_FLOAT_EQ ((float) h.editor->driveKnob.getValue(), 8.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::ts9DriveKnob), defaultDrive);
            EXPECT_FLOAT_EQ ((float) h.editor->driveKnob.getValue(), defaultDrive);
            EXPECT_EQ (h.editor->presetNameButton.getButtonText(), " Default ");
        }
        // A reset does not switch bypass off, in either slot.
        EXPECT_EQ (h.parameterValue (ParamIds::bypassOn), 1.0f);

        const auto flash = FlashSeen::of (*h.editor);
        EXPECT_EQ (flash.bounds, (c.slot == 0 ? h.editor->slotAButton : h.editor->slotBButton).getBounds());
        EXPECT_EQ (flash.repeats, 1);
        // A reset flashes the reset slot once, at alpha 0.3.
        EXPECT_FLOAT_EQ (flash.alpha, 0.3f);
    }
}

TEST (EditorStateMenu, CopyToTheOtherSlotFlashesItTwice)
{
    struct Case
    {
        const char* name;
        std::function<void (EditorHarness&)> copy;
        int from;
    };

    // Slot A is set to drive 8 and "User/Lead" before each copy. The menu of A must therefore
    // carry these into B, and the menu of B must overwrite A with B's untouched values. In the key
    // case, B gets drive 2 so that A visibly changes from 8 to 2.
    const Case cases[] = {
        { "menu of A", [] (EditorHarness& h) { h.openStateMenu (0); clickItem (h, "Copy A to B"); }, 0 },
        { "menu of B", [] (EditorHarness& h) { h.openStateMenu (1); clickItem (h, "Copy B to A"); }, 1 },
        { "C key with B active", [] (EditorHarness& h)
          {
              h.editor->activateSlot (1);
              h.setParameter (ParamIds::ts9DriveKnob, 2.0f);
              settle (h);
              // pressKey reports whether the key was taken. With B active, 'C' must copy B over A.
              EXPECT_TRUE (h.pressKey (juce::KeyPress ('C', {}, 'c')));
          }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        auto& p = *h.processor;
        h.setParameter (ParamIds::ts9DriveKnob, 8.0f);
        p.setSlotPresetName (0, "User/Lead");
        settle (h);

        c.copy (h);

        // The destination is always the other slot: from 0 gives 1, and from 1 gives 0.
        const auto to = 1 - c.from;
        EXPECT_FLOAT_EQ (slotValue (p, to, ParamIds::ts9DriveKnob), slotValue (p, c.from, ParamIds::ts9DriveKnob));
        EXPECT_EQ (slotPresetName (p, to), slotPresetName (p, c.from));
        const auto flash = FlashSeen::of (*h.editor);
        // Whichever way it starts, a copy flashes the destination twice at alpha 0.4.
        EXPECT_EQ (flash.bounds, (to == 0 ? h.editor->slotAButton : h.editor->slotBButton).getBounds());
        EXPECT_EQ (flash.repeats, 2);
        EXPECT_FLOAT_EQ (flash.alpha, 0.4f);
    }
}

TEST (EditorStateMenu, AFailedCopyOrPasteFlashesNothingAndChangesNothing)
{
    struct Case
    {
        const char* name;
        int slot;
        juce::String item;
        // Runs with the menu open, before the click.
        std::function<void (EditorHarness&)> spoil;
    };

    // This helper clears slot B's stored blob while holding slotBlobLock, so any later read of
    // slot B fails.
    auto unreadableB = [] (EditorHarness& h)
    {
        const juce::SpinLock::ScopedLockType lock (h.processor->slotBlobLock);
        h.processor->slotBlobs[1].reset();
    };

    // Each spoil runs after the menu has opened, so the items were enabled on a good state. The
    // action itself must check the state again when clicked.
    const Case cases[] = {
        { "copy state from an unreadable slot", 1, "Copy state", unreadableB },
        { "copy an unreadable slot over the other", 1, "Copy B to A", unreadableB },
        { "paste what stopped being a slot after the menu opened", 1, "Paste state", [] (EditorHarness&)
          {
              StateClipboard::Contents junk;
              junk.blob = juce::MemoryBlock ("junk", 4);
              junk.presetName = "User/Junk";
              getStateClipboard().write (junk);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The clipboard guard sits inside the loop, so each case starts from an empty clipboard.
        EmptyClipboard clipboard;
        EditorHarness h;
        auto& p = *h.processor;

        // Something valid to paste, so that "Paste state" is offered.
        StateClipboard::Contents contents;
        // A valid blob taken from slot A makes "Paste state" enabled when the menu opens.
        ASSERT_TRUE (p.getSlotBlob (0, contents.blob));
        contents.presetName = "User/Offered";
        getStateClipboard().write (contents);

        h.setParameter (ParamIds::ts9DriveKnob, 8.0f);
        settle (h);
        const auto aBefore = slotValue (p, 0, ParamIds::ts9DriveKnob);
        // The two slot names are joined with "|" so a single comparison catches a change in either
        // one.
        const auto namesBefore = slotPresetName (p, 0) + "|" + slotPresetName (p, 1);

        ASSERT_TRUE (h.openStateMenu (c.slot));
        c.spoil (h);
        // The clipboard is read after the spoil, so in the paste case "unchanged" means it still
        // holds the junk.
        const auto clipboardBefore = getStateClipboard().read();
        clickItem (h, c.item);

        // A failed action shows no flash at all.
        EXPECT_TRUE (FlashSeen::of (*h.editor).isNone());
        EXPECT_FLOAT_EQ (slotValue (p, 0, ParamIds::ts9DriveKnob), aBefore);
        EXPECT_EQ (slotPresetName (p, 0) + "|" + slotPresetName (p, 1), namesBefore);
        EXPECT_EQ (getStateClipboard().read().blob, clipboardBefore.blob);
        EXPECT_EQ (getStateClipboard().read().presetName, clipboardBefore.presetName);
    }
}

// A host restore may leave the editor's mirror of a slot behind the processor: the clipboard
// takes the slot's record where the processor keeps it.
TEST (EditorStateMenu, CopyStateTakesTheSlotRecordFromTheProcessor)
{
    EmptyClipboard clipboard;
    EditorHarness h;
    auto& e = *h.editor;
    auto& p = *h.processor;

    std::vector<float> baseline;
    for (int j = 0; j < ParamIds::numTracked; ++j)
        baseline.push_back (0.05f * (float) (j + 1));
    p.setSlotMetadata (0, "User/Real", true, true, baseline);

    // The editor's mirror is set to different stale values for each field, so every field of the
    // clipboard shows which side it came from.
    e.slotPresetNames[0] = "User/Stale";
    e.slotDirty[0] = false;
    e.slotHasBaseline[0] = false;
    std::fill (std::begin (e.slotBaseline[0]), std::end (e.slotBaseline[0]), 0.9f);

    ASSERT_TRUE (e.copySlotStateToClipboard (0));

    const auto copied = getStateClipboard().read();
    EXPECT_EQ (copied.presetName, "User/Real");
    EXPECT_TRUE (copied.dirty);
    EXPECT_TRUE (copied.hasBaseline);
    EXPECT_EQ (copied.baseline, baseline);
    // The copied blob must also pass the processor's own slot check, the one that decides whether
    // Paste is offered.
    EXPECT_TRUE (p.isValidSlotBlob (copied.blob));
}

TEST (EditorStateMenu, AClickOutsideClosesItWithoutReachingTheControlBeneath)
{
    struct Case
    {
        const char* name;
        std::function<juce::Component& (Editor&)> target;
        std::function<juce::String (EditorHarness&)> state;
    };

    // Each case pairs a control lying under the click with a string that captures its effect. An
    // unchanged string shows the click never reached the control.
    const Case cases[] = {
        { "the + button", [] (Editor& e) -> juce::Component& { return e.advancedButton; },
          [] (EditorHarness& h)
          { return juce::String ((int) h.editor->advancedPanel.isVisible()) + h.editor->advancedButton.getButtonText(); } },
        { "the A button", [] (Editor& e) -> juce::Component& { return e.slotAButton; },
          [] (EditorHarness& h) { return juce::String (h.processor->getActiveSlot()); } },
        { "the footswitch", [] (Editor& e) -> juce::Component& { return e.bypassButton; },
          [] (EditorHarness& h) { return juce::String (h.parameterValue (ParamIds::bypassOn)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A click outside closes the box only once it has been open for 200 ms.
        EXPECT_TRUE (retryWhileBoxesCloseEarly ([&c]
        {
            EditorHarness h;
            // B is made active so that a click reaching the A button would change the active slot.
            h.editor->activateSlot (1);
            settle (h);
            const auto before = c.state (h);

            h.openStateMenu (1);
            // Waiting 300 ms passes the 200 ms the box must have been open before an outside click
            // closes it.
            pumpFor (300);
            if (h.editor->stateMenuBox == nullptr)
                return false;

            h.click (c.target (*h.editor));

            EXPECT_TRUE (waitUntilNothingIsModal());
            EXPECT_EQ (h.editor->stateMenuBox, nullptr);
            EXPECT_EQ (c.state (h), before);
            return true;
        }));
    }
}

TEST (EditorStateMenu, AnItemRunsItsActionThenTheMenuFadesOut)
{
    EmptyClipboard clipboard;

    EXPECT_TRUE (retryWhileBoxesCloseEarly ([]
    {
        EditorHarness h;
        auto& e = *h.editor;

        h.openStateMenu (0);
        // The box fades in from transparent.
        juce::Component::SafePointer<juce::CallOutBox> box (e.stateMenuBox.getComponent());
        // Just after opening, the box is still below full opacity.
        EXPECT_LT (box->getAlpha(), 1.0f);
        pumpFor (300);
        // A box gone before the click calls for another attempt.
        if (box == nullptr)
            return false;
        EXPECT_FLOAT_EQ (box->getAlpha(), 1.0f);

        h.click (*h.stateMenuItem ("Copy state"));

        // The action has run; the menu is already closed for the editor and takes no clicks,
        // while a picture of it fades out.
        EXPECT_FALSE (getStateClipboard().read().blob.isEmpty());
        EXPECT_EQ (e.stateMenuBox, nullptr);
        if (box == nullptr)
            return false;
        EXPECT_FALSE (box->isVisible());
        bool intercepts = true, childrenIntercept = true;
        // The box is hidden and takes no clicks, while the Desktop animator is still running the
        // fade of its picture.
        box->getInterceptsMouseClicks (intercepts, childrenIntercept);
        EXPECT_FALSE (intercepts);
        EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating());

        // The fading box must be deleted within 1000 ms.
        EXPECT_TRUE (pumpUntil ([&] { return box == nullptr; }, 1000));
        EXPECT_TRUE (waitUntilNothingIsModal());
        return true;
    }));
}

TEST (EditorStateMenu, TheMenuAndThePresetBrowserNeverShowTogether)
{
    EditorHarness h;
    auto& e = *h.editor;

    e.openPresetBrowser();
    ASSERT_NE (e.presetBrowser, nullptr);
    // Opening the menu closes the preset browser.
    e.showStateMenu (1, e.slotBButton);
    EXPECT_EQ (e.presetBrowser, nullptr);
    ASSERT_NE (e.stateMenuBox, nullptr);

    // A second right-click replaces the open menu.
    juce::Component::SafePointer<juce::CallOutBox> first (e.stateMenuBox.getComponent());
    e.showStateMenu (0, e.slotAButton);
    EXPECT_NE (e.stateMenuBox.getComponent(), first.getComponent());
    EXPECT_EQ (h.stateMenuItems().front()->getButtonText(), "Copy A to B");

    // Opening the preset browser in turn closes the menu.
    e.openPresetBrowser();
    EXPECT_EQ (e.stateMenuBox, nullptr);
    e.closePresetBrowser();
    EXPECT_TRUE (waitUntilNothingIsModal());
}
