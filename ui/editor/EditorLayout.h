#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's fixed layout, in pixels of the unscaled 512 x 528 window; panel children are in
// their panel's coordinates. The background artwork is painted around these rectangles.
namespace EditorLayout
{
using R = juce::Rectangle<int>;

inline constexpr int width = 512;
inline constexpr int height = 528;
inline constexpr int headerHeight = 64;

inline const R driveKnob { 160, 112, 80, 80 };
inline const R levelKnob { 272, 112, 80, 80 };
inline const R toneKnob { 160, 224, 80, 80 };
inline const R biteKnob { 272, 224, 80, 80 };
inline const R bypassButton { 232, 416, 48, 48 };
inline const R ledImage { 224, 352, 64, 64 };
inline const R inputMeter { 64, 176, 8, 176 };
inline const R outputMeter { 440, 176, 8, 176 };
inline const R inputFader { 28, 146, 80, 298 };
inline const R outputFader { 404, 146, 80, 298 };
inline const R panelToggleHitbox { 16, 0, 128, 64 };
inline const R infoPanel { 8, 72, 240, 288 };
inline const R advancedPanel { 256, 72, 240, 344 };

// Header chain: "<", the name, ">", a gap of 8, "A", "B", a gap of 8, "+".
inline const R prevPresetButton { 134, 15, 34, 34 };
inline const R presetNameButton { 168, 15, 176, 34 };
inline const R nextPresetButton { 344, 15, 34, 34 };
inline const R slotAButton { 386, 15, 34, 34 };
inline const R slotBButton { 420, 15, 34, 34 };
inline const R advancedButton { 462, 15, 34, 34 };

// Inside the info panel.
inline const R manualButton { 56, 152, 128, 32 };
inline const R websiteButton { 56, 192, 128, 32 };
inline const R shortcutsButton { 56, 232, 128, 32 };

// Inside the "+" panel.
inline const R channelModeButton { 56, 24, 128, 32 };
inline const R limiterModeButton { 56, 64, 128, 32 };
inline const R phaseButton { 56, 104, 60, 32 };
inline const R delayControl { 124, 104, 60, 32 };
inline const R filterPositionButton { 56, 144, 128, 32 };
inline const R hpfKnob { 16, 200, 64, 64 };
inline const R mixKnob { 88, 200, 64, 64 };
inline const R lpfKnob { 160, 200, 64, 64 };
inline const R hpfReadout { 16, 272, 64, 16 };
inline const R mixReadout { 88, 272, 64, 16 };
inline const R lpfReadout { 160, 272, 64, 16 };
inline const R versionLabel { 16, 304, 208, 16 };
} // namespace EditorLayout
