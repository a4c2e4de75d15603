/*
 * Draws rotary sliders as a knob bitmap turned to the slider's value and scaled to fit its area,
 * and falls back to the stock V4 knob when the chosen bitmap is unusable. The default constructor
 * decodes two embedded PNGs through the image cache. At paint time a slider's "knob_image"
 * property picks between them. Fonts resolve through UiFonts, with one fixed fallback face.
 */
#include "PhatLookAndFeel.h"

#include "UiFonts.h"

#include <BinaryData.h>

namespace
{
juce::Image loadEmbeddedImage (const void* data, int size)
{
    // Runs before each image is fetched, so the typefaces have been preloaded before the
    // delegating constructor body runs, and so before any getTypefaceForFont call.
    UiFonts::preloadTypefaces();
    // The image cache returns an invalid image when decoding fails; drawRotarySlider checks for
    // that and falls back.
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

PhatLookAndFeel::PhatLookAndFeel()
    : PhatLookAndFeel (loadEmbeddedImage (BinaryData::ZUR_GLIMOR_OD_KNOB_png, BinaryData::ZUR_GLIMOR_OD_KNOB_pngSize),
                       loadEmbeddedImage (BinaryData::GLIMOR_WHITE_KNOB_png, BinaryData::GLIMOR_WHITE_KNOB_pngSize))
{
}

PhatLookAndFeel::PhatLookAndFeel (juce::Image odKnob, juce::Image whiteKnob)
    : odKnobImage (std::move (odKnob)),
      whiteKnobImage (std::move (whiteKnob))
{
}

juce::Typeface::Ptr PhatLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = UiFonts::matchTypeface (font))
        return typeface;

    // Fonts UiFonts cannot match are drawn in the Montserrat Medium face rather than a system
    // default.
    return UiFonts::montserratMediumTypeface();
}

const juce::Image& PhatLookAndFeel::chooseKnobImage (const juce::Slider& slider) const
{
    const auto wanted = slider.getProperties()["knob_image"].toString();

    // Any other value, including a missing property (an empty string), selects odKnobImage, as
    // does a white image that failed to load.
    if (wanted == "glimor_white" && whiteKnobImage.isValid())
        return whiteKnobImage;

    return odKnobImage;
}

juce::AffineTransform PhatLookAndFeel::knobTransform (int imageWidth, int imageHeight, int x, int y, int width,
                                                      int height, float angle)
{
    const auto iw = (float) imageWidth;
    const auto ih = (float) imageHeight;
    // Largest uniform scale that fits: a 100x200 image in a 50x50 area gives min(50/200, 50/100) =
    // 0.25, drawn 25x50 and offset (50 - 25) / 2 = 12.5 px horizontally.
    const auto scale = juce::jmin ((float) height / ih, (float) width / iw);

    // Rotating about the unscaled image centre before scaling keeps the knob's centre fixed while
    // it turns.
    return juce::AffineTransform::rotation (angle, iw / 2.0f, ih / 2.0f)
        .scaled (scale)
        .translated ((float) x + ((float) width - scale * iw) / 2.0f,
                     (float) y + ((float) height - scale * ih) / 2.0f);
}

void PhatLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto& image = chooseKnobImage (slider);

    if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle,
                                                slider);
        return;
    }

    // Linear interpolation: sliderPos 0.5 between -2.4 and 2.4 radians gives 0.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The false argument draws the bitmap's own colours instead of filling its alpha with the
    // current brush.
    g.drawImageTransformed (image, knobTransform (image.getWidth(), image.getHeight(), x, y, width, height, angle),
                            false);
}
