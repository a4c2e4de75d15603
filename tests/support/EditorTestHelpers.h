#pragma once

#include "TestHelpers.h"
#include "WidgetTestHelpers.h"

#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/editor/GlimorTambriloAudioProcessorEditor.h"

#include <memory>
#include <vector>

namespace testing_support
{
// A processor in a fresh home folder and its editor, on screen in a window of its own as a host
// shows it, with the editor's animations on a clock the test moves.
struct EditorHarness
{
    // A second harness on screen goes beside the first (secondWindowPosition): the framework
    // hands a click to a window only where no other window lies over it.
    static inline const juce::Point<int> firstWindowPosition { 60, 60 }, secondWindowPosition { 600, 60 };

    explicit EditorHarness (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Undefined,
                            bool onScreen = true, juce::Point<int> position = firstWindowPosition)
        : windowPosition (position)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        processor = std::make_unique<GlimorTambriloAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        // As a host does before it plays: this also fills the empty A/B slots.
        processor->prepareToPlay (48000.0, 512);
        openEditor (onScreen);
    }

    ~EditorHarness()
    {
        peerMouse.reset();
        editor.reset();
        processor.reset();
    }

    void openEditor (bool onScreen = true)
    {
        editor = std::make_unique<GlimorTambriloAudioProcessorEditor> (*processor);
        clock.now = juce::Time::getMillisecondCounter();
        editor->setClock (clock.source());
        editor->lastTick = clock.now;

        if (onScreen)
        {
            editor->setTopLeftPosition (windowPosition);
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
            pumpFor (20);
        }
    }

    // One editor timer tick, ms after the last.
    void tick (juce::uint32 ms = 16)
    {
        clock.now += ms;
        editor->timerCallback();
    }

    // Ticks through a stretch of time, as the 16 ms timer would.
    void run (juce::uint32 ms)
    {
        for (juce::uint32 t = 0; t < ms; t += 16)
            tick (16);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameters.getParameter (id); }

    void setParameter (const char* id, float realValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
    }

    float parameterValue (const char* id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // The centre of a component in the editor's window, for mouse events through its peer.
    juce::Point<float> centreOf (juce::Component& c) const
    {
        return editor->getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat();
    }

    juce::Rectangle<int> boundsInEditor (juce::Component& c) const
    {
        return editor->getLocalArea (c.getParentComponent(), c.getBounds());
    }

    PeerMouse mouse() { return PeerMouse (*editor); }

    // A click on a component through the window's peer; one mouse per harness, so the clicks of
    // a test follow each other in time as a hand makes them.
    void click (juce::Component& c, juce::ModifierKeys buttons = leftButton)
    {
        if (peerMouse == nullptr || peerMouse->peer != editor->getPeer())
            peerMouse = std::make_unique<PeerMouse> (*editor);
        peerMouse->click (centreOf (c), buttons);
    }

    void clickAt (juce::Point<float> inEditor)
    {
        if (peerMouse == nullptr || peerMouse->peer != editor->getPeer())
            peerMouse = std::make_unique<PeerMouse> (*editor);
        peerMouse->click (inEditor);
    }

    // Right-clicks "A" (0) or "B" (1) and waits for its state menu.
    bool openStateMenu (int slot)
    {
        click (slot == 0 ? editor->slotAButton : editor->slotBButton, rightButton);
        return editor->stateMenuBox != nullptr;
    }

    // The open state menu's items, top to bottom; empty while none is open.
    std::vector<BarButton*> stateMenuItems() const
    {
        std::vector<BarButton*> items;
        if (auto* box = editor->stateMenuBox.getComponent())
            if (auto* menu = box->getChildComponent (0))
                for (auto* child : menu->getChildren())
                    if (auto* item = dynamic_cast<BarButton*> (child))
                        items.push_back (item);
        return items;
    }

    BarButton* stateMenuItem (const juce::String& text) const
    {
        for (auto* item : stateMenuItems())
            if (item->getButtonText() == text)
                return item;
        return nullptr;
    }

    // A key as the host delivers it: through the window's peer to the focused component.
    bool pressKey (const juce::KeyPress& key)
    {
        if (auto* peer = editor->getPeer())
            return peer->handleKeyPress (key);
        return false;
    }

    juce::Point<int> windowPosition;
    ScopedTempHome home;
    ManualClock clock;
    std::unique_ptr<PeerMouse> peerMouse;
    std::unique_ptr<GlimorTambriloAudioProcessor> processor;
    std::unique_ptr<GlimorTambriloAudioProcessorEditor> editor;
};

// A dismissed call-out box leaves on a later turn of the message loop; until then it is still
// modal and takes the clicks of every window.
inline bool waitUntilNothingIsModal (int timeoutMs = 2000)
{
    const auto done = pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                                 timeoutMs);
    // The box itself is deleted on the turn after.
    pumpFor (20);
    return done;
}

// The framework closes a call-out box by itself, on a 200 ms check, while the process is not
// the one in front, and a test process running beside this one on the same display may hold
// its keyboard focus for a moment. A check that needs a box to stay open that long repeats its
// setup until the box did: attempt returns false when the box went early, before checking.
inline bool retryWhileBoxesCloseEarly (const std::function<bool()>& attempt, int tries = 6)
{
    for (int i = 0; i < tries; ++i)
        if (attempt())
            return true;
    return false;
}

// Gives the component the keyboard focus, asking the window system again while another
// process holds it. Keys pressed before the message loop runs again go to the component.
inline bool focusNow (juce::Component& c)
{
    return pumpUntil ([&c]
    {
        c.grabKeyboardFocus();
        return c.hasKeyboardFocus (false);
    });
}

// What the editor's single button flash is doing: where, how bright, how often; empty while
// it is at rest.
struct FlashSeen
{
    juce::Rectangle<int> bounds;
    float alpha = 0.0f;
    int repeats = 0;

    static FlashSeen of (GlimorTambriloAudioProcessorEditor& e)
    {
        const auto& overlay = e.buttonFlashOverlay;
        if (! overlay.isVisible())
            return {};
        return { overlay.getBounds(), overlay.getTargetAlpha(), overlay.getRepeatsLeft() };
    }

    bool isNone() const { return bounds.isEmpty(); }
};
} // namespace testing_support
