#include "VornakWhiteSmallKnobVectorLNF.h"

namespace
{
// Built at module load, destroyed at unload (also when a host dlcloses the module). Safe
// there because neither end touches the framework's singletons: the constructor only fills
// colour tables, and the destructor finds no weak references left, since every component
// that used it belonged to an editor that is gone by then.
VornakWhiteSmallKnobVectorLNF sharedSmallKnobLookAndFeel;
} // namespace

VornakWhiteSmallKnobVectorLNF& VornakWhiteSmallKnobVectorLNF::getSharedInstance() noexcept
{
    return sharedSmallKnobLookAndFeel;
}

VornakWhiteSmallKnobVectorLNF::Geometry VornakWhiteSmallKnobVectorLNF::computeGeometry (int x, int y, int width,
                                                                                        int height, float sliderPos,
                                                                                        float rotaryStartAngle,
                                                                                        float rotaryEndAngle) noexcept
{
    const auto d = (float) juce::jmin (width, height);
    const auto cx = (float) x + (float) width / 2.0f;
    const auto cy = (float) y + (float) height / 2.0f;
    const auto r = d / 2.0f;

    Geometry geometry;
    geometry.body = { cx - r, cy - r, d, d };

    // Measured from the middle of the range, turned so that middle points up (y grows downwards).
    geometry.pointerAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle)
                          - (rotaryStartAngle + rotaryEndAngle) / 2.0f - 1.5707964f;

    const auto t = r / 8.0f;
    const auto distance = 0.625f * r;
    geometry.dot = { cx + distance * std::cos (geometry.pointerAngle) - t,
                     cy + distance * std::sin (geometry.pointerAngle) - t,
                     2.0f * t,
                     2.0f * t };
    return geometry;
}

void VornakWhiteSmallKnobVectorLNF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                      juce::Slider&)
{
    const auto geometry = computeGeometry (x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle);

    g.setColour (juce::Colour (bodyArgb));
    g.fillEllipse (geometry.body);

    g.setColour (juce::Colour (dotArgb));
    g.fillEllipse (geometry.dot);
}
