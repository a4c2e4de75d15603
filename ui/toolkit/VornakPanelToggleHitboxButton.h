#pragma once

#include "AnimationTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

// An invisible hit area (the brand corner that opens the info panel). It only sets hover
// targets; tick() eases its hover level over 250 ms on the editor's clock, and
// VornakHitboxLNF draws it as a dark translucent patch.
class VornakPanelToggleHitboxButton : public juce::TextButton
{
public:
    VornakPanelToggleHitboxButton() = default;


    void setHoverTarget (float target);
    // One animation step: smoothstep from hoverFrom to hoverTarget over 250 ms.
    void tick (juce::uint32 nowMs);

    float hoverLevel = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;

    // Tests hand the button their own clock; it otherwise reads the framework's counter.
    void setClock (vornak::ui::MillisecondClock::Source source) { clock.setSource (std::move (source)); }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    vornak::ui::MillisecondClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornakPanelToggleHitboxButton)
};

// Draws a VornakPanelToggleHitboxButton as FF1C1C1C at up to 80 % opacity by its hover
// level, and any other button at full strength while highlighted or down; never a text.
class VornakHitboxLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    // The patch colour for a hover level e, or transparent when nothing is drawn.
    static juce::Colour patchColour (float level) noexcept;

    static constexpr juce::uint32 patchArgb = 0xFF1C1C1C;
};
