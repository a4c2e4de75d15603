/*
 * Paints the editor's fixed background artwork onto a Canvas, in editor units, through the single
 * entry point paintBackground. That function calls the painters back to front, so each layer
 * covers the ones before it: desk, the two fader bays, the enclosure and its screws, the knob
 * seats, the divider, the LED socket, the footswitch, the wordmark, and last the header and logo.
 * Positions come from EditorLayout rectangles and from the layout and geometry constants. Every
 * grain call passes its own fixed seed, so the same grain comes out on each run.
 */
#include "EditorLayout.h"
#include "Painters.h"

namespace artwork
{
namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Point;
using juce::Rectangle;

// The pedal's enclosure and its flat top face, in editor pixels.
const Rectangle<float> enclosure { 128.0f, 76.0f, 256.0f, 440.0f };
// The face uses enclosureCorner minus rimWidth as its corner radius, 20 - 4.5 = 15.5, so its
// outline follows the body's outline at an even rim width.
constexpr float enclosureCorner = 20.0f;
constexpr float rimWidth = 4.5f;

// Turns r into a path because fillPath, strokePath and the Canvas effects take paths; a corner of
// 0 gives a plain rectangle.
juce::Path roundedRect (Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

// The gradient runs from r's top edge to its bottom edge at the same x, so each stop is a fraction
// of r's height: on the 440-unit enclosure a stop at 0.04 sits 17.6 units below the top.
ColourGradient verticalGradient (Rectangle<float> r, std::initializer_list<std::pair<float, Colour>> stops)
{
    ColourGradient gradient;
    gradient.point1 = r.getTopLeft();
    gradient.point2 = r.getBottomLeft();

    for (const auto& [p, colour] : stops)
        gradient.addColour (p, colour);

    return gradient;
}

// Text set on the baseline y, centred on x.
void drawCentredText (juce::Graphics& g, const juce::String& text, const juce::Font& f, float centreX, float baseline,
                      Colour colour)
{
    // Lays the text out from x 0 and measures its bounding box, then shifts every glyph sideways
    // by centreX minus the box's centre. The vertical shift is 0, so the baseline stays put. For
    // text spanning 0 to 100 with centreX 256, the shift is 206.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, baseline);
    const auto bounds = glyphs.getBoundingBox (0, -1, false);
    glyphs.moveRangeOfGlyphs (0, -1, centreX - bounds.getCentreX(), 0.0f);
    g.setColour (colour);
    glyphs.draw (g);
}

// Printed lettering: flat ink with the faintest lift where the light catches it.
void drawPrintedText (juce::Graphics& g, const juce::String& text, const juce::Font& f, float centreX,
                      float baseline, Colour ink)
{
    // The shadow copy goes down first, half a unit lower, so the ink drawn over it leaves only a
    // thin dark edge under each letter.
    drawCentredText (g, text, f, centreX, baseline + 0.5f, juce::Colours::black.withAlpha (0.45f));
    drawCentredText (g, text, f, centreX, baseline, ink);
}

void paintDesk (Canvas& canvas)
{
    auto& g = canvas.g();
    const Rectangle<float> all { 0.0f, 0.0f, (float) EditorLayout::width, (float) EditorLayout::height };
    // grain takes a path, so the whole area is made into one with no corner rounding.
    const auto whole = roundedRect (all, 0.0f);

    g.setGradientFill (verticalGradient (all, { { 0.0f, Colour (0xff262626) }, { 1.0f, Colour (0xff191919) } }));
    g.fillRect (all);

    // A broad pool of light behind the pedal, falling off towards the corners.
    ColourGradient pool (juce::Colours::white.withAlpha (0.045f), all.getCentreX(), 250.0f,
                         juce::Colours::transparentWhite, all.getCentreX() + 330.0f, 250.0f, true);
    // The pool is radial (last argument true): white at 4.5% alpha at the centre, fading to
    // transparent 330 units out.
    g.setGradientFill (pool);
    g.fillRect (all);
    ColourGradient vignette (juce::Colours::transparentBlack, all.getCentreX(), 280.0f,
                             juce::Colours::black.withAlpha (0.35f), all.getCentreX() + 420.0f, 280.0f, true);
    // This extra stop keeps the vignette clear out to 0.55 of its 420-unit radius, about 231
    // units, before it darkens to 35% black at 420.
    vignette.addColour (0.55, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillRect (all);

    // Two grain layers with different seeds: a per-pixel speckle, then a softer mottle with
    // 7-pixel cells, so the two patterns don't line up.
    canvas.grain (whole, 0.030f, 101);
    canvas.grain (whole, 0.016f, 103, 7.0f);
}

void paintHeader (Canvas& canvas)
{
    auto& g = canvas.g();
    const Rectangle<float> bar { 0.0f, 0.0f, (float) EditorLayout::width, (float) EditorLayout::headerHeight };

    // The shadow goes down first, moved 2 units down. The bar then covers its upper part, so it
    // shows only as a dark band below the header.
    canvas.dropShadow (roundedRect (bar, 0.0f), juce::Colours::black.withAlpha (0.6f), 5.0f, { 0.0f, 2.0f });
    g.setGradientFill (verticalGradient (bar, { { 0.0f, Colour (0xff202020) },
                                                { 0.5f, palette::darkest },
                                                { 1.0f, Colour (0xff171717) } }));
    g.fillRect (bar);
    canvas.grain (roundedRect (bar, 0.0f), 0.022f, 107);

    // A faint highlight runs along the top edge. At the bottom, a dark line fills the last unit
    // with a faint light line just above it, which reads as a bevelled lower edge.
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (0.0f, 0.0f, bar.getWidth(), 0.5f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRect (0.0f, bar.getBottom() - 1.0f, bar.getWidth(), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.045f));
    g.fillRect (0.0f, bar.getBottom() - 2.0f, bar.getWidth(), 1.0f);

    // The recessed tray that the preset buttons sit in; it shows only in the
    // gaps and round the corners of the buttons.
    const auto chain = EditorLayout::prevPresetButton.getUnion (EditorLayout::advancedButton).toFloat();
    // The tray reaches 5 units past the union of the two end buttons, with a 16-unit corner
    // radius. It is filled dark before the inner shadow, so the shadow darkens its rim from
    // inside.
    const auto tray = roundedRect (chain.expanded (5.0f), 16.0f);
    g.setColour (Colour (0xff0f0f0f));
    g.fillPath (tray);
    canvas.innerShadow (tray, juce::Colours::black.withAlpha (0.9f), 3.0f, { 0.0f, 1.5f });
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // This highlight outline is half a unit larger all round and half a unit lower than the tray,
    // so it catches light mostly along the tray's lower edge.
    g.strokePath (roundedRect (chain.expanded (5.5f).translated (0.0f, 0.5f), 16.5f), juce::PathStrokeType (0.6f));
}

void paintLogo (Canvas& canvas)
{
    auto& g = canvas.g();
    // Centred on the part of the hit area that the "<" button leaves uncovered.
    const auto hitbox = EditorLayout::panelToggleHitbox.toFloat();
    // Halfway between the hit area's left edge and the "<" button's left edge, moved 3 units left.
    // With the hit area at x 10 and the button at x 200, centreX is 10 + 95 - 3 = 102.
    const auto centreX = hitbox.getX() + ((float) EditorLayout::prevPresetButton.getX() - hitbox.getX()) / 2.0f - 3.0f;
    const auto targetWidth = 102.0f;

    auto title = font (Face::jostBlack, 26.0f, 0.04f);
    // Scales the height so the title measures targetWidth, taking width to grow in step with
    // height. If the title measures 120 units at height 26, the new height is 26 x 102 / 120 ≈
    // 22.1.
    title = title.withHeight (26.0f * targetWidth / textWidth (title, "TAMBRILO"));

    const auto baseline = 37.0f;
    // Dark copy one unit lower, drawn before the light lettering.
    drawCentredText (g, "TAMBRILO", title, centreX, baseline + 1.0f, juce::Colours::black.withAlpha (0.6f));
    drawCentredText (g, "TAMBRILO", title, centreX, baseline, palette::lightText);

    const auto vendor = font (Face::montserratBold, 7.5f, 0.42f);
    const auto vendorBaseline = 50.0f;
    const auto vendorWidth = textWidth (vendor, "VORNAK");
    drawCentredText (g, "VORNAK", vendor, centreX, vendorBaseline, Colour (0xff9b9a96));

    // Pink rules either side of the maker's name.
    g.setColour (palette::accent);
    // Each rule starts 6 units clear of the name's half-width and runs 14 units outwards, 3 units
    // above the name's baseline.
    const auto gap = vendorWidth / 2.0f + 6.0f;
    const auto ruleY = vendorBaseline - 3.0f;
    g.fillRect (centreX - gap - 14.0f, ruleY, 14.0f, 1.2f);
    g.fillRect (centreX + gap, ruleY, 14.0f, 1.2f);
}

// Called once for each meter. The plate's horizontal place follows the meter's centre, while its
// top (152) and height (276) are fixed.
void paintFaderBay (Canvas& canvas, const Rectangle<float>& meter)
{
    auto& g = canvas.g();
    const auto centreX = meter.getCentreX();

    // A shallow plate under the fader's column and its caption.
    const auto plateArea = Rectangle<float> (centreX - 36.0f, 152.0f, 72.0f, 276.0f);
    const auto plate = roundedRect (plateArea, 14.0f);
    // Shadow first, as with the header, so the plate covers all of it except the part pushed out
    // below and around the plate.
    canvas.dropShadow (plate, juce::Colours::black.withAlpha (0.55f), 5.0f, { 0.0f, 3.0f });
    g.setGradientFill (verticalGradient (plateArea, { { 0.0f, Colour (0xff2b2b2b) }, { 1.0f, Colour (0xff222222) } }));
    g.fillPath (plate);
    canvas.grain (plate, 0.035f, 109);
    g.setGradientFill (verticalGradient (plateArea, { { 0.0f, juce::Colours::white.withAlpha (0.10f) },
                                                      { 0.08f, juce::Colours::white.withAlpha (0.03f) },
                                                      { 1.0f, juce::Colours::black.withAlpha (0.30f) } }));
    // The rim is stroked with a gradient, bright at the top and shading to dark at the bottom. It
    // runs over a path inset half a unit, so the 1-unit stroke stays within the plate.
    g.strokePath (roundedRect (plateArea.reduced (0.5f), 13.5f), juce::PathStrokeType (1.0f));

    // The slot the meter sits in (the meter draws itself inside it).
    const auto slotArea = meter.expanded (4.0f, 5.0f);
    const auto slot = roundedRect (slotArea, 6.0f);
    g.setColour (Colour (0xff0d0d0d));
    g.fillPath (slot);
    canvas.innerShadow (slot, juce::Colours::black, 2.5f, { 0.0f, 1.5f });
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.strokePath (roundedRect (slotArea.expanded (0.6f).translated (0.0f, 0.4f), 6.6f), juce::PathStrokeType (0.6f));

    // Gain marks every 10 dB, outside the reach of the thumb and its shadow; unity in pink.
    const auto steps = (int) ((layout::faderMaxDb - layout::faderMinDb) / 10.0f);

    for (int i = 0; i <= steps; ++i)
    {
        const auto p = (float) i / (float) steps;
        // i = 0 sits at the meter's bottom (lowest gain) and i = steps at its top.
        const auto y = meter.getBottom() - p * meter.getHeight();
        const auto unity = i == steps / 2;
        // The unity mark is 8 units long, the two end marks 6, and the rest 4.
        const auto length = unity ? 8.0f : (i == 0 || i == steps ? 6.0f : 4.0f);
        const auto colour = unity ? palette::accent : palette::lightText.withAlpha (0.38f);
        // Marks start 23 units from the column's centre, one unit past the thumb's reach of 22.
        const auto inner = layout::faderThumbReach + 1.0f;

        g.setColour (colour);
        g.fillRoundedRectangle (centreX - inner - length, y - 0.6f, length, 1.2f, 0.6f);
        g.fillRoundedRectangle (centreX + inner, y - 0.6f, length, 1.2f, 0.6f);
    }
}

void paintEnclosure (Canvas& canvas)
{
    auto& g = canvas.g();
    const auto body = roundedRect (enclosure, enclosureCorner);
    const auto faceArea = enclosure.reduced (rimWidth);
    const auto face = roundedRect (faceArea, enclosureCorner - rimWidth);

    // A wide soft shadow 9 units down, then a tighter, darker contact shadow 2 units down.
    canvas.dropShadow (body, juce::Colours::black.withAlpha (0.55f), 14.0f, { 0.0f, 9.0f });
    canvas.dropShadow (body, juce::Colours::black.withAlpha (0.7f), 3.0f, { 0.0f, 2.0f });

    // The die-cast rim: lit along the top, in shade along the bottom.
    g.setGradientFill (verticalGradient (enclosure, { { 0.0f, Colour (0xff5e5e5e) },
                                                      { 0.04f, Colour (0xff3f3f3f) },
                                                      { 0.96f, Colour (0xff262626) },
                                                      { 1.0f, Colour (0xff141414) } }));
    // The body gets the rim gradient first. The face drawn next covers all but the outer 4.5
    // units, which are left as the rim.
    g.fillPath (body);

    // The powder-coated top.
    g.setGradientFill (verticalGradient (faceArea, { { 0.0f, Colour (0xff3a3a3a) },
                                                     { 0.35f, palette::mid },
                                                     { 1.0f, Colour (0xff2a2a2a) } }));
    g.fillPath (face);
    canvas.grain (face, 0.055f, 113);
    canvas.grain (face, 0.03f, 127, 5.0f);

    // The sheen fades linearly from the face's top-left corner towards a point 160 units across
    // and 220 units down, lighting the upper left of the face.
    ColourGradient sheen (juce::Colours::white.withAlpha (0.06f), faceArea.getX(), faceArea.getY(),
                          juce::Colours::transparentWhite, faceArea.getX() + 160.0f, faceArea.getY() + 220.0f, false);
    g.setGradientFill (sheen);
    g.fillPath (face);

    // Rounded edge of the top: a bright lip above, a soft shade below.
    g.setGradientFill (verticalGradient (faceArea, { { 0.0f, juce::Colours::white.withAlpha (0.22f) },
                                                     { 0.05f, juce::Colours::white.withAlpha (0.04f) },
                                                     { 0.9f, juce::Colours::black.withAlpha (0.10f) },
                                                     { 1.0f, juce::Colours::black.withAlpha (0.45f) } }));
    // Inset half a unit, with the corner reduced to match, so the 1-unit stroke lies just inside
    // the face's edge.
    g.strokePath (roundedRect (faceArea.reduced (0.5f), enclosureCorner - rimWidth - 0.5f), juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // A thin dark line just inside the body's outer edge.
    g.strokePath (roundedRect (enclosure.reduced (0.3f), enclosureCorner - 0.3f), juce::PathStrokeType (0.6f));
}

void paintScrew (Canvas& canvas, Point<float> c, float turn)
{
    auto& g = canvas.g();
    const auto r = 4.2f;

    // A socket 0.9 units wider than the head is shaded from inside first, so a dark ring shows
    // round the head once the head is drawn.
    canvas.innerShadow (circle (c, r + 0.9f), juce::Colours::black.withAlpha (0.6f), 1.0f, { 0.0f, 0.6f });
    g.setGradientFill (ColourGradient (Colour (0xffd4d4d4), c.x - r, c.y - r, Colour (0xff505050), c.x + r * 0.6f,
                                       c.y + r, false));
    g.fillPath (circle (c, r));
    canvas.turnedRings (c, r, 0.08f, 131);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (circle (c, r), juce::PathStrokeType (0.5f));

    // Cross recess.
    juce::Path cross;
    // Two bars 1.4 r long and 1.1 wide; with r = 4.2 each is about 5.9 units long.
    cross.addRoundedRectangle (c.x - r * 0.7f, c.y - 0.55f, r * 1.4f, 1.1f, 0.4f);
    cross.addRoundedRectangle (c.x - 0.55f, c.y - r * 0.7f, 1.1f, r * 1.4f, 0.4f);
    // Rotating by turn radians about the centre gives each screw its own slot angle.
    cross.applyTransform (juce::AffineTransform::rotation (turn, c.x, c.y));
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    // A light copy 0.4 units lower goes down first, so the dark recess drawn over it leaves a
    // highlight on its lower edge.
    g.fillPath (cross, juce::AffineTransform::translation (0.0f, 0.4f));
    g.setColour (Colour (0xff1e1e1e));
    g.fillPath (cross);
}

void paintKnobSeat (Canvas& canvas, const Rectangle<float>& box, const juce::String& label, bool labelAbove)
{
    auto& g = canvas.g();
    const auto c = box.getCentre();
    const auto r = geometry::knobRadius;

    // Shadow under the knob: the knob image itself only carries a soft contact shadow.
    canvas.dropShadow (circle (c, r), juce::Colours::black.withAlpha (0.5f), 9.0f, { 0.0f, 6.0f });
    canvas.dropShadow (circle (c, r), juce::Colours::black.withAlpha (0.6f), 3.0f, { 0.0f, 2.5f });

    // Printed scale: eleven dots from the knob's stop to stop.
    for (int i = 0; i <= 10; ++i)
    {
        // Angles are measured clockwise from 12 o'clock, hence sin for x and minus cos for y. i =
        // 5 gives 2π, straight up; i = 0 gives 1.2π, lower left.
        const auto angle = layout::knobStartAngle + (float) i / 10.0f * (layout::knobEndAngle - layout::knobStartAngle);
        const Point<float> p { c.x + geometry::knobScaleRadius * std::sin (angle),
                               c.y - geometry::knobScaleRadius * std::cos (angle) };
        const auto end = i == 0 || i == 10;
        // The end dots are largest and fully opaque, the centre dot is mid-sized, and the rest are
        // small at 60% alpha.
        const auto dot = end ? 1.25f : (i == 5 ? 1.05f : 0.8f);
        g.setColour ((end ? palette::lightText : palette::lightText.withAlpha (0.6f)));
        g.fillPath (circle (p, dot));
    }

    const auto labelFont = font (Face::montserratBold, 11.0f, 0.16f);
    // A label above sits with its baseline 5 units over the box. A label below has its baseline 13
    // units under the box, which leaves room for the letters' height.
    const auto baseline = labelAbove ? box.getY() - 5.0f : box.getBottom() + 13.0f;
    drawPrintedText (g, label, labelFont, c.x, baseline, palette::lightText);
}

// A printed rule between the controls and the switch, with a pink centre.
void paintDivider (Canvas& canvas, float y)
{
    // The rule runs from 24 units inside each side of the enclosure, 208 units in all, with a
    // thicker 28-unit pink stretch at the centre.
    auto& g = canvas.g();
    const auto left = enclosure.getX() + 24.0f;
    const auto right = enclosure.getRight() - 24.0f;
    const auto centreX = enclosure.getCentreX();

    g.setColour (palette::lightText.withAlpha (0.16f));
    g.fillRect (left, y - 0.4f, right - left, 0.8f);
    g.setColour (palette::accent);
    g.fillRect (centreX - 14.0f, y - 0.6f, 28.0f, 1.2f);
}

void paintWordmark (Canvas& canvas)
{
    auto& g = canvas.g();
    const auto centreX = enclosure.getCentreX();

    const auto name = font (Face::jostBlack, 17.0f, 0.12f);
    // Baselines 489 and 500 lie near the enclosure's bottom edge at 516.
    drawPrintedText (g, "TAMBRILO", name, centreX, 489.0f, palette::lightText);

    const auto kind = font (Face::montserratBold, 6.5f, 0.6f);
    const auto kindWidth = textWidth (kind, "OVERDRIVE");
    drawPrintedText (g, "OVERDRIVE", kind, centreX, 500.0f, palette::accent);

    g.setColour (palette::accent.withAlpha (0.8f));
    // The rules sit 5 units clear of the type's half-width, 22 units long, at y 497.6, just above
    // the OVERDRIVE baseline.
    const auto gap = kindWidth / 2.0f + 5.0f;
    g.fillRect (centreX - gap - 22.0f, 497.6f, 22.0f, 0.9f);
    g.fillRect (centreX + gap, 497.6f, 22.0f, 0.9f);
}
} // namespace

void paintBackground (Canvas& canvas)
{
    // The desk and fader bays come first because they lie outside and behind the enclosure.
    paintDesk (canvas);
    paintFaderBay (canvas, EditorLayout::inputMeter.toFloat());
    paintFaderBay (canvas, EditorLayout::outputMeter.toFloat());
    paintEnclosure (canvas);

    const auto face = enclosure.reduced (rimWidth);
    // Screws sit 9 units in from each corner of the face; the different turns keep their slots
    // from lining up.
    paintScrew (canvas, face.getTopLeft().translated (9.0f, 9.0f), 0.3f);
    paintScrew (canvas, face.getTopRight().translated (-9.0f, 9.0f), 1.1f);
    paintScrew (canvas, face.getBottomLeft().translated (9.0f, -9.0f), 0.7f);
    paintScrew (canvas, face.getBottomRight().translated (-9.0f, -9.0f), 0.1f);

    paintKnobSeat (canvas, EditorLayout::driveKnob.toFloat(), "DRIVE", true);
    paintKnobSeat (canvas, EditorLayout::levelKnob.toFloat(), "LEVEL", true);
    paintKnobSeat (canvas, EditorLayout::toneKnob.toFloat(), "TONE", false);
    paintKnobSeat (canvas, EditorLayout::biteKnob.toFloat(), "BITE", false);

    paintDivider (canvas, 338.0f);
    paintLedSocket (canvas, EditorLayout::ledImage.toFloat().getCentre());

    const auto switchCentre = EditorLayout::bypassButton.toFloat().getCentre();
    // The shadow is cast from the washer radius before the footswitch is painted over it.
    canvas.dropShadow (circle (switchCentre, geometry::footswitchWasherRadius), juce::Colours::black.withAlpha (0.6f),
                       4.0f, { 0.0f, 3.0f });
    paintFootswitch (canvas, switchCentre, false);

    paintWordmark (canvas);

    // The header comes last so its shadow lies over whatever was painted under its lower edge.
    paintHeader (canvas);
    paintLogo (canvas);
}
} // namespace artwork
