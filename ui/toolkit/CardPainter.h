#pragma once

#include <juce_graphics/juce_graphics.h>

#include <list>
#include <map>
#include <tuple>

// One soft shadow behind a card. A fully transparent colour switches the layer off; only
// the colour's alpha reaches the screen (the shadow image masks the current brush).
struct ShadowLayer
{
    juce::Colour colour;
    int radius = 0;
    float spread = 0.0f;
    float offsetY = 0.0f;
};

// The rounded, translucent panel of the overlays, dialogs and the preset browser.
struct CardStyle
{
    ShadowLayer farShadow { juce::Colours::transparentBlack, 52, 8.0f, 16.0f };
    ShadowLayer nearShadow { juce::Colours::transparentBlack, 28, 2.0f, 3.0f };
    juce::Colour fillTop { juce::Colours::transparentBlack };
    juce::Colour fillBottom { juce::Colours::transparentBlack };
    juce::Colour outlineColour { juce::Colours::transparentBlack };
    juce::Colour topHighlight { juce::Colours::transparentBlack };
    juce::Colour bottomShade { juce::Colours::transparentBlack };
    float cornerSize = 18.0f;
    float outlineWidth = 1.0f;

    static CardStyle makeDefault();
    static CardStyle makeAccent (juce::Colour accent);
};

// Paints the card into bounds, shadows included, clipped to the card's rounded shape.
// Call it first in paint(): the shadows take the brush the Graphics holds then.
void paintCard (juce::Graphics& g, juce::Rectangle<float> bounds, const CardStyle& style);

void drawCardShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize, const ShadowLayer& layer);

// The blurred shadow image for a card core of width by height, from the process-wide cache.
// The image is a shared handle, so it stays valid after the cache has let go of it.
juce::Image getCachedShadowImage (int width, int height, float cornerSize, juce::Colour colour, int radius);

juce::Image renderShadowImage (int width, int height, float cornerSize, juce::Colour colour, int radius);

// Stack Blur, one horizontal then one vertical pass, in place, for ARGB, RGB and
// single-channel images; radii above 254 blur like 254.
void stackBlurInPlace (juce::Image& image, int radius);

//==============================================================================
// Shadow images by size, corner, radius and colour, least recently used first out once
// the pixels held pass the budget. Cards come in a handful of sizes, so the bound only
// bites when something animates a card's size. Message thread only.
class ShadowImageCache
{
public:
    explicit ShadowImageCache (size_t maxBytesToHold);

    juce::Image get (int width, int height, float cornerSize, juce::Colour colour, int radius);

    size_t getNumEntries() const noexcept { return entries.size(); }
    size_t getBytesHeld() const noexcept { return bytesHeld; }
    size_t getMaxBytes() const noexcept { return maxBytes; }
    // Number of images rendered so far, i.e. lookups that missed.
    int getNumRendered() const noexcept { return numRendered; }

    void clear();

    static constexpr size_t defaultMaxBytes = 32 * 1024 * 1024;

private:
    using Key = std::tuple<int, int, int, int, juce::uint32>;

    struct Entry
    {
        juce::Image image;
        size_t bytes = 0;
        std::list<Key>::iterator recency;
    };

    void evictUntilWithinBudget();

    size_t maxBytes;
    size_t bytesHeld = 0;
    int numRendered = 0;
    std::map<Key, Entry> entries;
    std::list<Key> recentFirst;

    JUCE_DECLARE_NON_COPYABLE (ShadowImageCache)
};

// The process-wide cache behind getCachedShadowImage.
ShadowImageCache& getShadowImageCache();
