#pragma once

#include "AnimationTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The input and output gain fader: a fixed 60-pixel column with a white thumb that swells
// on hover, and a text zone at the bottom showing the caption or, while dragged and for
// 1.5 s after, the value. The editor's timer drives the animations through tick().
class IOVerticalSlider : public juce::Slider
{
public:
    // Where everything of the fader lies inside a component of a given size.
    struct Geometry
    {
        int columnX = 0;        // left of the 60-pixel column
        int textZoneHeight = 0; // bottom pixels holding the text
        int spaceAbove = 0;     // everything above the text zone
        int thumbRadius = 0;
        int trackTop = 0;
        int trackHeight = 0;

        juce::Rectangle<int> sliderBounds() const noexcept { return { columnX, trackTop, columnWidth, trackHeight }; }
        bool hits (int x, int y) const noexcept;
    };

    struct Thumb
    {
        float diameter = 0.0f;
        float centreX = 0.0f;
        float centreY = 0.0f;
        float top = 0.0f;
    };

    enum ReadoutState
    {
        readoutIdle = 0,
        readoutDragging = 1,
        readoutHolding = 2,
        readoutValueFading = 3,
        readoutCaptionFading = 4
    };

    static constexpr int columnWidth = 60;
    static constexpr int textZone = 60;
    static constexpr juce::uint32 readoutHoldMs = 1500;
    static constexpr float fadeMs = 250.0f;

    static int thumbRadiusFor (int thumbSize) noexcept;
    static Geometry computeGeometry (int width, int height, int thumbSize) noexcept;
    // The thumb for a value proportion p (clamped to 0..1) and a hover amount.
    static Thumb computeThumb (const Geometry& geometry, int thumbSize, double proportion, float hoverLevel) noexcept;
    // Bounds of the text in the text zone.
    static juce::Rectangle<int> textBox (int width, int height, int thumbSize) noexcept;
    // "-0.00 dB" becomes "0.00 dB"; any text with a non-zero digit keeps its sign.
    static juce::String stripNegativeZero (const juce::String& text);

    explicit IOVerticalSlider (const juce::String& caption);
    ~IOVerticalSlider() override;

    void setThumbSize();
    int getThumbSize() const noexcept { return thumbSize; }

    void tick (juce::uint32 nowMs);

    // Value proportion used for the thumb: linear in the value whatever the slider's skew,
    // 0 for an empty range.
    static double linearProportion (double value, double minimum, double maximum) noexcept;
    double getLinearProportion() const noexcept { return linearProportion (getValue(), getMinimum(), getMaximum()); }
    // The text the text zone shows now.
    juce::String getDisplayedText();

    float getHoverLevel() const noexcept { return hoverLevel; }
    float getHoverTarget() const noexcept { return hoverTarget; }
    bool isHoverAnimating() const noexcept { return hoverAnimating; }
    bool isDragging() const noexcept { return dragging; }
    bool isReadoutVisible() const noexcept { return readoutVisible; }
    float getReadoutAlpha() const noexcept { return readoutAlpha; }
    int getReadoutState() const noexcept { return readoutState; }
    const juce::String& getCaption() const noexcept { return caption; }

    // Tests hand the fader their own clock; it otherwise reads the framework's counter.
    void setClock (vornak::ui::MillisecondClock::Source source) { clock.setSource (std::move (source)); }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;

    class IoInteractionLnf : public juce::LookAndFeel_V4
    {
    public:
        int getSliderThumbRadius (juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    };

private:
    void setHoverTarget (bool hovered);
    void animateHoverTowards (float target);
    void advanceHover (juce::uint32 nowMs);
    void showReadoutWhileDragging();
    Geometry currentGeometry() const noexcept { return computeGeometry (getWidth(), getHeight(), thumbSize); }

    float hoverLevel = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    bool dragging = false;
    IoInteractionLnf interactionLnf;
    juce::String caption;
    int thumbSize = 16;
    int normalDragPixels = 500;
    int fineDragPixels = 4000;
    bool readoutVisible = false;
    float readoutAlpha = 1.0f;
    int readoutState = readoutIdle;
    juce::uint32 readoutStartMs = 0;

    vornak::ui::MillisecondClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOVerticalSlider)
};
