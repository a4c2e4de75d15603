#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small knobs of the "+" panel: a light disc with a dark dot, drawn as vectors so
// they stay crisp at every interface scale. One instance serves every editor of the module.
class VornakWhiteSmallKnobVectorLNF : public juce::LookAndFeel_V4
{
public:
    VornakWhiteSmallKnobVectorLNF() = default;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    struct Geometry
    {
        juce::Rectangle<float> body;
        juce::Rectangle<float> dot;
        float pointerAngle = 0.0f;
    };

    // The disc fills the largest centred square; the dot sits at 0.625 of the radius, and the
    // middle of the rotary range points straight up whatever the start and end angles are.
    static Geometry computeGeometry (int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                                     float rotaryEndAngle) noexcept;

    static constexpr juce::uint32 bodyArgb = 0xFFE6E7E8;
    static constexpr juce::uint32 dotArgb = 0xFF2D2D2D;

    // The module's one instance, built on first use and destroyed when the module unloads.
    // It outlives every editor; no component may still use it at unload.
    static VornakWhiteSmallKnobVectorLNF& getSharedInstance() noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornakWhiteSmallKnobVectorLNF)
};
