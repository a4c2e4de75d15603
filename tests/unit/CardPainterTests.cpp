/*
 * Checks card painting: the stock CardStyle values, the pixels paintCard leaves on a grey
 * background, the shadow image cache, and the stack blur that shadows are built with. Cards are
 * painted through paintOnGrey, so every check compares against a known backdrop. Tests that use
 * getShadowImageCache share one cache across the run, so they read its rendered count before
 * painting and compare differences rather than absolute counts. The blur is checked byte for byte
 * against referenceBlur, a direct triangle-weighted sum using the same multiplier and shift.
 */
#include "ui/toolkit/CardPainter.h"
#include "SnapshotHelpers.h"

#include <gtest/gtest.h>

#include <random>

using testing_support::brightness;
using testing_support::countDifferentPixels;
using testing_support::writeSnapshot;

namespace
{
// Backdrop for every painted card; exact equality with it marks a pixel the card left untouched.
const juce::Colour grey { 0xff808080 };

// Paints style at card onto a width x height image filled grey, 320 x 260 by default.
juce::Image paintOnGrey (const CardStyle& style, juce::Rectangle<float> card, int width = 320, int height = 260)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (grey);
    g.setColour (juce::Colours::black); // the brush a component's paint() starts with
    paintCard (g, card, style);
    return image;
}

// The area must be non-empty: with zero width or height the sum and count are both 0 and the
// result is NaN.
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += brightness (image.getPixelAt (x, y));

    return (float) (sum / (double) (area.getWidth() * area.getHeight()));
}

// The blur written the slow way: every output is the triangle-weighted sum of its
// neighbours (edges repeated) scaled by the same multiplier and shift, row pass first.
std::vector<juce::uint8> referenceBlur (std::vector<juce::uint8> pixels, int width, int height, int channels, int radius,
                                        juce::uint32 mul, int shr)
{
    // Each pass reads only from pixels and writes into the copy out, so every output uses values
    // from before this pass; copying out back afterwards feeds the row result into the column
    // pass.
    auto pass = [&] (bool horizontal)
    {
        auto out = pixels;
        const int lines = horizontal ? height : width;
        const int length = horizontal ? width : height;

        for (int line = 0; line < lines; ++line)
        {
            for (int i = 0; i < length; ++i)
            {
                for (int c = 0; c < channels; ++c)
                {
                    juce::uint32 sum = 0;
                    for (int k = -radius; k <= radius; ++k)
                    {
                        // Offsets past either end clamp to the first or last pixel, which repeats
                        // the edge pixels.
                        const int j = juce::jlimit (0, length - 1, i + k);
                        const int x = horizontal ? j : line, y = horizontal ? line : j;
                        // Weights radius + 1 − |k| form a triangle summing to (radius + 1)²; for
                        // radius 1 they are 1, 2, 1, summing to 4.
                        sum += pixels[(size_t) ((y * width + x) * channels + c)] * (juce::uint32) (radius + 1 - std::abs (k));
                    }

                    const int x = horizontal ? i : line, y = horizontal ? line : i;
                    // Radius 1 uses mul 512 and shift 11, i.e. 512/2048 = 1/4, so a flat value v
                    // gives 4v × 512 >> 11 = v. At radius 254 the largest sum is 255 × 255² =
                    // 16,581,375, and times 259 that is 4,294,576,125, still below 2^32.
                    out[(size_t) ((y * width + x) * channels + c)] = (juce::uint8) ((sum * mul) >> shr);
                }
            }
        }

        pixels = out;
    };

    pass (true);
    pass (false);
    return pixels;
}

// Copies raw bytes row by row, channels per pixel in memory order, so comparisons are exact per
// byte for any pixel format.
std::vector<juce::uint8> readPixels (const juce::Image& image, int channels)
{
    std::vector<juce::uint8> result;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            for (int c = 0; c < channels; ++c)
                result.push_back (data.getPixelPointer (x, y)[c]);

    return result;
}
} // namespace

//==============================================================================
TEST (CardStyle, StockStylesCarryTheirColours)
{
    // makeAccent derives its colours from the base it is given.
    const auto d = CardStyle::makeDefault();
    const auto a = CardStyle::makeAccent (juce::Colour (0xff4c4c4c));

    struct Case
    {
        const char* field;
        juce::Colour actual;
        juce::uint32 expected;
    };

    const Case colours[] {
        { "default farShadow",     d.farShadow.colour,  0x7a000000 },
        { "default nearShadow",    d.nearShadow.colour, 0x3b000000 },
        { "default fillTop",       d.fillTop,           0xde0f0f12 },
        { "default fillBottom",    d.fillBottom,        0xd1030305 },
        { "default outline",       d.outlineColour,     0x33ffffff },
        { "default topHighlight",  d.topHighlight,      0x1affffff },
        { "default bottomShade",   d.bottomShade,       0x3d000000 },
        // accent FF4C4C4C: brighter (0.24) = 6E, brighter (0.16) = 64, darker (0.24) = 3D
        { "accent farShadow",      a.farShadow.colour,  0x4c000000 },
        { "accent nearShadow",     a.nearShadow.colour, 0x246e6e6e },
        { "accent fillTop",        a.fillTop,           0xe6646464 },
        { "accent fillBottom",     a.fillBottom,        0xd63d3d3d },
        { "accent outline",        a.outlineColour,     0x2effffff },
        { "accent topHighlight",   a.topHighlight,      0x08ffffff },
        { "accent bottomShade",    a.bottomShade,       0x2e000000 },
    };

    // Comparing raw ARGB values and printing the field name shows which colour differs on failure.
    for (const auto& c : colours)
        EXPECT_EQ (c.actual.getARGB(), c.expected) << c.field << " is " << c.actual.toString();

    struct Geometry
    {
        const char* layer;
        // A reference into d or a, both of which outlive the array.
        const ShadowLayer& actual;
        int radius;
        float spread, offsetY;
    };

    const Geometry layers[] {
        { "default far",  d.farShadow,  52, 8.0f, 16.0f },
        { "default near", d.nearShadow, 32, 4.0f, 5.0f },
        { "accent far",   a.farShadow,  36, 5.0f, 10.0f },
        { "accent near",  a.nearShadow, 24, 2.0f, 2.0f },
    };

    for (const auto& l : layers)
    {
        SCOPED_TRACE (l.layer);
        EXPECT_EQ (l.actual.radius, l.radius);
        EXPECT_FLOAT_EQ (l.actual.spread, l.spread);
        EXPECT_FLOAT_EQ (l.actual.offsetY, l.offsetY);
    }

    EXPECT_FLOAT_EQ (d.cornerSize, 18.0f);
    EXPECT_FLOAT_EQ (a.cornerSize, 18.0f);
    EXPECT_FLOAT_EQ (d.outlineWidth, 1.0f);

    // A bare style switches both shadows off.
    const CardStyle bare;
    // Default construction zeroes shadow alpha yet keeps radii 52 and 28, so the shadows are off
    // through colour alone; 28 also differs from the default style's near radius of 32.
    EXPECT_EQ (bare.farShadow.colour.getAlpha(), 0);
    EXPECT_EQ (bare.nearShadow.colour.getAlpha(), 0);
    EXPECT_EQ (bare.farShadow.radius, 52);
    EXPECT_EQ (bare.nearShadow.radius, 28);
}

//==============================================================================
TEST (CardPainter, DefaultCardOnGreyKeepsCornersAndDarkensDownwards)
{
    // The card spans x 40 to 279 and y 30 to 229.
    const juce::Rectangle<float> card (40.0f, 30.0f, 240.0f, 200.0f);
    const auto image = paintOnGrey (CardStyle::makeDefault(), card);
    writeSnapshot (image, "card-default-on-grey");

    // Outside the rounded corner and outside the card, nothing is touched: shadows are clipped.
    const juce::Point<int> untouched[] { { 40, 30 }, { 279, 30 }, { 40, 229 }, { 279, 229 }, { 10, 10 }, { 160, 250 }, { 300, 130 } };
    // The first four points are the card rectangle's own corners, outside its rounded outline; the
    // rest lie outside the card.
    for (auto p : untouched)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), grey.getARGB()) << p.x << "," << p.y;

    // Inside, the card is a dark translucent panel, darker at the bottom than at the top.
    const auto upper = meanBrightness (image, { 60, 50, 200, 75 });
    const auto lower = meanBrightness (image, { 60, 130, 200, 75 });
    EXPECT_LT (upper, brightness (grey));
    EXPECT_LT (lower, upper - 0.02f);

    // The outline is lighter than the body just inside it.
    EXPECT_GT (brightness (image.getPixelAt (160, 30)), brightness (image.getPixelAt (160, 34)));
}

TEST (CardPainter, AccentCardAndDegenerateSizes)
{
    auto style = CardStyle::makeAccent (juce::Colour (0xff4c4c4c));
    // cornerSize is a plain field changed after creation; the corner pixel at (30, 30) must still
    // be untouched.
    style.cornerSize = 12.0f;
    const auto image = paintOnGrey (style, { 30.0f, 30.0f, 260.0f, 120.0f }, 320, 180);
    writeSnapshot (image, "card-accent-on-grey");
    EXPECT_EQ (image.getPixelAt (30, 30).getARGB(), grey.getARGB());
    EXPECT_NE (image.getPixelAt (160, 90).getARGB(), grey.getARGB());

    // Zero-sized cards paint nothing visible and do not fail.
    for (auto r : { juce::Rectangle<float> (50.0f, 50.0f, 0.0f, 40.0f), juce::Rectangle<float> (50.0f, 50.0f, 40.0f, 0.0f),
                    juce::Rectangle<float> (50.0f, 50.0f, 0.0f, 0.0f) })
    {
        const auto empty = paintOnGrey (CardStyle::makeDefault(), r, 120, 120);
        // Each degenerate card must leave exactly what a bare style painted into an empty
        // rectangle leaves.
        EXPECT_EQ (countDifferentPixels (empty, paintOnGrey (CardStyle(), {}, 120, 120)), 0);
    }
}

TEST (CardPainter, TransparentShadowsMakeNoImage)
{
    auto style = CardStyle::makeDefault();
    // Both shadows have alpha 0, one black and one white; neither may cause a render.
    style.farShadow.colour = juce::Colours::transparentBlack;
    style.nearShadow.colour = juce::Colours::transparentWhite;

    auto& cache = getShadowImageCache();
    // The count from the shared cache is read before painting, so renders elsewhere in the run
    // don't matter.
    const auto renderedBefore = cache.getNumRendered();
    paintOnGrey (style, { 20.0f, 20.0f, 171.0f, 93.0f });
    EXPECT_EQ (cache.getNumRendered(), renderedBefore);
}

TEST (CardPainter, ShadowCacheHitsAndMisses)
{
    auto& cache = getShadowImageCache();
    const auto style = CardStyle::makeDefault();
    const juce::Rectangle<float> card (20.0f, 20.0f, 203.0f, 117.0f);

    const auto before = cache.getNumRendered();
    const auto first = paintOnGrey (style, card);
    EXPECT_EQ (cache.getNumRendered(), before + 2); // one image per shadow layer

    const auto again = paintOnGrey (style, card);
    EXPECT_EQ (cache.getNumRendered(), before + 2);
    // Repeating the paint reuses the cached images and gives identical pixels.
    EXPECT_EQ (countDifferentPixels (first, again), 0);

    // Moving the card reuses the images; growing it by a pixel does not.
    paintOnGrey (style, card.translated (7.0f, 3.0f));
    EXPECT_EQ (cache.getNumRendered(), before + 2);
    paintOnGrey (style, card.withWidth (204.0f));
    EXPECT_EQ (cache.getNumRendered(), before + 4);

    // Shadow colours differing only in red, green or blue: separate images, same pixels.
    auto tinted = style;
    // Same alphas as the default shadows but different RGB: two new images, yet the painted result
    // matches the black shadows exactly.
    tinted.farShadow.colour = juce::Colour (0x7aff0000);
    tinted.nearShadow.colour = juce::Colour (0x3b00ff00);
    const auto tintedImage = paintOnGrey (tinted, card);
    EXPECT_EQ (cache.getNumRendered(), before + 6);
    EXPECT_EQ (countDifferentPixels (first, tintedImage), 0);

    // Corner sizes equal to a hundredth share an image.
    const auto shared = getCachedShadowImage (50, 40, 12.001f, juce::Colours::black, 10);
    // 12.001 and 12.004 both round to 12.00 while 12.01 does not; Image equality here means the
    // same shared image.
    EXPECT_EQ (getCachedShadowImage (50, 40, 12.004f, juce::Colours::black, 10), shared);
    EXPECT_NE (getCachedShadowImage (50, 40, 12.01f, juce::Colours::black, 10), shared);
}

TEST (ShadowImageCache, LeastRecentlyUsedGoFirstOnceOverBudget)
{
    // Mirrors the cache's footprint: a margin of max(6, 2r + 6) on each side and 4 bytes per
    // pixel. For 40 x 30 at radius 4 the margin is 14, giving 68 × 58 × 4 = 15,776 bytes, and the
    // budget holds exactly three.
    const auto bytesFor = [] (int w, int h, int r) { const auto m = std::max (6, 2 * r + 6); return (size_t) ((w + 2 * m) * (h + 2 * m) * 4); };
    const auto one = bytesFor (40, 30, 4);
    ShadowImageCache cache (3 * one);

    auto a = cache.get (40, 30, 8.0f, juce::Colours::black, 4);
    auto b = cache.get (40, 30, 8.0f, juce::Colours::red, 4);
    auto c = cache.get (40, 30, 8.0f, juce::Colours::green, 4);
    EXPECT_EQ (cache.getNumEntries(), 3u);
    EXPECT_EQ (cache.getBytesHeld(), 3 * one);

    // A hit renders nothing new and moves a to most recent, leaving b as the oldest.
    EXPECT_EQ (cache.get (40, 30, 8.0f, juce::Colours::black, 4), a); // a is now the most recent
    EXPECT_EQ (cache.getNumRendered(), 3);

    cache.get (40, 30, 8.0f, juce::Colours::blue, 4); // pushes out b, the least recently used
    EXPECT_EQ (cache.getNumEntries(), 3u);
    EXPECT_LE (cache.getBytesHeld(), cache.getMaxBytes());

    // a and c still hit, and only the blue image added a render, so the count is 4.
    EXPECT_EQ (cache.get (40, 30, 8.0f, juce::Colours::black, 4), a);
    EXPECT_EQ (cache.get (40, 30, 8.0f, juce::Colours::green, 4), c);
    EXPECT_EQ (cache.getNumRendered(), 4);

    // Red was evicted, so asking again renders a fifth image, distinct from b.
    const auto bAgain = cache.get (40, 30, 8.0f, juce::Colours::red, 4);
    EXPECT_EQ (cache.getNumRendered(), 5);
    EXPECT_NE (bAgain, b);
    EXPECT_TRUE (b.isValid()); // an evicted image stays usable by whoever holds it

    // An image larger than the whole budget is still handed out and kept alone.
    const auto huge = cache.get (400, 300, 8.0f, juce::Colours::black, 4);
    EXPECT_TRUE (huge.isValid());
    // Holding it pushes out every other entry.
    EXPECT_EQ (cache.getNumEntries(), 1u);
    EXPECT_EQ (cache.get (400, 300, 8.0f, juce::Colours::black, 4), huge);

    // 512 x 528 at radius 52 has margin 110: 732 × 748 × 4 = 2,190,144 bytes, so the default
    // budget must exceed 17,521,152 bytes, room for eight such images.
    EXPECT_GT (ShadowImageCache::defaultMaxBytes, 8 * bytesFor (512, 528, 52));
}

TEST (ShadowImageCache, ClampsSizeAndRadius)
{
    ShadowImageCache cache (ShadowImageCache::defaultMaxBytes);

    // Radii 0, −5 and 1 all return the radius-2 image, so any radius below 2 becomes 2.
    const auto r2 = cache.get (30, 20, 6.0f, juce::Colours::black, 2);
    EXPECT_EQ (cache.get (30, 20, 6.0f, juce::Colours::black, 0), r2);
    EXPECT_EQ (cache.get (30, 20, 6.0f, juce::Colours::black, -5), r2);
    EXPECT_EQ (cache.get (30, 20, 6.0f, juce::Colours::black, 1), r2);

    // Width 0 and height −3 become 1 x 1, the same as a 1 x 1 request; with radius 2 the margin is
    // 2 × 2 + 6 = 10, so the width is 1 + 20.
    const auto tiny = cache.get (0, -3, 6.0f, juce::Colours::black, 2);
    EXPECT_EQ (cache.get (1, 1, 6.0f, juce::Colours::black, 2), tiny);
    EXPECT_EQ (tiny.getWidth(), 1 + 2 * 10);
    // This cache is local and starts empty, so only r2 and tiny were rendered.
    EXPECT_EQ (cache.getNumRendered(), 2);
}

//==============================================================================
TEST (ShadowBlur, RadiusAbove254BlursLike254WithAWiderMargin)
{
    // renderShadowImage is called directly, outside any cache.
    const auto at254 = renderShadowImage (60, 40, 10.0f, juce::Colours::black, 254);
    const auto at300 = renderShadowImage (60, 40, 10.0f, juce::Colours::black, 300);

    // The margin follows the requested radius: 60 + 2 × 514 = 1088 and 60 + 2 × 606 = 1272 pixels
    // wide.
    EXPECT_EQ (at254.getWidth(), 60 + 2 * (2 * 254 + 6));
    EXPECT_EQ (at300.getWidth(), 60 + 2 * (2 * 300 + 6));

    // 606 − 514 = 92; every sampled pixel of the 254 image must match the 300 image shifted by 92
    // in both axes, so the blur itself stops growing at 254.
    const int shift = (2 * 300 + 6) - (2 * 254 + 6);
    int different = 0;
    for (int y = 0; y < at254.getHeight(); y += 3)
        for (int x = 0; x < at254.getWidth(); x += 3)
            if (at254.getPixelAt (x, y).getARGB() != at300.getPixelAt (x + shift, y + shift).getARGB())
                ++different;

    EXPECT_EQ (different, 0);

    // The blur spreads the core: the centre is solid-ish, far out it fades towards nothing.
    const auto centre = at254.getPixelAt (at254.getWidth() / 2, at254.getHeight() / 2).getAlpha();
    EXPECT_GT (centre, 0);
    EXPECT_LT (at254.getPixelAt (2, 2).getAlpha(), centre);

    // Small radii are not clamped by the renderer beyond [2, 254]: radius 3 blurs less than 20.
    const auto sharp = renderShadowImage (60, 40, 10.0f, juce::Colours::black, 3);
    const auto soft = renderShadowImage (60, 40, 10.0f, juce::Colours::black, 20);
    // The margins for radii 3 and 20 are 12 and 46, so rows 13 and 47 lie one row inside the
    // core's straight top edge at mid-width; the smaller blur keeps more alpha there.
    const auto sharpEdge = sharp.getPixelAt (sharp.getWidth() / 2, 12 + 1).getAlpha();
    const auto softEdge = soft.getPixelAt (soft.getWidth() / 2, 46 + 1).getAlpha();
    EXPECT_GT (sharpEdge, softEdge);
}

TEST (ShadowBlur, MatchesTheWeightedSumForEveryPixelFormat)
{
    struct Case
    {
        juce::Image::PixelFormat format;
        int channels;
    };

    // mul and shr from the published tables for the radii below
    struct Radius
    {
        int r;
        juce::uint32 mul;
        int shr;
    };

    const Case formats[] { { juce::Image::ARGB, 4 }, { juce::Image::RGB, 3 }, { juce::Image::SingleChannel, 1 } };
    // For radius 7 the triangle sums to 8² = 64 and 512/2^15 is exactly 1/64; radius 254 is far
    // larger than the 23 x 17 image, so repeated edges make up most of each sum.
    const Radius radii[] { { 1, 512, 11 }, { 2, 456, 12 }, { 7, 512, 15 }, { 22, 496, 18 }, { 254, 259, 24 } };

    // The fixed seed makes the random pixels identical on every run.
    std::mt19937 random (1234);

    for (const auto& f : formats)
    {
        for (const auto& r : radii)
        {
            SCOPED_TRACE ("channels " + std::to_string (f.channels) + " radius " + std::to_string (r.r));
            const int width = 23, height = 17;
            juce::Image image (f.format, width, height, false, juce::SoftwareImageType());

            {
                juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        auto* p = data.getPixelPointer (x, y);
                        // premultiplied ARGB: colour channels never above alpha
                        const auto alpha = (juce::uint8) (random() % 256);
                        for (int c = 0; c < f.channels; ++c)
                            p[c] = (juce::uint8) (f.channels == 4 ? random() % (alpha + 1u) : random() % 256);
                        if (f.channels == 4)
                            p[3] = alpha;
                    }
            }

            const auto expected = referenceBlur (readPixels (image, f.channels), width, height, f.channels, r.r, r.mul, r.shr);
            stackBlurInPlace (image, r.r);
            // The in-place blur must equal the reference byte for byte in every format and radius.
            EXPECT_EQ (readPixels (image, f.channels), expected);
        }
    }
}

TEST (ShadowBlur, FlatImagesStayFlat)
{
    // Includes 400, above the 254 cap; the multiplier and shift must return each flat value
    // exactly at every radius, with no rounding drift.
    for (int radius : { 1, 2, 5, 17, 63, 254, 400 })
    {
        SCOPED_TRACE (radius);
        juce::Image image (juce::Image::ARGB, 37, 29, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), juce::Colour (0xc8643c14));
        const auto before = image.createCopy();
        stackBlurInPlace (image, radius);
        EXPECT_EQ (countDifferentPixels (image, before), 0);
    }
}
