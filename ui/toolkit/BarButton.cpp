/*
 * Flat text button. Each setter stores one style flag and repaints. On every paint, the fill, text
 * and outline colours are recomputed from those flags and from hoverLevel. Mouse enter, exit and
 * down set a hover target through animateHoverTo. The 33 ms timer then moves hoverLevel linearly
 * from hoverFrom to hoverTarget over hoverMs, measured on the injectable clock. A right press
 * calls onRightClick and skips the base Button, and the matching release is swallowed.
 */
#include "BarButton.h"

BarButton::BarButton (const juce::String& buttonText, const juce::Font& font)
    : juce::Button (buttonText),
      buttonFont (font)
{
}

BarButton::~BarButton()
{
    stopTimer();
}

//==============================================================================
void BarButton::setSelected (bool shouldBeSelected)
{
    // An unchanged value skips the repaint.
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    repaint();
}

void BarButton::setLightText (bool shouldUseLightText)
{
    lightText = shouldUseLightText;
    repaint();
}

void BarButton::setCornerSize (float newCornerSize)
{
    cornerSize = newCornerSize;
    repaint();
}

void BarButton::setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    curveTopLeft = topLeft;
    curveTopRight = topRight;
    curveBottomRight = bottomRight;
    curveBottomLeft = bottomLeft;
    repaint();
}

void BarButton::setAccentStyle (bool shouldUseAccent)
{
    accentStyle = shouldUseAccent;
    repaint();
}

void BarButton::setAccentHover (bool shouldHoverToAccent)
{
    accentHover = shouldHoverToAccent;
    repaint();
}

void BarButton::setCustomColours (juce::Colour fill, juce::Colour textColour)
{
    customFill = fill;
    customText = textColour;
    // After the first call, the custom fill and text colours replace the accent defaults for good.
    hasCustomColours = true;
    repaint();
}

void BarButton::setAutoContrastText (bool shouldContrast)
{
    autoContrastText = shouldContrast;
    repaint();
}

void BarButton::setHoverFill (bool shouldBrightenFill)
{
    hoverFill = shouldBrightenFill;
    repaint();
}

void BarButton::disableHoverOutline()
{
    hoverOutline = false;
    repaint();
}

void BarButton::setTextJustification (juce::Justification justification)
{
    textJustification = justification;
    repaint();
}

void BarButton::setTextInset (int inset)
{
    textInset = inset;
    repaint();
}

bool BarButton::isCornerRounded (int index) const noexcept
{
    switch (index)
    {
        case 0: return curveTopLeft;
        case 1: return curveTopRight;
        case 2: return curveBottomRight;
        case 3: return curveBottomLeft;
        default: return false;
    }
}

//==============================================================================
bool BarButton::isMenuHoverLocked() const
{
    // A missing property converts to false.
    return (bool) getProperties()["menuHoverLock"];
}

void BarButton::animateHoverTo (float target)
{
    // While the preset browser is open its header buttons stay lit, whatever the mouse does.
    if (isMenuHoverLocked())
        target = 1.0f;

    // A new fade starts from the current level, so reversing halfway runs from there and not from
    // 0 or 1.
    hoverFrom = hoverLevel;
    hoverTarget = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = clock.now();
    hoverAnimating = true;
    startTimer (hoverTimerMs);
}

void BarButton::resetHover()
{
    stopTimer();
    hoverAnimating = false;
    hoverLevel = hoverFrom = hoverTarget = 0.0f;
    repaint();
}

void BarButton::timerCallback()
{
    // A hidden button stops animating and keeps its level where it was.
    if (! isShowing())
    {
        stopTimer();
        hoverAnimating = false;
        return;
    }

    // The fade is linear, without the smoothstep easing. For example, from 0 to 1 with 125 ms of
    // 250 ms elapsed, the level is 0.5. The last step sets hoverTarget exactly.
    const auto p = vornak::ui::progress (clock.now(), hoverStartMs, hoverMs);
    hoverLevel = hoverFrom + (hoverTarget - hoverFrom) * p;

    if (p >= 1.0f)
    {
        hoverLevel = hoverTarget;
        hoverAnimating = false;
        stopTimer();
    }

    repaint();
}

//==============================================================================
void BarButton::mouseEnter (const juce::MouseEvent& event)
{
    juce::Button::mouseEnter (event);
    animateHoverTo (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);

    // While the menu lock is on, the lit level survives the mouse leaving.
    if (! isMenuHoverLocked())
        animateHoverTo (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& event)
{
    animateHoverTo (1.0f);

    // The base Button gets no right press, so no click fires; the flag lets mouseUp swallow the
    // matching release.
    if (event.mods.isRightButtonDown())
    {
        // The framework never sees a right press, so no click can follow it.
        rightClickPending = true;

        if (onRightClick != nullptr)
            onRightClick (event);

        return;
    }

    rightClickPending = false;
    juce::Button::mouseDown (event);
}

void BarButton::mouseUp (const juce::MouseEvent& event)
{
    if (rightClickPending)
    {
        rightClickPending = false;
        return;
    }

    juce::Button::mouseUp (event);
}

bool BarButton::keyPressed (const juce::KeyPress&)
{
    // Every key is reported as unhandled, so keys pass on to the parent and never trigger the
    // button.
    return false;
}

//==============================================================================
float BarButton::brightness (juce::Colour colour) noexcept
{
    const auto r = colour.getFloatRed();
    const auto g = colour.getFloatGreen();
    const auto b = colour.getFloatBlue();
    // A weighted root of squared channels: white gives sqrt(0.241 + 0.691 + 0.068) = 1. Pure green
    // gives about 0.83 (bright), and pure red about 0.49 (not bright).
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

bool BarButton::isLightPinkCase (juce::Colour baseFill) const
{
    // Only a shortcut-role button whose base fill equals accentPinkArgb exactly gets the lighter
    // pink on hover.
    return accentHover
        && getProperties()["role"].toString().equalsIgnoreCase ("shortcut")
        && baseFill.getARGB() == accentPinkArgb;
}

juce::Colour BarButton::getFillColour() const
{
    if (accentStyle)
    {
        const auto base = hasCustomColours ? customFill : juce::Colour (accentBaseArgb);
        juce::Colour hover;

        if (isLightPinkCase (base))
            hover = juce::Colour (lightAccentPinkArgb);
        else if (accentHover)
            hover = juce::Colour (accentPinkArgb);
        else
            hover = isBright (base) ? juce::Colours::white : juce::Colour (greyFillArgb);

        // A non-pink accent button without accentHover brightens to white when its base is already
        // bright, and to grey otherwise.
        return base.interpolatedWith (hover, clampedHover());
    }

    if (! hoverFill)
        return juce::Colour (greyFillArgb);

    // A disabled button stays at the start colour, whatever the hover level.
    const auto h = isEnabled() ? clampedHover() : 0.0f;
    return juce::Colour (greyHoverStartArgb).interpolatedWith (juce::Colour (greyFillArgb), h);
}

juce::Colour BarButton::getTextColour() const
{
    if (accentStyle)
    {
        if (lightText)
            return juce::Colours::white;

        const auto base = hasCustomColours ? customFill : juce::Colour (accentBaseArgb);

        // Contrast is judged on the current, hover-blended fill, so the text can flip between
        // black and white partway through a fade.
        if (autoContrastText && ! isLightPinkCase (base))
            return isBright (getFillColour()) ? juce::Colours::black : juce::Colours::white;

        return hasCustomColours ? customText : juce::Colours::white;
    }

    if (isEnabled() && (getToggleState() || selected || lightText))
        return juce::Colour (lightTextArgb);

    return juce::Colour (darkTextArgb);
}

juce::Colour BarButton::getOutlineColour() const
{
    // An outline is drawn only in the plain grey scheme without hover fill, and only once the
    // hover level is visible.
    if (accentStyle || hoverFill || ! hoverOutline || ! (hoverLevel > 0.001f))
        return juce::Colours::transparentBlack;

    const auto base = autoContrastText && isBright (getFillColour()) ? juce::Colours::black : juce::Colours::white;
    // The alpha follows the hover level; for example, a level of 0.5 gives round(127.5) = 128.
    return base.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f * hoverLevel)));
}

juce::Path BarButton::getFillShape (juce::Rectangle<float> area, float corner) const
{
    juce::Path shape;

    if (corner <= 0.0f || ! (curveTopLeft || curveTopRight || curveBottomRight || curveBottomLeft))
        shape.addRectangle (area);
    else
        shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                                   curveTopLeft, curveTopRight, curveBottomLeft, curveBottomRight);

    return shape;
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (getFillColour());
    g.fillPath (getFillShape (bounds, cornerSize));

    const auto outline = getOutlineColour();

    if (! outline.isTransparent())
    {
        // Insetting by half a pixel keeps the 1 px stroke inside the bounds. The corner shrinks by
        // 0.5 to follow the fill's curve.
        const auto inset = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                                   juce::jmax (0.0f, bounds.getHeight() - 1.0f));
        g.setColour (outline);
        g.strokePath (getFillShape (inset, juce::jmax (0.0f, cornerSize - 0.5f)),
                      juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto width = getWidth();
    // The inset is applied on both sides: a width of 100 with an inset of 8 gives x 8 and width
    // 84, and a width of 10 gives width 0.
    const auto textArea = juce::Rectangle<int> (textInset, 0,
                                                juce::jmax (0, juce::jmax (0, width - textInset) - textInset),
                                                getHeight());
    g.setColour (getTextColour());
    g.setFont (buttonFont);
    g.drawText (getButtonText(), textArea, textJustification, true);
}
