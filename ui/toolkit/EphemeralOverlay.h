#pragma once

#include "AnimationTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse-transparent layer that fades in and out over another component: the white flash
// that confirms a click, and the dark layer over the controls while bypassed. Its opacity
// is the component alpha, stepped by tick() on the editor's clock.
class EphemeralOverlay : public juce::Component
{
public:
    enum Mode
    {
        flashMode = 0,
        showMode = 1,
        hideMode = 2
    };

    EphemeralOverlay();

    void flash (int fadeInMs, int fadeOutMs, float alpha, int repeats);
    void show (float alpha);
    void hide();
    void tick (juce::uint32 nowMs);

    void setFillColour (juce::Colour colour);
    void setCornerSize (float size);
    void setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);
    void setCardMode (bool shouldPaintCard);

    int getMode() const noexcept { return mode; }
    int getPhase() const noexcept { return phase; }
    int getRepeatsLeft() const noexcept { return repeatsLeft; }
    float getTargetAlpha() const noexcept { return targetAlpha; }
    juce::Colour getFillColour() const noexcept { return fillColour; }
    float getCornerSize() const noexcept { return cornerSize; }
    // True when paint() draws a card rather than a flat fill.
    bool paintsCard() const noexcept;

    // Tests hand the overlay their own clock; it otherwise reads the framework's counter.
    void setClock (vornak::ui::MillisecondClock::Source source) { clock.setSource (std::move (source)); }

    void paint (juce::Graphics& g) override;

private:
    bool isAtRest() const;
    void applyAlpha (float alpha);

    int mode = flashMode;
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float targetAlpha = 0.2f;
    float startAlpha = 0.0f;
    int phase = 0;
    int repeatsLeft = 0;
    juce::uint32 phaseStartMs = 0;
    bool curveTopLeft = true, curveTopRight = true, curveBottomRight = true, curveBottomLeft = true;
    float cornerSize = 12.0f;
    bool cardMode = false;
    juce::Colour fillColour { juce::Colours::white.withAlpha ((juce::uint8) 0x33) };

    vornak::ui::MillisecondClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
