/*
 * Turns user input in the editor into actions: button clicks, numbered EditorCommand values and
 * single-letter keys, plus the fades of the info and advanced panels. Keys go from
 * InfoKeyListener::keyPressed through commandForKey into handleCommandMessage, which calls
 * buttonClicked again for the preset steps. Clicks seen by the editor or by the desktop-wide
 * listener reach handleClickOutsideInfoPanel, which closes the info panel on a later turn of the
 * message loop. When a call-out box shows, hides or is deleted, the three header buttons lose
 * their hover locks and their hover settles to where the mouse is. Most entry points do nothing
 * once shuttingDown is set, and deferred callbacks check it again through a SafePointer.
 */
#include "GlimorTambriloAudioProcessorEditor.h"

#include "InfoKeyListener.h"

// What the buttons, the numbered commands and the keyboard shortcuts do, the two pop-up
// panels, and the header buttons' hover while a call-out box comes and goes.

namespace
{
// The fade time for both panels, opening and closing, in milliseconds.
constexpr int panelFadeMs = 200;
} // namespace

//==============================================================================
void GlimorTambriloAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == nullptr || shuttingDown)
        return;

    // The flash confirms the click before whatever the button does next.
    if (auto* bar = dynamic_cast<BarButton*> (button); bar != nullptr && bar != &presetNameButton)
        flashComponent (*bar, 0.4f);

    if (button == &presetNameButton)
        togglePresetBrowser();
    else if (button == &prevPresetButton)
        stepPreset (-1);
    else if (button == &nextPresetButton)
        stepPreset (+1);
    else if (button == &slotAButton)
        activateSlot (0);
    else if (button == &slotBButton)
        activateSlot (1);
    else if (button == &manualButton)
        openWebPage (TAMBRILO_MANUAL_URL);
    else if (button == &websiteButton)
        openWebPage (TAMBRILO_WEBSITE_URL);
    else if (button == &shortcutsButton)
        flipShortcutsSwitch();
    else if (button == &channelModeButton)
    {
        // The attachment changes the parameter after this listener; the label follows on a
        // later turn of the message loop.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer (this)]
        {
            if (safe != nullptr && ! safe->shuttingDown)
                safe->refreshChannelModeButton();
        });
    }
    else if (button == &limiterModeButton)
    {
        // Unlike the channel mode above, the parameter is cycled right here, so the label can be
        // refreshed at once.
        cycleLimiterMode (processorRef.parameters, ParamIds::limiterButton);
        refreshLimiterButton();
    }
}

void GlimorTambriloAudioProcessorEditor::flipShortcutsSwitch()
{
    auto& state = processorRef.uiShortcutsState;
    // The new state is the opposite of the current one. It is written to the product's settings
    // file, and in a plug-in build other instances are told about it.
    const auto enabled = ! yabUiShortcuts::isEnabled (state);

    yabUiShortcuts::writeEnabledFlag (state, yabUiShortcuts::getSettingsFile (productName), enabled);

    if (processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        yabUiShortcuts::notifyOthers (&state, productName, (int) processorRef.wrapperType, enabled);

    refreshShortcutsButton();
}

bool GlimorTambriloAudioProcessorEditor::openWebPage (const juce::String& address)
{
    // Nothing but a secure web address ever reaches the system's browser.
    const juce::URL url (address);
    if (! address.startsWithIgnoreCase ("https://") || ! url.isWellFormed() || url.getDomain().isEmpty())
        return false;

    // When launchUrl is set, it replaces the default browser launch and its result is returned.
    return launchUrl != nullptr ? launchUrl (url) : url.launchInDefaultBrowser();
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::handleCommandMessage (int commandId)
{
    if (shuttingDown)
        return;

    // Ids that match no case fall through to the default and do nothing.
    switch ((EditorCommand) commandId)
    {
        case EditorCommand::toggleAdvancedPanel:
            // The toggle is flipped without notification, so no click handler runs; the panel then
            // follows the new state.
            advancedButton.setToggleState (! advancedButton.getToggleState(), juce::dontSendNotification);
            setAdvancedPanelOpen (advancedButton.getToggleState());
            break;

        case EditorCommand::switchSlot:
            // Slot 0 switches to 1, and any other active slot switches to 0.
            activateSlot (processorRef.getActiveSlot() == 0 ? 1 : 0);
            break;

        case EditorCommand::toggleBypass:
            if (bypassParam != nullptr)
            {
                bypassParam->beginChangeGesture();
                // The gesture brackets the change so the host sees one edit. A value below 0.5
                // counts as off and becomes 1; anything else becomes 0.
                bypassParam->setValueNotifyingHost (bypassParam->getValue() < 0.5f ? 1.0f : 0.0f);
                bypassParam->endChangeGesture();
            }
            break;

        case EditorCommand::copySlotToOther:
            copyActiveSlotToOther();
            break;

        case EditorCommand::togglePresetBrowser:
            togglePresetBrowser();
            break;

        case EditorCommand::nextPreset:
            // Going through buttonClicked gives the keyboard step the same flash as a click on the
            // button.
            buttonClicked (&nextPresetButton);
            break;

        case EditorCommand::previousPreset:
            buttonClicked (&prevPresetButton);
            break;

        default:
            break;
    }
}

//==============================================================================
InfoKeyListener::InfoKeyListener (GlimorTambriloAudioProcessorEditor& e) : editor (&e) {}

int InfoKeyListener::commandForKey (const juce::KeyPress& key)
{
    using Command = GlimorTambriloAudioProcessorEditor::EditorCommand;
    const auto mods = key.getModifiers();

    // Combinations belong to the host (Ctrl+C must never copy one slot over the other).
    if (mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown())
        return 0;

    // Letters are compared upper-cased, so "i" and "I" both toggle the panel, and Shift plus a
    // letter still matches here.
    switch (juce::CharacterFunctions::toUpperCase (key.getTextCharacter()))
    {
        case 'I': return (int) Command::toggleAdvancedPanel;
        case 'A': return (int) Command::switchSlot;
        case 'B': return (int) Command::toggleBypass;
        case 'C': return (int) Command::copySlotToOther;
        case 'P': return (int) Command::togglePresetBrowser;
        default: break;
    }

    // Arrow keys carry no text character, so they reach this point, and they step presets only
    // while Shift is held.
    if (mods.isShiftDown())
    {
        if (key.getKeyCode() == juce::KeyPress::rightKey)
            return (int) Command::nextPreset;

        if (key.getKeyCode() == juce::KeyPress::leftKey)
            return (int) Command::previousPreset;
    }

    // 0 means no command; keyPressed then returns false and the key goes on to other listeners.
    return 0;
}

bool InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (editor == nullptr || editor->shuttingDown)
        return false;

    // Typing in a text field is never a shortcut.
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return false;

    // Nor is anything typed while a dialog is up: its keys are its own.
    if (editor->modalCount > 0)
        return false;

    // The switch flipped by flipShortcutsSwitch is checked only after the focus and dialog checks.
    if (! yabUiShortcuts::isEnabled (editor->processorRef.uiShortcutsState))
        return false;

    const auto command = commandForKey (key);
    if (command == 0)
        return false;

    // Returning true consumes the key, so it is not passed on further.
    editor->handleCommandMessage (command);
    return true;
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::toggleInfoPanel()
{
    if (shuttingDown)
        return;

    // The desktop-wide mouse listener is registered only while the panel is open, so outside
    // clicks are watched only then.
    if (infoPanel.isVisible())
    {
        animator.fadeOut (&infoPanel, panelFadeMs);
        setGlobalMouseCloserActive (false);
    }
    else
    {
        // Opening fades in too: the panel starts transparent.
        animator.fadeIn (&infoPanel, panelFadeMs);
        setGlobalMouseCloserActive (true);
    }

    bringOverlaysToFront();
}

void GlimorTambriloAudioProcessorEditor::setAdvancedPanelOpen (bool open)
{
    if (shuttingDown)
        return;

    advancedButton.setButtonText (open ? "-" : "+");

    if (open)
    {
        // The control states are synced before the panel starts to fade in.
        syncControlStates();
        animator.fadeIn (&advancedPanel, panelFadeMs);
    }
    else
    {
        animator.fadeOut (&advancedPanel, panelFadeMs);
    }

    bringOverlaysToFront();
}

void GlimorTambriloAudioProcessorEditor::setGlobalMouseCloserActive (bool active)
{
    // The flag keeps the listener registered at most once; calling again with the same value does
    // nothing.
    if (active && ! globalMouseCloserActive)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (&globalMouseCloser);
        globalMouseCloserActive = true;
    }
    else if (! active && globalMouseCloserActive)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (&globalMouseCloser);
        globalMouseCloserActive = false;
    }
}

bool GlimorTambriloAudioProcessorEditor::isClickOutsideInfoPanel (juce::Point<int> screenPosition) const
{
    // While a dialog is up (modalCount above zero), no click closes the panel. Clicks on the panel
    // itself or on its toggle hitbox never count as outside clicks, so the toggle's own click is
    // left to the toggle.
    return infoPanel.isVisible() && modalCount <= 0 && ! infoPanel.getScreenBounds().contains (screenPosition)
        && ! panelToggleHitbox.getScreenBounds().contains (screenPosition);
}

bool GlimorTambriloAudioProcessorEditor::handleClickOutsideInfoPanel (const juce::MouseEvent& event)
{
    if (shuttingDown)
        return false;

    // A click that both the editor's mouseDown and the global listener receive has the same time
    // and position, so the second arrival is dropped below.
    const auto nowMs = now();
    const auto position = event.getScreenPosition();

    // The same click may come through both listeners.
    if (nowMs == lastOutsideClickMs && position == lastOutsideClickPos)
        return false;

    if (isClickOutsideInfoPanel (position))
    {
        lastOutsideClickMs = nowMs;
        lastOutsideClickPos = position;

        // The close runs after the current event has finished, and only if the editor still exists
        // and the panel is still open by then.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer (this)]
        {
            if (safe != nullptr && ! safe->shuttingDown && safe->infoPanel.isVisible())
                safe->toggleInfoPanel();
        });
        // False tells mouseDown to skip grabbing focus. It is also returned for duplicates and
        // during shutdown, while true means the click closes nothing.
        return false;
    }

    return true;
}

void GlimorTambriloAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (! handleClickOutsideInfoPanel (event))
        return;

    // After a click on the background the shortcuts work again.
    if (event.originalComponent == this && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void GlimorTambriloAudioProcessorEditor::VornakGlobalMouseCloser::mouseDown (const juce::MouseEvent& event)
{
    // Desktop-wide clicks share the editor's duplicate check, so one click never schedules two
    // closes.
    if (editor != nullptr)
        editor->handleClickOutsideInfoPanel (event);
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (shuttingDown || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    // The 1 ms delay lets the call-out box finish showing or hiding before the hover locks are
    // released.
    juce::Timer::callAfterDelay (1, [safe = juce::Component::SafePointer (this)]
    {
        if (safe != nullptr && ! safe->shuttingDown)
            safe->releaseHeaderHoverLocks();
    });
}

void GlimorTambriloAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (shuttingDown)
        return;

    // Dropping the held pointers here keeps them from pointing at a box or browser that is being
    // deleted.
    if (&component == presetBrowser.getComponent())
        presetBrowser = nullptr;

    if (&component == stateMenuBox.getComponent())
        stateMenuBox = nullptr;

    releaseHeaderHoverLocks();
}

void GlimorTambriloAudioProcessorEditor::releaseHeaderHoverLocks()
{
    // While the preset browser is still showing, the header buttons keep their hover locks.
    if (presetBrowser != nullptr && presetBrowser->isShowing())
        return;

    unlockHeaderHover();
}

void GlimorTambriloAudioProcessorEditor::unlockHeaderHover()
{
    for (auto* button : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        button->getProperties().set ("menuHoverLock", false);

    // During shutdown the hover is reset at once instead of settling through animations that read
    // the mouse position.
    if (shuttingDown)
    {
        for (auto* button : { &prevPresetButton, &presetNameButton, &nextPresetButton })
            button->resetHover();
    }
    else
    {
        settleHeaderHover();
    }
}

void GlimorTambriloAudioProcessorEditor::settleHeaderHover()
{
    // Buttons still under the mouse keep their hover and the others fade to zero. For example,
    // with the pointer over the next button, only that button stays highlighted.
    const auto mouse = juce::Desktop::getMousePosition();

    for (auto* button : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        if (! button->getScreenBounds().contains (mouse))
            button->animateHoverTo (0.0f);
}
