#pragma once

#include "AnimationTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A level meter: pulls a level from a callback on every editor tick, applies its own
// attack, hold and release, and draws a rounded bar that turns red near the top.
class SimpleVUMeter : public juce::Component
{
public:
    // The meter's ballistics, free of the component so they can be stepped in tests.
    struct Ballistics
    {
        int silentTicks = 3;
        float targetLevel = 0.0f;
        float displayLevel = 0.0f;
        float holdRemaining = 0.0f;

        static constexpr float silenceThreshold = 0.0005f;
        static constexpr float holdSeconds = 0.1f;
        static constexpr float attackSeconds = 0.04f;
        static constexpr float releaseSeconds = 0.42f;
        static constexpr float maxRisePerSecond = 24.0f;
        static constexpr float maxFallPerSecond = 5.0f;

        // One step of dtSeconds towards the level; active is absent without an activity source.
        void advance (float level, const bool* active, float dtSeconds) noexcept;
    };

    SimpleVUMeter();

    void setSources (std::function<float()> level, std::function<bool()> active);
    void clearSources();
    void tick();

    float getDisplayLevel() const noexcept { return ballistics.displayLevel; }
    float getTargetLevel() const noexcept { return ballistics.targetLevel; }
    int getSilentTicks() const noexcept { return ballistics.silentTicks; }

    // Bar opacity for a level: faint at the bottom, opaque at full scale.
    static float barOpacity (float level) noexcept;
    // The bar's gradient over a meter of the given size, with the opacity of the level.
    static juce::ColourGradient barGradient (int width, int height, float level);

    static constexpr juce::uint32 backgroundArgb = 0xFF2D2D2D;
    static constexpr juce::uint32 redArgb = 0xFFC01C2C;

    // Tests hand the meter their own clock; it otherwise reads the framework's counter.
    void setClock (vornak::ui::MillisecondClock::Source source) { clock.setSource (std::move (source)); }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

private:
    void repaintIfOnMessageThread();

    std::function<float()> levelSource;
    std::function<bool()> activeSource;
    vornak::ui::MillisecondClock clock;
    juce::uint32 lastTickMs = 0;
    Ballistics ballistics;
    float lastPaintedLevel = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleVUMeter)
};
