#include "InteractiveSlider.h"

InteractiveSlider::InteractiveSlider()
{
    setTextBoxIsEditable (false);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& event)
{
    // Chosen at every event, so pressing or releasing Shift mid-drag rescales the whole
    // distance dragged so far: the framework measures from the press.
    setMouseDragSensitivity (event.mods.isShiftDown() ? fineDragPixels : normalDragPixels);
    juce::Slider::mouseDrag (event);
}

void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    juce::Slider::mouseDoubleClick (event);
}

void InteractiveSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
}
