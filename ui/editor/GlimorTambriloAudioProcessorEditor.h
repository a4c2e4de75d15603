#pragma once

#include "EditorControlStates.h"
#include "PresetList.h"

#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/toolkit/AaxAutomation.h"
#include "ui/toolkit/AnimationTime.h"
#include "ui/toolkit/BarButton.h"
#include "ui/toolkit/EphemeralOverlay.h"
#include "ui/toolkit/IOVerticalSlider.h"
#include "ui/toolkit/InfoPanel.h"
#include "ui/toolkit/InteractiveSlider.h"
#include "ui/toolkit/ModalOverlayOwner.h"
#include "ui/toolkit/MsDelayForPhaseControl.h"
#include "ui/toolkit/PhatLookAndFeel.h"
#include "ui/toolkit/SimpleVUMeter.h"
#include "ui/toolkit/SmallKnobTextOverlay.h"
#include "ui/toolkit/TeardownLock.h"
#include "ui/toolkit/ToggleImageButton.h"
#include "ui/toolkit/TransparentCalloutLookAndFeel.h"
#include "ui/toolkit/UiFonts.h"
#include "ui/toolkit/UiShortcuts.h"
#include "ui/toolkit/VornakPanelToggleHitboxButton.h"
#include "ui/toolkit/YabGlobalLNF.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class InfoKeyListener;

// The plug-in window: the pedal with its knobs, footswitch and LED, the input and output
// faders over their meters, the header with preset navigation and the A and B slots, the
// info panel behind the brand corner and the "+" panel with the advanced controls, and the
// in-window dialogs. A fixed 512 x 528 layout; the scaling wrapper around it does the rest.
// Message thread, except that hosts may delete it on another thread (see the destructor).
class GlimorTambriloAudioProcessorEditor : private vornak::ui::TeardownLock,
                                           public yabAaxAutomation::Editor,
                                           public juce::Button::Listener,
                                           public juce::ChangeListener,
                                           public juce::AsyncUpdater,
                                           public juce::Timer,
                                           public juce::ComponentListener,
                                           public vornak::ui::ModalOverlayOwner
{
public:
    // Names the shortcut switch's flag file and the editors that follow it.
    static constexpr const char* productName = "TAMBRILO";

    explicit GlimorTambriloAudioProcessorEditor (GlimorTambriloAudioProcessor& processor);
    ~GlimorTambriloAudioProcessorEditor() override;

    //==============================================================================
    // Framework overrides.
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

    //==============================================================================
    // Control sync and animation.
    void advanceAnimations (juce::uint32 nowMs);
    void syncControlStates();
    void cacheParameters();
    void refreshChannelModeButton();
    void refreshFilterAndPhaseButtons();
    void refreshLimiterButton();
    void refreshShortcutsButton();
    void bringOverlaysToFront();
    void flashComponent (juce::Component& target, float alpha, int repeats = 1);
    void flashSlotButton (int slot);
    void refreshBypassVisuals();
    // The top dialog host back above everything, focused unless focus is already inside it.
    void bringTopModalToFront();

    // Tests drive the editor's animations on a clock of their own; it is handed on to every
    // animated child as well.
    void setClock (vornak::ui::MillisecondClock::Source source);
    juce::uint32 now() const { return clock.now(); }
    // The same for the dialogs' fades, handed to each dialog host as it is pushed.
    void setDialogClock (std::function<double()> source) { dialogClock = std::move (source); }

    //==============================================================================
    // Header, panels, commands and keyboard shortcuts.
    enum class EditorCommand
    {
        toggleAdvancedPanel = 65233,
        switchSlot = 65234,
        toggleBypass = 65235,
        copySlotToOther = 65236,
        togglePresetBrowser = 65242,
        nextPreset = 65243,
        previousPreset = 65244
    };

    void toggleInfoPanel();
    void setAdvancedPanelOpen (bool open);
    void setGlobalMouseCloserActive (bool active);
    bool isClickOutsideInfoPanel (juce::Point<int> screenPosition) const;
    void releaseHeaderHoverLocks();
    void settleHeaderHover();
    void flipShortcutsSwitch();

    // Where MANUAL and WEBSITE go; tests put their own launcher here. Only https addresses
    // are ever handed on.
    std::function<bool (const juce::URL&)> launchUrl;
    bool openWebPage (const juce::String& address);

    //==============================================================================
    // A/B slots and the state menu.
    void activateSlot (int slot);
    // The editor's active slot and the A and B buttons follow the processor's.
    void showProcessorSlot();
    void copyActiveSlotToOther();
    void copySlotToOther (int from);
    void showStateMenu (int slot, juce::Component& anchor);
    void closeStateMenu();
    bool copySlotStateToClipboard (int slot);
    bool pasteStateIntoSlot (int slot);
    void refreshSlot (int slot);
    bool syncSlotFromProcessor (int slot);
    void ensureSlotBaseline (int slot);

    //==============================================================================
    // Preset list, browser and flows.
    void rescanPresets();
    PresetGroups groupPresetEntries() const;
    juce::String pickDefaultPresetName();
    void storeSlotPresetName (int slot);
    void refreshPresetDisplay();
    void openPresetBrowser();
    void closePresetBrowser();
    void togglePresetBrowser();
    bool isPresetBrowserReopenBlocked() const;
    void blockPresetBrowserReopen();
    // Puts the box back at the editor's point, for when it has moved itself after showing.
    static void placePresetBrowser (juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> editor,
                                    juce::Component::SafePointer<juce::CallOutBox> box,
                                    juce::Component::SafePointer<YabDialog::PresetCalloutContent> content,
                                    juce::Point<int> topLeftInEditor);
    void stepPreset (int direction);

    void loadPreset (const juce::String& name);
    void showSavePresetDialog();
    static void onPresetNameEntered (juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> editor,
                                     int result, const juce::String& name);
    void savePresetNamed (const juce::String& name);
    void deleteCurrentPreset();
    // name: the preset the question was asked about.
    static void onDeletePresetConfirmed (juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> editor,
                                         int result, const juce::String& name);
    void showMessage (const juce::String& title, const juce::String& message);

    //==============================================================================
    // The stack of in-window dialogs.
    void pushModalOverlay (std::unique_ptr<juce::Component> overlay) override;
    void dismissModalOverlay (juce::Component* overlay) override;
    static void dismissModalOverlay (juce::Component* editor, juce::Component* overlay);
    void removeModalOverlay (juce::Component* overlay);
    void updateModalState();

    //==============================================================================
    // Nested: closes the info panel on a click anywhere the framework sees one.
    class VornakGlobalMouseCloser : public juce::MouseListener
    {
    public:
        explicit VornakGlobalMouseCloser (GlimorTambriloAudioProcessorEditor& e) : editor (&e) {}
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> editor;
    };

    // The shared click-outside rule of the editor's and the closer's mouseDown; false once the
    // click has been handled (or seen before), true when it may go on.
    bool handleClickOutsideInfoPanel (const juce::MouseEvent& event);

    //==============================================================================
    // Components and state, in construction order; public so that tests can reach them.

    // Whatever the editor and its dialogs draw in a nameless font uses the embedded faces
    // while any editor of the plug-in is open.
    YabGlobalLNF::ScopedDefault typefaceMapping;

    juce::String slotPresetNames[2] { defaultPresetName, defaultPresetName };
    int activeSlot = 0;
    bool slotDirty[2] { false, false };
    float slotBaseline[2][ParamIds::numTracked] {};
    bool slotHasBaseline[2] { false, false };
    juce::RangedAudioParameter* slotParams[ParamIds::numTracked] {};
    juce::RangedAudioParameter* bypassParam = nullptr;
    juce::RangedAudioParameter* filterParam = nullptr;
    juce::RangedAudioParameter* phaseParam = nullptr;
    juce::RangedAudioParameter* channelModeParam = nullptr;
    juce::RangedAudioParameter* limiterParam = nullptr;
    juce::AudioParameterChoice* limiterChoiceParam = nullptr;
    juce::RangedAudioParameter* delayParam = nullptr;
    bool cachedBypass = false, cachedFilter = false, cachedPhase = false, cachedChannelMode = false;
    int cachedLimiterIndex = -1;

    GlimorTambriloAudioProcessor& processorRef;
    PhatLookAndFeel phatLookAndFeel;
    juce::Image backgroundImage;
    PresetManager* presetManager = nullptr;
    std::vector<PresetEntry> presetEntries;
    bool presetListLoaded = false;
    std::map<juce::String, bool> folderExpanded;
    std::atomic<bool> changePending { false };
    int inputChannels = -1, outputChannels = -1;
    yabUiShortcuts::Subscription shortcutSubscription;
    juce::uint32 lastTick = 0;
    std::vector<std::unique_ptr<juce::Component>> modalOverlays;
    int modalCount = 0;
    juce::Component::SafePointer<juce::Component> topModal;
    juce::Image ledBitmap, toggleBitmap;
    juce::ImageComponent ledImage;
    InteractiveSlider driveKnob, levelKnob, toneKnob, biteKnob;
    bool audioActive = true;
    IOVerticalSlider inputFader { "IN" }, outputFader { "OUT" };
    SimpleVUMeter inputMeter, outputMeter;
    ToggleImageButton bypassButton { "bypassOn" };
    BarButton presetNameButton { "Default", juce::Font (UiFonts::bodyFont (17.0f)) };
    BarButton prevPresetButton { "<", juce::Font (UiFonts::bodyFont (18.0f)) };
    BarButton nextPresetButton { ">", juce::Font (UiFonts::bodyFont (18.0f)) };
    BarButton slotAButton { "A", juce::Font (UiFonts::bodyFont (18.0f)) };
    BarButton slotBButton { "B", juce::Font (UiFonts::bodyFont (18.0f)) };
    BarButton advancedButton { "+", juce::Font (UiFonts::bodyFont (23.0f)) };
    BarButton channelModeButton { "STEREO", juce::Font (UiFonts::bodyFont (15.0f)) };
    BarButton limiterModeButton { "SAFE", juce::Font (UiFonts::bodyFont (15.0f)) };
    BarButton phaseButton { "PH 0", juce::Font (UiFonts::bodyFont (15.0f)) };
    MsDelayForPhaseControl delayControl;
    BarButton filterPositionButton { "FILTERS: POST", juce::Font (UiFonts::bodyFont (15.0f)) };

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> driveAttachment, levelAttachment,
        toneAttachment, biteAttachment, inputGainAttachment, outputGainAttachment, hpfAttachment, lpfAttachment,
        mixAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment, polarityAttachment,
        filterPositionAttachment, channelModeAttachment;

    juce::Component::SafePointer<juce::CallOutBox> presetBrowser, stateMenuBox;
    juce::uint32 presetBrowserReopenMs = 0;
    std::unique_ptr<InfoKeyListener> keyListener;
    std::shared_ptr<TransparentCalloutLookAndFeel> calloutLookAndFeel;
    std::unique_ptr<VornakHitboxLNF> hitboxLookAndFeel;
    // Read by entry points that may run on another thread (the close paths, the change listener).
    std::atomic<bool> shuttingDown { false };
    InfoPanel infoPanel;
    VornakPanelToggleHitboxButton panelToggleHitbox;
    InfoPanel advancedPanel;
    BarButton manualButton { "MANUAL", juce::Font (UiFonts::bodyFont (15.0f)) };
    BarButton websiteButton { "WEBSITE", juce::Font (UiFonts::bodyFont (15.0f)) };
    BarButton shortcutsButton { "SHORTCUTS", juce::Font (UiFonts::bodyFont (15.0f)) };
    VornakGlobalMouseCloser globalMouseCloser { *this };
    juce::uint32 lastOutsideClickMs = 0;
    juce::Point<int> lastOutsideClickPos;
    bool globalMouseCloserActive = false;
    InteractiveSlider hpfKnob, mixKnob, lpfKnob;
    SmallKnobTextOverlay hpfReadout, mixReadout, lpfReadout;
    EphemeralOverlay bypassOverlay, nameFlashOverlay, buttonFlashOverlay;
    bool bypassOverlayShown = false;
    juce::Label versionLabel;
    juce::ComponentAnimator animator;

    vornak::ui::MillisecondClock clock;
    std::function<double()> dialogClock;

    //==============================================================================
    // Small construction helpers.
    static std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
        attachSlider (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::Slider& slider);
    static std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>
        attachButton (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::Button& button);
    void setUpBigKnob (InteractiveSlider& knob);
    static void setUpSmallKnob (InteractiveSlider& knob);
    void setUpKnobReadout (SmallKnobTextOverlay& readout, InteractiveSlider& target, const juce::String& caption, int mode);
    void addHeaderButton (BarButton& button, bool togglesOnClick);
    static std::unique_ptr<VornakHitboxLNF> makeHitboxLookAndFeel();

    // The bus channel counts of the processor's current layout: 0 where a bus is missing.
    std::pair<int, int> readBusChannelCounts() const;

private:
    // Off the message thread (and without its lock) a call is posted there instead, unless the
    // editor is closing: true when it was posted or dropped and the caller must stop.
    bool postToMessageThreadIfNeeded (void (GlimorTambriloAudioProcessorEditor::*method)());
    // The three preset buttons leave the full hover the open browser held them at.
    void unlockHeaderHover();
    // The mirror of one slot takes the processor's baseline, modified flag and baseline flag.
    void copySlotRecordFromProcessor (int slot);
    void showBypassLayer (bool bypassed);

    void detachWidgetCallbacks();
    void deleteAttachments();
    void shutdownWidgets();

    friend struct EditorTeardownTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlimorTambriloAudioProcessorEditor)
};
