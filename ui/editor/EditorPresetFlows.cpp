/*
 * Drives the editor's preset actions from request to result. loadPreset asks the store to load a
 * resolved file, then puts back the bypass, records the name for slot A or B, refreshes the
 * buttons, flashes the name and mirrors a freshly captured slot baseline. Saving opens a name
 * dialog whose answer goes to onPresetNameEntered; it cleans the name, checks the User folder,
 * asks before overwriting, and hands the name to savePresetNamed, which writes the file and
 * reloads it. Deleting asks first; onDeletePresetConfirmed then removes the file only from the
 * User folder and falls back to the default preset. Every dialog callback holds a SafePointer and
 * checks it and shuttingDown, because the editor may be gone or closing by the time the answer
 * arrives.
 */
#include "GlimorTambriloAudioProcessorEditor.h"

#include "processor/PresetFiles.h"

#include "ui/toolkit/DialogPresentation.h"

// Loading, saving and deleting presets from the editor, with the dialogs that ask and report.
// The store's result codes pick the texts; its own messages are never shown.

namespace
{
// Shared by the name check in onPresetNameEntered and by save failure code 1, so both report an
// unusable name with the same text.
const juce::String cannotUseName { "This preset name can't be used. Please choose another name." };
const juce::String cannotSave { "We couldn't save your preset. Please try again." };
const juce::String cannotDelete { "We couldn't delete this preset. Please try again." };
} // namespace

// Maps a failed save's result code to a title and text: 1 gives the invalid-name message, 7 gives
// "Save Failed", and any other code gives the generic "Preset not saved" with the same retry text.
PresetFlowMessage presetSaveFailureMessage (int code)
{
    if (code == 1)
        return { "Invalid Name", cannotUseName };

    if (code == 7)
        return { "Save Failed", cannotSave };

    return { "Preset not saved", cannotSave };
}

// Proposes the name shown in the save dialog. An empty current name, or one equal to
// defaultPresetName in any case, gives "My Preset"; otherwise the trimmed short form is used, and
// a short form that trims to nothing also gives "My Preset".
juce::String initialSaveName (const juce::String& currentPresetName)
{
    const auto current = currentPresetName.trim();
    if (current.isEmpty() || current.equalsIgnoreCase (defaultPresetName))
        return "My Preset";

    const auto name = presetShortName (current).trim();
    return name.isNotEmpty() ? name : juce::String ("My Preset");
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::showMessage (const juce::String& title, const juce::String& message)
{
    // The confirm dialog with a single "OK" button and an empty callback, so the answer is
    // ignored.
    YabDialog::showConfirmDialog (*this, title, message, "OK", {}, [] (int) {});
}

// Loads a preset into the active slot and brings the whole editor in line with it. It does nothing
// without a store or during shutdown, and an empty or blank name loads whatever
// pickDefaultPresetName chooses.
void GlimorTambriloAudioProcessorEditor::loadPreset (const juce::String& name)
{
    if (presetManager == nullptr || shuttingDown)
        return;

    // The browser is closed first, so a pick made from it does not leave it open over the changed
    // controls.
    closePresetBrowser();

    auto presetName = name.trim();
    if (presetName.isEmpty())
        presetName = pickDefaultPresetName();

    const auto file = presetManager->resolvePresetFile (presetName);
    // The slot and the bypass state are read before the load, because the load replaces the
    // parameter state the bypass lives in.
    const auto slot = activeSlot;
    const auto bypassWasOn = isOn (bypassParam);

    if (! presetManager->loadPresetFile (file))
    {
        showMessage ("Preset not loaded", "We couldn't load this preset. Please try again.");
        return;
    }

    // The store keeps the live bypass; the host hears about it only if it had to be put back.
    if (bypassParam != nullptr)
    {
        const auto wanted = bypassWasOn ? 1.0f : 0.0f;
        if (! juce::exactlyEqual (bypassParam->getValue(), wanted))
            bypassParam->setValueNotifyingHost (wanted);
    }

    // Only slots 0 and 1 are recorded; any other activeSlot value skips both the name and the
    // baseline steps.
    if (slot == 0 || slot == 1)
    {
        slotPresetNames[slot] = presetName;
        processorRef.setSlotPresetName (slot, presetName);
    }

    syncControlStates();
    refreshLimiterButton();
    refreshFilterAndPhaseButtons();
    refreshChannelModeButton();

    // The overlay is moved onto the name button every time, so the flash lands on it even after a
    // resize. bringTopModalToFront then runs after the overlay has been raised.
    nameFlashOverlay.setBounds (presetNameButton.getBounds());
    nameFlashOverlay.toFront (false);
    nameFlashOverlay.flash (50, 300, 0.4f, 1);
    bringTopModalToFront();

    if (slot == 0 || slot == 1)
    {
        // The loaded state becomes the slot's baseline in the processor, and the editor's mirror
        // copies the processor's baseline, modified flag and has-baseline flag, so the two agree.
        processorRef.captureSlotBaseline (slot);
        copySlotRecordFromProcessor (slot);
    }

    // This runs last, so the button text and its " *" marker reflect the record just copied.
    refreshPresetDisplay();
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::showSavePresetDialog()
{
    // The dialog is prefilled from the active slot's name; the index is clamped to 0..1, so an
    // unexpected activeSlot cannot read outside slotPresetNames.
    if (shuttingDown)
        return;

    if (! presetListLoaded)
        rescanPresets();

    // The callback runs after the dialog closes, when the editor may already be deleted; the
    // SafePointer then reads as null.
    juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> safe (this);
    YabDialog::showPresetNameDialog (*this, "Save Preset", "Enter a name for the new preset",
                                     initialSaveName (slotPresetNames[juce::jlimit (0, 1, activeSlot)]),
                                     [safe] (int result, const juce::String& typed)
                                     {
                                         onPresetNameEntered (safe, result, typed);
                                     });
}

// Handles the name dialog's answer. A result of 1 confirms; any other result only repaints.
void GlimorTambriloAudioProcessorEditor::onPresetNameEntered (juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> editor,
                                                              int result, const juce::String& name)
{
    if (editor == nullptr || editor->shuttingDown)
        return;

    if (result != 1)
    {
        editor->repaint();
        return;
    }

    juce::String ignoredError;
    // The cleaner's error text is dropped: an empty result is the only failure signal, and it is
    // reported with the fixed text.
    const auto clean = PresetManager::sanitisePresetName (name, ignoredError);

    if (clean.isEmpty())
    {
        editor->showMessage ("Invalid Name", cannotUseName);
        editor->repaint();
        return;
    }

    auto* store = editor->presetManager;
    if (store == nullptr)
        return;

    // The store's own resolution decides whether the name is taken, whatever the case of the
    // file's extension.
    const auto existing = store->resolvePresetFile ("User/" + clean);
    // A resolved file outside userFolder is not counted as taken, so the save goes ahead without
    // asking.
    const auto taken = existing.existsAsFile() && PresetFiles::liesInside (existing, store->userFolder);

    if (! taken)
    {
        editor->savePresetNamed (clean);
        editor->repaint();
        return;
    }

    // The lambda carries its own SafePointer and a copy of the cleaned name, so the overwrite
    // answer saves exactly the name that was checked.
    YabDialog::showConfirmDialog (*editor, "Overwrite Preset", "\"" + clean + "\" already exists. Overwrite it?",
                                  "OVERWRITE", "CANCEL", [editor, clean] (int answer)
                                  {
                                      if (editor == nullptr || editor->shuttingDown)
                                          return;

                                      if (answer == 1)
                                          editor->savePresetNamed (clean);

                                      editor->repaint();
                                  });
}

// Asks the store to write the current state under name. On success it reloads the preset by the
// relative name the store returns; on failure it shows the message chosen by the result code.
void GlimorTambriloAudioProcessorEditor::savePresetNamed (const juce::String& name)
{
    if (presetManager == nullptr)
        return;

    juce::String relativeName;
    const auto result = presetManager->saveUserPreset (name, relativeName);

    if (result.wasOk())
    {
        // The rescan comes before the load, so the new file is already in presetEntries for
        // stepping and for the browser.
        rescanPresets();
        loadPreset (relativeName);
        return;
    }

    const auto message = presetSaveFailureMessage (result.code);
    showMessage (message.title, message.text);
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::deleteCurrentPreset()
{
    // Asks for confirmation before deleting the active slot's preset. An empty name or a factory
    // preset is refused with a message, and no dialog opens.
    if (shuttingDown)
        return;

    if (! presetListLoaded)
        rescanPresets();

    const auto name = slotPresetNames[juce::jlimit (0, 1, activeSlot)];

    if (name.isEmpty())
    {
        showMessage ("Delete Preset", "No preset selected. Select a preset to delete.");
        return;
    }

    if (isFactoryPreset (name))
    {
        showMessage ("Delete Preset", "Factory presets cannot be deleted.");
        return;
    }

    // The short name appears only in the question; the full name is captured for the deletion
    // itself.
    const auto leaf = presetShortName (name);

    // The answer deletes the preset the question named, whatever the slot holds by then.
    juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> safe (this);
    YabDialog::showConfirmDialog (*this, "Delete Preset",
                                  "Are you sure you want to permanently delete\n\"" + leaf + "\"?", "Delete", "Cancel",
                                  [safe, name] (int result) { onDeletePresetConfirmed (safe, result, name); });
}

// Carries out a confirmed deletion. Any result other than 1 only repaints, and every failure shows
// the same fixed text.
void GlimorTambriloAudioProcessorEditor::onDeletePresetConfirmed (juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> editor,
                                                                  int result, const juce::String& name)
{
    if (editor == nullptr || editor->shuttingDown)
        return;

    if (result != 1)
    {
        editor->repaint();
        return;
    }

    auto* store = editor->presetManager;
    if (store == nullptr || name.isEmpty())
    {
        editor->showMessage ("Delete Preset", cannotDelete);
        return;
    }

    // A name that leads out of the preset folder resolves to nothing: that is no deletion.
    const auto file = store->resolvePresetFile (name);
    if (file == juce::File())
    {
        editor->showMessage ("Delete Preset", cannotDelete);
        return;
    }

    // A file already gone counts as deleted; one that is there goes only from the User folder.
    const auto deleted = ! file.existsAsFile()
                      || (! PresetFiles::liesInside (file, store->factoryFolder)
                          && PresetFiles::liesInside (file, store->userFolder) && file.deleteFile());

    if (! deleted)
    {
        editor->showMessage ("Delete Preset", cannotDelete);
        return;
    }

    // After a deletion the list is rescanned and the default preset is loaded, so the slot no
    // longer names the removed file.
    editor->rescanPresets();
    editor->loadPreset (defaultPresetName);
    editor->repaint();
}
