/*
 * Paints a toggle button from one of two images, chosen by toggle state, with the other image as a
 * fallback. Clicking flips the state, and the button never takes keyboard focus.
 */
#include "ToggleImageButton.h"

ToggleImageButton::ToggleImageButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
}

const juce::Image* ToggleImageButton::chooseImage() const noexcept
{
    const auto& preferred = getToggleState() ? onImage : offImage;
    const auto& other = getToggleState() ? offImage : onImage;

    if (preferred.isValid())
        return &preferred;

    if (other.isValid())
        return &other;

    return nullptr;
}

void ToggleImageButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // With drawOnlyWhenDown set, nothing shows except while the button is pressed.
    if (drawOnlyWhenDown && ! down)
        return;

    const auto* image = chooseImage();

    if (image == nullptr)
        return;

    g.setOpacity (down ? pressedOpacity : 1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // fillDestination scales the image, keeping its aspect ratio, until it covers the whole
    // button; any excess falls outside the bounds.
    g.drawImage (*image, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}
