#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor puts the controls that sit on the artwork, in editor pixels
// (the background is painted at twice this size). These mirror the editor's own
// layout: the painted background keeps clear of everything a control draws.
namespace artwork::layout
{
constexpr int editorWidth = 512;
constexpr int editorHeight = 528;
constexpr float headerHeight = 64.0f;   // the bypass shade covers everything below

using Rect = juce::Rectangle<float>;

inline const Rect driveKnob { 160.0f, 112.0f, 80.0f, 80.0f };
inline const Rect levelKnob { 272.0f, 112.0f, 80.0f, 80.0f };
inline const Rect toneKnob { 160.0f, 224.0f, 80.0f, 80.0f };
inline const Rect biteKnob { 272.0f, 224.0f, 80.0f, 80.0f };

inline const Rect led { 224.0f, 352.0f, 64.0f, 64.0f };
inline const Rect footswitch { 232.0f, 416.0f, 48.0f, 48.0f };

inline const Rect inputFader { 28.0f, 146.0f, 80.0f, 298.0f };
inline const Rect outputFader { 404.0f, 146.0f, 80.0f, 298.0f };
inline const Rect inputMeter { 64.0f, 176.0f, 8.0f, 176.0f };
inline const Rect outputMeter { 440.0f, 176.0f, 8.0f, 176.0f };

inline const Rect logoHitbox { 16.0f, 0.0f, 128.0f, 64.0f };

inline const Rect prevPresetButton { 134.0f, 15.0f, 34.0f, 34.0f };
inline const Rect presetNameButton { 168.0f, 15.0f, 176.0f, 34.0f };
inline const Rect nextPresetButton { 344.0f, 15.0f, 34.0f, 34.0f };
inline const Rect slotAButton { 386.0f, 15.0f, 34.0f, 34.0f };
inline const Rect slotBButton { 420.0f, 15.0f, 34.0f, 34.0f };
inline const Rect advancedButton { 462.0f, 15.0f, 34.0f, 34.0f };

// The framework slider's default rotary range: 7 o'clock to 5 o'clock through 12.
constexpr float knobStartAngle = juce::MathConstants<float>::pi * 1.2f;
constexpr float knobEndAngle = juce::MathConstants<float>::pi * 2.8f;

// The fader's thumb travels over the meter; its widest shadow is 1.35 x 32 pixels.
constexpr float faderThumbReach = 22.0f;
constexpr float faderMinDb = -30.0f;
constexpr float faderMaxDb = 30.0f;
} // namespace artwork::layout
