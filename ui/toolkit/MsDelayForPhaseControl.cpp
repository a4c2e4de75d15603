/*
 * Holds a 0 to 6 ms value in hundredths and lets the user change it by drag, wheel, double-click
 * or Alt-click, with each change written through the bound setter inside a begin/end pair. The
 * mouse handlers open and close gestures through callBegin and callEnd and change the value only
 * through setValueInternal. The editor's tick eases the hover, ends idle wheel gestures and polls
 * the bound value while no gesture is open; unbind closes whatever gesture is still open.
 */
#include "MsDelayForPhaseControl.h"

#include "UiFonts.h"

#include <cmath>

MsDelayForPhaseControl::MsDelayForPhaseControl()
{
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

MsDelayForPhaseControl::~MsDelayForPhaseControl()
{
    unbind();
}

//==============================================================================
void MsDelayForPhaseControl::bind (std::function<float()> getter, std::function<void (float)> setter,
                                   std::function<void()> begin, std::function<void()> end)
{
    // Unbinding first closes any open gesture with the old end callback before the new callbacks
    // replace it.
    unbind();

    getValueCallback = std::move (getter);
    setValueCallback = std::move (setter);
    beginGesture = std::move (begin);
    endGesture = std::move (end);

    if (getValueCallback != nullptr)
        value = clampAndRound (getValueCallback());

    repaint();
}

void MsDelayForPhaseControl::unbind()
{
    // A gesture left open here would stay open in the host for good.
    if (dragging || wheelGestureActive)
        callEnd();

    getValueCallback = nullptr;
    setValueCallback = nullptr;
    beginGesture = nullptr;
    endGesture = nullptr;
    dragging = false;
    wheelGestureActive = false;
    hoverAnimating = false;
}

float MsDelayForPhaseControl::clampAndRound (float ms) noexcept
{
    // NaN passes jlimit unchanged and fails isfinite, so it gives 0; e.g. 3.456 becomes 345.6,
    // rounds to 346, then 3.46.
    const auto limited = juce::jlimit (0.0f, maxMs, ms);
    const auto rounded = std::round (limited * 100.0f) / 100.0f;
    return std::isfinite (rounded) ? rounded : 0.0f;
}

juce::String MsDelayForPhaseControl::formatValue (float ms)
{
    return juce::String (std::round (ms * 100.0f) / 100.0f, 2) + "ms";
}

void MsDelayForPhaseControl::callBegin()
{
    if (beginGesture != nullptr)
        beginGesture();
}

void MsDelayForPhaseControl::callEnd()
{
    if (endGesture != nullptr)
        endGesture();
}

void MsDelayForPhaseControl::closeWheelGesture()
{
    if (! wheelGestureActive)
        return;

    wheelGestureActive = false;
    callEnd();
}

float MsDelayForPhaseControl::readBoundValue() const
{
    return getValueCallback != nullptr ? clampAndRound (getValueCallback()) : value;
}

void MsDelayForPhaseControl::setValueInternal (float ms)
{
    const auto x = clampAndRound (ms);

    // An unchanged value sends nothing, so drag events that round to the same hundredth cause no
    // host writes.
    if (std::abs (x - value) <= 0.000001f)
        return;

    value = x;

    if (setValueCallback != nullptr)
        setValueCallback (x);

    repaint();
}

void MsDelayForPhaseControl::setHoverTarget (float target)
{
    // Fades start from the current level, so leaving mid-fade reverses without a jump.
    hoverFrom = hoverLevel;
    hoverTarget = juce::jlimit (0.0f, 1.0f, target);
    hoverStartMs = clock.now();
    hoverAnimating = true;
}

void MsDelayForPhaseControl::tick (juce::uint32 nowMs)
{
    if (hoverAnimating)
    {
        vornak::ui::advanceHoverFade (nowMs, hoverStartMs, hoverFrom, hoverTarget, hoverLevel, hoverAnimating);
        repaint();
    }

    // Closes only once more than 250 ms have passed since the last wheel event, so exactly 250 ms
    // keeps it open.
    if (wheelGestureActive && vornak::ui::elapsedMs (nowMs, lastWheelMs) > (juce::uint32) wheelIdleMs)
        closeWheelGesture();

    // Polling pauses during user gestures, so the host's old value cannot overwrite an edit in
    // progress.
    if (! dragging && ! wheelGestureActive && getValueCallback != nullptr
        && vornak::ui::elapsedMs (nowMs, lastPollMs) > pollIntervalMs)
    {
        lastPollMs = nowMs;
        const auto polled = clampAndRound (getValueCallback());

        // The tolerance is below one hundredth, so every real step the host makes shows.
        if (std::abs (polled - value) > 0.0005f)
        {
            value = polled;
            repaint();
        }
    }
}

//==============================================================================
void MsDelayForPhaseControl::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    setHoverTarget (1.0f);
}

void MsDelayForPhaseControl::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    setHoverTarget (0.0f);
}

void MsDelayForPhaseControl::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    // A press ends any wheel gesture first, so a wheel gesture and a drag do not overlap.
    closeWheelGesture();
    value = readBoundValue();

    if (! event.mods.isAltDown())
    {
        dragStartValue = value;
        dragStartY = event.position.y;
        // Shift at the press fixes the scale for the whole drag: the full 6 ms takes 750 px, or
        // 6000 px with Shift.
        dragPixels = event.mods.isShiftDown() ? finePixels : normalPixels;
        dragging = true;
        callBegin();
        repaint();
        return;
    }

    if (setValueCallback == nullptr)
        return;

    // Alt-click resets to 0 as a gesture of its own; at 0 already, no gesture is sent.
    if (! juce::exactlyEqual (value, 0.0f))
    {
        callBegin();
        setValueInternal (0.0f);
        callEnd();
    }
    else
    {
        repaint();
    }
}

void MsDelayForPhaseControl::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    // Upward movement adds; e.g. 125 px up at the 750 px scale adds 125 × 6 / 750 = 1 ms, taking
    // 2.00 to 3.00.
    setValueInternal (dragStartValue + (dragStartY - event.position.y) * maxMs / (float) dragPixels);
}

void MsDelayForPhaseControl::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;

    if (setValueCallback != nullptr)
        setValueCallback (clampAndRound (value));

    callEnd();
    repaint();
}

void MsDelayForPhaseControl::mouseDoubleClick (const juce::MouseEvent& event)
{
    // A right double-click is no more than two right clicks, which do nothing.
    if (setValueCallback == nullptr || event.mods.isRightButtonDown())
        return;

    if (dragging || wheelGestureActive)
    {
        // The open gesture carries the reset and its own end closes it. The drag restarts
        // from 0 at the pointer, so movement later in the same press cannot undo the reset.
        setValueInternal (0.0f);
        dragStartValue = 0.0f;
        dragStartY = event.position.y;
        wheelValue = 0.0f;
        return;
    }

    // The clicks before this one each closed their own gesture; the reset gets one of its own.
    callBegin();
    setValueInternal (0.0f);
    dragStartValue = 0.0f;
    wheelValue = 0.0f;
    callEnd();
}

void MsDelayForPhaseControl::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (setValueCallback == nullptr || dragging || juce::exactlyEqual (wheel.deltaY, 0.0f))
        return;

    // Only the sign of deltaY counts: each event moves one fixed step, flipped when the wheel
    // reports reversed direction.
    auto direction = wheel.deltaY > 0.0f ? 1.0f : -1.0f;

    if (wheel.isReversed)
        direction = -direction;

    if (! wheelGestureActive)
    {
        wheelGestureActive = true;
        // The gesture starts from the bound value, and Shift at its first event fixes the step
        // until it closes.
        wheelValue = readBoundValue();
        wheelPixels = event.mods.isShiftDown() ? finePixels : normalPixels;
        callBegin();
    }

    lastWheelMs = clock.now();
    // Steps are 6 / 750 = 0.008 ms, or 6 / 6000 = 0.001 ms with Shift; e.g. 2.00 + 0.008 rounds to
    // 2.01.
    wheelValue = juce::jlimit (0.0f, maxMs, wheelValue + maxMs * direction / (float) wheelPixels);
    const auto x = clampAndRound (wheelValue);

    // Without Shift every notch moves exactly one hundredth; with Shift the fractions add up.
    if (wheelPixels == normalPixels)
        wheelValue = x;

    setValueInternal (x);
}

bool MsDelayForPhaseControl::hitTest (int x, int y)
{
    return getLocalBounds().contains (x, y);
}

//==============================================================================
juce::Colour MsDelayForPhaseControl::getFillColour() const noexcept
{
    // While dragging the fill is the active grey; otherwise hoverLevel blends the zero or value
    // fill toward the active grey or white.
    if (dragging)
        return juce::Colour (activeFillArgb);

    const auto zero = showsZero();
    const auto base = juce::Colour (zero ? zeroFillArgb : valueFillArgb);
    const auto hover = zero ? juce::Colour (activeFillArgb) : juce::Colours::white;
    return base.interpolatedWith (hover, juce::jlimit (0.0f, 1.0f, hoverLevel));
}

juce::Colour MsDelayForPhaseControl::getTextColour() const noexcept
{
    return dragging || showsZero() ? juce::Colours::white : juce::Colours::black;
}

bool MsDelayForPhaseControl::showsZero() const noexcept
{
    // Rounds like the display, so a value under 0.005 that prints 0.00ms gets the zero colours.
    return std::abs (std::round (value * 100.0f) / 100.0f) <= 0.000001f;
}

void MsDelayForPhaseControl::paint (juce::Graphics& g)
{
    g.setColour (getFillColour());
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 12.0f);

    g.setColour (getTextColour());
    g.setFont (juce::Font (UiFonts::bodyFont (15.0f)));
    g.drawText (formatValue (value), getLocalBounds(), juce::Justification::centred, false);
}
