#pragma once

#include <juce_graphics/juce_graphics.h>

// The four typefaces carried inside the module and the font factories the widgets,
// dialogs and the editor call by role. Every factory takes a height in pixels.
namespace UiFonts
{
// Process-wide typefaces, made on first use from the embedded font files. Each call
// returns a new reference; a typeface the platform could not create is null.
juce::Typeface::Ptr montserratMediumTypeface();
juce::Typeface::Ptr montserratBoldTypeface();
juce::Typeface::Ptr montserratLightTypeface();
juce::Typeface::Ptr jostBlackTypeface();

const juce::String& montserratFamilyName();
const juce::String& montserratLightFamilyName();
const juce::String& jostFamilyName();

// Makes all four typefaces exist, whichever one a caller needs first.
void preloadTypefaces();

juce::FontOptions bodyFont (float height);
juce::FontOptions titleFont (float height);
juce::FontOptions montserratMedium (float height);
juce::FontOptions montserratBold (float height);
juce::FontOptions montserratLight (float height);
juce::FontOptions jostBlack (float height);

// The embedded typeface for a font that only carries a name: Jost for anything named
// Jost, Light/Bold/Medium Montserrat for Montserrat names, Montserrat Medium otherwise.
juce::Typeface::Ptr matchTypeface (const juce::Font& font);
} // namespace UiFonts
