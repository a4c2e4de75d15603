#include "GlimorTambriloAudioProcessorEditor.h"

#include "InfoKeyListener.h"

// The window may close at any moment: during a dialog or its fade, with a call-out box open,
// mid-drag, while meters run, and on a thread other than the message thread. The links into
// the editor are taken apart in a fixed order before the members go.

namespace
{
// A slider held by the mouse when the window closes would leave its parameter's gesture open in
// the host for good: the window going away is the release, so the slider gets one and tells
// its attachment that the drag has ended.
void releaseDrag (juce::Slider& slider)
{
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        if (! source.isDragging() || source.getComponentUnderMouse() != &slider)
            continue;

        using Source = juce::MouseInputSource;
        const auto position = slider.getLocalPoint (nullptr, source.getScreenPosition());
        const auto downPosition = slider.getLocalPoint (nullptr, source.getLastMouseDownPosition());
        const juce::MouseEvent release (source, position, source.getCurrentModifiers().withoutMouseButtons(),
                                        Source::defaultPressure, Source::defaultOrientation, Source::defaultRotation,
                                        Source::defaultTiltX, Source::defaultTiltY, &slider, &slider,
                                        juce::Time::getCurrentTime(), downPosition, source.getLastMouseDownTime(), 1,
                                        false);
        slider.mouseUp (release);
    }
}
} // namespace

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

    // The same for a knob or fader under the mouse, while its attachment is still there to tell
    // the host.
    for (auto* slider : std::initializer_list<juce::Slider*> { &driveKnob, &levelKnob, &toneKnob, &biteKnob,
                                                               &inputFader, &outputFader, &hpfKnob, &mixKnob, &lpfKnob })
        releaseDrag (*slider);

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
    if (! juce::MessageManager::existsAndIsCurrentThread())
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
