#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Time helpers shared by the animated widgets. All times are the framework's unsigned
// 32-bit millisecond counter, which wraps after about 49 days: differences are always
// taken as unsigned 32-bit so an animation that straddles the wrap keeps its length.
namespace vornak::ui
{
// Milliseconds from startMs to nowMs across a possible wrap of the counter.
inline juce::uint32 elapsedMs (juce::uint32 nowMs, juce::uint32 startMs) noexcept
{
    return (juce::uint32) (nowMs - startMs);
}

// Linear progress 0..1 of an animation of durationMs that began at startMs; a duration
// that is not positive counts as already finished.
inline float progress (juce::uint32 nowMs, juce::uint32 startMs, float durationMs) noexcept
{
    if (! (durationMs > 0.0f))
        return 1.0f;

    return juce::jlimit (0.0f, 1.0f, (float) elapsedMs (nowMs, startMs) / durationMs);
}

// The easing of the hover fades and the dialog fades.
inline float smoothstep (float x) noexcept
{
    x = juce::jlimit (0.0f, 1.0f, x);
    return (3.0f - 2.0f * x) * x * x;
}

// Length of every hover fade.
inline constexpr float hoverFadeMs = 250.0f;

// One step of a 250 ms smoothstep hover fade from `from` to `target` that began at startMs.
// Lands exactly on the target and clears `animating` when done; does nothing once stopped.
inline void advanceHoverFade (juce::uint32 nowMs, juce::uint32 startMs, float from, float target, float& level,
                              bool& animating) noexcept
{
    if (! animating)
        return;

    const auto t = progress (nowMs, startMs, hoverFadeMs);
    level = from + (target - from) * smoothstep (t);

    if (t >= 1.0f)
    {
        level = target;
        animating = false;
    }
}

// Where a widget reads "now" when nobody hands it the time. Widgets ask the framework's
// millisecond counter unless a test has given them a clock of its own.
class MillisecondClock
{
public:
    using Source = std::function<juce::uint32()>;

    void setSource (Source newSource) { source = std::move (newSource); }

    juce::uint32 now() const { return source ? source() : juce::Time::getMillisecondCounter(); }

private:
    Source source;
};

// The same for fades timed in fractions of a millisecond: the framework's high-resolution
// counter unless a test has given a clock of its own.
class HiResMillisecondClock
{
public:
    using Source = std::function<double()>;

    void setSource (Source newSource) { source = std::move (newSource); }

    double now() const { return source ? source() : juce::Time::getMillisecondCounterHiRes(); }

private:
    Source source;
};
} // namespace vornak::ui
