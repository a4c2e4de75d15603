#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel: draws a rotary slider as one of the embedded knob bitmaps,
// turned to the slider's position, and maps fonts to the embedded typefaces.
class PhatLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Loads both knob bitmaps from the embedded resources.
    PhatLookAndFeel();
    // Takes the two bitmaps as given; an invalid image is treated as one that failed to load.
    PhatLookAndFeel (juce::Image odKnob, juce::Image whiteKnob);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // The bitmap a slider is drawn with: the white knob when its "knob_image" property is
    // "glimor_white" and that image loaded, else the overdrive knob (which may be invalid).
    const juce::Image& chooseKnobImage (const juce::Slider& slider) const;

    // Rotation about the image centre, then the largest uniform scale that fits the area,
    // centred in it.
    static juce::AffineTransform knobTransform (int imageWidth, int imageHeight, int x, int y, int width,
                                                int height, float angle);

    const juce::Image odKnobImage;
    const juce::Image whiteKnobImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhatLookAndFeel)
};
