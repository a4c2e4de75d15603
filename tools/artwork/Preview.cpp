#include "EditorLayout.h"
#include "Painters.h"

namespace artwork
{
namespace
{
using juce::Colour;
using juce::Rectangle;

// The knob look-and-feel's placement: turned about the image centre, fitted and centred.
void drawKnob (juce::Graphics& g, const juce::Image& image, Rectangle<float> box, float position)
{
    // position 0 gives knobStartAngle, 1 gives knobEndAngle and 0.5 lies midway. s fits the image
    // inside the box without distortion: a 160-wide image in an 80-wide box gives s = 0.5.
    const auto angle = layout::knobStartAngle + position * (layout::knobEndAngle - layout::knobStartAngle);
    const auto w = (float) image.getWidth();
    const auto h = (float) image.getHeight();
    const auto s = juce::jmin (box.getHeight() / h, box.getWidth() / w);
    // Rotation about the image's own centre comes before scaling and translation, so the knob
    // turns in place and is then centred in the box whatever s is.
    g.drawImageTransformed (image, juce::AffineTransform::rotation (angle, w / 2.0f, h / 2.0f)
                                       .scaled (s)
                                       .translated (box.getX() + (box.getWidth() - s * w) / 2.0f,
                                                    box.getY() + (box.getHeight() - s * h) / 2.0f));
}

// Rough stand-ins for the header buttons, drawn as their grey scheme draws them at rest.
void drawHeaderButton (juce::Graphics& g, Rectangle<float> r, const juce::String& text, bool left, bool right,
                       bool lightText, float fontHeight)
{
    juce::Path p;
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 12.0f, 12.0f, left, right, right, left);
    g.setColour (palette::mid);
    g.fillPath (p);
    g.setColour (lightText ? palette::lightText : palette::darkest);
    g.setFont (font (Face::montserratMedium, fontHeight));
    g.drawText (text, r, juce::Justification::centred, true);
}

// Stand-ins for a fader at 0 dB with its meter showing some level.
void drawFader (juce::Graphics& g, Rectangle<float> fader, Rectangle<float> meter, const juce::String& caption,
                float level)
{
    g.setColour (palette::dark);
    g.fillRoundedRectangle (meter, 3.0f);
    // The bar fills the meter from the bottom: a level of 0.55 on a 200-high meter gives a bar 110
    // high.
    const auto bar = meter.withTop (meter.getBottom() - meter.getHeight() * level);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.fillRoundedRectangle (bar, 3.0f);

    const auto cx = meter.getCentreX();
    const auto cy = meter.getCentreY();
    const auto d = 24.0f;
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // A flattened dark ellipse, 1.35 d wide and 0.45 d high, set just below the centre, under a
    // 24-wide white disc on the meter's centre.
    g.fillEllipse (cx - 0.675f * d, cy + d / 2.0f - 0.2f * 0.45f * d, 1.35f * d, 0.45f * d);
    g.setColour (juce::Colours::white);
    g.fillEllipse (cx - d / 2.0f, cy - d / 2.0f, d, d);

    g.setFont (font (Face::montserratMedium, 18.0f));
    g.drawText (caption, Rectangle<float> (fader.getX(), fader.getBottom() - 92.0f, 80.0f, 60.0f),
                juce::Justification::centred, false);
}

// One value per preview panel, in the order renderPreview lays them out from left to right.
enum class PedalState
{
    on,
    held,
    bypassed
};

// Draws one panel, with later items covering earlier ones. The background is drawn down to the
// editor's 1x size. The bypass darkening is drawn last and starts below the header, so it dims
// every control but leaves the header buttons bright.
void drawEditor (juce::Graphics& g, const ArtworkSet& art, PedalState state)
{
    g.drawImage (art.background, Rectangle<float> (0.0f, 0.0f, (float) EditorLayout::width, (float) EditorLayout::height));

    drawKnob (g, art.odKnob, EditorLayout::driveKnob.toFloat(), 0.5f);
    drawKnob (g, art.odKnob, EditorLayout::levelKnob.toFloat(), 0.62f);
    drawKnob (g, art.odKnob, EditorLayout::toneKnob.toFloat(), 0.35f);
    drawKnob (g, art.odKnob, EditorLayout::biteKnob.toFloat(), 0.0f);

    drawFader (g, EditorLayout::inputFader.toFloat(), EditorLayout::inputMeter.toFloat(), "IN", 0.55f);
    drawFader (g, EditorLayout::outputFader.toFloat(), EditorLayout::outputMeter.toFloat(), "OUT", 0.7f);

    if (state == PedalState::held)
    {
        // The footswitch picture shows, at 85 %, only while the switch is held down.
        juce::Graphics::ScopedSaveState save (g);
        g.setOpacity (0.85f);
        g.drawImage (art.footswitch, EditorLayout::bypassButton.toFloat(), juce::RectanglePlacement::fillDestination);
    }

    if (state != PedalState::bypassed)
        g.drawImage (art.led, EditorLayout::ledImage.toFloat(), juce::RectanglePlacement::centred);

    drawHeaderButton (g, EditorLayout::prevPresetButton.toFloat(), "<", true, false, true, 18.0f);
    drawHeaderButton (g, EditorLayout::presetNameButton.toFloat(), "Default", false, false, true, 17.0f);
    drawHeaderButton (g, EditorLayout::nextPresetButton.toFloat(), ">", false, true, true, 18.0f);
    drawHeaderButton (g, EditorLayout::slotAButton.toFloat(), "A", true, false, true, 18.0f);
    drawHeaderButton (g, EditorLayout::slotBButton.toFloat(), "B", false, true, false, 18.0f);
    drawHeaderButton (g, EditorLayout::advancedButton.toFloat(), "+", true, true, false, 23.0f);

    if (state == PedalState::bypassed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.72f));
        g.fillRect (0.0f, (float) EditorLayout::headerHeight, (float) EditorLayout::width,
                    (float) (EditorLayout::height - EditorLayout::headerHeight));
    }
}

// The small white knob as the "+" panel would show it, on a dark card.
void drawWhiteKnobSample (juce::Graphics& g, const ArtworkSet& art, Rectangle<float> area)
{
    g.setColour (Colour (0xff232323));
    g.fillRoundedRectangle (area, 12.0f);
    // On the 200-wide card, the two 64-wide boxes are moved 40 either way from its centre. They
    // span 28 to 92 and 108 to 172, leaving 16 between them.
    const auto box = area.withSizeKeepingCentre (64.0f, 64.0f);
    drawKnob (g, art.whiteKnob, box.translated (-40.0f, 0.0f), 0.5f);
    drawKnob (g, art.whiteKnob, box.translated (40.0f, 0.0f), 0.85f);
}
} // namespace

juce::Image renderPreview (const ArtworkSet& art)
{
    const auto w = EditorLayout::width;
    const auto h = EditorLayout::height;
    // Three editors with two 16-pixel gaps need 3w + 32 pixels. The extra 112 rows hold the
    // 96-high knob card after an 8-pixel gap.
    juce::Image preview (juce::Image::RGB, w * 3 + 32, h + 112, true, juce::SoftwareImageType());
    juce::Graphics g (preview);
    g.fillAll (Colour (0xff101010));
    // High-quality resampling, because every image here is drawn down from its 2x size.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const PedalState states[] { PedalState::on, PedalState::held, PedalState::bypassed };

    for (int i = 0; i < 3; ++i)
    {
        // The save state undoes setOrigin after each panel, so each offset is measured from the
        // picture's left edge: 0, w + 16, then 2w + 32.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin ((w + 16) * i, 0);
        drawEditor (g, art, states[i]);
    }

    drawWhiteKnobSample (g, art, Rectangle<float> (0.0f, (float) h + 8.0f, 200.0f, 96.0f));
    return preview;
}
} // namespace artwork
