/*
 * Pure helpers that turn a control's state into a background and text colour pair and apply it to
 * a BarButton. They also read, write and cycle the limiter's three-state parameter, working the
 * same whether that parameter is a choice or a plain ranged value.
 */
#include "EditorControlStates.h"

#include "ui/toolkit/BarButton.h"

using namespace EditorColours;

ButtonStyle makeButtonStyle (bool lit, bool darkText)
{
    // darkText picks the dark unlit colour for the text, for use on a lit background.
    return { juce::Colour (lit ? EditorColours::lit : unlit), juce::Colour (darkText ? unlit : white) };
}

ButtonStyle toggleButtonStyle (bool on)
{
    return { juce::Colour (on ? lit : unlit), juce::Colour (white) };
}

ButtonStyle limiterButtonStyle (int mode)
{
    // Mode 1 shows a lit background with white text, and mode 2 a lit background with dark text.
    // Mode 0 or any out-of-range value shows unlit.
    switch (mode)
    {
        case 1: return { juce::Colour (lit), juce::Colour (white) };
        case 2: return { juce::Colour (lit), juce::Colour (unlit) };
        default: return { juce::Colour (unlit), juce::Colour (white) };
    }
}

ButtonStyle shortcutButtonStyle (bool on)
{
    return { juce::Colour (on ? accent : unlit), juce::Colour (white) };
}

void applyButtonStyle (BarButton& button, const ButtonStyle& style)
{
    button.setCustomColours (style.background, style.text);
    button.repaint();
}

int limiterModeOf (const juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return 0;

    const auto mode = [parameter]
    {
        if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameter))
            return choice->getIndex();

        // A non-choice parameter is rounded: a real value of 1.6 reads as mode 2.
        return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
    }();

    return juce::jlimit (0, 2, mode);
}

int getLimiterMode (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID)
{
    return limiterModeOf (apvts.getParameter (parameterID));
}

void setLimiterMode (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID, int mode)
{
    if (auto* parameter = apvts.getParameter (parameterID))
    {
        // The mode is clamped before conversion, so 5 is stored as 2; begin and end wrap the write
        // as one host gesture.
        const auto normalised = parameter->convertTo0to1 ((float) juce::jlimit (0, 2, mode));
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
}

int cycleLimiterMode (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID)
{
    // (2 + 1) % 3 wraps AGGRO back to OFF.
    const auto next = (getLimiterMode (apvts, parameterID) + 1) % 3;
    setLimiterMode (apvts, parameterID, next);
    return next;
}
