/*
 * Paints the pedal's metal parts onto a Canvas, each function drawing one control around a given
 * centre in editor pixels. Each control is built in layers, from shadow to highlight, so every
 * fill sits on the ones before it. The radial and vertical helpers turn stops written as lengths
 * or fractions into JUCE gradients. hexagon and litness shape and shade the footswitch nut, and
 * every size comes from geometry so the background and the control images agree.
 */
#include "Painters.h"

namespace artwork
{
namespace
{
using juce::Colour;
using juce::ColourGradient;
using juce::Point;

// A full turn in radians: twoPi / 6 is the step between hexagon vertices, and twoPi / 12 is the
// 30-degree half-width of each nut facet.
constexpr auto twoPi = juce::MathConstants<float>::twoPi;

// A radial gradient around centre whose stops are given as radii.
ColourGradient radial (Point<float> centre, float radius, std::initializer_list<std::pair<float, Colour>> stops)
{
    ColourGradient gradient;
    gradient.isRadial = true;
    gradient.point1 = centre;
    // JUCE takes the distance from point1 to point2 as the radial gradient's radius, so placing
    // point2 one radius to the right makes stop positions fractions of that radius.
    gradient.point2 = centre.translated (radius, 0.0f);

    // Each stop's radius is divided by the gradient radius and clamped to 0..1. With the knob's r
    // = 31, a stop at knurlInner = 25.5 lands at about 0.82, and a stop past the radius lands on
    // the edge.
    for (const auto& [r, colour] : stops)
        gradient.addColour (juce::jlimit (0.0, 1.0, (double) (r / radius)), colour);

    return gradient;
}

// A linear gradient from top to bottom whose stops are already fractions of that span. Both points
// share x = 0, so colour changes only with y and one gradient serves any x.
ColourGradient vertical (float top, float bottom, std::initializer_list<std::pair<float, Colour>> stops)
{
    ColourGradient gradient;
    gradient.point1 = { 0.0f, top };
    gradient.point2 = { 0.0f, bottom };

    for (const auto& [p, colour] : stops)
        gradient.addColour (p, colour);

    return gradient;
}

void strokeCircle (juce::Graphics& g, Point<float> centre, float radius, float width, Colour colour)
{
    g.setColour (colour);
    g.strokePath (circle (centre, radius), juce::PathStrokeType (width));
}

// A closed six-sided path with its vertices on a circle of circumRadius. Vertex 0 is at 3 o'clock
// and, with y pointing down, each next vertex is 60 degrees further clockwise.
juce::Path hexagon (Point<float> centre, float circumRadius)
{
    juce::Path p;

    for (int k = 0; k < 6; ++k)
    {
        const auto a = (float) k * twoPi / 6.0f;
        const Point<float> v { centre.x + circumRadius * std::cos (a), centre.y + circumRadius * std::sin (a) };

        if (k == 0)
            p.startNewSubPath (v);
        else
            p.lineTo (v);
    }

    p.closeSubPath();
    return p;
}

// How much a surface facing the given direction (angle from 12 o'clock, clockwise)
// catches the light from the upper left; 0 dark to 1 bright.
float litness (float facing)
{
    // The light sits 40 degrees anticlockwise from 12 o'clock. A surface facing -40 degrees gets
    // 1, one facing 140 degrees gets 0, and one facing 3 o'clock (90 degrees) gets 0.5 + 0.5 cos
    // 130° ≈ 0.18.
    const auto light = juce::degreesToRadians (-40.0f);
    return 0.5f + 0.5f * std::cos (facing - light);
}
} // namespace

// Paints the metal knob with its pointer straight up; the preview's drawKnob rotates the finished
// image about its centre to show a position.
void paintOdKnob (Canvas& canvas, Point<float> c)
{
    auto& g = canvas.g();
    const auto r = geometry::knobRadius;
    // From r = 31 the knurl's inner edge is at 25.5 and the cap's edge at 21.9, leaving a 5.5-wide
    // knurled band and a 3.6-wide chamfer inside it.
    const auto knurlInner = r - 5.5f;
    const auto capRadius = knurlInner - 3.6f;

    // Everything here turns with the knob, so the lighting is the same all round;
    // the directional shadow lives in the background.
    canvas.dropShadow (circle (c, r), juce::Colours::black.withAlpha (0.55f), 2.0f);

    // Base fill under the knurl; the ridge bands drawn over it are translucent, so this gradient
    // shows through them and in the gap between them.
    g.setGradientFill (radial (c, r, { { knurlInner, Colour (0xff8a8a8a) }, { r, Colour (0xff4e4e4e) } }));
    g.fillPath (circle (c, r));

    // Knurling: each ridge a bright flank, a face and a shaded flank.
    constexpr int ridges = 72;
    // 72 ridges give a pitch of 5 degrees. inner is the knurl's inner edge as a fraction of r,
    // 25.5 / 31 ≈ 0.82, the form addPieSegment takes for the hole in its wedge.
    const auto pitch = twoPi / (float) ridges;
    const auto inner = knurlInner / r;

    for (int i = 0; i < ridges; ++i)
    {
        const auto a = (float) i * pitch;
        // Fills the part of the current ridge between 'from' and 'to', given as fractions of one
        // pitch, as a wedge between the knurl's inner edge and the rim.
        auto band = [&] (float from, float to, Colour colour)
        {
            juce::Path p;
            p.addPieSegment (c.x - r, c.y - r, 2.0f * r, 2.0f * r, a + from * pitch, a + to * pitch, inner);
            g.setColour (colour);
            g.fillPath (p);
        };

        // The bands cover 0 to 0.45 and 0.55 to 1 of each pitch, so the strip from 0.45 to 0.55
        // leaves the base gradient uncovered between the lit and shaded flanks.
        band (0.0f, 0.2f, juce::Colours::white.withAlpha (0.5f));
        band (0.2f, 0.45f, juce::Colours::white.withAlpha (0.14f));
        band (0.55f, 0.85f, juce::Colours::black.withAlpha (0.5f));
        band (0.85f, 1.0f, juce::Colours::black.withAlpha (0.22f));
    }

    // The knurl is cut into a turned edge: darker towards the rim.
    g.setGradientFill (radial (c, r, { { knurlInner, juce::Colours::transparentBlack },
                                       { r - 1.5f, juce::Colours::black.withAlpha (0.12f) },
                                       { r, juce::Colours::black.withAlpha (0.45f) } }));
    // Filled after the ridges so the rim darkening lies over them: transparent at the knurl's
    // inner edge, reaching 0.45 black at the rim.
    g.fillPath (ring (c, knurlInner, r));
    strokeCircle (g, c, r - 0.35f, 0.7f, juce::Colours::black.withAlpha (0.7f));

    // Chamfer between the knurl and the cap.
    g.setGradientFill (radial (c, knurlInner, { { capRadius, Colour (0xfff2f2f2) },
                                                { capRadius + 0.8f, Colour (0xffd0d0d0) },
                                                { capRadius + 2.4f, Colour (0xff8e8e8e) },
                                                { knurlInner, Colour (0xff5a5a5a) } }));
    // The chamfer gradient takes knurlInner as its radius, so its stops run from 21.9 / 25.5 ≈
    // 0.86 to 1 across the 3.6-wide band between cap and knurl.
    g.fillPath (ring (c, capRadius, knurlInner));
    strokeCircle (g, c, knurlInner, 0.6f, juce::Colours::black.withAlpha (0.55f));

    // Cap: turned aluminium with a soft central sheen.
    g.setGradientFill (radial (c, capRadius, { { 0.0f, Colour (0xffc4c5c7) },
                                               { capRadius * 0.7f, Colour (0xffa9aaac) },
                                               { capRadius, Colour (0xff88898b) } }));
    g.fillPath (circle (c, capRadius));
    canvas.turnedRings (c, capRadius, 0.11f, 17);
    g.setGradientFill (radial (c, capRadius, { { 0.0f, juce::Colours::white.withAlpha (0.28f) },
                                               { capRadius * 0.55f, juce::Colours::white.withAlpha (0.08f) },
                                               { capRadius, juce::Colours::transparentWhite } }));
    g.fillPath (circle (c, capRadius));
    strokeCircle (g, c, capRadius, 0.6f, juce::Colours::black.withAlpha (0.45f));
    strokeCircle (g, c, capRadius - 0.7f, 0.5f, juce::Colours::white.withAlpha (0.35f));

    // Pointer: an engraved pink line on the cap and a pink notch in the knurl, straight up.
    auto line = [&] (float from, float to, float width, Colour colour, float dy)
    {
        juce::Path p;
        p.startNewSubPath (c.x, c.y - from + dy);
        p.lineTo (c.x, c.y - to + dy);
        g.setColour (colour);
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // Three strokes layered along the same line: a 4.2-wide dark outline, the 2.8-wide accent line
    // over it, and a thin light line nudged 0.2 up. The first two run from 6 to 19.7 above the
    // centre (capRadius - 2.2).
    line (6.0f, capRadius - 2.2f, 4.2f, juce::Colours::black.withAlpha (0.55f), 0.0f);
    line (6.0f, capRadius - 2.2f, 2.8f, palette::accent, 0.0f);
    line (6.6f, capRadius - 2.8f, 0.9f, palette::lightAccent.withAlpha (0.8f), -0.2f);

    // A dark 2.8 × 5.2 rectangle starting 0.6 inside the rim, then a 1.6 × 4.6 accent rectangle
    // inside it. clear() is needed between them because addRectangle appends to the path.
    juce::Path notch;
    notch.addRectangle (c.x - 1.4f, c.y - r + 0.6f, 2.8f, 5.2f);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillPath (notch);
    notch.clear();
    notch.addRectangle (c.x - 0.8f, c.y - r + 1.0f, 1.6f, 4.6f);
    g.setColour (palette::accent);
    g.fillPath (notch);
}

// Paints the small white knob (r = 28), whose only position mark is its dark dot. Like the metal
// knob, it is drawn pointing up and turned by drawKnob.
void paintWhiteKnob (Canvas& canvas, Point<float> c)
{
    auto& g = canvas.g();
    const auto r = geometry::whiteKnobRadius;

    canvas.dropShadow (circle (c, r), juce::Colours::black.withAlpha (0.5f), 2.2f);

    g.setGradientFill (radial (c, r, { { 0.0f, Colour (0xfff7f7f8) },
                                       { r * 0.78f, palette::lightGrey },
                                       { r * 0.93f, Colour (0xffd9dadc) },
                                       { r, Colour (0xffb9babd) } }));
    g.fillPath (circle (c, r));
    // The inner lines sit at 0.86 r ≈ 24.1: a light line there and a faint dark one 0.7 further
    // out.
    canvas.turnedRings (c, r * 0.86f, 0.025f, 29);
    strokeCircle (g, c, r - 0.3f, 0.6f, Colour (0xff8f9093).withAlpha (0.9f));
    strokeCircle (g, c, r * 0.86f, 0.7f, juce::Colours::white.withAlpha (0.7f));
    strokeCircle (g, c, r * 0.86f + 0.7f, 0.5f, juce::Colours::black.withAlpha (0.08f));

    // The same dot as the vector small knob: r / 8 at 0.625 r above the centre.
    const auto dotRadius = r / 8.0f;
    // With r = 28 the dot has radius 3.5, and its centre sits 17.5 above the knob's centre.
    const Point<float> dot { c.x, c.y - 0.625f * r };
    g.setColour (palette::dark);
    g.fillPath (circle (dot, dotRadius));
    canvas.innerShadow (circle (dot, dotRadius), juce::Colours::black.withAlpha (0.8f), 1.0f, { 0.0f, 0.7f });
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // The light outline is drawn 0.35 lower and 0.3 larger than the dot, so it shows mostly along
    // the dot's lower edge.
    g.strokePath (circle (dot.translated (0.0f, 0.35f), dotRadius + 0.3f), juce::PathStrokeType (0.5f));
}

// Paints the lit lamp: a glow reaching 31.5 from the centre and the lens itself. The preview draws
// this image over the socket only when the pedal is not bypassed.
void paintLitLed (Canvas& canvas, Point<float> c)
{
    auto& g = canvas.g();
    const auto lens = geometry::ledLensRadius + 0.25f;   // covers the unlit lens under it
    const auto reach = 31.5f;

    // Glow stops are converted against reach = 31.5, so the brightest stop, at lens - 0.5 = 8.25,
    // sits at about 0.26. The glow is fully transparent at the edge of the 63-wide ellipse.
    g.setGradientFill (radial (c, reach, { { lens - 0.5f, Colour (0xffff3444).withAlpha (0.8f) },
                                           { lens + 2.0f, Colour (0xffe82a3c).withAlpha (0.48f) },
                                           { lens + 6.0f, palette::meterRed.withAlpha (0.24f) },
                                           { lens + 13.0f, palette::meterRed.withAlpha (0.08f) },
                                           { reach, palette::meterRed.withAlpha (0.0f) } }));
    g.fillEllipse (c.x - reach, c.y - reach, reach * 2.0f, reach * 2.0f);

    // The lens gradient is centred on a point 1.2 left of and 1.4 above the centre, while the
    // filled circle stays on the centre, so the bright core sits towards the upper left.
    const auto hot = c.translated (-1.2f, -1.4f);
    g.setGradientFill (radial (hot, lens + 1.5f, { { 0.0f, Colour (0xfffff4f2) },
                                                   { 2.2f, Colour (0xffff9aa2) },
                                                   { 4.8f, Colour (0xfff2303f) },
                                                   { 7.4f, palette::meterRed },
                                                   { lens + 1.5f, Colour (0xff780a15) } }));
    g.fillPath (circle (c, lens));
    canvas.dropShadow (circle (c, 2.6f), juce::Colours::white.withAlpha (0.55f), 3.0f);
    strokeCircle (g, c, lens - 0.3f, 0.6f, Colour (0xff4a040b).withAlpha (0.75f));

    juce::Path glint;
    glint.addEllipse (c.x - 4.6f, c.y - 6.3f, 5.2f, 2.8f);
    // Rotating by -0.45 rad about a point near the ellipse's own centre tilts the glint without
    // moving it off the lens's upper left.
    glint.applyTransform (juce::AffineTransform::rotation (-0.45f, c.x - 2.0f, c.y - 4.9f));
    canvas.dropShadow (glint, juce::Colours::white.withAlpha (0.85f), 0.9f);
}

// Paints the lamp socket as it looks unlit: a bezel ring from the lens radius 8.5 out to 12.5, and
// a dark lens inside it.
void paintLedSocket (Canvas& canvas, Point<float> c)
{
    auto& g = canvas.g();
    const auto lens = geometry::ledLensRadius;
    const auto bezel = geometry::ledBezelRadius;

    canvas.dropShadow (circle (c, bezel), juce::Colours::black.withAlpha (0.7f), 2.5f, { 0.0f, 1.6f });

    // Chrome bezel: bright above, a dark band through the middle, a reflection below.
    g.setGradientFill (vertical (c.y - bezel, c.y + bezel, { { 0.0f, Colour (0xfff4f4f4) },
                                                             { 0.35f, Colour (0xffa8a8a8) },
                                                             { 0.52f, Colour (0xff4e4e4e) },
                                                             { 0.75f, Colour (0xff8a8a8a) },
                                                             { 1.0f, Colour (0xffd6d6d6) } }));
    // The vertical gradient spans the bezel's full 25-unit height, but only the ring between 8.5
    // and 12.5 is filled with it; the lens is painted over the middle next.
    g.fillPath (ring (c, lens, bezel));
    canvas.turnedRings (c, bezel, 0.05f, 41);
    strokeCircle (g, c, bezel - 0.3f, 0.6f, juce::Colours::black.withAlpha (0.6f));
    strokeCircle (g, c, lens + 1.6f, 0.5f, juce::Colours::black.withAlpha (0.25f));

    // The lens as it looks unlit (the LED image covers it while the pedal is on).
    g.setGradientFill (radial (c.translated (-1.0f, -1.5f), lens + 1.5f, { { 0.0f, Colour (0xff6a1520) },
                                                                           { lens * 0.7f, Colour (0xff3c0910) },
                                                                           { lens + 1.5f, Colour (0xff150204) } }));
    g.fillPath (circle (c, lens));
    canvas.innerShadow (circle (c, lens), juce::Colours::black.withAlpha (0.8f), 1.6f, { 0.0f, 1.0f });
    strokeCircle (g, c, lens, 0.7f, juce::Colours::black.withAlpha (0.8f));

    juce::Path glint;
    glint.addEllipse (c.x - 4.4f, c.y - 6.0f, 4.6f, 2.4f);
    glint.applyTransform (juce::AffineTransform::rotation (-0.45f, c.x - 2.0f, c.y - 4.8f));
    // The same glint shape as the lit lamp's, slightly smaller and at 0.3 white instead of 0.85.
    canvas.dropShadow (glint, juce::Colours::white.withAlpha (0.3f), 0.9f);
}

// Paints the footswitch from the outside in: washer (radius 23), hex nut (corners at 20.2, round
// face 17.2), threaded bushing (14), and finally the plunger cap. The cap's size, position and
// brightness depend on pressed.
void paintFootswitch (Canvas& canvas, Point<float> c, bool pressed)
{
    auto& g = canvas.g();
    const auto washer = geometry::footswitchWasherRadius;
    const auto nutCorner = 20.2f;
    const auto nutFace = 17.2f;
    const auto bushing = 14.0f;

    // Washer.
    g.setGradientFill (ColourGradient (Colour (0xffc9c9c9), c.x - washer * 0.6f, c.y - washer,
                                       Colour (0xff474747), c.x + washer * 0.6f, c.y + washer, false));
    // The washer's linear gradient runs from its upper left (light) to its lower right (dark).
    g.fillPath (circle (c, washer));
    canvas.turnedRings (c, washer, 0.06f, 53);
    strokeCircle (g, c, washer - 0.3f, 0.6f, juce::Colours::black.withAlpha (0.65f));
    strokeCircle (g, c, washer - 1.0f, 0.5f, juce::Colours::white.withAlpha (0.18f));

    // Hex nut: its six chamfered corners catch the light by the way they face.
    const auto nut = hexagon (c, nutCorner);
    canvas.dropShadow (nut, juce::Colours::black.withAlpha (0.55f), 1.6f, { 0.6f, 1.2f });
    g.setColour (Colour (0xff8e8e8e));
    g.fillPath (nut);
    {
        // The save state removes the clip to the nut once the six facets are drawn, so the
        // outline, face and bushing after it are not cut by it.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (nut);

        for (int k = 0; k < 6; ++k)
        {
            // Vertex k sits at k * 60 degrees from 3 o'clock, i.e. 90 + 60k from 12 o'clock.
            const auto facing = juce::degreesToRadians (90.0f + 60.0f * (float) k);
            juce::Path slope;
            // Each facet is a 60-degree wedge, ±30 degrees around its vertex, reaching 1 unit past
            // the corner so the clip trims it to the nut. Together the six wedges cover the whole
            // band, and the inner edge at 17.2 / 21.2 ≈ 0.81 matches the face circle.
            slope.addPieSegment (c.x - nutCorner - 1.0f, c.y - nutCorner - 1.0f, (nutCorner + 1.0f) * 2.0f,
                                 (nutCorner + 1.0f) * 2.0f, facing - twoPi / 12.0f, facing + twoPi / 12.0f,
                                 nutFace / (nutCorner + 1.0f));
            // Grey runs from 0.25 to 0.9. For k = 4, facing 330 degrees, litness is about 0.99 and
            // the facet is about 0.89 grey; for k = 0, facing 90 degrees, the facet is about 0.37.
            g.setColour (Colour::greyLevel (0.25f + 0.65f * litness (facing)));
            g.fillPath (slope);
        }
    }
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.strokePath (nut, juce::PathStrokeType (0.6f));

    g.setGradientFill (ColourGradient (Colour (0xffe2e2e2), c.x - nutFace * 0.7f, c.y - nutFace,
                                       Colour (0xff646464), c.x + nutFace * 0.7f, c.y + nutFace, false));
    g.fillPath (circle (c, nutFace));
    canvas.turnedRings (c, nutFace, 0.07f, 59);
    strokeCircle (g, c, nutFace, 0.5f, juce::Colours::black.withAlpha (0.35f));

    // Threaded bushing around the plunger.
    g.setGradientFill (radial (c, bushing, { { 0.0f, Colour (0xff2a2a2a) }, { bushing, Colour (0xff4a4a4a) } }));
    g.fillPath (circle (c, bushing));

    for (int i = 0; i < 4; ++i)
    {
        // Four thin rings at 13.4, 12.85, 12.3 and 11.75, alternating light and dark.
        const auto tr = bushing - 0.6f - (float) i * 0.55f;
        strokeCircle (g, c, tr, 0.3f, (i % 2 == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (0.25f));
    }

    canvas.innerShadow (circle (c, bushing), juce::Colours::black.withAlpha (0.7f), 1.5f, { 0.0f, 0.8f });
    strokeCircle (g, c, bushing, 0.6f, juce::Colours::black.withAlpha (0.6f));

    // Plunger cap: a chrome dome; pressed, it sinks into the bushing and loses light.
    const auto capRadius = pressed ? 11.3f : 12.1f;
    // Pressed, the cap is 0.8 smaller and sits 0.9 lower (0.5 below the centre instead of 0.4
    // above), and every gradient colour is passed through shade with 0.74 instead of 1.
    const auto capCentre = c.translated (0.0f, pressed ? 0.5f : -0.4f);
    const auto light = pressed ? 0.74f : 1.0f;

    canvas.dropShadow (circle (capCentre, capRadius), juce::Colours::black.withAlpha (pressed ? 0.5f : 0.75f),
                       pressed ? 0.9f : 1.6f, { 0.0f, pressed ? 0.5f : 1.5f });

    // The cap gradient is centred 3.6 left of and 4.4 above the cap's centre, with radius
    // capRadius + 4. Its stops, measured from that point, put the bright spot upper left, the
    // darkest stop at 12.5 and a lighter one beyond it.
    const auto highlight = capCentre.translated (-3.6f, -4.4f);
    g.setGradientFill (radial (highlight, capRadius + 4.0f,
                               { { 0.0f, shade (Colour (0xffffffff), light) },
                                 { pressed ? 2.0f : 3.0f, shade (Colour (0xffe6e6e6), light) },
                                 { 8.0f, shade (Colour (0xff9a9a9a), light) },
                                 { 12.5f, shade (Colour (0xff5c5c5c), light) },
                                 { capRadius + 4.0f, shade (Colour (0xff8c8c8c), light) } }));
    g.fillPath (circle (capCentre, capRadius));
    canvas.turnedRings (capCentre, capRadius, 0.045f, 61);
    strokeCircle (g, capCentre, capRadius - 0.8f, 0.9f, juce::Colours::white.withAlpha (pressed ? 0.18f : 0.32f));
    strokeCircle (g, capCentre, capRadius - 0.25f, 0.5f, juce::Colours::black.withAlpha (0.6f));

    // Only the pressed cap gets an inner shadow, laid over everything else on it.
    if (pressed)
        canvas.innerShadow (circle (capCentre, capRadius), juce::Colours::black.withAlpha (0.55f), 2.0f,
                            { 0.0f, 1.2f });
}
} // namespace artwork
