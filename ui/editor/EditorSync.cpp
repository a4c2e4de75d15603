/*
 * Keeps the editor's widgets in step with the processor by polling on a timer, and keeps its
 * overlays and flashes stacked correctly. Each tick takes one clock reading, advances every
 * animated child with it, then compares the polled parameters with cached copies and redraws only
 * controls whose value moved. Meters, audio activity and the bus layout run behind a second 16 ms
 * gate on lastTick. cacheParameters must run before the first sync, since it fills the parameter
 * pointers and seeds the caches. Entry points bail out once shuttingDown is set, because teardown
 * is dismantling the widgets they touch.
 */
#include "GlimorTambriloAudioProcessorEditor.h"

// The editor polls the few parameters whose state it draws itself, on its 16 ms timer, and
// touches a widget only when what it shows has changed: a quiet tick allocates nothing.

void GlimorTambriloAudioProcessorEditor::timerCallback()
{
    // Once teardown has set the flag, a late tick touches nothing.
    if (shuttingDown)
        return;

    // One reading serves both the animations and the gate, so every child advances to the same
    // instant.
    const auto nowMs = now();
    advanceAnimations (nowMs);
    syncControlStates();

    // Meters and the bus layout at most every 16 ms, however often the tick comes.
    if (vornak::ui::elapsedMs (nowMs, lastTick) < 16)
        return;

    // lastTick moves only when the gated work runs: with lastTick at 0, a tick at 10 ms returns
    // early and one at 20 ms runs the meters.
    lastTick = nowMs;
    audioActive = processorRef.audioActive.load();

    const auto [in, out] = readBusChannelCounts();
    // Both counts start at -1, so the first gated pass always refreshes the channel-mode button.
    if (in != inputChannels || out != outputChannels)
    {
        inputChannels = in;
        outputChannels = out;
        refreshChannelModeButton();
    }

    inputMeter.tick();
    outputMeter.tick();
}

void GlimorTambriloAudioProcessorEditor::visibilityChanged()
{
    if (shuttingDown)
        return;

    if (isShowing())
    {
        // Refreshed directly because the immediate tick below stops at the gate.
        refreshChannelModeButton();
        startTimer (16);
        // Setting lastTick to now first makes the forced tick do animations and control sync but
        // skip meters and bus layout until 16 ms later (elapsed 0 < 16).
        lastTick = now();
        timerCallback();

        // A change message that came while hidden was kept for now.
        if (changePending)
            triggerAsyncUpdate();
    }
    else
    {
        // While hidden nothing is polled; changes made meanwhile are still caught on the next
        // show, since sync compares against the caches.
        stopTimer();
    }
}

void GlimorTambriloAudioProcessorEditor::parentHierarchyChanged()
{
    // Reparenting can change isShowing without a visibility callback, so it takes the same path.
    visibilityChanged();
}

void GlimorTambriloAudioProcessorEditor::advanceAnimations (juce::uint32 nowMs)
{
    panelToggleHitbox.tick (nowMs);

    bypassOverlay.tick (nowMs);
    nameFlashOverlay.tick (nowMs);
    buttonFlashOverlay.tick (nowMs);

    inputFader.tick (nowMs);
    outputFader.tick (nowMs);

    hpfReadout.tick (nowMs);
    mixReadout.tick (nowMs);
    lpfReadout.tick (nowMs);

    delayControl.tick (nowMs);
}

void GlimorTambriloAudioProcessorEditor::syncControlStates()
{
    const auto bypass = isOn (bypassParam);
    if (bypass != cachedBypass)
    {
        cachedBypass = bypass;
        ledImage.setVisible (! bypass);

        // refreshBypassVisuals may already have shown or hidden the layer, so it is switched only
        // when its recorded state differs.
        if (bypass != bypassOverlayShown)
            showBypassLayer (bypass);

        bringOverlaysToFront();
    }

    const auto filter = isOn (filterParam);
    const auto phase = isOn (phaseParam);
    if (filter != cachedFilter || phase != cachedPhase)
    {
        cachedFilter = filter;
        cachedPhase = phase;
        refreshFilterAndPhaseButtons();
    }

    // cachedLimiterIndex starts at -1 and cacheParameters does not seed it, so the first sync
    // always draws the limiter button.
    const auto limiterMode = limiterModeOf (limiterParam);
    if (limiterMode != cachedLimiterIndex)
    {
        cachedLimiterIndex = limiterMode;
        refreshLimiterButton();
    }

    const auto dualMono = isOn (channelModeParam);
    if (dualMono != cachedChannelMode)
    {
        cachedChannelMode = dualMono;
        refreshChannelModeButton();
    }

    // The processor may switch slots by itself (a host restoring its state, a refused switch):
    // the editor always shows the processor's active slot.
    if (processorRef.getActiveSlot() != activeSlot)
    {
        showProcessorSlot();
        storeSlotPresetName (activeSlot);
        refreshPresetDisplay();
    }

    // Dirty tracking reads both arrays by activeSlot, so it runs only for slot 0 or 1.
    if (activeSlot == 0 || activeSlot == 1)
    {
        // The processor's atomic flag is compared with the editor's mirror; the preset display is
        // redrawn only on a change.
        const bool dirty = processorRef.slotDirty[activeSlot].load();
        if (dirty != slotDirty[activeSlot])
        {
            slotDirty[activeSlot] = dirty;
            refreshPresetDisplay();
        }
    }
}

void GlimorTambriloAudioProcessorEditor::cacheParameters()
{
    auto& state = processorRef.parameters;
    bypassParam = state.getParameter (ParamIds::bypassOn);
    filterParam = state.getParameter (ParamIds::filterButton);
    phaseParam = state.getParameter (ParamIds::wetPolarity);
    channelModeParam = state.getParameter (ParamIds::channelMode);
    limiterParam = state.getParameter (ParamIds::limiterButton);
    // Null when the limiter parameter is not a choice parameter.
    limiterChoiceParam = dynamic_cast<juce::AudioParameterChoice*> (limiterParam);
    delayParam = state.getParameter (ParamIds::msDelayForPhase);

    // slotParams[i] pairs with ParamIds::tracked[i], in the same order.
    for (size_t i = 0; i < ParamIds::tracked.size(); ++i)
        slotParams[i] = state.getParameter (ParamIds::tracked[i]);

    // Inverted, so that the first sync brings every polled button in line.
    cachedBypass = ! isOn (bypassParam);
    cachedFilter = ! isOn (filterParam);
    cachedPhase = ! isOn (phaseParam);
    cachedChannelMode = ! isOn (channelModeParam);
}

void GlimorTambriloAudioProcessorEditor::refreshFilterAndPhaseButtons()
{
    const auto filter = isOn (filterParam);
    filterPositionButton.setButtonText (filter ? "FILTERS: POST" : "FILTERS: PRE");
    applyButtonStyle (filterPositionButton, toggleButtonStyle (filter));

    const auto phase = isOn (phaseParam);
    phaseButton.setButtonText (phase ? "PH 180" : "PH 0");
    applyButtonStyle (phaseButton, toggleButtonStyle (phase));
}

void GlimorTambriloAudioProcessorEditor::refreshLimiterButton()
{
    const auto mode = limiterModeOf (limiterParam);
    // The limiter mode indexes this table directly: 0 shows OFF, 2 shows AGGRO.
    static const char* const texts[] { "OFF", "SAFE", "AGGRO" };
    limiterModeButton.setButtonText (texts[mode]);
    applyButtonStyle (limiterModeButton, limiterButtonStyle (mode));
}

void GlimorTambriloAudioProcessorEditor::refreshChannelModeButton()
{
    const auto [in, out] = readBusChannelCounts();
    // Only exactly two in and two out count as stereo; 1 in and 2 out shows MONO.
    const auto stereo = in == 2 && out == 2;

    // Without the parameter, the button keeps whatever toggle state it already has.
    const auto on = channelModeParam != nullptr ? isOn (channelModeParam) : channelModeButton.getToggleState();
    channelModeButton.setToggleState (on, juce::dontSendNotification);

    if (stereo)
    {
        channelModeButton.setInterceptsMouseClicks (true, true);
        channelModeButton.setClickingTogglesState (true);
        channelModeButton.disableHoverOutline();
        channelModeButton.setAutoContrastText (true);
        channelModeButton.setButtonText (on ? "DUAL MONO" : "STEREO");
        applyButtonStyle (channelModeButton,
                          on ? ButtonStyle { juce::Colour (EditorColours::lit), juce::Colour (EditorColours::black) }
                             : ButtonStyle { juce::Colour (EditorColours::unlit), juce::Colour (EditorColours::white) });
    }
    else
    {
        // The parameter keeps its value; the button only stops offering it.
        channelModeButton.setClickingTogglesState (false);
        channelModeButton.setInterceptsMouseClicks (false, false);
        channelModeButton.disableHoverOutline();
        channelModeButton.resetHover();
        channelModeButton.setAutoContrastText (false);
        channelModeButton.setButtonText ("MONO");
        applyButtonStyle (channelModeButton, { juce::Colour (EditorColours::unlit).withAlpha (EditorColours::monoFillAlpha),
                                               juce::Colour (EditorColours::monoText) });
    }

    channelModeButton.repaint();
}

void GlimorTambriloAudioProcessorEditor::refreshShortcutsButton()
{
    const auto on = yabUiShortcuts::isEnabled (processorRef.uiShortcutsState);
    shortcutsButton.setToggleState (on, juce::dontSendNotification);
    applyButtonStyle (shortcutsButton, shortcutButtonStyle (on));
    shortcutsButton.repaint();
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::bringOverlaysToFront()
{
    // This check comes before the shuttingDown return, so an open dialog hides the bypass layer
    // even during teardown.
    if (modalCount > 0)
        bypassOverlay.setVisible (false);

    if (shuttingDown)
        return;

    bypassOverlay.toFront (false);
    infoPanel.toFront (false);
    advancedPanel.toFront (false);

    // The header buttons are raised above both panels.
    for (auto* button : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton,
                          &advancedButton })
        button->toFront (false);

    nameFlashOverlay.toFront (false);
    buttonFlashOverlay.toFront (false);

    // An open callout box goes above the flash overlays and takes the keyboard focus.
    for (auto* box : { presetBrowser.getComponent(), stateMenuBox.getComponent() })
        if (box != nullptr && box->isShowing())
            box->toFront (true);

    // The top dialog host is stretched over the whole editor before it is raised.
    if (modalCount >= 1 && topModal != nullptr)
        topModal->setBounds (getLocalBounds());

    bringTopModalToFront();
}

void GlimorTambriloAudioProcessorEditor::bringTopModalToFront()
{
    if (modalCount <= 0 || topModal == nullptr)
        return;

    // A dialog's name field that has the focus keeps it: typing must not be cut off by a flash
    // or a state change behind the dialog.
    topModal->toFront (! topModal->hasKeyboardFocus (true));
}

void GlimorTambriloAudioProcessorEditor::flashComponent (juce::Component& target, float alpha, int repeats)
{
    buttonFlashOverlay.setFillColour (juce::Colour (0xFFFFFFFF));

    // A bar button lends its own corner shape so the flash matches its outline; any other target
    // gets 12 px corners on all four sides.
    if (auto* bar = dynamic_cast<BarButton*> (&target))
    {
        buttonFlashOverlay.setCornerSize (bar->getCornerSize());
        buttonFlashOverlay.setRoundedCorners (bar->isCornerRounded (0), bar->isCornerRounded (1),
                                              bar->isCornerRounded (2), bar->isCornerRounded (3));
    }
    else
    {
        buttonFlashOverlay.setCornerSize (12.0f);
        buttonFlashOverlay.setRoundedCorners (true, true, true, true);
    }

    // The overlay is moved into the target's parent, because getBounds is relative to that parent;
    // a target without a parent is measured against the editor.
    auto* parent = target.getParentComponent() != nullptr ? target.getParentComponent() : this;
    if (buttonFlashOverlay.getParentComponent() != parent)
    {
        if (auto* oldParent = buttonFlashOverlay.getParentComponent())
            oldParent->removeChildComponent (&buttonFlashOverlay);

        parent->addAndMakeVisible (buttonFlashOverlay);
    }

    buttonFlashOverlay.setBounds (target.getBounds());
    buttonFlashOverlay.toFront (false);
    // The alpha is clamped to 0..1, so 1.5 flashes at full strength.
    buttonFlashOverlay.flash (60, 260, juce::jlimit (0.0f, 1.0f, alpha), repeats);

    // Raising the flash may have covered an open dialog, so the dialog is put back on top.
    bringTopModalToFront();
}

void GlimorTambriloAudioProcessorEditor::flashSlotButton (int slot)
{
    // Any other value picks the inactive slot: with slot 1 active, -1 flashes A.
    if (slot != 0 && slot != 1)
        slot = processorRef.getActiveSlot() == 0 ? 1 : 0;

    flashComponent (slot == 0 ? slotAButton : slotBButton, 0.4f, 2);
}

void GlimorTambriloAudioProcessorEditor::refreshBypassVisuals()
{
    if (shuttingDown)
        return;

    bypassOverlay.setFillColour (juce::Colour (0xFF000000));
    // The black layer lets clicks through to the controls beneath it.
    bypassOverlay.setInterceptsMouseClicks (false, false);

    const auto bypass = isOn (bypassParam);
    bypassButton.setToggleState (bypass, juce::dontSendNotification);
    ledImage.setVisible (! bypass);
    // Unlike the sync path, this always shows or hides the layer, whatever was shown before.
    showBypassLayer (bypass);

    bringOverlaysToFront();
    repaint();
}

void GlimorTambriloAudioProcessorEditor::showBypassLayer (bool bypassed)
{
    // Recorded so that syncControlStates can skip a redundant show or hide.
    bypassOverlayShown = bypassed;

    if (bypassed)
        bypassOverlay.show (0.72f);
    else
        bypassOverlay.hide();
}
