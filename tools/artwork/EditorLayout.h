#pragma once

#include "ui/editor/EditorLayout.h"

// The controls that sit on the artwork are placed by the editor's own layout (EditorLayout, in
// editor pixels; the background is painted at twice that size): the painted background keeps
// clear of everything a control draws. Here only what the artwork adds to it.
namespace artwork::layout
{
// The framework slider's default rotary range: 7 o'clock to 5 o'clock through 12.
constexpr float knobStartAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float knobEndAngle = juce::MathConstants<float>::pi * 2.8f;

// The fader's thumb travels over the meter; its widest shadow is 1.35 x 32 pixels.
constexpr float faderThumbReach = 22.0f;
constexpr float faderMinDb = -30.0f;
constexpr float faderMaxDb = 30.0f;
} // namespace artwork::layout
