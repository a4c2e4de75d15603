#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The caption above a small knob. While the knob is dragged, and for 1.5 s after, it shows
// the knob's value instead, then fades back to the caption over 250 ms. Time comes in
// through endDrag and tick (the framework's millisecond counter; it may wrap).
class SmallKnobTextOverlay : public juce::Component
{
public:
    enum State
    {
        idle = 0,
        dragging = 1,
        holding = 2,
        fadingOut = 3
    };

    static constexpr juce::uint32 holdMs = 1500;
    static constexpr float fadeMs = 250.0f;

    SmallKnobTextOverlay();

    // The knob is watched, never owned; once it is deleted the overlay shows no value.
    void setKnob (juce::Slider* newKnob);
    juce::Slider* getKnob() const noexcept { return knob.getComponent(); }

    void setCaption (const juce::String& newCaption);
    const juce::String& getCaption() const noexcept { return caption; }

    // 1 shows the value as a percentage; anything else as a frequency.
    void setDisplayMode (int newMode);
    int getDisplayMode() const noexcept { return displayMode; }

    void beginDrag();
    void updateText();
    void endDrag (juce::uint32 nowMs);
    void tick (juce::uint32 nowMs);
    // Back to the caption at once, as when idle (a closing editor leaves nothing half-faded).
    void resetToCaption();

    juce::String formatText() const;

    int getState() const noexcept { return state; }
    float getValueAlpha() const noexcept { return valueAlpha; }
    const juce::String& getValueText() const noexcept { return valueText; }

    void paint (juce::Graphics& g) override;

private:
    juce::Component::SafePointer<juce::Slider> knob;
    juce::String caption;
    juce::String valueText;
    int displayMode = 0;
    int state = idle;
    float valueAlpha = 0.0f;
    juce::uint32 holdStartMs = 0;
    juce::uint32 fadeStartMs = 0;
    float fadeFromAlpha = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallKnobTextOverlay)
};
