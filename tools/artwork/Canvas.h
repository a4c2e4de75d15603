#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace artwork
{
// An RGBA image painted in design units, one unit being `scale` pixels, with the
// few effects the framework's Graphics lacks: blurred shadows and deterministic grain.
class Canvas
{
public:
    Canvas (int widthPx, int heightPx, float scale);

    juce::Graphics& g() { return *graphics; }
    const juce::Image& getImage() const { return image; }
    float getScale() const { return scale; }

    // A soft shadow of the shape, moved by offset; radius is the blur's reach in units.
    void dropShadow (const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset = {});

    // The shade that the rim of a recess casts inside it.
    void innerShadow (const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset = {});

    // Light and dark specks inside the shape; cellPx > 1 gives a smoother mottle.
    void grain (const juce::Path& shape, float strength, juce::uint32 seed, float cellPx = 1.0f);

    // Fine turned rings around a centre, as on machined metal.
    void turnedRings (juce::Point<float> centre, float radius, float strength, juce::uint32 seed);

private:
    juce::Rectangle<int> pixelArea (juce::Rectangle<float> unitArea) const;
    juce::Image blurredMask (const juce::Path& shape, juce::Rectangle<int> area, juce::Point<float> offset,
                             float radius, bool inverted) const;
    void drawMask (const juce::Image& mask, juce::Point<int> at, juce::Colour colour, const juce::Path* clip);
    void drawOverlay (const juce::Image& overlay, juce::Point<int> at, const juce::Path& clip);

    juce::Image image;
    float scale;
    std::unique_ptr<juce::Graphics> graphics;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Canvas)
};

// A stable pseudo-random value in [-1, 1] for a lattice point; the same inputs
// give the same value on every run.
float latticeNoise (juce::int64 x, juce::int64 y, juce::uint32 seed);

// Smooth noise in [-1, 1]: the lattice values blended bilinearly.
float valueNoise (float x, float y, juce::uint32 seed);

// The embedded typefaces at a given height in units.
enum class Face
{
    montserratBold,
    montserratMedium,
    montserratLight,
    jostBlack
};

juce::Font font (Face face, float height, float extraKerning = 0.0f);

// Width of a single line of text in the font, in units.
float textWidth (const juce::Font& f, const juce::String& text);

// A circle of the given radius as a path.
juce::Path circle (juce::Point<float> centre, float radius);

// A ring between two radii (even-odd filled).
juce::Path ring (juce::Point<float> centre, float innerRadius, float outerRadius);

// The colour c with its brightness multiplied by k.
juce::Colour shade (juce::Colour c, float k);
} // namespace artwork
