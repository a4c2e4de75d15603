/*
 * Animates a hover level for the panel toggle hitbox and paints it as a translucent rounded patch
 * through its look-and-feel. Mouse events set a target, and tick moves the level towards it
 * through advanceHoverFade while hoverAnimating stays true. drawButtonBackground reads hoverLevel
 * back, and no button text is ever drawn.
 */
#include "VornakPanelToggleHitboxButton.h"

void VornakPanelToggleHitboxButton::setHoverTarget (float target)
{
    // Starting from the current level makes a reversed hover continue from where it is rather than
    // jump.
    hoverFrom = hoverLevel;
    hoverTarget = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = clock.now();
    hoverAnimating = true;
}

void VornakPanelToggleHitboxButton::tick (juce::uint32 nowMs)
{
    // Ticks while no fade is running neither change the level nor repaint.
    if (! hoverAnimating)
        return;

    vornak::ui::advanceHoverFade (nowMs, hoverStartMs, hoverFrom, hoverTarget, hoverLevel, hoverAnimating);
    repaint();
}

void VornakPanelToggleHitboxButton::mouseEnter (const juce::MouseEvent& event)
{
    juce::TextButton::mouseEnter (event);
    setHoverTarget (1.0f);
}

void VornakPanelToggleHitboxButton::mouseExit (const juce::MouseEvent& event)
{
    juce::TextButton::mouseExit (event);
    setHoverTarget (0.0f);
}

void VornakPanelToggleHitboxButton::mouseDown (const juce::MouseEvent& event)
{
    juce::TextButton::mouseDown (event);
    setHoverTarget (1.0f);
}

void VornakPanelToggleHitboxButton::mouseUp (const juce::MouseEvent& event)
{
    // The hover target is left as it is on release, so the patch stays until the mouse leaves.
    juce::TextButton::mouseUp (event);
}

//==============================================================================
juce::Colour VornakHitboxLNF::patchColour (float level) noexcept
{
    // The negated test also treats a NaN level as invisible.
    if (! (level > 0.001f))
        return juce::Colours::transparentBlack;

    // A full hover gives strength 0.8, an alpha of 204.
    const auto strength = 0.8f * level;
    const auto alpha = strength <= 0.0f ? 0 : (strength >= 1.0f ? 255 : juce::roundToInt (255.0f * strength));
    return juce::Colour (patchArgb).withAlpha ((juce::uint8) alpha);
}

void VornakHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    float level = 0.0f;

    // Other buttons using this look-and-feel show the full patch only while highlighted or down,
    // and none otherwise.
    if (auto* hitbox = dynamic_cast<VornakPanelToggleHitboxButton*> (&button))
        level = hitbox->hoverLevel;
    else if (highlighted || down)
        level = 1.0f;

    const auto colour = patchColour (level);

    if (colour.isTransparent())
        return;

    g.setColour (colour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 12.0f);
}

// Left empty so no label is drawn over the patch.
void VornakHitboxLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}
