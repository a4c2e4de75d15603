#pragma once

#include "AnimationTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The numeric field for the 0 to 6 ms delay: a rounded pill showing the value with two
// decimals and "ms", changed by vertical dragging, the mouse wheel, a double-click or an
// Alt-click. Every change the user makes lies inside a begin/end gesture pair sent through
// the callbacks the editor binds.
class MsDelayForPhaseControl : public juce::Component
{
public:
    static constexpr float maxMs = 6.0f;
    static constexpr juce::uint32 pollIntervalMs = 32;
    static constexpr juce::uint32 zeroFillArgb = 0xFF2D2D2D;
    static constexpr juce::uint32 valueFillArgb = 0xFFE6E7E8;
    static constexpr juce::uint32 activeFillArgb = 0xFF4C4C4C;

    MsDelayForPhaseControl();
    ~MsDelayForPhaseControl() override;

    void bind (std::function<float()> getter, std::function<void (float)> setter, std::function<void()> begin,
               std::function<void()> end);
    void unbind();

    // Limited to 0..6 ms and rounded to hundredths (halves away from zero); NaN gives 0.
    static float clampAndRound (float ms) noexcept;
    // "1.25ms": two decimals, no space.
    static juce::String formatValue (float ms);

    void setValueInternal (float ms);
    void setHoverTarget (float target);

    // One step of the editor's animation clock: eases the hover, closes a wheel gesture
    // after 250 ms without wheel events, and re-reads the bound value at most every 32 ms
    // while the user is not changing it, so host automation shows.
    void tick (juce::uint32 nowMs);

    float getValue() const noexcept { return value; }
    bool isDragging() const noexcept { return dragging; }
    bool isWheelGestureActive() const noexcept { return wheelGestureActive; }
    bool isHovered() const noexcept { return hovered; }
    float getHoverLevel() const noexcept { return hoverLevel; }
    bool isBound() const noexcept { return getValueCallback != nullptr || setValueCallback != nullptr; }

    juce::Colour getFillColour() const noexcept;
    juce::Colour getTextColour() const noexcept;

    // Tests hand the field their own clock; it otherwise reads the framework's counter.
    void setClock (vornak::ui::MillisecondClock::Source source) { clock.setSource (std::move (source)); }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

private:
    void callBegin();
    void callEnd();
    void closeWheelGesture();
    float readBoundValue() const;
    bool showsZero() const noexcept;

    std::function<float()> getValueCallback;
    std::function<void (float)> setValueCallback;
    std::function<void()> beginGesture;
    std::function<void()> endGesture;
    float value = 0.0f;
    bool hovered = false;
    bool dragging = false;
    float hoverLevel = 0.0f;
    float hoverFrom = 0.0f, hoverTarget = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    float dragStartValue = 0.0f;
    float dragStartY = 0.0f;
    int dragPixels = 750;
    bool wheelGestureActive = false;
    juce::uint32 lastWheelMs = 0;
    float wheelValue = 0.0f;
    int wheelPixels = 750;
    int wheelIdleMs = 250;
    int normalPixels = 750;
    int finePixels = 6000;
    juce::uint32 lastPollMs = 0;

    vornak::ui::MillisecondClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsDelayForPhaseControl)
};
