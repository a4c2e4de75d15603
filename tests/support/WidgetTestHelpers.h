#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace testing_support
{
// A millisecond counter that only moves when the test says so.
struct ManualClock
{
    juce::uint32 now = 0;

    std::function<juce::uint32()> source()
    {
        return [this] { return now; };
    }
};

// A mouse event as the framework would hand it to the component, at a local position.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1,
                                 juce::Point<float> downPosition = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                             clicks, false);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys leftWithShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys leftWithAlt { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };

// The component painted at scale 1 onto a transparent image.
inline juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Channel-wise distance between two colours, alpha included.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) + std::abs ((int) a.getGreen() - (int) b.getGreen())
         + std::abs ((int) a.getBlue() - (int) b.getBlue()) + std::abs ((int) a.getAlpha() - (int) b.getAlpha());
}

// Counts what a host would see of one parameter: gesture begins and ends, in order, and
// whether a gesture was ever opened inside another.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++valueChanges; }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            ++begins;
            nested = nested || open > 0;
            ++open;
        }
        else
        {
            ++ends;
            endedWithoutBegin = endedWithoutBegin || open == 0;
            open = juce::jmax (0, open - 1);
        }
    }

    bool balanced() const noexcept { return begins == ends && ! nested && ! endedWithoutBegin; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, open = 0, valueChanges = 0;
    bool nested = false, endedWithoutBegin = false;
};

// Sends mouse events through a real window's peer, as the operating system would, so the
// framework's own click counting and event order apply.
struct PeerMouse
{
    explicit PeerMouse (juce::Component& window) : peer (window.getPeer()) {}

    void send (juce::Point<float> p, juce::ModifierKeys mods, int advanceMs)
    {
        time += advanceMs;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time);
    }

    void click (juce::Point<float> p, juce::ModifierKeys buttons = leftButton, int gapBeforeMs = 500)
    {
        send (p, buttons.withoutMouseButtons(), gapBeforeMs);
        send (p, buttons, 1);
        send (p, buttons.withoutMouseButtons(), 40);
    }

    void doubleClick (juce::Point<float> p, juce::ModifierKeys buttons = leftButton)
    {
        click (p, buttons);
        click (p, buttons, 60);
    }

    juce::ComponentPeer* peer;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace testing_support
