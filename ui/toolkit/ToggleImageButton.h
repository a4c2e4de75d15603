#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button drawn as one of two pictures by its toggle state, optionally only while held.
class ToggleImageButton : public juce::Button
{
public:
    explicit ToggleImageButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // The picture for the current toggle state, or the other one when that is missing.
    const juce::Image* chooseImage() const noexcept;

    juce::Image onImage;
    juce::Image offImage;
    bool drawOnlyWhenDown = false;

    static constexpr float pressedOpacity = 0.85f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleImageButton)
};
