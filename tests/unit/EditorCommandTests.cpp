// The editor's input side: the numbered commands, the keyboard shortcuts as a host delivers
// them through the window, the SHORTCUTS switch shared between editors, the info and "+"
// panels, and the two web links.
#include "EditorTestHelpers.h"

#include "ui/toolkit/DialogPresentation.h"

#include <gtest/gtest.h>

#include <optional>

using namespace testing_support;

namespace
{
using Editor = GlimorTambriloAudioProcessorEditor;
using Command = Editor::EditorCommand;

// The drive value a slot holds, as its tree stores it.
juce::String slotDrive (EditorHarness& h, int slot)
{
    // getSlotTree fills the tree with the slot's stored state. The value goes through double into
    // a string so that it compares as text, and "?" marks a slot without a drive entry.
    juce::ValueTree tree;
    h.processor->getSlotTree (slot, tree);
    for (const auto& child : tree)
        if (child.getProperty ("id").toString() == ParamIds::ts9DriveKnob)
            return juce::String ((double) child.getProperty ("value"));
    return "?";
}

// Everything a command can change, written out so that a failure shows what moved.
juce::String observe (EditorHarness& h)
{
    // Each part starts with a fixed word that replacePart later matches to swap in an expected
    // part. The preset part shows the active slot's name, while the B drive part always reads slot
    // 1.
    auto& e = *h.editor;
    auto& p = *h.processor;

    juce::String names[2];
    p.getSlotPresetNames (names[0], names[1]);

    // The flash part reads none, or the flashed bounds with their repeat count.
    const auto flash = FlashSeen::of (e);

    return juce::StringArray {
        "advanced " + juce::String (e.advancedPanel.isVisible() ? "open " : "shut ") + e.advancedButton.getButtonText(),
        "slot " + juce::String (p.getActiveSlot()) + (e.slotBButton.isSelected() ? " B-lit" : " A-lit"),
        "bypass " + juce::String (h.parameter (ParamIds::bypassOn).getValue()),
        "browser " + juce::String (e.presetBrowser != nullptr ? "open" : "shut"),
        "preset " + names[p.getActiveSlot()],
        "B drive " + slotDrive (h, 1),
        "info " + juce::String (e.infoPanel.isVisible() ? "open" : "shut"),
        "flash " + (flash.isNone() ? juce::String ("none")
                                   : flash.bounds.toString() + " x" + juce::String (flash.repeats)),
    }.joinIntoString (" | ");
}

// A fresh editor with slot A's drive away from slot B's, so that a copy shows, slot A on the
// middle one of three user presets that differ from it in nothing (so that stepping changes
// no button), and no animation left running.
struct CommandFixture
{
    CommandFixture()
    {
        h.setParameter (ParamIds::ts9DriveKnob, 8.0f);
        pumpFor (30);

        // The presets are saved after the drive change, so each of them stores drive 8, as slot A
        // does.
        for (auto* name : { "Step 1", "Step 2", "Step 3" })
        {
            juce::String saved;
            // A failed save is reported, but the fixture is still built.
            EXPECT_TRUE (h.processor->presetManager->saveUserPreset (name, saved).wasOk());
        }
        // Naming slot A after the middle preset, and then refreshing the slot and rescanning, lets
        // next and previous step to Step 3 and Step 1, as effectOf expects.
        h.processor->setSlotPresetName (0, "User/Step 2");
        h.editor->refreshSlot (0);
        h.editor->rescanPresets();

        // Long enough that the flash part reads none before any command is sent.
        h.run (1000);
    }

    EditorHarness h { juce::AudioProcessor::wrapperType_VST3 };
};

struct Effect
{
    Command command;
    // What observe() reads after the command, from what it read before.
    std::function<juce::String (EditorHarness&, const juce::String& before)> expected;
};

juce::String replacePart (const juce::String& observed, const juce::String& prefix, const juce::String& part)
{
    // Splits on '|', and each part whose trimmed text starts with the prefix becomes the new part
    // padded with spaces, so rejoining restores the " | " separators; the final trim drops the
    // padding at either end. The match is case-sensitive, so "B drive" and "browser" never catch
    // each other; e.g. prefix "bypass" turns "bypass 0" into "bypass 1". A prefix that matches no
    // part leaves the text unchanged.
    auto parts = juce::StringArray::fromTokens (observed, "|", {});
    for (auto& p : parts)
        if (p.trim().startsWith (prefix))
            p = " " + part + " ";
    return parts.joinIntoString ("|").trim();
}

juce::String flashOver (juce::Component& c, int repeats)
{
    // Builds the flash part exactly as observe writes it, from the component's bounds at the time
    // of the call.
    return "flash " + c.getBounds().toString() + " x" + juce::String (repeats);
}

// The change each command makes to a CommandFixture, as observe() shows it.
Effect effectOf (Command command)
{
    // An expectation that swaps a single part for fixed text.
    auto replacing = [] (const char* prefix, juce::String part)
    {
        return [prefix, part] (EditorHarness&, const juce::String& b) { return replacePart (b, prefix, part); };
    };

    switch (command)
    {
        // The panel opens and its button then reads "-".
        case Command::toggleAdvancedPanel: return { command, replacing ("advanced", "advanced open -") };
        // Slot 1 becomes active with the B button lit; the preset part follows the active slot, so
        // it changes too.
        case Command::switchSlot:
            return { command, [] (EditorHarness&, const juce::String& b)
                     {
                         // Slot B still has the default preset's name.
                         return replacePart (replacePart (b, "slot", "slot 1 B-lit"), "preset", "preset Factory/Default");
                     } };
        case Command::toggleBypass: return { command, replacing ("bypass", "bypass 1") };
        case Command::togglePresetBrowser: return { command, replacing ("browser", "browser open") };
        // The expected B drive is slot A's, read before the command runs (8 from the fixture);
        // slot B's button flashes twice.
        case Command::copySlotToOther:
            return { command, [] (EditorHarness& h, const juce::String& b)
                     {
                         return replacePart (replacePart (b, "B drive", "B drive " + slotDrive (h, 0)), "flash",
                                             flashOver (h.editor->slotBButton, 2));
                     } };
        // From Step 2, next gives Step 3, and the next button flashes once.
        case Command::nextPreset:
            return { command, [] (EditorHarness& h, const juce::String& b)
                     {
                         return replacePart (replacePart (b, "preset", "preset User/Step 3"), "flash",
                                             flashOver (h.editor->nextPresetButton, 1));
                     } };
        // From Step 2, previous gives Step 1, and the previous button flashes once.
        case Command::previousPreset:
            return { command, [] (EditorHarness& h, const juce::String& b)
                     {
                         return replacePart (replacePart (b, "preset", "preset User/Step 1"), "flash",
                                             flashOver (h.editor->prevPresetButton, 1));
                     } };
    }

    // Reached only for a value outside the listed cases; calling the empty function would throw
    // std::bad_function_call.
    return { command, {} };
}

// The seven commands, each sent as its integer value.
const Command allCommands[] = { Command::toggleAdvancedPanel, Command::switchSlot, Command::toggleBypass,
                                Command::copySlotToOther, Command::togglePresetBrowser, Command::nextPreset,
                                Command::previousPreset };

// Letters as the window system delivers them: the key code is the capital, the text
// character what was typed.
juce::KeyPress letter (char capital, bool lowerCase, juce::ModifierKeys mods = {})
{
    // A lower-case press carries the capital moved into lower case, e.g. 'I' gives 'i'; otherwise
    // it carries the capital itself, as Shift or caps lock would give.
    return { capital, mods, (juce::juce_wchar) (lowerCase ? capital - 'A' + 'a' : capital) };
}

// Modifier sets for the key cases below; in JUCE, commandModifier is Cmd on macOS and Ctrl
// elsewhere.
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
const juce::ModifierKeys command { juce::ModifierKeys::commandModifier };
const juce::ModifierKeys ctrlShift { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys altShift { juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier };
} // namespace

//==============================================================================
TEST (EditorCommands, EachIdDoesItsOwnThing)
{
    // Every command gets a fresh fixture, so no command sees another's effect. The expectation is
    // built before sending, because the copy case reads slot A's drive at that moment.
    for (auto c : allCommands)
    {
        SCOPED_TRACE ((int) c);
        CommandFixture f;
        const auto before = observe (f.h);
        const auto expected = effectOf (c).expected (f.h, before);

        f.h.editor->handleCommandMessage ((int) c);
        // Lets flashes and queued updates run before the state is read.
        pumpFor (20);

        EXPECT_EQ (observe (f.h), expected);
    }
}

TEST (EditorCommands, TogglesGoBackOnTheSecondRun)
{
    struct Case
    {
        Command command;
        std::function<bool (EditorHarness&)> isOn;
    };

    // Only the three commands whose effect flips a state; the others step or copy and do not
    // return to where they were.
    const Case cases[] = {
        { Command::toggleAdvancedPanel, [] (EditorHarness& h) { return h.editor->advancedPanel.isVisible(); } },
        { Command::switchSlot, [] (EditorHarness& h) { return h.processor->getActiveSlot() == 1; } },
        { Command::toggleBypass, [] (EditorHarness& h) { return h.parameter (ParamIds::bypassOn).getValue() > 0.5f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.command);
        CommandFixture f;
        // There is no pump between the two sends, so each toggle must show at once.
        f.h.editor->handleCommandMessage ((int) c.command);
        EXPECT_TRUE (c.isOn (f.h));
        f.h.editor->handleCommandMessage ((int) c.command);
        EXPECT_FALSE (c.isOn (f.h));
    }

    // The advanced panel's button follows it both ways.
    CommandFixture f;
    // Opened and shut again, the button reads "+" and is off.
    f.h.editor->handleCommandMessage ((int) Command::toggleAdvancedPanel);
    f.h.editor->handleCommandMessage ((int) Command::toggleAdvancedPanel);
    EXPECT_EQ (f.h.editor->advancedButton.getButtonText(), "+");
    EXPECT_FALSE (f.h.editor->advancedButton.getToggleState());
}

TEST (EditorCommands, TheBrowserCommandOpensAndClosesIt)
{
    CommandFixture f;
    auto& e = *f.h.editor;

    // presetBrowser is the same pointer observe reads; the second toggle clears it.
    e.handleCommandMessage ((int) Command::togglePresetBrowser);
    ASSERT_NE (e.presetBrowser, nullptr);
    e.handleCommandMessage ((int) Command::togglePresetBrowser);
    EXPECT_EQ (e.presetBrowser, nullptr);
    EXPECT_TRUE (waitUntilNothingIsModal());
}

TEST (EditorCommands, BypassIsOneHostGesture)
{
    CommandFixture f;
    // One toggle must be exactly one begin, one value change and one end on the bypass parameter.
    GestureCounter gestures (f.h.parameter (ParamIds::bypassOn));

    f.h.editor->handleCommandMessage ((int) Command::toggleBypass);
    // Gives notifications time to arrive before they are counted.
    pumpFor (30);

    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (gestures.valueChanges, 1);
    EXPECT_TRUE (gestures.balanced());
}

TEST (EditorCommands, UnknownIdsDoNothing)
{
    CommandFixture f;
    const auto before = observe (f.h);

    // Each id goes to the same fixture in turn, so a stray effect from one id would also fail
    // every later check.
    for (int id : { 0, -1, 1, 65232, 65237, 65238, 65239, 65240, 65241, 65245, 0x7fffffff })
    {
        SCOPED_TRACE (id);
        f.h.editor->handleCommandMessage (id);
        pumpFor (5);
        EXPECT_EQ (observe (f.h), before);
    }
}

//==============================================================================
TEST (EditorShortcuts, KeysThroughTheWindow)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        std::optional<Command> command; // none: the key is not used at all
    };

    // Lower and upper case reach the same command; upper case comes with Shift or, for B, without
    // it as caps lock gives it. The arrows act only with Shift alone; added Ctrl, Alt or Cmd, bare
    // arrows and unbound keys are all unused.
    const Case cases[] = {
        { "i", letter ('I', true), Command::toggleAdvancedPanel },
        { "I", letter ('I', false, shift), Command::toggleAdvancedPanel },
        { "a", letter ('A', true), Command::switchSlot },
        { "A", letter ('A', false, shift), Command::switchSlot },
        { "b", letter ('B', true), Command::toggleBypass },
        { "B (caps lock)", letter ('B', false), Command::toggleBypass },
        { "c", letter ('C', true), Command::copySlotToOther },
        { "C", letter ('C', false, shift), Command::copySlotToOther },
        { "p", letter ('P', true), Command::togglePresetBrowser },
        { "P", letter ('P', false, shift), Command::togglePresetBrowser },
        { "Shift+Right", juce::KeyPress (juce::KeyPress::rightKey, shift, 0), Command::nextPreset },
        { "Shift+Left", juce::KeyPress (juce::KeyPress::leftKey, shift, 0), Command::previousPreset },

        { "Right", juce::KeyPress (juce::KeyPress::rightKey), std::nullopt },
        { "Left", juce::KeyPress (juce::KeyPress::leftKey), std::nullopt },
        { "Shift+Up", juce::KeyPress (juce::KeyPress::upKey, shift, 0), std::nullopt },
        { "Ctrl+C", letter ('C', true, ctrl), std::nullopt },
        { "Ctrl+B", letter ('B', true, ctrl), std::nullopt },
        { "Alt+A", letter ('A', true, alt), std::nullopt },
        { "Cmd+P", letter ('P', true, command), std::nullopt },
        { "Ctrl+Shift+Right", juce::KeyPress (juce::KeyPress::rightKey, ctrlShift, 0), std::nullopt },
        { "Alt+Shift+Left", juce::KeyPress (juce::KeyPress::leftKey, altShift, 0), std::nullopt },
        { "x", letter ('X', true), std::nullopt },
        { "space", juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CommandFixture f;
        const auto before = observe (f.h);
        // An unused key expects observe to read exactly as before.
        const auto expected = c.command.has_value() ? effectOf (*c.command).expected (f.h, before) : before;

        // pressKey must report the key as used exactly when a command is bound to it.
        EXPECT_EQ (f.h.pressKey (c.key), c.command.has_value());
        pumpFor (20);

        EXPECT_EQ (observe (f.h), expected);
    }
}

// The state in which a key that would be a shortcut must reach nothing of the editor.
TEST (EditorShortcuts, NothingActsWhenOffInATextFieldOrUnderADialog)
{
    struct Case
    {
        const char* name;
        std::function<void (EditorHarness&, std::unique_ptr<juce::Component>& extra)> arrange;
    };

    const Case cases[] = {
        { "shortcuts off", [] (EditorHarness& h, auto&)
          {
              // Set directly on the processor as a state that counts as shortcuts off; the flag
              // file is not touched.
              h.processor->uiShortcutsState = yabUiShortcuts::fromFileBit;
          } },
        { "focus in a text field", [] (EditorHarness& h, std::unique_ptr<juce::Component>& extra)
          {
              // Read-only, so the field itself passes the key on to the editor.
              auto field = std::make_unique<juce::TextEditor>();
              field->setReadOnly (true);
              // Placed inside the editor, so the field is one of its children.
              field->setBounds (200, 480, 100, 24);
              h.editor->addAndMakeVisible (*field);
              // focusNow must report that the field took the focus.
              EXPECT_TRUE (focusNow (*field));
              // Moved into extra so the field outlives the arrange function.
              extra = std::move (field);
          } },
        { "a dialog up", [] (EditorHarness& h, auto&)
          {
              // pumpFor lets the dialog come up; a non-null topModal shows it is on the stack.
              YabDialog::showConfirmDialog (*h.editor, "Delete Preset", "Sure?", "Delete", "Cancel", [] (int) {});
              pumpFor (300);
              ASSERT_NE (h.editor->topModal, nullptr);
          } },
    };

    // Every shortcut from the table above, each of which must go unused in all three states.
    const juce::KeyPress keys[] = { letter ('I', true), letter ('A', true), letter ('B', true), letter ('C', true),
                                    letter ('P', true), juce::KeyPress (juce::KeyPress::rightKey, shift, 0),
                                    juce::KeyPress (juce::KeyPress::leftKey, shift, 0) };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CommandFixture f;
        std::unique_ptr<juce::Component> extra;
        c.arrange (f.h, extra);
        const auto before = observe (f.h);

        // No turn of the message loop between the keys: the focus stays where it was put.
        for (const auto& key : keys)
        {
            SCOPED_TRACE (key.getTextDescription());
            EXPECT_FALSE (f.h.pressKey (key));
            EXPECT_EQ (observe (f.h), before);
        }

        // The field is removed while the editor still exists.
        extra.reset();
    }
}

TEST (EditorShortcuts, TypingInTheNameDialogGoesIntoItsField)
{
    CommandFixture f;
    auto& e = *f.h.editor;
    YabDialog::showPresetNameDialog (e, "Save Preset", "Name the preset:", "", [] (int, const juce::String&) {});
    pumpFor (300);
    // topModal holds the dialog host, whose content must be the name dialog with its text field.
    auto* host = dynamic_cast<YabDialog::EmbeddedDialogHost*> (e.topModal.getComponent());
    ASSERT_NE (host, nullptr);
    auto* content = dynamic_cast<YabDialog::PresetNameContent*> (host->getContent());
    ASSERT_NE (content, nullptr);
    auto* field = &content->nameField;
    ASSERT_TRUE (focusNow (*field));
    const auto before = observe (f.h);

    // Letters that are shortcuts elsewhere are used by the field and arrive as the lower-case text
    // "abcip", while no command runs.
    for (auto c : { 'A', 'B', 'C', 'I', 'P' })
        EXPECT_TRUE (f.h.pressKey (letter (c, true)));
    EXPECT_EQ (field->getText(), "abcip");
    pumpFor (20);

    EXPECT_EQ (observe (f.h), before);
}

//==============================================================================
namespace
{
juce::MemoryBlock flagFileBytes()
{
    juce::MemoryBlock bytes;
    // Reads the whole settings file kept for this name; a missing file leaves the block empty.
    yabUiShortcuts::getSettingsFile ("TAMBRILO").loadFileAsData (bytes);
    return bytes;
}

void clickShortcuts (EditorHarness& h)
{
    // The shortcuts button sits on the info panel, so the panel is opened first if it is shut. A
    // failed ASSERT in this void helper ends only the helper, not the test.
    if (! h.editor->infoPanel.isVisible())
        h.click (h.editor->panelToggleHitbox);
    ASSERT_TRUE (h.editor->infoPanel.isVisible());
    h.click (h.editor->shortcutsButton);
}

// Reads the processor's state, not the file.
bool shortcutsOn (EditorHarness& h) { return yabUiShortcuts::isEnabled (h.processor->uiShortcutsState); }
} // namespace

TEST (EditorShortcutsSwitch, TheFlagFileHoldsExactlyOneDigitAndANewline)
{
    EditorHarness h (juce::AudioProcessor::wrapperType_VST3);
    // A fresh harness starts with shortcuts on, so the first click turns them off.
    ASSERT_TRUE (shortcutsOn (h));

    clickShortcuts (h);
    EXPECT_EQ (flagFileBytes(), juce::MemoryBlock ("0\n", 2));
    EXPECT_FALSE (shortcutsOn (h));
    EXPECT_FALSE (h.editor->shortcutsButton.getToggleState());

    clickShortcuts (h);
    EXPECT_EQ (flagFileBytes(), juce::MemoryBlock ("1\n", 2));
    EXPECT_TRUE (shortcutsOn (h));
    EXPECT_TRUE (h.editor->shortcutsButton.getToggleState());
}

TEST (EditorShortcutsSwitch, EditorsOfTheSameFormatFollowAtOnceOthersDoNot)
{
    using W = juce::AudioProcessor::WrapperType;

    struct Case
    {
        const char* name;
        W clicked, other;
        bool follows;
    };

    const Case cases[] = {
        { "VST3 and VST3", W::wrapperType_VST3, W::wrapperType_VST3, true },
        { "AAX and AAX", W::wrapperType_AAX, W::wrapperType_AAX, true },
        { "VST3 and AAX", W::wrapperType_VST3, W::wrapperType_AAX, false },
        { "AAX and VST3", W::wrapperType_AAX, W::wrapperType_VST3, false },
        { "standalone and standalone", W::wrapperType_Standalone, W::wrapperType_Standalone, false },
        { "VST3 and standalone", W::wrapperType_VST3, W::wrapperType_Standalone, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The other editor opens first, at a second position, and only the clicked one is toggled,
        // off and then on again.
        EditorHarness other (c.other, true, EditorHarness::secondWindowPosition);
        EditorHarness clicked (c.clicked);
        ASSERT_TRUE (shortcutsOn (other));

        clickShortcuts (clicked);

        // The file is written in every case; the other editor hears of it only when it listens.
        EXPECT_EQ (flagFileBytes(), juce::MemoryBlock ("0\n", 2));
        // The other editor follows only when both are VST3 or both are AAX; two standalone editors
        // do not follow each other.
        EXPECT_EQ (shortcutsOn (other), ! c.follows);
        EXPECT_EQ (other.editor->shortcutsButton.getToggleState(), ! c.follows);

        clickShortcuts (clicked);
        // After the second click both are on: a follower has come back on, and an editor that did
        // not follow never changed.
        EXPECT_TRUE (shortcutsOn (other));
        EXPECT_TRUE (other.editor->shortcutsButton.getToggleState());
    }
}

TEST (EditorShortcutsSwitch, AClosedEditorHearsNothing)
{
    EditorHarness first (juce::AudioProcessor::wrapperType_VST3);
    EditorHarness second (juce::AudioProcessor::wrapperType_VST3, true, EditorHarness::secondWindowPosition);

    // Only the editor goes; the first processor stays alive while the second editor is clicked.
    first.editor.reset();
    clickShortcuts (second);

    EXPECT_FALSE (shortcutsOn (second));
    // The first processor lives on without an editor: nobody told it.
    EXPECT_TRUE (shortcutsOn (first));
}

//==============================================================================
TEST (EditorInfoPanel, TheHitAreaOpensAndClosesIt)
{
    EditorHarness h;
    auto& e = *h.editor;

    // globalMouseCloserActive is set while the panel is open and cleared again once it closes.
    h.click (e.panelToggleHitbox);
    EXPECT_TRUE (e.infoPanel.isVisible());
    EXPECT_TRUE (e.globalMouseCloserActive);

    h.click (e.panelToggleHitbox);
    pumpFor (30);
    EXPECT_FALSE (e.infoPanel.isVisible());
    EXPECT_FALSE (e.globalMouseCloserActive);
}

TEST (EditorInfoPanel, AClickOutsideClosesIt)
{
    struct Case
    {
        const char* name;
        std::function<void (EditorHarness& h, EditorHarness& other)> click;
    };

    // Three kinds of click outside the panel, one of them in a separate window.
    const Case cases[] = {
        { "on the background", [] (EditorHarness& h, EditorHarness&) { h.clickAt ({ 300.0f, 500.0f }); } },
        { "on a knob", [] (EditorHarness& h, EditorHarness&) { h.click (h.editor->levelKnob); } },
        { "in another editor", [] (EditorHarness&, EditorHarness& other) { other.clickAt ({ 300.0f, 500.0f }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Built first at a second position, so clicks on it land in its own window.
        EditorHarness other ({}, true, EditorHarness::secondWindowPosition);
        EditorHarness h;
        h.click (h.editor->panelToggleHitbox);
        ASSERT_TRUE (h.editor->infoPanel.isVisible());

        c.click (h, other);
        pumpFor (30);

        EXPECT_FALSE (h.editor->infoPanel.isVisible());
        EXPECT_FALSE (h.editor->globalMouseCloserActive);
    }
}

TEST (EditorInfoPanel, ClicksInsideItOrWhileADialogIsUpLeaveItOpen)
{
    EditorHarness h;
    auto& e = *h.editor;
    h.click (e.panelToggleHitbox);

    // A click on the panel itself leaves it open.
    h.click (e.infoPanel);
    pumpFor (30);
    EXPECT_TRUE (e.infoPanel.isVisible());

    int result = -1;
    YabDialog::showConfirmDialog (e, "Delete Preset", "Sure?", "Delete", "Cancel", [&result] (int r) { result = r; });
    pumpFor (300);
    // While a dialog is up, a background click neither closes the panel nor answers the dialog, so
    // result stays -1.
    h.clickAt ({ 300.0f, 500.0f });
    pumpFor (30);
    EXPECT_TRUE (e.infoPanel.isVisible());
    EXPECT_EQ (result, -1);
}

// The editor and the desktop both see a click on the background: one close, and the late
// copy of it does not close the panel again once it has been reopened.
TEST (EditorInfoPanel, OneClickSeenByBothListenersClosesItOnce)
{
    EditorHarness h;
    auto& e = *h.editor;
    // Opened directly, without a click.
    e.toggleInfoPanel();

    // One event goes to the editor and later to the desktop listener, as a real click reaches
    // both.
    const auto event = mouseAt (e, { 300.0f, 500.0f });
    e.mouseDown (event);
    pumpFor (30);
    ASSERT_FALSE (e.infoPanel.isVisible());

    e.toggleInfoPanel();
    // After the panel is reopened, the same event is taken as the copy already handled and leaves
    // the panel open.
    e.globalMouseCloser.mouseDown (event);
    pumpFor (30);
    EXPECT_TRUE (e.infoPanel.isVisible());

    // A new click, a moment later at the same place, closes it.
    h.clock.now += 1;
    e.globalMouseCloser.mouseDown (event);
    pumpFor (30);
    EXPECT_FALSE (e.infoPanel.isVisible());
}

TEST (EditorInfoPanel, WebLinksGoThroughTheLauncherWithTheirHttpsAddresses)
{
    EditorHarness h;
    auto& e = *h.editor;
    juce::StringArray launched;
    // Records each address and reports success, so nothing is actually opened.
    e.launchUrl = [&launched] (const juce::URL& url)
    {
        launched.add (url.toString (true));
        return true;
    };

    h.click (e.panelToggleHitbox);
    h.click (e.manualButton);
    h.click (e.websiteButton);

    // The manual and website buttons, clicked in that order, hand over exactly their two
    // configured addresses.
    EXPECT_EQ (launched, juce::StringArray (TAMBRILO_MANUAL_URL, TAMBRILO_WEBSITE_URL));
    for (const auto& address : launched)
        EXPECT_TRUE (address.startsWith ("https://")) << address;

    // Nothing but a secure web address is ever handed on.
    launched.clear();
    for (auto* address : { "http://vornak.example.com/", "file:///etc/passwd", "javascript:alert(1)", "https://",
                           "ftp://vornak.example.com/", "" })
    {
        SCOPED_TRACE (address);
        // Every one of these is refused: other schemes, a scheme with no host, and an empty
        // string.
        EXPECT_FALSE (e.openWebPage (address));
    }
    EXPECT_TRUE (launched.isEmpty());
}

TEST (EditorAdvancedPanel, ItsButtonAndTheIKeyOpenAndCloseIt)
{
    EditorHarness h;
    auto& e = *h.editor;
    e.grabKeyboardFocus();

    h.click (e.advancedButton);
    EXPECT_TRUE (e.advancedPanel.isVisible());
    EXPECT_EQ (e.advancedButton.getButtonText(), "-");

    // A click elsewhere does not close it.
    h.clickAt ({ 300.0f, 500.0f });
    pumpFor (30);
    EXPECT_TRUE (e.advancedPanel.isVisible());

    // The key and the button toggle the same panel and button text: the key closes it, the key
    // opens it, and the button closes it.
    EXPECT_TRUE (h.pressKey (letter ('I', true)));
    EXPECT_FALSE (e.advancedPanel.isVisible());
    EXPECT_EQ (e.advancedButton.getButtonText(), "+");

    EXPECT_TRUE (h.pressKey (letter ('I', true)));
    EXPECT_TRUE (e.advancedPanel.isVisible());
    h.click (e.advancedButton);
    EXPECT_FALSE (e.advancedPanel.isVisible());
    EXPECT_FALSE (e.advancedButton.getToggleState());
}
