/*
 * Provides a software ARGB image whose Graphics is scaled so callers draw in design units, plus
 * effects the framework lacks. dropShadow and innerShadow render a path into a single-channel
 * coverage image over a pixel rectangle from pixelArea. blurredMask blurs that image with repeated
 * box passes, and the result is composited as a coloured alpha mask. grain and turnedRings fill a
 * pixel overlay from hashed noise and composite it clipped to a shape. Each effect opens its own
 * unscaled Graphics on the image and works in pixels; noise depends only on pixel position and
 * seed.
 */
#include "Canvas.h"

#include <BinaryData.h>

#include <array>
#include <cmath>
#include <vector>

namespace artwork
{
namespace
{
// Mixes the seed and both coordinates into 32 bits with multiplies, shifts and a rotate; only the
// low 32 bits of x and y take part.
juce::uint32 hashPoint (juce::int64 x, juce::int64 y, juce::uint32 seed)
{
    auto h = seed * 0x9e3779b1u;
    h ^= (juce::uint32) x * 0x85ebca77u;
    h = (h << 13) | (h >> 19);
    h ^= (juce::uint32) y * 0xc2b2ae3du;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Widths of three box passes whose result approximates a Gaussian of the given sigma.
std::array<int, 3> boxWidthsFor (float sigma)
{
    constexpr int passes = 3;
    // For sigma = 2, ideal = sqrt(12 x 4 / 3 + 1) ≈ 4.12. lower drops from 4 to the odd 3 and
    // upper is 5. m rounds (48 - 27 - 36 - 9) / -16 = 1.5 to 2, giving widths 3, 3, 5.
    const auto ideal = std::sqrt (12.0f * sigma * sigma / passes + 1.0f);
    auto lower = (int) std::floor (ideal);

    if (lower % 2 == 0)
        --lower;

    const auto upper = lower + 2;
    // m is how many passes use the lower width; the remaining passes use the upper one.
    const auto m = (int) std::lround ((12.0f * sigma * sigma - passes * lower * lower - 4.0f * passes * lower - 3.0f * passes)
                                      / (-4.0f * lower - 4.0f));
    std::array<int, 3> widths {};

    for (int i = 0; i < passes; ++i)
        widths[(size_t) i] = juce::jmax (1, i < m ? lower : upper);

    return widths;
}

// One running-sum box pass along rows (stride 1) or columns (stride = width), edges clamped.
void boxPass (std::vector<float>& data, std::vector<float>& scratch, int count, int length, int stride, int lineStep,
              int boxRadius)
{
    // Each output is the mean of the 2r + 1 samples around it.
    const auto norm = 1.0f / (float) (2 * boxRadius + 1);

    for (int line = 0; line < count; ++line)
    {
        auto* src = data.data() + (size_t) line * (size_t) lineStep;
        auto at = [&] (int i) { return src[(size_t) juce::jlimit (0, length - 1, i) * (size_t) stride]; };

        // The sum starts as the window centred on index 0; clamped indices repeat the edge sample
        // beyond each end.
        auto sum = 0.0f;

        for (int i = -boxRadius; i <= boxRadius; ++i)
            sum += at (i);

        for (int i = 0; i < length; ++i)
        {
            // Results go to scratch because the running sum still reads original samples that an
            // in-place write would overwrite.
            scratch[(size_t) i] = sum * norm;
            // Slides the window by adding the sample that enters and removing the one that leaves,
            // so each line costs the same whatever the radius.
            sum += at (i + boxRadius + 1) - at (i - boxRadius);
        }

        for (int i = 0; i < length; ++i)
            src[(size_t) i * (size_t) stride] = scratch[(size_t) i];
    }
}

void gaussianBlur (std::vector<float>& data, int width, int height, float sigma)
{
    // Sigmas under 0.3 leave the data unchanged.
    if (sigma < 0.3f)
        return;

    // scratch holds one row or one column, so it needs the larger dimension.
    std::vector<float> scratch ((size_t) juce::jmax (width, height));

    for (auto w : boxWidthsFor (sigma))
    {
        // Width 3 gives radius 1 and width 5 gives 2; width 1 gives 0 and is skipped.
        const auto r = (w - 1) / 2;

        if (r <= 0)
            continue;

        boxPass (data, scratch, height, width, 1, width, r);
        boxPass (data, scratch, width, height, width, 1, r);
    }
}

juce::Typeface::Ptr makeTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::Typeface::Ptr typefaceFor (Face face)
{
    // Function-local statics: each typeface is created on the first call and shared after that.
    static const auto bold = makeTypeface (BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize);
    static const auto medium = makeTypeface (BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize);
    static const auto light = makeTypeface (BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize);
    static const auto black = makeTypeface (BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize);

    switch (face)
    {
        case Face::montserratBold: return bold;
        case Face::montserratMedium: return medium;
        case Face::montserratLight: return light;
        case Face::jostBlack: return black;
    }

    // Reached only for a value outside the enumerators, which falls back to the bold face.
    return bold;
}
} // namespace

Canvas::Canvas (int widthPx, int heightPx, float scaleToUse)
    : image (juce::Image::ARGB, widthPx, heightPx, true, juce::SoftwareImageType()),
      scale (scaleToUse),
      graphics (std::make_unique<juce::Graphics> (image))
{
    // Everything drawn through g() lands at scale pixels per unit.
    graphics->addTransform (juce::AffineTransform::scale (scale));
    graphics->setImageResamplingQuality (juce::Graphics::highResamplingQuality);
}

juce::Rectangle<int> Canvas::pixelArea (juce::Rectangle<float> unitArea) const
{
    // Scales to pixels, rounds outwards to whole pixels and clips to the image. A unit span from
    // 10.2 to 20.7 at scale 2 covers pixels 20 to 42. The result is empty when the area lies
    // outside the image.
    return (unitArea * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
}

juce::Image Canvas::blurredMask (const juce::Path& shape, juce::Rectangle<int> area, juce::Point<float> offset,
                                 float radius, bool inverted) const
{
    juce::Image coverage (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true,
                          juce::SoftwareImageType());
    {
        juce::Graphics mg (coverage);
        mg.setColour (juce::Colours::white);
        // The path is moved by offset in units, scaled to pixels, then shifted so the area's
        // top-left lands at the coverage image's origin.
        mg.fillPath (shape, juce::AffineTransform::translation (offset)
                                .scaled (scale)
                                .translated ((float) -area.getX(), (float) -area.getY()));
    }

    const auto w = area.getWidth();
    const auto h = area.getHeight();
    std::vector<float> values ((size_t) w * (size_t) h);

    {
        const juce::Image::BitmapData pixels (coverage, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto v = (float) *pixels.getPixelPointer (x, y) / 255.0f;
                // An inverted mask is opaque outside the shape, so after blurring, darkness bleeds
                // inward across the shape's edge.
                values[(size_t) y * (size_t) w + (size_t) x] = inverted ? 1.0f - v : v;
            }
    }

    // Sigma is half the radius, in pixels: radius 5 at scale 2 gives sigma 5.
    gaussianBlur (values, w, h, radius * scale * 0.5f);

    juce::Image result (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *out.getPixelPointer (x, y) =
                (juce::uint8) juce::jlimit (0, 255, (int) std::lround (values[(size_t) y * (size_t) w + (size_t) x] * 255.0f));

    return result;
}

void Canvas::drawMask (const juce::Image& mask, juce::Point<int> at, juce::Colour colour, const juce::Path* clip)
{
    // This fresh Graphics has no scale transform, so masks and overlays are placed in pixels; the
    // clip path is scaled to match.
    juce::Graphics pg (image);

    if (clip != nullptr)
        pg.reduceClipRegion (*clip, juce::AffineTransform::scale (scale));

    pg.setColour (colour);
    // With the last argument true, the single-channel image serves as alpha for the current
    // colour.
    pg.drawImageAt (mask, at.x, at.y, true);
}

void Canvas::drawOverlay (const juce::Image& overlay, juce::Point<int> at, const juce::Path& clip)
{
    juce::Graphics pg (image);
    pg.reduceClipRegion (clip, juce::AffineTransform::scale (scale));
    pg.drawImageAt (overlay, at.x, at.y);
}

void Canvas::dropShadow (const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset)
{
    // The margin of 1.6 x radius + 1 leaves room for the blur's tail: radius 5 adds 9 units all
    // round.
    const auto reach = radius * 1.6f + 1.0f;
    const auto area = pixelArea (shape.getBounds().translated (offset.x, offset.y).expanded (reach));

    if (area.isEmpty())
        return;

    drawMask (blurredMask (shape, area, offset, radius, false), area.getPosition(), colour, nullptr);
}

void Canvas::innerShadow (const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset)
{
    // Only one unit of margin, since the result is clipped to the shape and only the inward shade
    // shows.
    const auto area = pixelArea (shape.getBounds().expanded (1.0f));

    if (area.isEmpty())
        return;

    drawMask (blurredMask (shape, area, offset, radius, true), area.getPosition(), colour, &shape);
}

void Canvas::grain (const juce::Path& shape, float strength, juce::uint32 seed, float cellPx)
{
    const auto area = pixelArea (shape.getBounds().expanded (1.0f));

    if (area.isEmpty())
        return;

    juce::Image specks (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Image::BitmapData pixels (specks, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto px = x + area.getX();
                const auto py = y + area.getY();
                // Noise is sampled at absolute pixel positions. cellPx ≤ 1 gives per-pixel lattice
                // values; larger values scale positions down so that one noise cell spans cellPx
                // pixels.
                const auto n = cellPx <= 1.0f ? latticeNoise (px, py, seed)
                                              : valueNoise ((float) px / cellPx, (float) py / cellPx, seed);
                const auto base = n > 0.0f ? juce::Colours::white : juce::Colours::black;
                // Positive noise lightens and negative noise darkens, with alpha |n| x strength: n
                // = -0.5 at strength 0.03 gives black at 1.5%.
                pixels.setPixelColour (x, y, base.withAlpha (juce::jlimit (0.0f, 1.0f, std::abs (n) * strength)));
            }
    }

    drawOverlay (specks, area.getPosition(), shape);
}

void Canvas::turnedRings (juce::Point<float> centre, float radius, float strength, juce::uint32 seed)
{
    const auto disc = circle (centre, radius);
    const auto area = pixelArea (disc.getBounds().expanded (1.0f));

    if (area.isEmpty())
        return;

    // The centre is in pixels, and each pixel is measured from its middle, hence the 0.5.
    const auto cx = centre.x * scale;
    const auto cy = centre.y * scale;
    juce::Image rings (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Image::BitmapData pixels (rings, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto dx = (float) (x + area.getX()) + 0.5f - cx;
                const auto dy = (float) (y + area.getY()) + 0.5f - cy;
                // Noise along the distance changes about every 0.6 pixels (1 / 1.7), making fine
                // rings. A quarter share of per-pixel lattice noise, seeded with seed + 1, breaks
                // the rings up.
                const auto d = std::sqrt (dx * dx + dy * dy);
                // Rings depend on the distance only, so the finish looks the same at any angle.
                const auto n = 0.75f * valueNoise (d * 1.7f, 0.5f, seed)
                             + 0.25f * latticeNoise (x + area.getX(), y + area.getY(), seed + 1);
                const auto base = n > 0.0f ? juce::Colours::white : juce::Colours::black;
                pixels.setPixelColour (x, y, base.withAlpha (juce::jlimit (0.0f, 1.0f, std::abs (n) * strength)));
            }
    }

    drawOverlay (rings, area.getPosition(), disc);
}

float latticeNoise (juce::int64 x, juce::int64 y, juce::uint32 seed)
{
    // The top 24 bits of the hash divided by 2^23 span 0 to just under 2, so subtracting 1 gives
    // [-1, 1). A value of exactly 2^23 maps to 0.
    return (float) (hashPoint (x, y, seed) >> 8) / (float) (1 << 23) - 1.0f;
}

float valueNoise (float x, float y, juce::uint32 seed)
{
    const auto x0 = std::floor (x);
    const auto y0 = std::floor (y);
    const auto fx = x - x0;
    const auto fy = y - y0;
    // Smoothstep weights ease the blend near lattice points: fx = 0.25 gives 0.0625 x 2.5 ≈ 0.156.
    const auto sx = fx * fx * (3.0f - 2.0f * fx);
    const auto sy = fy * fy * (3.0f - 2.0f * fy);
    const auto ix = (juce::int64) x0;
    const auto iy = (juce::int64) y0;

    // Blends the four surrounding lattice values, first along x and then along y.
    const auto top = juce::jmap (sx, latticeNoise (ix, iy, seed), latticeNoise (ix + 1, iy, seed));
    const auto bottom = juce::jmap (sx, latticeNoise (ix, iy + 1, seed), latticeNoise (ix + 1, iy + 1, seed));
    return juce::jmap (sy, top, bottom);
}

juce::Font font (Face face, float height, float extraKerning)
{
    return juce::Font (juce::FontOptions (typefaceFor (face)).withHeight (height).withKerningFactor (extraKerning));
}

float textWidth (const juce::Font& f, const juce::String& text)
{
    return juce::GlyphArrangement::getStringWidth (f, text);
}

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    return p;
}

juce::Path ring (juce::Point<float> centre, float innerRadius, float outerRadius)
{
    auto p = circle (centre, outerRadius);
    p.addEllipse (centre.x - innerRadius, centre.y - innerRadius, innerRadius * 2.0f, innerRadius * 2.0f);
    // Even-odd filling turns the inner circle into a hole.
    p.setUsingNonZeroWinding (false);
    return p;
}

juce::Colour shade (juce::Colour c, float k)
{
    // Brightness is clamped: k = 1.5 on brightness 0.8 gives 1.0.
    return c.withBrightness (juce::jlimit (0.0f, 1.0f, c.getBrightness() * k));
}
} // namespace artwork
