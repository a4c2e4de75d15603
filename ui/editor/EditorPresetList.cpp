/*
 * Keeps presetEntries, the editor's sorted list of the preset names the store reports, and uses it
 * to step through presets, to pick a fallback preset and to build the browser. rescanPresets fills
 * the list and sets presetListLoaded, and each entry point rescans on first use if that flag is
 * still false. The browser is a CallOutBox held in presetBrowser. Opening it locks the hover state
 * of the three header buttons. Closing it cuts the content's tie to the editor, dismisses the box
 * and unlocks the hover. A close made through togglePresetBrowser also blocks reopening for 220
 * ms.
 */
#include "GlimorTambriloAudioProcessorEditor.h"

// The editor's list of the presets on disk, the preset browser under the header, stepping
// with "<" and ">", and the text of the preset-name button.

namespace
{
// How long, in milliseconds, togglePresetBrowser refuses to reopen the browser after it has closed
// it.
constexpr juce::uint32 browserReopenBlockMs = 220;
// Width in pixels of both the browser content and its box.
constexpr int browserWidth = 406;

// The entry appended when no listed name matches defaultPresetName, or when grouping finds no
// entries at all.
PresetEntry defaultEntry()
{
    return { defaultPresetName, "Default", true };
}
} // namespace

// Rebuilds presetEntries from the store. Names that trim to empty are dropped, the rest are sorted
// with naturalLess, and a default entry is appended if none matches defaultPresetName in any case.
void GlimorTambriloAudioProcessorEditor::rescanPresets()
{
    if (presetManager == nullptr)
        return;

    // Without a store the function returns before this point, so the old list survives and
    // presetListLoaded keeps its value.
    presetEntries.clear();

    for (const auto& listed : presetManager->listPresets())
    {
        const auto name = listed.trim();
        if (name.isNotEmpty())
            presetEntries.push_back (makePresetEntry (name));
    }

    std::sort (presetEntries.begin(), presetEntries.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return naturalLess (a.name, b.name); });

    const auto hasDefault = std::any_of (presetEntries.begin(), presetEntries.end(), [] (const PresetEntry& e)
    {
        return e.name.equalsIgnoreCase (defaultPresetName);
    });

    // The default entry is appended after the sort, so it sits last rather than in sorted
    // position.
    if (! hasDefault)
        presetEntries.push_back (defaultEntry());

    presetListLoaded = true;
}

// Splits presetEntries into named folders and ungrouped entries. Each folder is sorted by
// comparePresetEntries, with the default-first flag set only for a folder named "Factory" in any
// case, and the ungrouped entries are sorted by naturalLess. The result is never completely empty.
PresetGroups GlimorTambriloAudioProcessorEditor::groupPresetEntries() const
{
    PresetGroups groups;

    for (const auto& entry : presetEntries)
    {
        juce::String folder, leaf;
        if (splitPresetName (entry.name, folder, leaf))
            groups.folders[folder].push_back (entry);
        else
            groups.ungrouped.push_back (entry);
    }

    for (auto& [folder, entries] : groups.folders)
    {
        const auto factoryDefaultFirst = folder.equalsIgnoreCase ("Factory");
        std::sort (entries.begin(), entries.end(), [factoryDefaultFirst] (const PresetEntry& a, const PresetEntry& b)
        {
            return comparePresetEntries (factoryDefaultFirst, a, b);
        });
    }

    std::sort (groups.ungrouped.begin(), groups.ungrouped.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return naturalLess (a.name, b.name); });

    if (groups.folders.empty() && groups.ungrouped.empty())
        groups.ungrouped.push_back (defaultEntry());

    return groups;
}

// Chooses a preset whose file exists. It tries defaultPresetName, then "Default", then each listed
// entry in list order. If no file exists, or there is no store, it returns defaultPresetName
// anyway.
juce::String GlimorTambriloAudioProcessorEditor::pickDefaultPresetName()
{
    if (! presetListLoaded)
        rescanPresets();

    if (presetManager == nullptr)
        return defaultPresetName;

    for (const auto* candidate : { defaultPresetName, "Default" })
        if (presetManager->resolvePresetFile (candidate).existsAsFile())
            return candidate;

    for (const auto& entry : presetEntries)
        if (presetManager->resolvePresetFile (entry.name).existsAsFile())
            return entry.name;

    return defaultPresetName;
}

// Loads the entry direction steps away from the active slot's preset, wrapping at both ends. An
// empty or unlisted current name counts as index 0.
void GlimorTambriloAudioProcessorEditor::stepPreset (int direction)
{
    if (! presetListLoaded)
        rescanPresets();

    if (presetManager == nullptr || presetEntries.empty())
        return;

    auto current = slotPresetNames[activeSlot].trim();
    if (current.isEmpty())
        current = presetEntries.front().name;

    const auto found = std::find_if (presetEntries.begin(), presetEntries.end(), [&current] (const PresetEntry& e)
    {
        return e.name.equalsIgnoreCase (current);
    });

    const auto n = (int) presetEntries.size();
    const auto index = found != presetEntries.end() ? (int) std::distance (presetEntries.begin(), found) : 0;
    // Wraps any integer direction into 0..n-1. With n = 5 and index 0, a direction of -1 gives
    // ((0+5-1)%5+5)%5 = 4; with index 4, a direction of +1 gives (10%5+5)%5 = 0.
    const auto target = ((index + n + direction) % n + n) % n;

    loadPreset (presetEntries[(size_t) target].name);
}

// Updates the mirrored name for slot 0 or 1 from the processor's record of that slot. If that
// record is blank, it uses the state's "presetName" property; if both are blank, the mirror keeps
// its old name.
void GlimorTambriloAudioProcessorEditor::storeSlotPresetName (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    juce::String names[2];
    processorRef.getSlotPresetNames (names[0], names[1]);

    if (const auto name = names[slot].trim(); name.isNotEmpty())
        slotPresetNames[slot] = name;
    else if (const auto live = processorRef.parameters.state.getProperty ("presetName").toString().trim();
             live.isNotEmpty())
        slotPresetNames[slot] = live;
}

// Shows the active slot's short preset name on the name button, with " *" added when the slot's
// mirror is marked modified.
void GlimorTambriloAudioProcessorEditor::refreshPresetDisplay()
{
    const auto slot = juce::jlimit (0, 1, activeSlot);
    const auto name = presetNameOrDefault (slotPresetNames[slot]);

    auto shown = presetShortName (name);

    if (slotDirty[slot])
        shown << " *";

    presetNameButton.setButtonText (" " + shown + " ");
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::togglePresetBrowser()
{
    // Either closes the open browser and blocks reopening, or opens it if no block is running.
    if (shuttingDown)
        return;

    if (presetBrowser != nullptr)
    {
        closePresetBrowser();
        blockPresetBrowserReopen();
    }
    else if (! isPresetBrowserReopenBlocked())
    {
        openPresetBrowser();
    }
}

bool GlimorTambriloAudioProcessorEditor::isPresetBrowserReopenBlocked() const
{
    // A plain comparison: a signed difference would read a close from more than 24.8 days ago
    // as lying in the future and keep the browser shut for as long again.
    return now() < presetBrowserReopenMs;
}

void GlimorTambriloAudioProcessorEditor::blockPresetBrowserReopen()
{
    // The block lasts until 220 ms from now.
    presetBrowserReopenMs = now() + browserReopenBlockMs;
}

// Builds and shows the preset browser under the header. The state menu closes first, so only one
// pop-up is open at a time. Delete is offered only when the active slot's preset is not a factory
// preset.
void GlimorTambriloAudioProcessorEditor::openPresetBrowser()
{
    if (shuttingDown)
        return;

    closeStateMenu();

    if (! presetListLoaded)
        rescanPresets();

    const auto currentName = slotPresetNames[juce::jlimit (0, 1, activeSlot)];
    auto rows = buildPresetRows (groupPresetEntries(), currentName);
    const auto canDelete = ! isFactoryPreset (currentName);

    juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> safe (this);
    // Each callback holds a SafePointer, because the content can outlive the editor; the content
    // is also handed the address of the editor's folderExpanded.
    auto content = std::make_unique<YabDialog::PresetCalloutContent> (
        std::move (rows),
        [safe] (const juce::String& name)
        {
            if (safe != nullptr)
                safe->loadPreset (name);
        },
        [safe]
        {
            if (safe != nullptr)
                safe->showSavePresetDialog();
        },
        [safe]
        {
            if (safe != nullptr)
                safe->deleteCurrentPreset();
        },
        canDelete, &folderExpanded,
        [safe]
        {
            if (safe != nullptr)
                safe->closePresetBrowser();
        });

    // The content has sized itself to its rows: 28 each up to 14, plus 8.
    const auto height = content->getHeight();

    // The three header buttons are held in their hovered look while the browser is open;
    // closePresetBrowser releases them through unlockHeaderHover.
    for (auto* button : { &prevPresetButton, &presetNameButton, &nextPresetButton })
    {
        button->getProperties().set ("menuHoverLock", true);
        button->animateHoverTo (1.0f);
    }

    // The box is aimed at a strip one pixel high along the bottom of the header, starting 80 px
    // left of the "<" button.
    const auto x = prevPresetButton.getX() - 80;
    const auto bottom = presetNameButton.getBottom();
    content->setSize (browserWidth, height);

    juce::Component::SafePointer<YabDialog::PresetCalloutContent> safeContent (content.get());
    // The asynchronous call-out box takes ownership of the content and deletes itself once
    // dismissed, so the editor keeps only a checked pointer to it.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), { x, bottom, browserWidth, 1 }, this);

    if (&box.getLookAndFeel() != calloutLookAndFeel.get())
        box.setLookAndFeel (calloutLookAndFeel.get());
    box.setArrowSize (0.0f);
    box.addComponentListener (this);

    // Size first, then the position: a resize makes the box centre itself on its target again,
    // and the fade-in below ends by putting the box back where it found it.
    const juce::Point<int> topLeft { x, bottom + 6 };
    box.setSize (browserWidth, height);
    box.setTopLeftPosition (topLeft);
    if (safeContent != nullptr)
        safeContent->setBoxPosition (box.getPosition());

    // The box places itself once more when it is shown; put it back under the header.
    for (auto delay : { 1, 16 })
    {
        // Two placements, 1 ms and 16 ms later, each check that the editor and the box still
        // exist.
        juce::Timer::callAfterDelay (delay, [safe, safeBox = juce::Component::SafePointer<juce::CallOutBox> (&box),
                                             safeContent, topLeft]
        {
            placePresetBrowser (safe, safeBox, safeContent, topLeft);
        });
    }

    // The box starts fully transparent and fades in over 250 ms.
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, 250);

    presetBrowser = &box;
    bringOverlaysToFront();
}

// Moves the box so its top-left corner sits at topLeftInEditor. The point is converted into the
// box's parent's coordinates, or into screen coordinates when the box has no parent. It does
// nothing once the editor or the box is gone.
void GlimorTambriloAudioProcessorEditor::placePresetBrowser (
    juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> editor,
    juce::Component::SafePointer<juce::CallOutBox> box,
    juce::Component::SafePointer<YabDialog::PresetCalloutContent> content,
    juce::Point<int> topLeftInEditor)
{
    if (editor == nullptr || box == nullptr)
        return;

    const auto position = box->getParentComponent() != nullptr
                              ? box->getParentComponent()->getLocalPoint (editor, topLeftInEditor)
                              : editor->localPointToGlobal (topLeftInEditor);
    box->setTopLeftPosition (position);

    if (content != nullptr)
        content->setBoxPosition (position);
}

void GlimorTambriloAudioProcessorEditor::closePresetBrowser()
{
    // When this returns true, the close is left to the posted call and this one ends.
    if (postToMessageThreadIfNeeded (&GlimorTambriloAudioProcessorEditor::closePresetBrowser))
        return;

    if (auto* box = presetBrowser.getComponent())
    {
        // The box goes some time later; from now on its content holds nothing of the editor.
        if (auto* content = dynamic_cast<YabDialog::PresetCalloutContent*> (box->getChildComponent (0)))
            content->releaseOwner();

        // Any fade still running is stopped and jumped to its end state before the box is
        // dismissed.
        juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
        box->removeComponentListener (this);
        // The look-and-feel is detached before dismissal, because the box lives on after this call
        // while calloutLookAndFeel belongs to the editor.
        box->setLookAndFeel (nullptr);
        box->dismiss();
    }

    // Cleared even when the box had already gone, so the next toggle opens a new browser.
    presetBrowser = nullptr;
    unlockHeaderHover();
}
