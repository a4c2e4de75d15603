#pragma once

#include "Canvas.h"

// The painters of the five images. Every length is in editor pixels; each image
// is painted at twice that size. The background and the control images share the
// sizes below so that a control lands exactly on what the background drew for it.
namespace artwork
{
namespace palette
{
const juce::Colour darkest { 0xff1c1c1c };
const juce::Colour dark { 0xff2d2d2d };
const juce::Colour mid { 0xff383838 };
const juce::Colour midGrey { 0xff4c4c4c };
const juce::Colour lightGrey { 0xffe6e7e8 };
const juce::Colour lightText { 0xfff2f0e9 };
const juce::Colour accent { 0xffd368ac };
const juce::Colour lightAccent { 0xffdc91c2 };
const juce::Colour meterRed { 0xffc01c2c };
} // namespace palette

namespace geometry
{
constexpr float pixelsPerUnit = 2.0f;

constexpr float knobRadius = 31.0f;           // metal knob in its 80 x 80 box
constexpr float knobScaleRadius = 36.5f;      // the printed dots around it
constexpr float whiteKnobRadius = 28.0f;      // white knob in its 64 x 64 box
constexpr float ledLensRadius = 8.5f;
constexpr float ledBezelRadius = 12.5f;
constexpr float footswitchWasherRadius = 23.0f;
} // namespace geometry

void paintBackground (Canvas& canvas);
void paintOdKnob (Canvas& canvas, juce::Point<float> centre);
void paintWhiteKnob (Canvas& canvas, juce::Point<float> centre);
void paintLitLed (Canvas& canvas, juce::Point<float> centre);
void paintLedSocket (Canvas& canvas, juce::Point<float> centre);
void paintFootswitch (Canvas& canvas, juce::Point<float> centre, bool pressed);

// The five images at their shipped pixel sizes.
struct ArtworkSet
{
    juce::Image background, led, footswitch, odKnob, whiteKnob;
};

ArtworkSet renderArtwork();

// A 1x picture of the editor made of the artwork and rough stand-ins for the
// controls, for looking at the result; nothing of it ships.
juce::Image renderPreview (const ArtworkSet& art);
} // namespace artwork
