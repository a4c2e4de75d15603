#pragma once

#include "TestHelpers.h"
#include "WidgetTestHelpers.h"

#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/editor/GlimorTambriloAudioProcessorEditor.h"

#include <memory>

namespace testing_support
{
// A processor in a fresh home folder and its editor, on screen in a window of its own as a host
// shows it, with the editor's animations on a clock the test moves.
struct EditorHarness
{
    explicit EditorHarness (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Undefined,
                            bool onScreen = true)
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
            editor->setTopLeftPosition (60, 60);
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

    // A key as the host delivers it: through the window's peer to the focused component.
    bool pressKey (const juce::KeyPress& key)
    {
        if (auto* peer = editor->getPeer())
            return peer->handleKeyPress (key);
        return false;
    }

    ScopedTempHome home;
    ManualClock clock;
    std::unique_ptr<GlimorTambriloAudioProcessor> processor;
    std::unique_ptr<GlimorTambriloAudioProcessorEditor> editor;
};
} // namespace testing_support
