#pragma once

#include "AnimationTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The flat text button of the editor, its menus and dialogs: a filled shape with
// per-corner rounding, a 250 ms hover animation on its own 33 ms timer, a neutral grey
// scheme and an accent scheme with custom colours, black-or-white text by contrast, and
// a right-click callback that replaces the click.
class BarButton : public juce::Button,
                  private juce::Timer
{
public:
    static constexpr juce::uint32 lightTextArgb = 0xFFF2F0E9;
    static constexpr juce::uint32 darkTextArgb = 0xFF1C1C1C;
    static constexpr juce::uint32 greyFillArgb = 0xFF4C4C4C;
    static constexpr juce::uint32 greyHoverStartArgb = 0xFF383838;
    static constexpr juce::uint32 accentBaseArgb = 0xFF2D2D2D;
    static constexpr juce::uint32 accentPinkArgb = 0xFFD368AC;
    static constexpr juce::uint32 lightAccentPinkArgb = 0xFFDC91C2;

    static constexpr int hoverTimerMs = 33;
    static constexpr float hoverMs = vornak::ui::hoverFadeMs;

    BarButton (const juce::String& buttonText, const juce::Font& font);
    ~BarButton() override;

    std::function<void (const juce::MouseEvent&)> onRightClick;

    void setSelected (bool shouldBeSelected);
    void setLightText (bool shouldUseLightText);
    void setCornerSize (float newCornerSize);
    void setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft);
    void setAccentStyle (bool shouldUseAccent);
    void setAccentHover (bool shouldHoverToAccent);
    void setCustomColours (juce::Colour fill, juce::Colour textColour);
    void setAutoContrastText (bool shouldContrast);
    void setHoverFill (bool shouldBrightenFill);
    void disableHoverOutline();
    void setTextJustification (juce::Justification justification);
    void setTextInset (int inset);

    void animateHoverTo (float target);
    void resetHover();

    bool isSelected() const noexcept { return selected; }
    float getCornerSize() const noexcept { return cornerSize; }
    bool isCornerRounded (int index) const noexcept; // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
    float getHoverLevel() const noexcept { return hoverLevel; }
    float getHoverTarget() const noexcept { return hoverTarget; }
    bool isHoverAnimating() const noexcept { return hoverAnimating; }
    bool isHoverTimerRunning() const noexcept { return isTimerRunning(); }
    int getHoverTimerInterval() const noexcept { return getTimerInterval(); }

    // The colours paintButton uses for the current state.
    juce::Colour getFillColour() const;
    juce::Colour getTextColour() const;
    // The hover outline's colour, or transparent when none is drawn.
    juce::Colour getOutlineColour() const;
    juce::Path getFillShape (juce::Rectangle<float> area, float corner) const;

    // Perceived brightness 0..1; "bright" is above 0.65.
    static float brightness (juce::Colour colour) noexcept;
    static bool isBright (juce::Colour colour) noexcept { return brightness (colour) > 0.65f; }

    // Tests hand the button their own clock; it otherwise reads the framework's counter.
    void setClock (vornak::ui::MillisecondClock::Source source) { clock.setSource (std::move (source)); }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    void timerCallback() override;

private:
    bool isMenuHoverLocked() const;
    bool isLightPinkCase (juce::Colour baseFill) const;
    float clampedHover() const noexcept { return juce::jlimit (0.0f, 1.0f, hoverLevel); }

    juce::Font buttonFont;
    bool selected = false;
    bool lightText = false;
    float cornerSize = 12.0f;
    bool curveTopLeft = true, curveTopRight = true, curveBottomRight = true, curveBottomLeft = true;
    bool accentStyle = false;
    bool accentHover = false;
    bool hasCustomColours = false;
    juce::Colour customFill, customText;
    bool autoContrastText = false;
    bool rightClickPending = false;
    bool hoverFill = false;
    bool hoverOutline = true;
    float hoverLevel = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    juce::Justification textJustification = juce::Justification::centred;
    int textInset = 0;

    vornak::ui::MillisecondClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};
