/*
 * Handles the editor's side of the two parameter slots, A as 0 and B as 1: switching between them,
 * copying one onto the other, copying to and pasting from a clipboard shared by the whole process,
 * and resetting to defaults. Each change is made in the processor first. It is then pulled back
 * into the editor's mirror through refreshSlot, syncSlotFromProcessor or
 * copySlotRecordFromProcessor, and shown through refreshPresetDisplay. The right-click menu is a
 * YabStateMenu in a CallOutBox held in stateMenuBox; its actions hold SafePointers to the editor,
 * and each click closes the menu after its action runs. When the processor has no baseline for a
 * slot, the mirror rebuilds one from the values stored in the slot's tree.
 */
#include "GlimorTambriloAudioProcessorEditor.h"

#include "StateClipboard.h"

// The A and B buttons, the state menu behind a right click on them, and the editor's mirror
// of both slots (name, modified flag, baseline) as the processor holds them.

StateClipboard& getStateClipboard()
{
    // A single clipboard for the process, built on first use; the language makes that first
    // construction thread-safe.
    static StateClipboard clipboard;
    return clipboard;
}

namespace
{
// Fade length in milliseconds for opening and closing the menu, and also the delay before a
// faded-out box is dismissed.
constexpr float menuFadeMs = 250.0f;

int clampSlot (int slot) noexcept { return juce::jlimit (0, 1, slot); }

// A stored value for a parameter anywhere in a tree: a property named after it, or the
// "value" of a PARAM child with its id (the form slot trees keep), depth first.
bool findStoredValue (const juce::ValueTree& tree, const juce::String& id, double& value)
{
    // Strings are trimmed and parsed, so " 0.5 " reads as 0.5, and a non-numeric string reads as 0
    // and is accepted. Other values are cast to double, and a non-finite result is rejected so the
    // search goes on.
    auto accept = [&value] (const juce::var& v)
    {
        const auto number = v.isString() ? v.toString().trim().getDoubleValue() : (double) v;
        if (! std::isfinite (number))
            return false;

        value = number;
        return true;
    };

    // A matching property on a tree is taken before any PARAM form of the same tree, and both are
    // tried before its children.
    if (const auto* property = tree.getPropertyPointer (id); property != nullptr && accept (*property))
        return true;

    if (tree.hasType ("PARAM") && tree.getProperty ("id").toString() == id && tree.hasProperty ("value")
        && accept (tree.getProperty ("value")))
        return true;

    for (const auto& child : tree)
        if (findStoredValue (child, id, value))
            return true;

    return false;
}

//==============================================================================
// The four actions of one slot, in a call-out box under its button.
class YabStateMenu : public juce::Component
{
public:
    // Items run top to bottom: copy to the other slot, copy state, paste state, reset. Only the
    // first item rounds its top corners and only the last its bottom ones, and paste is disabled
    // when canPaste is false.
    YabStateMenu (juce::String copyLabel, bool canPaste, std::function<void()> copyToOther,
                  std::function<void()> copyState, std::function<void()> pasteState,
                  std::function<void()> resetToDefault, std::function<void()> closeMenu)
        : onClose (std::move (closeMenu)),
          copyToOtherItem (copyLabel, juce::Font (UiFonts::bodyFont (18.0f))),
          copyStateItem ("Copy state", juce::Font (UiFonts::bodyFont (18.0f))),
          pasteStateItem ("Paste state", juce::Font (UiFonts::bodyFont (18.0f))),
          resetItem ("Reset to default", juce::Font (UiFonts::bodyFont (18.0f)))
    {
        setOpaque (false);
        setUpItem (copyToOtherItem, std::move (copyToOther), true, true, false, false);
        setUpItem (copyStateItem, std::move (copyState), false, false, false, false);
        setUpItem (pasteStateItem, std::move (pasteState), false, false, false, false);
        setUpItem (resetItem, std::move (resetToDefault), false, false, true, true);
        pasteStateItem.setEnabled (canPaste);
    }

    // Paints nothing and is not opaque, so the box's own background shows through between the
    // items.
    void paint (juce::Graphics&) override {}

    // Each item takes up to 32 px from the top. Four items fill the 128 px set in showStateMenu,
    // and a shorter menu squeezes the later items.
    void resized() override
    {
        auto area = getLocalBounds();
        for (auto* item : { &copyToOtherItem, &copyStateItem, &pasteStateItem, &resetItem })
            item->setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 32)));
    }

    std::function<void()> onClose;
    BarButton copyToOtherItem, copyStateItem, pasteStateItem, resetItem;

private:
    void setUpItem (BarButton& item, std::function<void()> action, bool topLeft, bool topRight, bool bottomLeft,
                    bool bottomRight)
    {
        addAndMakeVisible (item);
        item.setLightText (true);
        item.setHoverFill (true);
        item.setTextJustification (juce::Justification::centredLeft);
        item.setTextInset (16);
        item.setCornerSize (12.0f);
        // setUpItem takes the corners as top-left, top-right, bottom-left, bottom-right, but
        // passes them on with bottom-right before bottom-left.
        item.setRoundedCorners (topLeft, topRight, bottomRight, bottomLeft);

        item.onClick = [this, action = std::move (action)]
        {
            // The SafePointer is taken before the action runs, so the menu is not touched after an
            // action has destroyed it. onClose is copied out before it is called, so the call
            // still works if it destroys the menu.
            juce::Component::SafePointer<YabStateMenu> self (this);
            if (action != nullptr)
                action();

            // The action may have closed the menu already.
            if (self != nullptr)
                if (auto close = self->onClose)
                    close();
        };
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YabStateMenu)
};
} // namespace

//==============================================================================
void GlimorTambriloAudioProcessorEditor::activateSlot (int slot)
{
    // Any slot value other than 0 switches to B.
    if (slot == 0)
        processorRef.switchToSlotA();
    else
        processorRef.switchToSlotB();

    // The processor may refuse the switch (an unreadable slot): show what it has.
    showProcessorSlot();

    // By now activeSlot is the processor's slot, so the name and the baseline follow the slot that
    // is actually active.
    storeSlotPresetName (activeSlot);
    ensureSlotBaseline (activeSlot);
    refreshPresetDisplay();
}

void GlimorTambriloAudioProcessorEditor::showProcessorSlot()
{
    activeSlot = processorRef.getActiveSlot();
    slotAButton.setSelected (activeSlot == 0);
    slotBButton.setSelected (activeSlot == 1);
}

void GlimorTambriloAudioProcessorEditor::copyActiveSlotToOther()
{
    copySlotToOther (processorRef.getActiveSlot());
}

void GlimorTambriloAudioProcessorEditor::copySlotToOther (int from)
{
    // from 0 copies to 1 and from 1 copies to 0; callers pass the processor's active slot or a
    // clamped menu slot.
    const auto to = 1 - from;

    // Only a copy that happened is confirmed by a flash.
    if (processorRef.copySlot (from, to))
    {
        refreshSlot (to);
        flashSlotButton (to);
    }
}

// Opens the four-item menu for a slot under its button, replacing any open menu and closing the
// preset browser. Paste is enabled only if the processor accepts the clipboard's blob as a slot
// blob.
void GlimorTambriloAudioProcessorEditor::showStateMenu (int slot, juce::Component& anchor)
{
    if (shuttingDown)
        return;

    const auto s = clampSlot (slot);

    if (stateMenuBox != nullptr)
        closeStateMenu();
    closePresetBrowser();

    const auto canPaste = processorRef.isValidSlotBlob (getStateClipboard().read().blob);

    juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> safe (this);
    // This dereferences safe without a check; each caller runs it only after finding safe
    // non-null.
    auto slotButton = [safe, s]() -> BarButton& { return s == 0 ? safe->slotAButton : safe->slotBButton; };

    auto menu = std::make_unique<YabStateMenu> (
        s == 1 ? "Copy B to A" : "Copy A to B", canPaste,
        [safe, s]
        {
            if (safe != nullptr)
                safe->copySlotToOther (s);
        },
        [safe, s]
        {
            if (safe != nullptr && safe->copySlotStateToClipboard (s))
                safe->flashSlotButton (s);
        },
        [safe, s, slotButton]
        {
            if (safe != nullptr && safe->pasteStateIntoSlot (s))
                safe->flashComponent (slotButton(), 0.35f);
        },
        [safe, s, slotButton]
        {
            if (safe != nullptr && safe->processorRef.resetSlotToDefaults (s))
            {
                safe->refreshSlot (s);
                safe->flashComponent (slotButton(), 0.3f);
            }
        },
        [safe]
        {
            if (safe != nullptr)
                safe->closeStateMenu();
        });

    // 160 by 128 fits four rows of 32 px.
    menu->setSize (160, 128);

    // The box is aimed at the anchor's bounds in editor coordinates, moved 12 px up.
    const auto area = getLocalArea (anchor.getParentComponent(), anchor.getBounds()).translated (0, -12);
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (menu), area, this);

    box.setLookAndFeel (calloutLookAndFeel.get());
    box.setArrowSize (0.0f);
    // A click outside closes the menu and goes no further: without this the box would step out
    // of the way at once and hand the click to the control beneath.
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
    box.addComponentListener (this);
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, (int) menuFadeMs);

    stateMenuBox = &box;
    bringOverlaysToFront();
    bringTopModalToFront();
}

void GlimorTambriloAudioProcessorEditor::closeStateMenu()
{
    // Closes the state menu. During shutdown the box is dismissed at once; otherwise it fades out
    // over 250 ms and is dismissed afterwards. In both cases it stops taking clicks straight away.
    if (postToMessageThreadIfNeeded (&GlimorTambriloAudioProcessorEditor::closeStateMenu))
        return;

    if (auto* box = stateMenuBox.getComponent())
    {
        auto& desktopAnimator = juce::Desktop::getInstance().getAnimator();
        // false leaves the box where the cancelled fade-in put it.
        desktopAnimator.cancelAnimation (box, false);
        box->removeComponentListener (this);
        box->setInterceptsMouseClicks (false, false);

        if (shuttingDown)
        {
            box->setLookAndFeel (nullptr);
            box->dismiss();
        }
        else
        {
            desktopAnimator.fadeOut (box, (int) menuFadeMs);
            // The box may be deleted before the timer fires, so the dismissal goes through a
            // SafePointer.
            juce::Timer::callAfterDelay ((int) menuFadeMs, [weakBox = juce::Component::SafePointer<juce::CallOutBox> (box)]
            {
                if (weakBox != nullptr)
                {
                    weakBox->setLookAndFeel (nullptr);
                    weakBox->dismiss();
                }
            });
        }
    }

    // Cleared at once rather than after the fade, so a new menu can open while the old one fades
    // out.
    stateMenuBox = nullptr;
}

// Copies a slot's blob and the processor's metadata for it to the clipboard. If the processor
// gives no blob, the call returns false and the clipboard keeps its old contents.
bool GlimorTambriloAudioProcessorEditor::copySlotStateToClipboard (int slot)
{
    const auto s = clampSlot (slot);

    StateClipboard::Contents contents;
    if (! processorRef.getSlotBlob (s, contents.blob))
        return false;

    // The processor's own record of the slot, as a slot copy takes it: the editor's mirror may
    // lag behind a host restore.
    juce::String names[2];
    processorRef.getSlotPresetNames (names[0], names[1]);
    contents.presetName = names[s];
    contents.dirty = processorRef.slotDirty[s].load();
    contents.hasBaseline = processorRef.slotHasBaseline[s].load();
    // Each baseline value is loaded from its atomic one at a time, in order.
    for (auto& value : processorRef.slotBaselines[s])
        contents.baseline.push_back (value.load());

    getStateClipboard().write (std::move (contents));
    return true;
}

// Pastes the clipboard into a slot. When the processor rejects the blob, the call returns false
// and neither the slot nor its metadata changes.
bool GlimorTambriloAudioProcessorEditor::pasteStateIntoSlot (int slot)
{
    const auto s = clampSlot (slot);
    const auto contents = getStateClipboard().read();

    // The store checks the blob before it changes anything; the name is cleaned by the processor.
    if (! processorRef.storeSlotBlob (s, contents.blob))
        return false;

    processorRef.setSlotMetadata (s, contents.presetName, contents.dirty, contents.hasBaseline, contents.baseline);
    refreshSlot (s);
    return true;
}

// Brings the editor's mirror of one slot up to date. When the slot's tree cannot be read, it falls
// back to the name lookup and the processor's raw record.
void GlimorTambriloAudioProcessorEditor::refreshSlot (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    if (! syncSlotFromProcessor (slot))
    {
        storeSlotPresetName (slot);
        copySlotRecordFromProcessor (slot);
    }

    refreshPresetDisplay();
    repaint();
}

// Rebuilds the mirror of a slot from its tree. It returns false, changing nothing, if the
// processor gives no tree. The baseline is the processor's when it has one; otherwise it is
// rebuilt parameter by parameter from the values stored in the tree.
bool GlimorTambriloAudioProcessorEditor::syncSlotFromProcessor (int slot)
{
    if (slot != 0 && slot != 1)
        return false;

    juce::ValueTree tree;
    if (! processorRef.getSlotTree (slot, tree))
        return false;

    storeSlotPresetName (slot);

    if (processorRef.slotHasBaseline[slot].load())
    {
        for (int j = 0; j < ParamIds::numTracked; ++j)
            slotBaseline[slot][j] = processorRef.slotBaselines[slot][j].load();
    }
    else
    {
        for (int j = 0; j < ParamIds::numTracked; ++j)
        {
            auto* parameter = slotParams[j];
            if (parameter == nullptr)
            {
                slotBaseline[slot][j] = 0.0f;
                continue;
            }

            double stored = 0.0;
            if (! findStoredValue (tree, parameter->getParameterID(), stored))
            {
                // A parameter with no stored value takes its current live value.
                slotBaseline[slot][j] = parameter->getValue();
                continue;
            }

            // Stored values are normalised, then kept in 0..1: a result that is non-finite,
            // negative or below 1e-12 becomes 0, and one above 1 becomes 1. For example, 1.2
            // becomes 1.0, -0.1 becomes 0, and 5e-13 becomes 0.
            auto normalised = parameter->convertTo0to1 ((float) stored);
            if (! std::isfinite (normalised) || normalised < 0.0f || std::abs (normalised) < 1.0e-12f)
                normalised = 0.0f;
            slotBaseline[slot][j] = juce::jmin (normalised, 1.0f);
        }
    }

    // The mirror counts as having a baseline even when the processor has none, because one was
    // just rebuilt here.
    slotHasBaseline[slot] = true;
    slotDirty[slot] = processorRef.slotDirty[slot].load();
    return true;
}

// Makes sure a slot has a baseline. If the mirror already has one, this only refreshes the
// display. Otherwise a blank name becomes defaultPresetName, the processor builds its baseline,
// and the record is copied back.
void GlimorTambriloAudioProcessorEditor::ensureSlotBaseline (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    if (slotHasBaseline[slot])
    {
        refreshPresetDisplay();
        return;
    }

    if (slotPresetNames[slot].trim().isEmpty())
        slotPresetNames[slot] = defaultPresetName;

    processorRef.ensureSlotBaseline (slot);
    copySlotRecordFromProcessor (slot);
    refreshPresetDisplay();
}

// Copies the processor's baseline values, modified flag and has-baseline flag for a slot into the
// mirror. It has no range check, and every caller here passes 0 or 1.
void GlimorTambriloAudioProcessorEditor::copySlotRecordFromProcessor (int slot)
{
    for (int j = 0; j < ParamIds::numTracked; ++j)
        slotBaseline[slot][j] = processorRef.slotBaselines[slot][j].load();
    slotDirty[slot] = processorRef.slotDirty[slot].load();
    slotHasBaseline[slot] = processorRef.slotHasBaseline[slot].load();
}
