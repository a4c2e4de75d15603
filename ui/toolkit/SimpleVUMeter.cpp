/*
 * Drives a level bar from a level source polled by tick(). tick() feeds Ballistics with the
 * elapsed time as its step. It repaints only when the shown level moves by 0.002 or more, or
 * crosses the silence threshold. An optional activity source lets a quiet signal drop to zero
 * after three quiet ticks. setSources and clearSources reset the smoother and the clock. paint()
 * fills the bar from the bottom with a gradient whose opacity rises with level.
 */
#include "SimpleVUMeter.h"

#include <cmath>

namespace
{
float sanitiseLevel (float x) noexcept
{
    // NaN, infinities and negative values become 0; anything above 1 becomes 1.
    if (! std::isfinite (x) || x < 0.0f)
        return 0.0f;

    return juce::jmin (x, 1.0f);
}
} // namespace

//==============================================================================
void SimpleVUMeter::Ballistics::advance (float level, const bool* active, float dt) noexcept
{
    auto x = sanitiseLevel (level);

    if (active != nullptr)
    {
        if (*active || x > silenceThreshold)
        {
            silentTicks = 0;
        }
        else
        {
            // Capped at 3, so the count cannot grow without bound during long silences.
            silentTicks = juce::jmin (silentTicks + 1, 3);

            // A stopped transport leaves a trickle in the source: from the third quiet tick on
            // the meter shows nothing.
            if (silentTicks >= 3)
                x = 0.0f;
        }
    }
    else
    {
        silentTicks = 0;
    }

    targetLevel = x;

    const auto current = displayLevel;

    // A rise, or an equal level, restarts the peak hold. A fall during the hold keeps the shown
    // level and runs the hold down by dt.
    if (x >= current)
    {
        holdRemaining = holdSeconds;
    }
    else if (holdRemaining > 0.0f)
    {
        x = current;
        targetLevel = current;
        holdRemaining = juce::jmax (0.0f, holdRemaining - dt);
    }

    const auto tau = x > current ? attackSeconds : releaseSeconds;
    // One-pole smoothing step: at dt = 1/60 s and a time constant of 0.1 s, c = 1 - exp(-0.1667) ≈
    // 0.154. A non-finite result jumps straight to the target.
    auto c = 1.0f - std::exp (-dt / tau);
    c = std::isfinite (c) ? juce::jlimit (0.0f, 1.0f, c) : 1.0f;

    auto next = current + (x - current) * c;
    // The step is also limited to the maximum rise and fall per second times dt.
    next = juce::jlimit (current - maxFallPerSecond * dt, current + maxRisePerSecond * dt, next);

    displayLevel = sanitiseLevel (next);
}

//==============================================================================
SimpleVUMeter::SimpleVUMeter()
    : lastTickMs (juce::Time::getMillisecondCounter())
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void SimpleVUMeter::repaintIfOnMessageThread()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
}

void SimpleVUMeter::setSources (std::function<float()> level, std::function<bool()> active)
{
    levelSource = std::move (level);
    activeSource = std::move (active);
    lastTickMs = clock.now();
    ballistics = {};
    // -1 makes the next tick repaint, since any shown level differs from it by at least 0.002.
    lastPaintedLevel = -1.0f;
    repaintIfOnMessageThread();
}

void SimpleVUMeter::clearSources()
{
    levelSource = nullptr;
    activeSource = nullptr;
    ballistics = {};
    lastPaintedLevel = -1.0f;
    // A zero clock means the next tick assumes a 1/60 s step.
    lastTickMs = 0;
    repaintIfOnMessageThread();
}

void SimpleVUMeter::tick()
{
    if (levelSource == nullptr)
        return;

    const auto now = clock.now();

    // A hidden meter keeps its level and restarts its clock, so it resumes without a jump.
    if (! isVisible())
    {
        lastTickMs = now;
        return;
    }

    // Steps are limited to 0.25 s, so a 500 ms stall advances the smoother by only 0.25 s.
    auto dt = lastTickMs == 0 ? 1.0f / 60.0f : (float) vornak::ui::elapsedMs (now, lastTickMs) / 1000.0f;
    lastTickMs = now;
    dt = juce::jlimit (0.0f, 0.25f, dt);

    const auto level = levelSource();

    if (activeSource != nullptr)
    {
        const auto active = activeSource();
        ballistics.advance (level, &active, dt);
    }
    else
    {
        ballistics.advance (level, nullptr, dt);
    }

    const auto shown = ballistics.displayLevel;
    const auto threshold = Ballistics::silenceThreshold;
    // Crossing the silence threshold repaints even when the change is tiny, so the bar appears or
    // vanishes on time.
    const auto crossed = (shown > threshold) != (lastPaintedLevel > threshold);

    if (crossed || std::abs (shown - lastPaintedLevel) >= 0.002f)
    {
        lastPaintedLevel = shown;
        repaint();
    }
}

//==============================================================================
float SimpleVUMeter::barOpacity (float level) noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, level);
    // A smoothstep curve from 0.18 to 1: level 0.5 gives 0.18 + 0.82 * 0.5 = 0.59.
    return 0.18f + 0.82f * t * t * (3.0f - 2.0f * t);
}

juce::ColourGradient SimpleVUMeter::barGradient (int width, int height, float level)
{
    const auto v = barOpacity (level);
    // Opacity 0.59 becomes alpha round(150.45) = 150.
    const auto alpha = (juce::uint8) (v <= 0.0f ? 0 : (v >= 1.0f ? 255 : juce::roundToInt (255.0f * v)));
    const auto red = juce::Colour (redArgb).withAlpha (alpha);
    const auto white = juce::Colours::white.withAlpha (alpha);
    const auto h = (float) juce::jmax (1, height);
    const auto centreX = (float) width / 2.0f;

    juce::ColourGradient gradient (red, centreX, 0.0f, white, centreX, (float) height, false);
    // Red ends at 8 px and white is reached by 24 px from the top: for a height of 100 these are
    // stops 0.08 and 0.24. Short meters clamp them to 1, and jmax avoids dividing by zero.
    gradient.addColour (juce::jlimit (0.0, 1.0, 8.0 / h), red);
    gradient.addColour (juce::jlimit (0.0, 1.0, 24.0 / h), white);
    return gradient;
}

bool SimpleVUMeter::hitTest (int, int)
{
    // The meter never takes mouse hits, so clicks reach whatever lies beneath.
    return false;
}

void SimpleVUMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (backgroundArgb));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    const auto level = juce::jmin (1.0f, ballistics.displayLevel);

    // A silent level shows only the background.
    if (level < 0.0f || level <= Ballistics::silenceThreshold)
        return;

    const auto barHeight = h * level;

    // Bars under half a pixel tall are not drawn.
    if (barHeight <= 0.5f)
        return;

    const auto bar = juce::Rectangle<float> (0.0f, h - barHeight, w, barHeight);

    juce::Graphics::ScopedSaveState saved (g);
    // The gradient spans the whole component, so its colours stay fixed while the bar grows. The
    // saved state restores the clip afterwards.
    g.reduceClipRegion (bar.getSmallestIntegerContainer());
    g.setGradientFill (barGradient (getWidth(), getHeight(), level));
    g.fillRoundedRectangle (bar, 3.0f);
}
