/*
 * Builds the plugin editor. The constructor loads the embedded artwork and binds each control to a
 * parameter of the processor's tree. It places every control on the editor, the info panel or the
 * "+" panel, primes the A/B slot state and starts a 16 ms timer. Small helpers pair every
 * attachment with yabAaxAutomation::assignParameter and share the knob and header-button setup.
 * resized positions each child from the fixed EditorLayout rectangles and restores the stacking
 * order. paint draws the background, and setClock hands one time source to every animated child.
 */
#include "GlimorTambriloAudioProcessorEditor.h"

#include "EditorLayout.h"
#include "InfoKeyListener.h"

#include "ui/toolkit/VornakWhiteSmallKnobVectorLNF.h"

#include <BinaryData.h>

namespace
{
// ImageCache keys decoded images by their source data, so loading the same embedded image again
// returns the cached image rather than decoding it a second time.
juce::Image loadEmbeddedImage (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
    GlimorTambriloAudioProcessorEditor::attachSlider (juce::AudioProcessorValueTreeState& state,
                                                      const juce::String& parameterID, juce::Slider& slider)
{
    // The attachment keeps slider and parameter in step only while the returned pointer lives, so
    // each caller stores it in a member; resetting that member detaches the control.
    auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
    yabAaxAutomation::assignParameter (slider, state, parameterID);
    return attachment;
}

std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
    GlimorTambriloAudioProcessorEditor::attachButton (juce::AudioProcessorValueTreeState& state,
                                                      const juce::String& parameterID, juce::Button& button)
{
    // Same pairing as attachSlider: the returned attachment must be kept alive, and the button is
    // also registered with assignParameter.
    auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterID, button);
    yabAaxAutomation::assignParameter (button, state, parameterID);
    return attachment;
}

void GlimorTambriloAudioProcessorEditor::setUpBigKnob (InteractiveSlider& knob)
{
    // Big knobs sit directly on the editor, while the small ones are added to the "+" panel by
    // their caller; the styling step is shared.
    addAndMakeVisible (knob);
    setUpSmallKnob (knob);
}

void GlimorTambriloAudioProcessorEditor::setUpSmallKnob (InteractiveSlider& knob)
{
    // Refusing focus leaves keyboard focus with the editor, which carries the InfoKeyListener, so
    // clicking a knob does not steal key handling.
    knob.setWantsKeyboardFocus (false);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // No built-in text box; the small knobs show their values in separate SmallKnobTextOverlay
    // readouts instead.
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.repaint();
}

void GlimorTambriloAudioProcessorEditor::setUpKnobReadout (SmallKnobTextOverlay& readout, InteractiveSlider& target,
                                                           const juce::String& caption, int mode)
{
    // Readouts always live on the "+" panel, so this helper only suits the panel's small knobs.
    advancedPanel.addAndMakeVisible (readout);
    readout.setCaption (caption);
    readout.setDisplayMode (mode);
    readout.repaint();
    readout.setKnob (&target);
}

void GlimorTambriloAudioProcessorEditor::addHeaderButton (BarButton& button, bool togglesOnClick)
{
    addAndMakeVisible (button);
    // The editor listens to every header button, so their clicks reach its Button::Listener
    // callback; in this file only the "+" button asks to toggle on click.
    button.addListener (this);

    if (togglesOnClick)
        button.setClickingTogglesState (true);
}

std::unique_ptr<VornakHitboxLNF> GlimorTambriloAudioProcessorEditor::makeHitboxLookAndFeel()
{
    return std::make_unique<VornakHitboxLNF>();
}

std::pair<int, int> GlimorTambriloAudioProcessorEditor::readBusChannelCounts() const
{
    // Read without building a layout: this runs on every quiet tick, which allocates nothing.
    return { processorRef.getChannelCountOfBus (true, 0), processorRef.getChannelCountOfBus (false, 0) };
}

//==============================================================================
GlimorTambriloAudioProcessorEditor::GlimorTambriloAudioProcessorEditor (GlimorTambriloAudioProcessor& p)
    : yabAaxAutomation::Editor (p),
      processorRef (p),
      presetManager (p.presetManager.get()),
      calloutLookAndFeel (TransparentCalloutLookAndFeel::getSharedInstance())
{
    auto& state = processorRef.parameters;

    // The stored flag is read before subscribing; later changes arrive through the callback, which
    // repaints the shortcuts button.
    yabUiShortcuts::readEnabledFlag (processorRef.uiShortcutsState, productName);
    shortcutSubscription.subscribe (&processorRef.uiShortcutsState, productName, (int) processorRef.wrapperType,
                                    [this] { refreshShortcutsButton(); });

    // Neither control gets an attachment. The limiter has three modes (see limiterModeOf), which a
    // two-state ButtonAttachment cannot carry, and the delay control is bound by hand below. Both
    // are still registered with assignParameter.
    yabAaxAutomation::assignParameter (limiterModeButton, state, ParamIds::limiterButton);
    yabAaxAutomation::assignParameter (delayControl, state, ParamIds::msDelayForPhase);

    // Children without a look-and-feel of their own inherit this one; the small knobs and the
    // hitbox set theirs explicitly below.
    setLookAndFeel (&phatLookAndFeel);
    UiFonts::preloadTypefaces();

    // Parameters are cached before any control reads them. From then on, processor change
    // broadcasts arrive in changeListenerCallback.
    cacheParameters();
    processorRef.addChangeListener (this);

    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);

    // The editor owns the listener through keyListener; addKeyListener only keeps the raw pointer,
    // so the listener must outlive its registration.
    keyListener = std::make_unique<InfoKeyListener> (*this);
    addKeyListener (keyListener.get());

    // All three bitmaps are decoded once here; ledBitmap and toggleBitmap are handed to the LED
    // image and the bypass switch below.
    backgroundImage = loadEmbeddedImage (BinaryData::GLIMOR_BG_png, BinaryData::GLIMOR_BG_pngSize);
    ledBitmap = loadEmbeddedImage (BinaryData::TRB_GLIMOR_OD_LED_png, BinaryData::TRB_GLIMOR_OD_LED_pngSize);
    toggleBitmap = loadEmbeddedImage (BinaryData::ZUR_GLIMOR_CMP_TOGGLE_png, BinaryData::ZUR_GLIMOR_CMP_TOGGLE_pngSize);

    // The pedal.
    setUpBigKnob (driveKnob);
    driveAttachment = attachSlider (state, ParamIds::ts9DriveKnob, driveKnob);
    setUpBigKnob (levelKnob);
    levelAttachment = attachSlider (state, ParamIds::ts9LevelKnob, levelKnob);
    setUpBigKnob (toneKnob);
    toneAttachment = attachSlider (state, ParamIds::ts9ToneKnob, toneKnob);
    setUpBigKnob (biteKnob);
    biteAttachment = attachSlider (state, ParamIds::ts9BiteKnob, biteKnob);

    addAndMakeVisible (inputFader);
    // Sets the fader's thumb size before the attachment pushes the parameter value into it.
    inputFader.setThumbSize();
    inputGainAttachment = attachSlider (state, ParamIds::inputGain, inputFader);
    addAndMakeVisible (outputFader);
    outputFader.setThumbSize();
    outputGainAttachment = attachSlider (state, ParamIds::outputGain, outputFader);

    addAndMakeVisible (inputMeter);
    // The meter is drawn under its fader; resized repeats this because stacking can change later.
    inputMeter.toBehind (&inputFader);
    // The meter pulls its level from the processor's atomic on each read, and a second source
    // tells it whether audio is flowing.
    inputMeter.setSources ([this] { return processorRef.inputMeterLevel.load(); }, [this] { return audioActive; });
    addAndMakeVisible (outputMeter);
    outputMeter.toBehind (&outputFader);
    outputMeter.setSources ([this] { return processorRef.outputMeterLevel.load(); }, [this] { return audioActive; });

    addAndMakeVisible (ledImage);
    ledImage.setImage (ledBitmap);
    // The LED is decoration only, so clicks pass through to whatever lies beneath.
    ledImage.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (bypassButton);
    bypassButton.onImage = toggleBitmap;
    // toggleBitmap is used as the off picture only when no off image has been set yet.
    if (! bypassButton.offImage.isValid())
        bypassButton.offImage = toggleBitmap;
    // The artwork shows the switch at rest; the picture only appears while it is held down.
    bypassButton.drawOnlyWhenDown = true;
    // The same two steps as attachButton, written out in full.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, ParamIds::bypassOn,
                                                                                              bypassButton);
    yabAaxAutomation::assignParameter (bypassButton, state, ParamIds::bypassOn);

    // Both panels start hidden; the hitbox and the "+" button open them later.
    addChildComponent (advancedPanel);
    addChildComponent (infoPanel);

    // The brand corner: an invisible hit area over the artwork's logo.
    addAndMakeVisible (panelToggleHitbox);
    // Empty text and fully transparent colours keep the hitbox from drawing anything over the logo
    // artwork.
    panelToggleHitbox.setButtonText ({});
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        panelToggleHitbox.setColour (id, juce::Colour (0x00000000));
    panelToggleHitbox.setWantsKeyboardFocus (false);
    // The editor owns the look-and-feel through hitboxLookAndFeel, so the raw pointer handed to
    // the hitbox stays valid for the hitbox's life.
    hitboxLookAndFeel = makeHitboxLookAndFeel();
    panelToggleHitbox.setLookAndFeel (hitboxLookAndFeel.get());
    panelToggleHitbox.onClick = [this] { toggleInfoPanel(); };

    // The three info buttons share one accent style, and the editor listens to all of them.
    for (auto* button : { &manualButton, &websiteButton, &shortcutsButton })
    {
        infoPanel.addAndMakeVisible (*button);
        button->addListener (this);
        button->setAccentStyle (true);
        button->setAccentHover (true);
        button->setAutoContrastText (true);
    }
    shortcutsButton.getProperties().set ("role", "shortcut");
    shortcutsButton.setButtonText ("SHORTCUTS");
    // Shows the flag read at the top of the constructor; later changes reach the button through
    // the subscription callback.
    refreshShortcutsButton();

    // The "+" panel.
    advancedPanel.addAndMakeVisible (channelModeButton);
    channelModeButton.addListener (this);
    channelModeButton.setClickingTogglesState (true);
    channelModeButton.setAccentStyle (true);
    channelModeButton.disableHoverOutline();
    channelModeAttachment = attachButton (state, ParamIds::channelMode, channelModeButton);

    advancedPanel.addAndMakeVisible (limiterModeButton);
    limiterModeButton.addListener (this);
    limiterModeButton.setAccentStyle (true);
    limiterModeButton.setAutoContrastText (true);

    advancedPanel.addAndMakeVisible (phaseButton);
    phaseButton.addListener (this);
    phaseButton.setClickingTogglesState (true);
    phaseButton.setAccentStyle (true);
    phaseButton.setAutoContrastText (true);
    polarityAttachment = attachButton (state, ParamIds::wetPolarity, phaseButton);

    advancedPanel.addAndMakeVisible (delayControl);
    // The delay control reads and writes milliseconds through four callbacks, each of which
    // tolerates a missing delayParam. Without the parameter the getter reports 0 ms and the other
    // three do nothing. The setter clamps before converting: -5 ms is stored as 0 ms, and anything
    // above maxMs as maxMs. The begin and end callbacks bracket a drag as one host gesture.
    delayControl.bind (
        [this] { return delayParam != nullptr ? delayParam->convertFrom0to1 (delayParam->getValue()) : 0.0f; },
        [this] (float ms)
        {
            if (delayParam != nullptr)
                delayParam->setValueNotifyingHost (
                    delayParam->convertTo0to1 (juce::jlimit (0.0f, MsDelayForPhaseControl::maxMs, ms)));
        },
        [this]
        {
            if (delayParam != nullptr)
                delayParam->beginChangeGesture();
        },
        [this]
        {
            if (delayParam != nullptr)
                delayParam->endChangeGesture();
        });

    advancedPanel.addAndMakeVisible (filterPositionButton);
    filterPositionButton.addListener (this);
    filterPositionButton.setClickingTogglesState (true);
    filterPositionButton.setAccentStyle (true);
    filterPositionButton.setAutoContrastText (true);
    filterPositionAttachment = attachButton (state, ParamIds::filterButton, filterPositionButton);

    // Holds references, so one loop can configure three different members. The mode is passed to
    // the readout's setDisplayMode: 0 for the two filter knobs, 1 for mix.
    struct SmallKnob
    {
        InteractiveSlider& knob;
        SmallKnobTextOverlay& readout;
        const char* parameterID;
        const char* caption;
        int mode;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment;
    };

    // Elements of an initializer list are const, but their members are references, so assigning
    // through s.attachment still stores into the editor's own member.
    for (auto& s : { SmallKnob { hpfKnob, hpfReadout, ParamIds::hpfHz, "hpf", 0, hpfAttachment },
                     SmallKnob { mixKnob, mixReadout, ParamIds::globalMix, "mix", 1, mixAttachment },
                     SmallKnob { lpfKnob, lpfReadout, ParamIds::lpfHz, "lpf", 0, lpfAttachment } })
    {
        setUpSmallKnob (s.knob);
        // The shared small-knob look replaces the editor-wide one for these three knobs.
        s.knob.setLookAndFeel (&VornakWhiteSmallKnobVectorLNF::getSharedInstance());
        // The knob is attached before its readout is linked, so the readout's first repaint sees
        // the parameter's value.
        s.attachment = attachSlider (state, s.parameterID, s.knob);
        advancedPanel.addAndMakeVisible (s.knob);
        setUpKnobReadout (s.readout, s.knob, s.caption, s.mode);
    }

    for (const auto& pair : { std::pair { &hpfKnob, &hpfReadout }, std::pair { &mixKnob, &mixReadout },
                              std::pair { &lpfKnob, &lpfReadout } })
    {
        // Plain names: the sanitizer stages' compiler captures no structured bindings.
        auto* knob = pair.first;
        auto* readout = pair.second;
        // The readout follows each drag: it starts on grab, refreshes its text on every value
        // change and ends when the mouse is released.
        knob->onDragStart = [readout] { readout->beginDrag(); };
        knob->onValueChange = [readout] { readout->updateText(); };
        // endDrag receives the editor's now(), so the readout times its fade with the same clock
        // that setClock can replace.
        knob->onDragEnd = [this, readout] { readout->endDrag (now()); };
    }

    advancedPanel.addAndMakeVisible (versionLabel);
    // The version string is fixed at build time; the label only displays it and ignores clicks.
    versionLabel.setText (juce::String ("TAMBRILO v") + TAMBRILO_VERSION_STRING, juce::dontSendNotification);
    versionLabel.setFont (juce::Font (UiFonts::titleFont (16.0f)));
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);

    // The header.
    for (auto* button : { &prevPresetButton, &nextPresetButton })
    {
        // The preset arrows act on click only; they neither toggle nor take keyboard focus.
        addHeaderButton (*button, false);
        button->setLightText (true);
        button->setWantsKeyboardFocus (false);
    }
    addHeaderButton (presetNameButton, false);
    presetNameButton.setLightText (true);
    // Fires on mouse down rather than release, as a menu-style button does.
    presetNameButton.setTriggeredOnMouseDown (true);
    addHeaderButton (slotAButton, false);
    addHeaderButton (slotBButton, false);
    // Marks whichever slot the processor currently has active.
    showProcessorSlot();
    // A right click opens the state menu for slot 0 (A) or slot 1 (B), anchored to the clicked
    // button.
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (1, slotBButton); };
    addHeaderButton (advancedButton, true);
    // The toggle flips before onClick runs, so the panel opens or closes to match the new state.
    advancedButton.onClick = [this] { setAdvancedPanelOpen (advancedButton.getToggleState()); };

    // Every header button first gets full rounding. The joined pairs then lose their inner
    // corners: "<" keeps its left side, ">" its right, A its left and B its right. The name
    // between the arrows is square, so "<", name and ">" read as one bar (134..378 in the layout).
    for (auto* button : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton,
                          &advancedButton })
    {
        button->setHoverFill (true);
        button->setCornerSize (12.0f);
        button->setRoundedCorners (true, true, true, true);
    }
    presetNameButton.setCornerSize (0.0f);
    presetNameButton.setRoundedCorners (false, false, false, false);
    prevPresetButton.setRoundedCorners (true, false, false, true);
    slotAButton.setRoundedCorners (true, false, false, true);
    nextPresetButton.setRoundedCorners (false, true, true, false);
    slotBButton.setRoundedCorners (false, true, true, false);

    // Overlays: added visible, then hidden until used.
    for (auto* overlay : { &bypassOverlay, &nameFlashOverlay, &buttonFlashOverlay })
    {
        // Each overlay joins the editor before being hidden, so it already has a parent when it is
        // later shown.
        addAndMakeVisible (*overlay);
        overlay->setVisible (false);
    }
    // The bypass overlay is opaque black and lets clicks fall through to the controls beneath, yet
    // it can still hold keyboard focus.
    bypassOverlay.setFillColour (juce::Colour (0xFF000000));
    bypassOverlay.setCornerSize (0.0f);
    bypassOverlay.setInterceptsMouseClicks (false, false);
    bypassOverlay.setWantsKeyboardFocus (true);
    nameFlashOverlay.setFillColour (juce::Colour (0xFFFFFFFF));
    nameFlashOverlay.setCornerSize (0.0f);
    nameFlashOverlay.setRoundedCorners (false, false, false, false);

    // Decides from the current bypass state whether the overlay shows.
    refreshBypassVisuals();

    for (int slot = 0; slot < 2; ++slot)
    {
        // The editor's local copy of each slot's baseline and dirty flag starts empty, then is
        // filled from the processor below.
        slotHasBaseline[slot] = false;
        slotDirty[slot] = false;
        std::fill (std::begin (slotBaseline[slot]), std::end (slotBaseline[slot]), 0.0f);
    }
    syncSlotFromProcessor (0);
    syncSlotFromProcessor (1);
    // A new instance has no baseline yet (its Default is not loaded as a preset), and without one
    // the active slot never shows as modified: the processor takes it now.
    if (! slotHasBaseline[activeSlot] || ! processorRef.slotHasBaseline[activeSlot].load())
    {
        // The local flag is cleared before ensureSlotBaseline, so the case where only the
        // processor lacks a baseline is handled like both lacking one.
        storeSlotPresetName (activeSlot);
        slotHasBaseline[activeSlot] = false;
        ensureSlotBaseline (activeSlot);
    }
    refreshPresetDisplay();

    // Channel counts are read once here so the channel-mode button starts correct.
    std::tie (inputChannels, outputChannels) = readBusChannelCounts();
    refreshChannelModeButton();

    // setSize triggers resized, so every child gets its bounds here, after all of them exist.
    setSize (EditorLayout::width, EditorLayout::height);

    syncControlStates();

    // lastTick is set before the first tick so the first frame measures a near-zero interval. The
    // 16 ms timer gives about 60 frames a second, and the direct call paints a first frame without
    // waiting for it.
    lastTick = now();
    startTimer (16);
    timerCallback();
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::resized()
{
    using namespace EditorLayout;

    // Header and pedal controls use editor coordinates; the panels' children below use their
    // panel's coordinates.
    prevPresetButton.setBounds (EditorLayout::prevPresetButton);
    presetNameButton.setBounds (EditorLayout::presetNameButton);
    nextPresetButton.setBounds (EditorLayout::nextPresetButton);
    slotAButton.setBounds (EditorLayout::slotAButton);
    slotBButton.setBounds (EditorLayout::slotBButton);
    advancedButton.setBounds (EditorLayout::advancedButton);

    driveKnob.setBounds (EditorLayout::driveKnob);
    levelKnob.setBounds (EditorLayout::levelKnob);
    toneKnob.setBounds (EditorLayout::toneKnob);
    biteKnob.setBounds (EditorLayout::biteKnob);
    bypassButton.setBounds (EditorLayout::bypassButton);
    ledImage.setBounds (EditorLayout::ledImage);
    inputMeter.setBounds (EditorLayout::inputMeter);
    outputMeter.setBounds (EditorLayout::outputMeter);
    inputFader.setBounds (EditorLayout::inputFader);
    outputFader.setBounds (EditorLayout::outputFader);
    panelToggleHitbox.setBounds (EditorLayout::panelToggleHitbox);

    infoPanel.setBounds (EditorLayout::infoPanel);
    manualButton.setBounds (EditorLayout::manualButton);
    websiteButton.setBounds (EditorLayout::websiteButton);
    shortcutsButton.setBounds (EditorLayout::shortcutsButton);

    advancedPanel.setBounds (EditorLayout::advancedPanel);
    channelModeButton.setBounds (EditorLayout::channelModeButton);
    limiterModeButton.setBounds (EditorLayout::limiterModeButton);
    phaseButton.setBounds (EditorLayout::phaseButton);
    delayControl.setBounds (EditorLayout::delayControl);
    filterPositionButton.setBounds (EditorLayout::filterPositionButton);
    hpfKnob.setBounds (EditorLayout::hpfKnob);
    mixKnob.setBounds (EditorLayout::mixKnob);
    lpfKnob.setBounds (EditorLayout::lpfKnob);
    hpfReadout.setBounds (EditorLayout::hpfReadout);
    mixReadout.setBounds (EditorLayout::mixReadout);
    lpfReadout.setBounds (EditorLayout::lpfReadout);
    versionLabel.setBounds (EditorLayout::versionLabel);

    // The overlay covers everything below the header. With the 512 x 528 layout this is (0, 64,
    // 512, 464), and jmax keeps the height at 0 if the editor were shorter than the header.
    bypassOverlay.setBounds (0, headerHeight, getWidth(), juce::jmax (getHeight() - headerHeight, 0));

    // Stacking is restored after layout: meters stay behind their faders and the overlays stay on
    // top.
    inputMeter.toBehind (&inputFader);
    outputMeter.toBehind (&outputFader);
    bringOverlaysToFront();
}

void GlimorTambriloAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The picture is twice the editor's size, so it stays sharp up to 200 %.
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

// One source is shared by the editor's clock and every animated child, so fades, meters and
// flashes advance together.
void GlimorTambriloAudioProcessorEditor::setClock (vornak::ui::MillisecondClock::Source source)
{
    clock.setSource (source);

    for (auto* overlay : { &bypassOverlay, &nameFlashOverlay, &buttonFlashOverlay })
        overlay->setClock (source);

    for (auto* fader : { &inputFader, &outputFader })
        fader->setClock (source);

    for (auto* meter : { &inputMeter, &outputMeter })
        meter->setClock (source);

    for (auto* button : { &prevPresetButton, &presetNameButton, &nextPresetButton, &slotAButton, &slotBButton,
                          &advancedButton, &channelModeButton, &limiterModeButton, &phaseButton,
                          &filterPositionButton, &manualButton, &websiteButton, &shortcutsButton })
        button->setClock (source);

    panelToggleHitbox.setClock (source);
    delayControl.setClock (source);
}
