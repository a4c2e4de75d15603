#include "GlimorTambriloAudioProcessorEditor.h"

#include "InfoKeyListener.h"

// The window may close at any moment: during a dialog or its fade, with a call-out box open,
// mid-drag, while meters run, and on a thread other than the message thread. The links into
// the editor are taken apart in a fixed order before the members go.

GlimorTambriloAudioProcessorEditor::~GlimorTambriloAudioProcessorEditor()
{
    // Off the message thread this takes the message-manager lock, held (by the first base)
    // until every member and base is gone.
    const auto ui = acquire();

    // Another editor of the product may broadcast the shortcut switch at any moment, on the
    // message thread: the registry is left under the lock, so that no broadcast runs meanwhile
    // and none reaches this editor afterwards.
    shortcutSubscription.unsubscribe();

    shuttingDown = true;

    if (ui)
        setGlobalMouseCloserActive (false);
    else
        globalMouseCloserActive = false;

    inputMeter.clearSources();
    outputMeter.clearSources();

    if (ui)
    {
        stopTimer();
        cancelPendingUpdate();
        animator.cancelAllAnimations (true);
        detachWidgetCallbacks();
        deleteAttachments();
        closePresetBrowser();
        closeStateMenu();
        shutdownWidgets();

        for (auto& overlay : modalOverlays)
        {
            if (overlay != nullptr)
            {
                overlay->setLookAndFeel (nullptr);
                removeChildComponent (overlay.get());
            }
        }

        modalOverlays.clear();
        updateModalState();
    }
    else
    {
        presetBrowser = nullptr;
        stateMenuBox = nullptr;
        modalOverlays.clear();
        topModal = nullptr;
        modalCount = 0;
        deleteAttachments();
    }

    processorRef.removeChangeListener (this);

    if (keyListener != nullptr)
    {
        if (ui)
            removeKeyListener (keyListener.get());
        keyListener.reset();
    }

    if (ui)
    {
        panelToggleHitbox.setLookAndFeel (nullptr);
        hitboxLookAndFeel.reset();
        setLookAndFeel (nullptr);
    }
}

void GlimorTambriloAudioProcessorEditor::detachWidgetCallbacks()
{
    advancedButton.onClick = nullptr;
    slotAButton.onRightClick = nullptr;
    slotBButton.onRightClick = nullptr;
    panelToggleHitbox.onClick = nullptr;

    for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
    {
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
        knob->onValueChange = nullptr;
    }

    // Closes an open drag or wheel gesture first, so the host sees the end it is waiting for.
    delayControl.unbind();

    for (auto* button : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton,
                          &advancedButton, &manualButton, &websiteButton, &shortcutsButton, &channelModeButton,
                          &limiterModeButton, &phaseButton, &filterPositionButton })
        button->removeListener (this);
}

void GlimorTambriloAudioProcessorEditor::deleteAttachments()
{
    // Explicitly, before the members go: the holders are declared before the small knobs.
    driveAttachment.reset();
    levelAttachment.reset();
    toneAttachment.reset();
    biteAttachment.reset();
    inputGainAttachment.reset();
    outputGainAttachment.reset();
    hpfAttachment.reset();
    lpfAttachment.reset();
    mixAttachment.reset();
    bypassAttachment.reset();
    filterPositionAttachment.reset();
    polarityAttachment.reset();
    channelModeAttachment.reset();
}

void GlimorTambriloAudioProcessorEditor::shutdownWidgets()
{
    // Only on the message thread itself; holding the lock from elsewhere is not enough.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->isThisTheMessageThread())
        return;

    stopTimer();
    inputMeter.clearSources();
    outputMeter.clearSources();

    for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
    {
        knob->onDragStart = nullptr;
        knob->onDragEnd = nullptr;
        knob->onValueChange = nullptr;
        knob->setLookAndFeel (nullptr);
    }

    for (auto* readout : { &hpfReadout, &mixReadout, &lpfReadout })
        readout->resetToCaption();
}
