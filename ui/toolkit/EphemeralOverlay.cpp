/*
 * Animates a mouse-transparent layer's opacity through three modes, all driven by tick() against
 * the overlay's clock. flash fades up to a target and back to zero, repeating a given number of
 * times, then hides. show fades in over 250 ms and holds. hide fades out from whatever opacity is
 * current over 250 ms, then hides. phase 0 is fading in and phase 1 is fading out; phaseStartMs
 * and startAlpha anchor the current phase. paint draws either a default card or a flat fill with
 * the chosen rounded corners.
 */
#include "EphemeralOverlay.h"

#include "CardPainter.h"

EphemeralOverlay::EphemeralOverlay()
{
    // Starts invisible at alpha 0, so isAtRest holds and tick does nothing until flash or show is
    // called.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlpha (0.0f);
}

void EphemeralOverlay::setFillColour (juce::Colour colour)
{
    fillColour = colour;
    repaint();
}

void EphemeralOverlay::setCornerSize (float size)
{
    cornerSize = size;
    repaint();
}

void EphemeralOverlay::setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    curveTopLeft = topLeft;
    curveTopRight = topRight;
    curveBottomRight = bottomRight;
    curveBottomLeft = bottomLeft;
    repaint();
}

void EphemeralOverlay::setCardMode (bool shouldPaintCard)
{
    cardMode = shouldPaintCard;
    repaint();
}

bool EphemeralOverlay::paintsCard() const noexcept
{
    return cardMode && cornerSize > 0.0f && curveTopLeft && curveTopRight && curveBottomRight && curveBottomLeft;
}

//==============================================================================
void EphemeralOverlay::flash (int newFadeInMs, int newFadeOutMs, float alpha, int repeats)
{
    mode = flashMode;
    // Fade times of at least 1 ms keep the progress divisor non-zero, and at least one repeat
    // always plays. Example: flash(50, 300, 0.2f, 2) rises to 0.2 over 50 ms, falls over 300 ms,
    // plays that once more, then hides.
    fadeInMs = juce::jmax (1, newFadeInMs);
    fadeOutMs = juce::jmax (1, newFadeOutMs);
    repeatsLeft = juce::jmax (1, repeats);
    targetAlpha = juce::jlimit (0.0f, 1.0f, alpha);
    phase = 0;
    phaseStartMs = clock.now();
    startAlpha = 0.0f;
    setAlpha (0.0f);
    setVisible (true);
    // false here raises the layer without taking keyboard focus.
    toFront (false);
    repaint();
}

void EphemeralOverlay::show (float alpha)
{
    mode = showMode;
    fadeInMs = 250;
    fadeOutMs = 1;
    targetAlpha = juce::jlimit (0.0f, 1.0f, alpha);
    phase = 0;
    repeatsLeft = 1;
    phaseStartMs = clock.now();
    startAlpha = 0.0f;
    setAlpha (0.0f);
    setVisible (true);
    repaint();
}

void EphemeralOverlay::hide()
{
    if (isAtRest())
        return;

    mode = hideMode;
    fadeInMs = 1;
    fadeOutMs = 250;
    targetAlpha = 0.0f;
    repeatsLeft = 1;
    // Enters phase 1 directly from the current alpha, so a half-shown layer fades down from where
    // it is rather than jumping.
    phase = 1;
    phaseStartMs = clock.now();
    startAlpha = getAlpha();
    setVisible (true);
    repaint();
}

bool EphemeralOverlay::isAtRest() const
{
    // Tolerates rounding in the stored alpha.
    return ! isVisible() && getAlpha() <= 0.001f;
}

void EphemeralOverlay::applyAlpha (float alpha)
{
    // The component keeps its alpha as a byte; compare in the same steps.
    const auto stepped = (float) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f) / 255.0f;

    if (! juce::approximatelyEqual (stepped, getAlpha()))
        setAlpha (stepped);

    repaint();
}

void EphemeralOverlay::tick (juce::uint32 nowMs)
{
    if (isAtRest())
        return;

    if (phase == 1)
    {
        const auto p = vornak::ui::progress (nowMs, phaseStartMs, (float) fadeOutMs);
        auto alpha = (1.0f - p) * startAlpha;

        if (p >= 1.0f)
        {
            alpha = 0.0f;

            // A flash with repeats left restarts its fade-in from zero; each full cycle decrements
            // repeatsLeft.
            if (mode == flashMode && --repeatsLeft > 0)
            {
                startAlpha = 0.0f;
                phase = 0;
                phaseStartMs = nowMs;
            }
            else if (mode != showMode)
            {
                // A finished hide, or the last flash, ends at rest: transparent and invisible.
                applyAlpha (0.0f);
                setVisible (false);
                return;
            }
        }

        applyAlpha (alpha);
        return;
    }

    const auto p = vornak::ui::progress (nowMs, phaseStartMs, (float) fadeInMs);
    auto alpha = startAlpha + (targetAlpha - startAlpha) * p;

    if (p >= 1.0f)
    {
        // A flash turns straight into its fade-out; a show is pinned at the target and stays in
        // phase 0.
        if (mode == flashMode)
        {
            startAlpha = targetAlpha;
            phase = 1;
            phaseStartMs = nowMs;
        }
        else if (mode == showMode)
        {
            alpha = targetAlpha;
        }
    }

    applyAlpha (alpha);
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // A card only when card mode is on and all four corners are rounded with a positive radius.
    if (paintsCard())
    {
        auto style = CardStyle::makeDefault();
        style.cornerSize = cornerSize;
        paintCard (g, bounds, style);
        return;
    }

    g.setColour (fillColour);

    if (cornerSize <= 0.0f || ! (curveTopLeft || curveTopRight || curveBottomRight || curveBottomLeft))
    {
        g.fillRect (bounds);
        return;
    }

    juce::Path shape;
    // addRoundedRectangle takes bottom-left before bottom-right, the reverse of setRoundedCorners.
    shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize,
                               cornerSize, curveTopLeft, curveTopRight, curveBottomLeft, curveBottomRight);
    g.fillPath (shape);
}
