#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The fifteen automatable parameters and the conversions between their values and texts.
namespace TambriloParameters
{
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Lenient number reader shared by the float parameters' text-to-value functions.
float parseNumericText (const juce::String& text);

juce::NormalisableRange<float> makeHpfRange();
juce::NormalisableRange<float> makeLpfRange();

juce::String boolToText (bool value);
bool textToBool (const juce::String& text);

juce::String gainToText (float value);       // "-3.50 dB"
juce::String delayToText (float value);      // "1.25 ms"
juce::String mixToText (float value);        // "37%"
float textToMix (const juce::String& text);

juce::String hpfToText (float value);
float textToHpf (const juce::String& text);
juce::String lpfToText (float value);
float textToLpf (const juce::String& text);

inline constexpr float hpfOffValue = 0.0f;
inline constexpr float lpfOffValue = 20001.0f;
inline bool isHpfOff (float hz) noexcept { return std::round (hz) < 10.0f; }
inline bool isLpfOff (float hz) noexcept { return std::round (hz) > 20000.0f; }
} // namespace TambriloParameters

using TambriloParameters::createParameterLayout;
using TambriloParameters::parseNumericText;
