#include "VornakWhiteSmallKnobVectorLNF.h"

VornakWhiteSmallKnobVectorLNF& VornakWhiteSmallKnobVectorLNF::getSharedInstance() noexcept
{
    // Built on first use rather than while the module loads: the framework's look-and-feel
    // constructors read colour constants that its own files initialise at load, in an order
    // no other file can rely on, and an instance built before them keeps zeros (a debug build
    // asserts). Destroyed when the module unloads, after every editor that used it; it
    // touches no framework singleton on the way out.
    static VornakWhiteSmallKnobVectorLNF instance;
    return instance;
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
