#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary control of the pedal and the "+" panel: a framework slider without a text
// box whose drag gets finer while Shift is held.
class InteractiveSlider : public juce::Slider
{
public:
    InteractiveSlider();

    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // Pixels of mouse travel for a full-range drag, without and with Shift.
    int normalDragPixels = 500;
    int fineDragPixels = 4000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};
