/*
 * Paints translucent rounded cards with soft drop shadows, blurring the shadow shapes with Stack
 * Blur and keeping the results in a least-recently-used image cache bounded by bytes. paintCard
 * clips to the card shape, draws two shadow layers through drawCardShadow, then the gradient fill,
 * the top highlight, the bottom shade and the outline. Each shadow goes from drawCardShadow to
 * getCachedShadowImage and then ShadowImageCache::get. On a miss, get calls renderShadowImage,
 * which fills a rounded rectangle inside a transparent margin and blurs it with stackBlurInPlace.
 * The drawing side and the rendering side both compute the margin with shadowMargin from the same
 * clamped radius, so the image lands back around the card.
 */
#include "CardPainter.h"

#include <algorithm>

namespace
{
// The published Stack Blur tables: for radius r, (sum * mul[r]) >> shr[r] divides the
// weighted sum by (r + 1)^2 without a division.
constexpr juce::uint16 stackBlurMul[255] = {
    512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512,
    454, 405, 364, 328, 298, 271, 496, 456, 420, 388, 360, 335, 312, 292, 273, 512,
    482, 454, 428, 405, 383, 364, 345, 328, 312, 298, 284, 271, 259, 496, 475, 456,
    437, 420, 404, 388, 374, 360, 347, 335, 323, 312, 302, 292, 282, 273, 265, 512,
    497, 482, 468, 454, 441, 428, 417, 405, 394, 383, 373, 364, 354, 345, 337, 328,
    320, 312, 305, 298, 291, 284, 278, 271, 265, 259, 507, 496, 485, 475, 465, 456,
    446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347, 341, 335,
    329, 323, 318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512,
    505, 497, 489, 482, 475, 468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405,
    399, 394, 389, 383, 378, 373, 368, 364, 359, 354, 350, 345, 341, 337, 332, 328,
    324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287, 284, 281, 278, 274, 271,
    268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465, 460, 456,
    451, 446, 442, 437, 433, 428, 424, 420, 416, 412, 408, 404, 400, 396, 392, 388,
    385, 381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347, 344, 341, 338, 335,
    332, 329, 326, 323, 320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292,
    289, 287, 285, 282, 280, 278, 275, 273, 271, 269, 267, 265, 263, 261, 259,
};

constexpr juce::uint8 stackBlurShr[255] = {
    9, 11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17, 17, 17, 17, 17, 17, 17, 18, 18,
    18, 18, 18, 18, 18, 18, 18, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
};

// The tables hold 255 entries, indexed 0 to 254, so no radius may go past this. stackBlurInPlace
// and renderShadowImage clamp to it, and blurImage sizes its stack from it.
constexpr int maxBlurRadius = 254; // the stack holds 2r + 1 <= 509 pixels

// This is the transparent border kept around the shape, so the blur, which reaches r pixels to
// each side, never meets the image edge that blurLine repeats. For example, radius 52 gives 110
// pixels per side. The max only matters for negative radii.
int shadowMargin (int radius) { return std::max (6, 2 * radius + 6); }

// Blurs one row or column in place: length pixels of channels bytes, step bytes apart. sum is the
// triangle-weighted sum of the window x−r..x+r, sumIn holds the pixels right of x, and sumOut
// holds those at and left of x. The ring stack of 2r + 1 slots keeps the window's pixels so the
// oldest can be taken out again. The caller supplies a stack of at least (2r + 1) × channels
// bytes.
template <size_t channels>
void blurLine (juce::uint8* line, int step, int length, int radius, juce::uint8* stack)
{
    // The divide by (r + 1)² becomes a multiply and a shift taken from the tables at index radius,
    // which is why radius must stay at or below 254.
    const auto mul = (juce::uint32) stackBlurMul[radius];
    const auto shr = (juce::uint32) stackBlurShr[radius];
    const int div = 2 * radius + 1;
    const int last = length - 1;

    juce::uint32 sum[channels] {}, sumIn[channels] {}, sumOut[channels] {};

    // The left half of the window is r + 1 copies of the first pixel, weighted 1 to r + 1 and all
    // counted in sumOut. With r = 2 the weights across the window are 1, 2, 3, 2, 1, which sum to
    // 9 = (r + 1)².
    for (int i = 0; i <= radius; ++i)
    {
        auto* s = stack + (size_t) i * channels;

        for (size_t c = 0; c < channels; ++c)
        {
            s[c] = line[c];
            sum[c] += line[c] * (juce::uint32) (i + 1);
            sumOut[c] += line[c];
        }
    }

    // The right half is pixels 1 to r, clamped to the last pixel on short lines, weighted r down
    // to 1 and counted in sumIn.
    for (int i = 1; i <= radius; ++i)
    {
        const auto* p = line + std::min (i, last) * step;
        auto* s = stack + (size_t) (i + radius) * channels;

        for (size_t c = 0; c < channels; ++c)
        {
            s[c] = p[c];
            sum[c] += p[c] * (juce::uint32) (radius + 1 - i);
            sumIn[c] += p[c];
        }
    }

    // sp marks the slot of the current centre pixel. xp and src track the rightmost pixel read so
    // far, which starts at r or at the last pixel.
    int sp = radius;
    int xp = std::min (radius, last);
    const juce::uint8* src = line + xp * step;
    juce::uint8* dst = line;

    // In place: the pixel read ahead (x + r + 1, or the last one) is never one already written
    // while its value still matters.
    for (int x = 0; x < length; ++x)
    {
        for (size_t c = 0; c < channels; ++c)
            dst[c] = (juce::uint8) ((sum[c] * mul) >> shr);

        dst += step;

        // Slot sp + r + 1 (mod 2r + 1) holds the oldest pixel, the one at x − r. With r = 2, div =
        // 5 and sp = 2, that is slot 0.
        int stackStart = sp + div - radius;
        if (stackStart >= div)
            stackStart -= div;

        auto* s = stack + (size_t) stackStart * channels;

        for (size_t c = 0; c < channels; ++c)
        {
            // Moving the window one pixel lowers every left-side weight by one, which is the same
            // as subtracting sumOut. The oldest pixel then leaves the window.
            sum[c] -= sumOut[c];
            sumOut[c] -= s[c];
        }

        // Once past the end, the read pointer stays on the last pixel, so the right edge repeats
        // it just as the left edge repeats the first.
        if (xp < last)
        {
            src += step;
            ++xp;
        }

        // The new pixel at x + r + 1 takes the freed slot, and adding sumIn raises every
        // right-side weight by one.
        for (size_t c = 0; c < channels; ++c)
        {
            s[c] = src[c];
            sumIn[c] += src[c];
            sum[c] += sumIn[c];
        }

        // The centre moves on one slot, and that pixel passes from the right half to the left
        // half.
        if (++sp >= div)
            sp = 0;

        s = stack + (size_t) sp * channels;

        for (size_t c = 0; c < channels; ++c)
        {
            sumOut[c] += s[c];
            sumIn[c] -= s[c];
        }
    }
}

// The blur is separable: every row is blurred along pixelStride first, then every column along
// lineStride, reusing one stack buffer sized for the largest radius.
template <size_t channels>
void blurImage (juce::Image::BitmapData& data, int radius)
{
    juce::uint8 stack[(size_t) (2 * maxBlurRadius + 1) * channels];

    for (int y = 0; y < data.height; ++y)
        blurLine<channels> (data.getLinePointer (y), data.pixelStride, data.width, radius, stack);

    for (int x = 0; x < data.width; ++x)
        blurLine<channels> (data.getPixelPointer (x, 0), data.lineStride, data.height, radius, stack);
}
} // namespace

//==============================================================================
CardStyle CardStyle::makeDefault()
{
    CardStyle s;
    // ShadowLayer fields in order are colour, radius, spread and offsetY, so the far layer is
    // larger, wider and lower than the near one.
    s.farShadow = { juce::Colours::black.withAlpha ((juce::uint8) 0x7A), 52, 8.0f, 16.0f };
    s.nearShadow = { juce::Colours::black.withAlpha ((juce::uint8) 0x3B), 32, 4.0f, 5.0f };
    s.fillTop = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    s.fillBottom = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    s.outlineColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.2f);
    s.topHighlight = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.1f);
    s.bottomShade = juce::Colours::black.withAlpha ((juce::uint8) 0x3D);
    s.cornerSize = 18.0f;
    s.outlineWidth = 1.0f;
    return s;
}

// Tints the fill with accent, brighter at the top and darker at the bottom, and colours the near
// shadow with a brighter accent. Its shadows are smaller and sit closer than the default's.
CardStyle CardStyle::makeAccent (juce::Colour accent)
{
    CardStyle s;
    s.farShadow = { juce::Colours::black.withAlpha ((juce::uint8) 0x4C), 36, 5.0f, 10.0f };
    s.nearShadow = { accent.brighter (0.24f).withAlpha ((juce::uint8) 0x24), 24, 2.0f, 2.0f };
    s.fillTop = accent.brighter (0.16f).withAlpha ((juce::uint8) 0xE6);
    s.fillBottom = accent.darker (0.24f).withAlpha ((juce::uint8) 0xD6);
    s.outlineColour = juce::Colours::white.withAlpha ((juce::uint8) 0x2E);
    s.topHighlight = juce::Colours::white.withAlpha ((juce::uint8) 0x08);
    s.bottomShade = juce::Colours::black.withAlpha ((juce::uint8) 0x2E);
    s.cornerSize = 18.0f;
    s.outlineWidth = 1.0f;
    return s;
}

//==============================================================================
void paintCard (juce::Graphics& g, juce::Rectangle<float> bounds, const CardStyle& style)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    juce::Path shape;
    shape.addRoundedRectangle (bounds, style.cornerSize);

    // The clip is reduced to the card's shape, so the shadows drawn next only show inside the
    // card, through its translucent fill. restoreState at the end undoes the clip.
    g.saveState();
    g.reduceClipRegion (shape);

    // The far layer goes first so the near one lies over it.
    drawCardShadow (g, bounds, style.cornerSize, style.farShadow);
    drawCardShadow (g, bounds, style.cornerSize, style.nearShadow);

    g.setGradientFill (juce::ColourGradient (style.fillTop, x, y, style.fillBottom, x, y + h, false));
    g.fillRoundedRectangle (bounds, style.cornerSize);

    // The highlight and shade bands are inset 1.5 px from each edge and clamped to zero size for
    // tiny cards.
    const auto ix = x + 1.5f, iy = y + 1.5f;
    const auto iw = std::max (0.0f, w - 3.0f), ih = std::max (0.0f, h - 3.0f);
    const auto cx = ix + iw / 2.0f;

    // The bands overlap slightly. With h = 100, ih is 97, the top band spans y 1.5 to 47.5 and
    // fades out downward, and the bottom band spans 46.5 to 98.5 and darkens toward the bottom.
    // Both bands are capped at ih so neither leaves the inset area.
    const auto topBand = std::min (ih, 0.46f * h);
    g.setGradientFill (juce::ColourGradient (style.topHighlight, cx, iy,
                                             style.topHighlight.withAlpha ((juce::uint8) 0), cx, iy + topBand, false));
    g.fillRect (juce::Rectangle<float> (ix, iy, iw, topBand));

    const auto bottomBand = std::min (ih, 0.52f * h);
    const auto by = iy + ih - bottomBand;
    g.setGradientFill (juce::ColourGradient (style.bottomShade.withAlpha ((juce::uint8) 0), cx, by,
                                             style.bottomShade, cx, by + bottomBand, false));
    g.fillRect (juce::Rectangle<float> (ix, by, iw, bottomBand));

    // The outline rectangle is inset half a pixel, so with whole-pixel bounds a 1 px stroke covers
    // whole pixels instead of straddling the edge.
    g.setColour (style.outlineColour);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f),
                            style.cornerSize, style.outlineWidth);

    g.restoreState();
}

void drawCardShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize, const ShadowLayer& layer)
{
    // A fully transparent colour means no layer, so nothing is rendered or cached.
    if (layer.colour.getAlpha() == 0)
        return;

    // A radius below 2 is raised to 2, as ShadowImageCache::get also does, so the margin computed
    // here matches the margin baked into the image.
    const auto radius = std::max (2, layer.radius);
    const auto margin = shadowMargin (radius);

    // The shadow core grows by spread on each side. For example, a 300 × 200 card with spread 8
    // asks for a 316 × 216 core.
    const auto width = std::max (1, juce::roundToInt (std::max (0.0f, bounds.getWidth() + 2.0f * layer.spread)));
    const auto height = std::max (1, juce::roundToInt (std::max (0.0f, bounds.getHeight() + 2.0f * layer.spread)));

    const auto image = getCachedShadowImage (width, height, cornerSize, layer.colour, radius);
    if (! image.isValid())
        return;

    // The image origin moves back by spread and margin and down by offsetY. With bounds at (10,
    // 20), spread 8, offsetY 16 and radius 52 (margin 110), the image is drawn at (−108, −82).
    const auto px = juce::roundToInt (bounds.getX() - layer.spread) - margin;
    const auto py = juce::roundToInt (bounds.getY() - layer.spread + layer.offsetY) - margin;

    // The image's alpha masks the current brush; the layer's red, green and blue never show.
    g.drawImageAt (image, px, py, true);
}

juce::Image getCachedShadowImage (int width, int height, float cornerSize, juce::Colour colour, int radius)
{
    return getShadowImageCache().get (width, height, cornerSize, colour, radius);
}

// Renders without the cache: the colour-filled rounded core of width × height, at least 1 × 1,
// sits in a cleared ARGB image with shadowMargin on every side and is then blurred.
juce::Image renderShadowImage (int width, int height, float cornerSize, juce::Colour colour, int radius)
{
    const auto w1 = std::max (1, width), h1 = std::max (1, height);
    const auto margin = shadowMargin (radius);

    // The clear flag makes the margin start fully transparent, so the blur fades into nothing.
    juce::Image image (juce::Image::ARGB, w1 + 2 * margin, h1 + 2 * margin, true, juce::NativeImageType());

    {
        // The Graphics lives only in this scope, so its drawing is finished before the pixels are
        // blurred.
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) margin, (float) margin, (float) w1, (float) h1, cornerSize);
    }

    // A radius of 1 is blurred as 2, and zero or a negative radius leaves the hard shape.
    if (image.isValid() && image.getWidth() > 0 && image.getHeight() > 0 && radius > 0)
        stackBlurInPlace (image, std::clamp (radius, 2, maxBlurRadius));

    return image;
}

void stackBlurInPlace (juce::Image& image, int radius)
{
    if (! image.isValid() || radius < 1)
        return;

    // The radius is capped so the tables and the stack buffer are never indexed past their end.
    radius = std::min (radius, maxBlurRadius);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    // The template argument is the number of bytes blurred per pixel: 4 for ARGB, 3 for RGB and 1
    // for single-channel. Unknown formats are left as they are.
    switch (image.getFormat())
    {
        case juce::Image::ARGB:          blurImage<4> (data, radius); break;
        case juce::Image::RGB:           blurImage<3> (data, radius); break;
        case juce::Image::SingleChannel: blurImage<1> (data, radius); break;
        case juce::Image::UnknownFormat: break;
    }
}

//==============================================================================
ShadowImageCache::ShadowImageCache (size_t maxBytesToHold)
    : maxBytes (maxBytesToHold)
{
}

juce::Image ShadowImageCache::get (int width, int height, float cornerSize, juce::Colour colour, int radius)
{
    // The arguments are normalised before the key is built, so requests that render alike share
    // one entry.
    width = std::max (1, width);
    height = std::max (1, height);
    radius = std::max (2, radius);

    // Corner sizes that agree to a hundredth share the image of the first one asked for.
    const Key key { width, height, juce::roundToInt (cornerSize * 100.0f), radius, colour.getARGB() };

    // On a hit, splice moves the key's list node to the front without copying it, so the iterator
    // stored in the entry stays valid.
    if (auto found = entries.find (key); found != entries.end())
    {
        recentFirst.splice (recentFirst.begin(), recentFirst, found->second.recency);
        return found->second.image;
    }

    // On a miss, the key goes into both recentFirst and entries together, keeping every list key
    // matched by exactly one map entry.
    auto image = renderShadowImage (width, height, cornerSize, colour, radius);
    ++numRendered;

    recentFirst.push_front (key);
    // Bytes count 4 per pixel of the whole image, margin included. A 316 × 216 core at radius 52
    // is 536 × 436 × 4 = 934,784 bytes.
    const auto bytes = (size_t) image.getWidth() * (size_t) image.getHeight() * 4;
    entries.emplace (key, Entry { image, bytes, recentFirst.begin() });
    bytesHeld += bytes;

    evictUntilWithinBudget();
    return image;
}

void ShadowImageCache::evictUntilWithinBudget()
{
    // The newest entry always stays, even alone over the budget: it is being drawn now.
    while (bytesHeld > maxBytes && recentFirst.size() > 1)
    {
        // The oldest key is looked up before pop_back destroys it. Erasing the map entry drops
        // only the cache's handle, so images already handed out stay usable.
        const auto found = entries.find (recentFirst.back());
        bytesHeld -= found->second.bytes;
        entries.erase (found);
        recentFirst.pop_back();
    }
}

void ShadowImageCache::clear()
{
    // Both containers are emptied together so they stay in step. numRendered keeps counting across
    // clears.
    entries.clear();
    recentFirst.clear();
    bytesHeld = 0;
}

ShadowImageCache& getShadowImageCache()
{
    // This function-local static is built on the first call with the default budget and then
    // shared for the rest of the process.
    static ShadowImageCache cache { ShadowImageCache::defaultMaxBytes };
    return cache;
}
