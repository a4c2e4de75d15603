/*
 * Exercises SimpleVUMeter's ballistics and painting against a hand-driven clock. The fixture gives
 * the meter a ManualClock, fixed 8x176 bounds and level and activity lambdas that read the
 * fixture's own fields. Each test therefore sets level or active, then advances time with
 * tickAfter or ticks. Each tick reads the sources, forms a target and moves the displayed level.
 * The tests compare target, display and silent-tick count with closed-form exponential curves, and
 * the paint tests render snapshots and compare pixels with the class's colour constants.
 */
#include "ui/toolkit/SimpleVUMeter.h"
#include "SnapshotHelpers.h"
#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
struct MeterFixture : public ::testing::Test
{
    // The clock is installed before the first tick, so elapsed time is always measured on the
    // manual counter. The bounds match the 176-pixel height used by the paint tests, and column 4
    // is their centre column.
    explicit MeterFixture (juce::uint32 start = 10000)
    {
        clock.now = start;
        meter.setClock (clock.source());
        meter.setBounds (0, 0, 8, 176);
        meter.setVisible (true);
        // The lambdas capture this, so changing level or active between ticks changes what the
        // next tick reads without calling setSources again.
        meter.setSources ([this] { return level; }, [this] { return active; });
    }

    // The clock moves before tick runs, so the meter sees exactly ms milliseconds since the
    // previous tick.
    void tickAfter (juce::uint32 ms)
    {
        clock.now += ms;
        meter.tick();
    }

    void ticks (int count, juce::uint32 everyMs)
    {
        for (int i = 0; i < count; ++i)
            tickAfter (everyMs);
    }

    ManualClock clock;
    SimpleVUMeter meter;
    float level = 0.0f;
    bool active = true;
};

// Exponential approach after t seconds with time constant tau.
float approach (float t, float tau)
{
    // Example: t = 0.016 and tau = 0.04 give 1 - e^-0.4, about 0.3297, the level after one 16 ms
    // tick from zero.
    return 1.0f - std::exp (-t / tau);
}
} // namespace

//==============================================================================
TEST_F (MeterFixture, RisesWithTheFortyMillisecondAttack)
{
    // Tick counts are cumulative: 1, 1, 3 and 5 ticks of 16 ms reach 16, 32, 80 and 160 ms, which
    // is why each expected value uses the running total.
    level = 1.0f;

    struct Step
    {
        int ticks;
        float expected;
    };

    // 16 ms ticks: the slew limit (24 full scales a second) never binds here.
    const Step steps[] = { { 1, approach (0.016f, 0.04f) }, { 1, approach (0.032f, 0.04f) },
                           { 3, approach (0.080f, 0.04f) }, { 5, approach (0.160f, 0.04f) } };

    for (const auto& step : steps)
    {
        ticks (step.ticks, 16);
        SCOPED_TRACE (meter.getDisplayLevel());
        EXPECT_NEAR (meter.getDisplayLevel(), step.expected, 1.0e-5f);
    }
}

TEST_F (MeterFixture, NeverRisesFasterThan24FullScalesPerSecond)
{
    level = 1.0f;
    tickAfter (1); // unlimited: 1 - e^(-1/40) = 0.0247
    // With 1 ms steps, 24 full scales a second allow 0.024 per tick, which is below the unlimited
    // 0.0247, so the display lands on 0.024 and then 0.048.
    EXPECT_NEAR (meter.getDisplayLevel(), 0.024f, 1.0e-6f);
    tickAfter (1);
    EXPECT_NEAR (meter.getDisplayLevel(), 0.048f, 1.0e-6f);
}

TEST_F (MeterFixture, HoldsForATenthThenReleasesOver420Milliseconds)
{
    level = 1.0f;
    // Four 250 ms ticks are one second, 25 attack time constants, so the display is essentially
    // 1.0 before the release starts.
    ticks (4, 250);
    const auto peak = meter.getDisplayLevel();
    ASSERT_GT (peak, 0.9999f);

    level = 0.0f;

    // 16 ms ticks: seven ticks (112 ms) at the peak, then the release.
    for (int i = 1; i <= 7; ++i)
    {
        tickAfter (16);
        SCOPED_TRACE (i);
        EXPECT_FLOAT_EQ (meter.getDisplayLevel(), peak);
        // The target also stays at the peak, so the hold acts on the target and not only on the
        // drawn bar.
        EXPECT_FLOAT_EQ (meter.getTargetLevel(), peak);
    }

    for (int i = 1; i <= 20; ++i)
    {
        tickAfter (16);
        SCOPED_TRACE (i);
        // Each step decays by e^(-0.016/0.42); for example, i = 1 gives about 0.9626 times the
        // peak.
        EXPECT_NEAR (meter.getDisplayLevel(), peak * std::exp (-0.016f * (float) i / 0.42f), 1.0e-4f);
        EXPECT_FLOAT_EQ (meter.getTargetLevel(), 0.0f);
    }
}

TEST_F (MeterFixture, ANewPeakRestartsTheHold)
{
    level = 0.8f;
    ticks (4, 250);
    const auto peak = meter.getDisplayLevel();

    level = 0.1f;
    // After 80 ms, a tick at the bar's own level and six more 16 ms ticks make 192 ms after the
    // first drop, well past the hold. The display can only still equal the peak if the hold
    // restarted.
    ticks (5, 16); // 80 ms into the hold
    level = peak;  // as loud as the bar: the hold starts again
    tickAfter (16);
    level = 0.1f;
    ticks (6, 16);
    EXPECT_FLOAT_EQ (meter.getDisplayLevel(), peak);
}

TEST_F (MeterFixture, CleansTheSourceValue)
{
    struct Case
    {
        float in;
        float target;
    };

    // Non-finite and negative inputs give a zero target, inputs above 1 clamp to 1, and in-range
    // values pass unchanged.
    const Case cases[] = { { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                           { std::numeric_limits<float>::infinity(), 0.0f },
                           { -3.0f, 0.0f },
                           { 5.0f, 1.0f },
                           { 0.25f, 0.25f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        // Activity is true here so the quiet-source rule cannot zero the 0.25 case.
        meter.setSources ([v = c.in] { return v; }, [] { return true; });
        tickAfter (16);
        EXPECT_FLOAT_EQ (meter.getTargetLevel(), c.target);
        // The display is checked while it is still moving toward each new target, so it must stay
        // finite and within 0 to 1 after a NaN or infinity too.
        EXPECT_TRUE (std::isfinite (meter.getDisplayLevel()));
        EXPECT_GE (meter.getDisplayLevel(), 0.0f);
        EXPECT_LE (meter.getDisplayLevel(), 1.0f);
    }
}

TEST_F (MeterFixture, GoesQuietFromTheThirdSilentTick)
{
    level = 0.0f;
    tickAfter (16);
    // A tick with activity true leaves the silent count at zero as the starting point.
    ASSERT_EQ (meter.getSilentTicks(), 0);

    active = false;
    level = 0.0004f; // a trickle at or below the threshold

    struct Step
    {
        int silentTicks;
        bool silenced;
    };

    // The count rises by one for each inactive tick at or below the threshold and stops at 3. The
    // target is forced to zero only from the third tick; before that it still equals the trickle.
    for (const auto& step : { Step { 1, false }, Step { 2, false }, Step { 3, true }, Step { 3, true } })
    {
        tickAfter (16);
        EXPECT_EQ (meter.getSilentTicks(), step.silentTicks);
        EXPECT_EQ (juce::exactlyEqual (meter.getTargetLevel(), 0.0004f), ! step.silenced);
        EXPECT_LE (meter.getDisplayLevel(), SimpleVUMeter::Ballistics::silenceThreshold) << "an empty bar";
    }

    // 120 ticks are 1.92 s, enough for the small release to decay below 1e-5.
    ticks (120, 16);
    EXPECT_LT (meter.getDisplayLevel(), 1.0e-5f) << "the trickle is not shown";

    active = true; // the same trickle while audio runs is shown
    // 30 ticks are 480 ms, twelve attack time constants, so the display settles within 2e-5 of the
    // trickle.
    ticks (30, 16);
    EXPECT_EQ (meter.getSilentTicks(), 0);
    EXPECT_NEAR (meter.getDisplayLevel(), 0.0004f, 2.0e-5f);

    active = false;
    level = 0.0006f; // above the threshold counts as sound even without activity
    tickAfter (16);
    EXPECT_EQ (meter.getSilentTicks(), 0);
    EXPECT_FLOAT_EQ (meter.getTargetLevel(), 0.0006f);
}

TEST_F (MeterFixture, FreshSourcesStartSilentAndWithoutActivityNothingIsSilenced)
{
    active = false;
    level = 0.0004f;
    tickAfter (16);
    EXPECT_FLOAT_EQ (meter.getTargetLevel(), 0.0f) << "after setSources the count is already 3";

    // A null activity source leaves the count at zero and passes the trickle through, so without
    // activity nothing is silenced.
    meter.setSources ([] { return 0.0004f; }, nullptr);
    tickAfter (16);
    EXPECT_EQ (meter.getSilentTicks(), 0);
    EXPECT_FLOAT_EQ (meter.getTargetLevel(), 0.0004f);
}

TEST_F (MeterFixture, HiddenMeterFreezesAndResumesWithoutAJumpInTime)
{
    // This second meter gets the same three ticks but is never hidden. Matching it after the
    // resume shows the hidden 1.6 s neither moved the display nor counted as elapsed time on the
    // first visible tick.
    SimpleVUMeter reference;
    ManualClock referenceClock;
    referenceClock.now = clock.now;
    reference.setClock (referenceClock.source());
    reference.setVisible (true);
    reference.setSources ([this] { return level; }, [this] { return active; });

    level = 0.6f;
    ticks (3, 16);
    for (int i = 0; i < 3; ++i)
    {
        referenceClock.now += 16;
        reference.tick();
    }
    const auto before = meter.getDisplayLevel();

    meter.setVisible (false);
    level = 1.0f;
    ticks (100, 16); // 1.6 s hidden
    EXPECT_FLOAT_EQ (meter.getDisplayLevel(), before);

    meter.setVisible (true);
    tickAfter (16);
    referenceClock.now += 16;
    reference.tick();
    EXPECT_FLOAT_EQ (meter.getDisplayLevel(), reference.getDisplayLevel());
}

TEST (SimpleVUMeter, MeasuresTimeAcrossTheCounterWrapAndLimitsLongGaps)
{
    struct Case
    {
        juce::uint32 start, gap;
        float expected;
    };

    // With a zero gap no time passes, so the display stays at 0 even with a full-scale source.
    const Case cases[] = {
        { 0xFFFFFFF0u, 16, approach (0.016f, 0.04f) }, // wraps to 0
        { 5000, 10000, approach (0.25f, 0.04f) },       // a ten-second stall counts as 250 ms
        { 5000, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        ManualClock clock;
        clock.now = c.start;
        SimpleVUMeter meter;
        meter.setClock (clock.source());
        meter.setVisible (true);
        meter.setSources ([] { return 1.0f; }, [] { return true; });
        clock.now += c.gap;
        meter.tick();
        EXPECT_NEAR (meter.getDisplayLevel(), c.expected, 1.0e-5f);
    }
}

TEST_F (MeterFixture, ClearedSourcesStopTheMeter)
{
    level = 1.0f;
    ticks (3, 16);
    // clearSources zeroes the display at once, later ticks keep it there, and hitTest then refuses
    // a point inside the bounds.
    meter.clearSources();
    EXPECT_FLOAT_EQ (meter.getDisplayLevel(), 0.0f);
    ticks (3, 16);
    EXPECT_FLOAT_EQ (meter.getDisplayLevel(), 0.0f);
    EXPECT_FALSE (meter.hitTest (4, 4));
}

//==============================================================================
TEST (SimpleVUMeterPaint, OpacityGrowsFromFaintToOpaque)
{
    // The three in-range values fit 0.18 + 0.82 * level; for example, 0.5 gives 0.59. An input of
    // 3 clamps to 1.
    EXPECT_NEAR (SimpleVUMeter::barOpacity (0.0f), 0.18f, 1.0e-6f);
    EXPECT_NEAR (SimpleVUMeter::barOpacity (0.5f), 0.59f, 1.0e-6f);
    EXPECT_NEAR (SimpleVUMeter::barOpacity (1.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (SimpleVUMeter::barOpacity (3.0f), 1.0f, 1.0e-6f);

    // Stops are fractions of the 176-pixel height: the first colour holds for the top 8 pixels and
    // turns into the second by 24 pixels. All four stops share one alpha, so the opacity applies
    // to the whole gradient.
    const auto gradient = SimpleVUMeter::barGradient (8, 176, 0.5f);
    EXPECT_EQ (gradient.getColourAtPosition (0.0), juce::Colour (0x96C01C2Cu));
    EXPECT_EQ (gradient.getColourAtPosition (8.0 / 176.0), juce::Colour (0x96C01C2Cu));
    EXPECT_EQ (gradient.getColourAtPosition (24.0 / 176.0), juce::Colour (0x96FFFFFFu));
    EXPECT_EQ (gradient.getColourAtPosition (1.0), juce::Colour (0x96FFFFFFu));
}

TEST_F (MeterFixture, FullBarIsWhiteAndTurnsRedOnlyInTheTop24Pixels)
{
    const auto empty = snapshotOf (meter);
    EXPECT_EQ (empty.getPixelAt (4, 88), juce::Colour (SimpleVUMeter::backgroundArgb));
    EXPECT_EQ (empty.getPixelAt (4, 170), juce::Colour (SimpleVUMeter::backgroundArgb));

    level = 1.0f;
    // Six 250 ms ticks bring the bar to full scale before the snapshot.
    ticks (6, 250);
    const auto full = snapshotOf (meter);
    writeSnapshot (full, "meter-full");

    // Rows 3 and 7 lie in the top 8 pixels, row 16 is half way between 8 and 24, and rows 30 and
    // 170 are below the ramp.
    EXPECT_LE (colourDistance (full.getPixelAt (4, 3), juce::Colour (SimpleVUMeter::redArgb)), 4);
    EXPECT_LE (colourDistance (full.getPixelAt (4, 7), juce::Colour (SimpleVUMeter::redArgb)), 4);
    EXPECT_LE (colourDistance (full.getPixelAt (4, 16), juce::Colour (0xFFDF8D95u)), 30) << "half way through the ramp";
    EXPECT_EQ (full.getPixelAt (4, 30), juce::Colours::white);
    EXPECT_EQ (full.getPixelAt (4, 170), juce::Colours::white);
}

TEST_F (MeterFixture, PartialBarRisesFromTheBottomWithItsOpacity)
{
    level = 0.5f;
    ticks (8, 250);
    const auto shown = meter.getDisplayLevel();
    ASSERT_NEAR (shown, 0.5f, 1.0e-3f);

    const auto image = snapshotOf (meter);
    // The bar top counts down from the top edge: 176 * (1 - 0.5) = 88. Row 85 lies above the bar
    // and row 150 inside it.
    const auto barTop = juce::roundToInt (176.0f * (1.0f - shown));

    EXPECT_EQ (image.getPixelAt (4, barTop - 3), juce::Colour (SimpleVUMeter::backgroundArgb)) << "above the bar";

    // White at 150/255 over the FF2D2D2D background.
    const auto expected = juce::Colour (SimpleVUMeter::backgroundArgb).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 150));
    // At level 0.5 the opacity is 0.59, which the comment above gives as 150/255.
    EXPECT_LE (colourDistance (image.getPixelAt (4, 150), expected), 4);
}
