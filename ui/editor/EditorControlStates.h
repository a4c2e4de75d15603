#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class BarButton;

// The two colours the editor hands a button for the state it shows.
struct ButtonStyle
{
    juce::Colour background;
    juce::Colour text;
};

namespace EditorColours
{
inline constexpr juce::uint32 lit = 0xFFE6E7E8;
inline constexpr juce::uint32 unlit = 0xFF2D2D2D;
inline constexpr juce::uint32 accent = 0xFFD368AC;
inline constexpr juce::uint32 white = 0xFFFFFFFF;
inline constexpr juce::uint32 black = 0xFF000000;
inline constexpr juce::uint32 monoText = 0xFF8E8E8E;
inline constexpr juce::uint8 monoFillAlpha = 140;
} // namespace EditorColours

ButtonStyle makeButtonStyle (bool lit, bool darkText);
ButtonStyle toggleButtonStyle (bool on);
ButtonStyle limiterButtonStyle (int mode);
ButtonStyle shortcutButtonStyle (bool on);
void applyButtonStyle (BarButton& button, const ButtonStyle& style);

// The limiter's mode 0 (off), 1 (safe) or 2 (aggro) of a parameter, whatever its kind: a
// choice's index, otherwise its real value, rounded and limited to 0..2; 0 without it.
int limiterModeOf (const juce::RangedAudioParameter* parameter);
int getLimiterMode (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID);
// Sets a mode inside one host gesture.
void setLimiterMode (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID, int mode);
// OFF -> SAFE -> AGGRO -> OFF; returns the new mode, also when the parameter is missing.
int cycleLimiterMode (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID);

// A parameter counts as on above the middle of its range; a missing one is off.
inline bool isOn (const juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr && parameter->getValue() > 0.5f;
}
