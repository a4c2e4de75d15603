/*
 * Builds the four embedded typefaces lazily, each once per process in a function-local static, and
 * turns them into FontOptions for each role. Every factory goes through makeFont, which preloads
 * all typefaces. makeFont swaps the family name for the real typeface when one exists and sets
 * whether missing glyphs may come from other fonts. matchTypeface maps a font known only by name
 * back to one of the embedded typefaces.
 */
#include "UiFonts.h"

#include <BinaryData.h>

namespace UiFonts
{
namespace
{
// Holds one reference for the life of the process so the typeface is made once.
struct TypefaceHolder
{
    TypefaceHolder (const char* data, int size)
        : typeface (juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
    {
    }

    juce::Typeface::Ptr typeface;
};

// getTypeface is one of the four accessors. The family and style are used only when it returns
// null, leaving a font of that name to be found on the platform.
juce::FontOptions makeFont (const juce::String& family, float height, int styleFlags,
                            juce::Typeface::Ptr (*getTypeface)(), bool fallbackEnabled)
{
    preloadTypefaces();

    const auto typeface = getTypeface();
    auto options = juce::FontOptions (family, height, styleFlags);

    // withTypeface takes name and style from the typeface and wants them cleared first.
    if (typeface != nullptr)
        options = options.withName ({}).withStyle ({}).withTypeface (typeface);

    // Body, title and Jost fonts turn fallback off; the montserrat* factories turn it on.
    return options.withFallbackEnabled (fallbackEnabled);
}
} // namespace

juce::Typeface::Ptr montserratMediumTypeface()
{
    // A function-local static is initialised once even when threads race on the first call, so
    // each typeface is created once.
    static const TypefaceHolder holder { BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize };
    return holder.typeface;
}

juce::Typeface::Ptr montserratBoldTypeface()
{
    static const TypefaceHolder holder { BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize };
    return holder.typeface;
}

juce::Typeface::Ptr montserratLightTypeface()
{
    static const TypefaceHolder holder { BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize };
    return holder.typeface;
}

juce::Typeface::Ptr jostBlackTypeface()
{
    static const TypefaceHolder holder { BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize };
    return holder.typeface;
}

const juce::String& montserratFamilyName()
{
    static const juce::String name { "Montserrat" };
    return name;
}

const juce::String& montserratLightFamilyName()
{
    static const juce::String name { "Montserrat Light" };
    return name;
}

const juce::String& jostFamilyName()
{
    static const juce::String name { "Jost" };
    return name;
}

void preloadTypefaces()
{
    montserratMediumTypeface();
    montserratLightTypeface();
    montserratBoldTypeface();
    jostBlackTypeface();
}

juce::FontOptions bodyFont (float height)
{
    // bodyFont and montserratMedium differ only in fallback, as do titleFont and montserratBold.
    return makeFont (montserratFamilyName(), height, juce::Font::plain, montserratMediumTypeface, false);
}

juce::FontOptions titleFont (float height)
{
    return makeFont (montserratFamilyName(), height, juce::Font::bold, montserratBoldTypeface, false);
}

juce::FontOptions montserratMedium (float height)
{
    return makeFont (montserratFamilyName(), height, juce::Font::plain, montserratMediumTypeface, true);
}

juce::FontOptions montserratBold (float height)
{
    return makeFont (montserratFamilyName(), height, juce::Font::bold, montserratBoldTypeface, true);
}

juce::FontOptions montserratLight (float height)
{
    return makeFont (montserratLightFamilyName(), height, juce::Font::plain, montserratLightTypeface, true);
}

juce::FontOptions jostBlack (float height)
{
    // Plain style is asked for; the weight comes from the Black typeface itself.
    return makeFont (jostFamilyName(), height, juce::Font::plain, jostBlackTypeface, false);
}

juce::Typeface::Ptr matchTypeface (const juce::Font& font)
{
    preloadTypefaces();

    // Plain substring tests: a light italic Montserrat still counts as Montserrat Light.
    const auto name = font.getTypefaceName().toLowerCase();

    if (name.contains ("montserrat"))
    {
        if (name.contains ("light"))
            return montserratLightTypeface();

        // Only the bold flag picks Bold; any other Montserrat name, italic included, gets Medium.
        return font.isBold() ? montserratBoldTypeface() : montserratMediumTypeface();
    }

    if (name.contains ("jost"))
        return jostBlackTypeface();

    // Any unrecognised name maps to Montserrat Medium, so a typeface is still returned.
    return montserratMediumTypeface();
}
} // namespace UiFonts
