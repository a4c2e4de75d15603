/*
 * Tests IOVerticalSlider in two ways: its static layout, thumb and text helpers are checked
 * against tables, and a live 80 x 298 fader is driven through synthetic mouse events. Time is
 * driven by a ManualClock and by explicit tick calls, so the readout hold and fade and the hover
 * swell run in exact steps rather than real time. FaderFixture stores the press point so drags and
 * releases report the same mouse-down position a real gesture would. A test that depends on when a
 * press or hover began must set clock.now before that event.
 */
#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/toolkit/IOVerticalSlider.h"
#include "SnapshotHelpers.h"
#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// The editor's fader: 80 x 298 with the 16-pixel thumb.
struct FaderFixture : public ::testing::Test
{
    // The clock is attached before anything else so any timestamp a later call takes comes from
    // the manual source. The value 50 on 0..100 is mid-range, which the drag cases below start
    // from.
    FaderFixture()
    {
        fader.setClock (clock.source());
        fader.setThumbSize();
        fader.setRange (0.0, 100.0);
        fader.setValue (50.0, juce::dontSendNotification);
        fader.setBounds (0, 0, 80, 298);
        fader.setVisible (true);
    }

    // The press point is kept so dragTo and release can report it as the mouse-down position; drag
    // distance is measured from it.
    void press (juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        pressedAt = at;
        fader.mouseDown (mouseAt (fader, at, mods, 1, at));
    }

    void dragTo (juce::Point<float> at, juce::ModifierKeys mods = leftButton)
    {
        fader.mouseDrag (mouseAt (fader, at, mods, 1, pressedAt));
    }

    // No modifiers on release, as after a real button-up.
    void release (juce::Point<float> at) { fader.mouseUp (mouseAt (fader, at, {}, 1, pressedAt)); }

    ManualClock clock;
    IOVerticalSlider fader { "IN" };
    juce::Point<float> pressedAt;
};
} // namespace

//==============================================================================
TEST (IOVerticalSliderGeometry, LaysOutColumnTrackAndTextZone)
{
    // Each case pairs a component size with its expected layout, always for a thumb size of 16.
    struct Case
    {
        int width, height;
        int columnX, spaceAbove, trackTop, trackHeight;
        juce::Rectangle<int> textBox;
    };

    // The column is centred and 60 wide, and the text box is 80 wide, with halves truncated toward
    // zero: width 41 gives (41 - 60) / 2 = -9.5 -> -9 and (41 - 80) / 2 = -19.5 -> -19. spaceAbove
    // is the height less 60, floored at 0, and the track height floors at 0 instead of going
    // negative.
    const Case cases[] = {
        { 80, 298, 10, 238, 30, 176, { 0, 206, 80, 60 } },  // the editor's faders
        { 60, 120, 0, 60, 30, 0, { -10, 28, 80, 60 } },     // too short for a track
        { 100, 50, 20, 0, 0, 0, { 10, -37, 80, 60 } },      // shorter than the text zone
        { 41, 200, -9, 140, 30, 78, { -19, 108, 80, 60 } }, // narrower than the column: truncated toward zero
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " x " << c.height);
        // thumbRadius comes out 14 for every size, so the radius depends only on the thumb size,
        // not on the bounds.
        const auto g = IOVerticalSlider::computeGeometry (c.width, c.height, 16);
        EXPECT_EQ (g.columnX, c.columnX);
        EXPECT_EQ (g.spaceAbove, c.spaceAbove);
        EXPECT_EQ (g.thumbRadius, 14);
        EXPECT_EQ (g.trackTop, c.trackTop);
        EXPECT_EQ (g.trackHeight, c.trackHeight);
        EXPECT_EQ (IOVerticalSlider::textBox (c.width, c.height, 16), c.textBox);
    }

    // roundToInt sends halves to the even neighbour: 0.75 * 2 = 1.5 -> 2, 0.75 * 6 = 4.5 -> 4.
    EXPECT_EQ (IOVerticalSlider::thumbRadiusFor (2), 4);
    // These values fit roundToInt (0.75 * size) + 2: size 16 gives 12 + 2 = 14, size 0 gives 2.
    EXPECT_EQ (IOVerticalSlider::thumbRadiusFor (6), 6);
    EXPECT_EQ (IOVerticalSlider::thumbRadiusFor (0), 2);
}

// In y the hit range is half-open, from trackTop - radius = 16 up to but not including 206 + 14 =
// 220. The text zone below never takes the mouse.
TEST_F (FaderFixture, TakesTheMouseOnlyInTheColumnAndNearTheTrack)
{
    // Column x 10..69; track 30..206; thumb radius 14.
    struct Case
    {
        int x, y;
        bool hits;
    };

    const Case cases[] = {
        { 10, 100, true }, { 69, 100, true }, { 9, 100, false }, { 70, 100, false },
        { 40, 16, true },  { 40, 15, false }, { 40, 219, true }, { 40, 220, false },
        { 40, 260, false }, // the text zone
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ (fader.hitTest (c.x, c.y), c.hits);
    }

    // The look-and-feel reports the same track rectangle and radius, so framework code that asks
    // it agrees with the custom layout.
    EXPECT_EQ (fader.getLookAndFeel().getSliderLayout (fader).sliderBounds, juce::Rectangle<int> (10, 30, 60, 176));
    EXPECT_EQ (fader.getLookAndFeel().getSliderThumbRadius (fader), 14);
}

TEST_F (FaderFixture, ThumbFollowsTheValueLinearlyAndSwellsWithHover)
{
    const auto g = IOVerticalSlider::computeGeometry (80, 298, 16);

    struct Case
    {
        double proportion;
        float hover;
        float centreY, diameter;
    };

    // centreY is 206 - 176 * proportion, clamped to the track: 0.5 gives 118, and -1 and 2 stick
    // to the ends. The diameter grows from 24 by 8 at full hover, so hover 0.5 gives 28.
    const Case cases[] = {
        { 0.0, 0.0f, 206.0f, 24.0f }, { 1.0, 0.0f, 30.0f, 24.0f }, { 0.5, 1.0f, 118.0f, 32.0f },
        { -1.0, 0.5f, 206.0f, 28.0f }, { 2.0, 0.0f, 30.0f, 24.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.proportion);
        const auto thumb = IOVerticalSlider::computeThumb (g, 16, c.proportion, c.hover);
        EXPECT_FLOAT_EQ (thumb.centreX, 40.0f);
        EXPECT_FLOAT_EQ (thumb.centreY, c.centreY);
        EXPECT_FLOAT_EQ (thumb.diameter, c.diameter);
        EXPECT_FLOAT_EQ (thumb.top, c.centreY - c.diameter / 2.0f);
    }

    // A skew of 0.3 would move a skewed position away from 0.25, but the thumb uses the plain
    // linear 25 / 100.
    fader.setSkewFactor (0.3);
    fader.setValue (25.0, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (fader.getLinearProportion(), 0.25) << "skew does not bend the thumb's travel";

    // With min == max the result is 0 rather than a division by zero, whatever the value.
    EXPECT_DOUBLE_EQ (IOVerticalSlider::linearProportion (5.0, 5.0, 5.0), 0.0) << "an empty range: thumb at the bottom";
    EXPECT_DOUBLE_EQ (IOVerticalSlider::linearProportion (7.0, 5.0, 5.0), 0.0);
}

TEST_F (FaderFixture, PaintsAWhiteThumbOverItsShadowAndTheCaption)
{
    // At value 0 the thumb centre is the track bottom, 206.
    fader.setValue (0.0, juce::dontSendNotification); // thumb centre (40, 206), diameter 24
    const auto image = snapshotOf (fader);
    writeSnapshot (image, "fader-at-rest");

    EXPECT_EQ (image.getPixelAt (40, 206), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (40, 100).getAlpha(), 0) << "no track is drawn";

    // 220 is 14 pixels below the thumb centre, just outside the 12-pixel radius, where only the
    // shadow should be.
    const auto belowThumb = image.getPixelAt (40, 220); // lower shadow under the thumb
    EXPECT_GT (belowThumb.getAlpha(), 10);
    EXPECT_LT (belowThumb.getBrightness(), 0.2f);

    int captionPixels = 0;
    // The rows run from 20 below the thumb centre, clear of the thumb, to 266, the bottom of the
    // 60-pixel text box that starts at 206.
    for (int y = 206 + 20; y < 266; ++y)
        for (int x = 0; x < 80; ++x)
            captionPixels += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (captionPixels, 10) << "the caption in the text zone";
}

//==============================================================================
TEST (IOVerticalSliderText, DropsTheMinusOfANegativeZero)
{
    struct Case
    {
        const char* in;
        const char* out;
    };

    // The minus goes only for a whole zero: 0, 0.00 or 0,00, optionally followed by a space and a
    // unit. A leading zero before other digits, a second separator, a missing leading zero or a
    // lone minus leaves the text as it is.
    const Case cases[] = {
        { "-0.00 dB", "0.00 dB" }, { "-0,00 dB", "0,00 dB" }, { "-0", "0" },         { "-0.00", "0.00" },
        { "-0.01 dB", "-0.01 dB" }, { "-10.00 dB", "-10.00 dB" }, { "-05 dB", "-05 dB" }, { "-0.00.1", "-0.00.1" },
        { "0.00 dB", "0.00 dB" },   { "-", "-" },               { "", "" },             { "-.0", "-.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        EXPECT_EQ (IOVerticalSlider::stripNegativeZero (c.in), c.out);
    }
}

// At rest the fader shows its caption; a press switches to the value text. -0.001 rounds to two
// decimals as a negative zero, and the minus is stripped.
TEST_F (FaderFixture, ReadoutShowsTheValueWithoutANegativeZero)
{
    fader.setRange (-30.0, 30.0);
    fader.textFromValueFunction = [] (double v) { return juce::String (v, 2) + " dB"; };
    fader.setValue (-0.001, juce::dontSendNotification);

    EXPECT_EQ (fader.getDisplayedText(), "IN");
    press ({ 40.0f, 100.0f });
    EXPECT_EQ (fader.getDisplayedText(), "0.00 dB");

    // While the button is held, the readout follows value changes at once and keeps a real minus.
    fader.setValue (-0.5, juce::dontSendNotification);
    EXPECT_EQ (fader.getDisplayedText(), "-0.50 dB");
}

//==============================================================================
TEST_F (FaderFixture, AClickAloneNeverMovesTheValue)
{
    // A press well away from the thumb with no drag leaves the value at 50: clicking does not jump
    // the thumb.
    press ({ 40.0f, 40.0f }); // far from the thumb
    release ({ 40.0f, 40.0f });
    EXPECT_DOUBLE_EQ (fader.getValue(), 50.0);
}

TEST_F (FaderFixture, FullRangeTakes500PixelsOr4000WithShift)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        float upwards;
        double expected;
    };

    // The full 0..100 range spans 500 pixels, so 100 pixels up gives 50 + 20 = 70. With Shift it
    // spans 4000 pixels: 400 pixels gives 50 + 10 = 60. 900 pixels would go past 100 and is
    // clamped.
    const Case cases[] = {
        { "plain up", leftButton, 100.0f, 70.0 },
        { "plain down", leftButton, -100.0f, 30.0 },
        { "shift up", leftWithShift, 400.0f, 60.0 },
        { "beyond the top", leftButton, 900.0f, 100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts again from 50 with a fresh press, so the cases do not build on each
        // other.
        fader.setValue (50.0, juce::dontSendNotification);
        press ({ 40.0f, 150.0f }, c.mods);
        dragTo ({ 40.0f, 150.0f - c.upwards }, c.mods);
        release ({ 40.0f, 150.0f - c.upwards });
        EXPECT_NEAR (fader.getValue(), c.expected, 1.0e-9);
    }
}

TEST_F (FaderFixture, DragAndAltClickOnTheGainParameterCloseEveryGesture)
{
    GlimorTambriloAudioProcessor processor;
    auto* gain = processor.parameters.getParameter (ParamIds::inputGain);
    ASSERT_NE (gain, nullptr);
    // The attachment takes over the fader's range and value from the parameter, here -30..30 dB.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.parameters, ParamIds::inputGain, fader);
    GestureCounter gestures (*gain);

    // 100 pixels is a fifth of 500, and a fifth of the 60 dB span is 12 dB, added to the starting
    // 0 dB.
    press ({ 40.0f, 150.0f });
    dragTo ({ 40.0f, 50.0f }); // 100 px of 500 over -30..30 dB
    release ({ 40.0f, 50.0f });
    EXPECT_NEAR (gain->convertFrom0to1 (gain->getValue()), 12.0f, 1.0e-3f);

    // An Alt-click with no drag sets the parameter back to its default, 0 dB.
    press ({ 40.0f, 150.0f }, leftWithAlt); // back to the default
    release ({ 40.0f, 150.0f });
    EXPECT_NEAR (gain->convertFrom0to1 (gain->getValue()), 0.0f, 1.0e-4f);

    // Each press opens exactly one gesture, and every begin is matched by an end.
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_TRUE (gestures.balanced());
}

//==============================================================================
TEST_F (FaderFixture, ReadoutHoldsThenFadesToTheCaptionAcrossTheCounterWrap)
{
    // up is near the top of the 32-bit range, so up + 1499 and later timestamps wrap past zero.
    // The expected states check that elapsed time is still measured correctly across the wrap.
    const juce::uint32 up = 0xFFFFFA00u;

    clock.now = up - 300;
    press ({ 40.0f, 150.0f });
    EXPECT_EQ (fader.getReadoutState(), IOVerticalSlider::readoutDragging);
    EXPECT_TRUE (fader.isReadoutVisible());

    clock.now = up;
    release ({ 40.0f, 150.0f });

    struct Step
    {
        juce::uint32 at;
        int state;
        bool valueShown;
        float alpha;
    };

    // Timeline: 1500 ms hold at full strength. Then the value fades over 250 ms (half way at
    // 1625). Then the caption fades in over 250 ms (50 ms in is 0.2). Idle from 2000 on.
    const Step timeline[] = {
        { up + 1499, IOVerticalSlider::readoutHolding, true, 1.0f },
        { up + 1500, IOVerticalSlider::readoutValueFading, true, 1.0f },
        { up + 1625, IOVerticalSlider::readoutValueFading, true, 0.5f },
        { up + 1750, IOVerticalSlider::readoutCaptionFading, false, 0.0f },
        { up + 1800, IOVerticalSlider::readoutCaptionFading, false, 0.2f },
        { up + 2000, IOVerticalSlider::readoutIdle, false, 1.0f },
        { up + 9000, IOVerticalSlider::readoutIdle, false, 1.0f },
    };

    for (const auto& step : timeline)
    {
        SCOPED_TRACE (testing::Message() << "up + " << (juce::uint32) (step.at - up));
        fader.tick (step.at);
        EXPECT_EQ (fader.getReadoutState(), step.state);
        EXPECT_EQ (fader.isReadoutVisible(), step.valueShown);
        EXPECT_NEAR (fader.getReadoutAlpha(), step.alpha, 1.0e-5f);
    }
}

TEST_F (FaderFixture, ANewPressDuringTheFadeShowsTheValueAgain)
{
    clock.now = 1000;
    press ({ 40.0f, 150.0f });
    release ({ 40.0f, 150.0f });
    // The release was at 1000, so the tick at 2500 ends the 1500 ms hold and starts the value
    // fade. The tick at 2600 is inside it.
    fader.tick (2500);
    fader.tick (2600);
    ASSERT_EQ (fader.getReadoutState(), IOVerticalSlider::readoutValueFading);

    // A press during the fade returns at once to dragging at full strength, and ticks while the
    // button is held do not advance the timeline.
    press ({ 40.0f, 150.0f });
    EXPECT_EQ (fader.getReadoutState(), IOVerticalSlider::readoutDragging);
    EXPECT_TRUE (fader.isReadoutVisible());
    EXPECT_FLOAT_EQ (fader.getReadoutAlpha(), 1.0f);
    fader.tick (9000);
    EXPECT_EQ (fader.getReadoutState(), IOVerticalSlider::readoutDragging);
}

// Hover eases with smoothstep 3t^2 - 2t^3 over 250 ms from the entry at 100. At 162, t = 62 / 250
// = 0.248, giving about 0.154.
TEST_F (FaderFixture, HoverSwellsWithSmoothstepAndStaysWhileDragging)
{
    clock.now = 100;
    fader.mouseEnter (mouseAt (fader, { 40.0f, 100.0f }, {}));
    EXPECT_FLOAT_EQ (fader.getHoverTarget(), 1.0f);

    struct Step
    {
        juce::uint32 at;
        float level;
    };

    // smoothstep over 250 ms: 0.25 -> 0.15625, 0.5 -> 0.5, 1 -> 1.
    for (const auto& step : { Step { 100, 0.0f }, Step { 162, 0.15401f }, Step { 225, 0.5f }, Step { 350, 1.0f } })
    {
        SCOPED_TRACE (step.at);
        fader.tick (step.at);
        EXPECT_NEAR (fader.getHoverLevel(), step.level, 1.0e-3f);
    }
    // Once the level reaches its target the animation stops.
    EXPECT_FALSE (fader.isHoverAnimating());

    // Leaving mid-drag keeps the swollen thumb; the release outside shrinks it.
    clock.now = 400;
    // The press keeps the hover target at 1 even after the mouse leaves. The release happens
    // outside the fader, so the target drops to 0.
    press ({ 40.0f, 150.0f });
    fader.mouseExit (mouseAt (fader, { 200.0f, 150.0f }, leftButton));
    EXPECT_FLOAT_EQ (fader.getHoverTarget(), 1.0f);
    release ({ 200.0f, 150.0f }); // the mouse is not over the fader
    EXPECT_FLOAT_EQ (fader.getHoverTarget(), 0.0f);

    // A target change mid-animation starts from where the level has got to.
    fader.tick (525);
    // The shrink began at the release at 400: 125 / 250 = 0.5, and smoothstep (0.5) = 0.5, so the
    // level is half way down.
    EXPECT_NEAR (fader.getHoverLevel(), 0.5f, 1.0e-3f);
    // Re-entering at 525 starts a new 250 ms ease from the current 0.5, so the level reaches 1 at
    // exactly 775.
    clock.now = 525;
    fader.mouseEnter (mouseAt (fader, { 40.0f, 100.0f }, {}));
    fader.tick (525);
    EXPECT_NEAR (fader.getHoverLevel(), 0.5f, 1.0e-3f);
    fader.tick (775);
    EXPECT_FLOAT_EQ (fader.getHoverLevel(), 1.0f);
}

TEST_F (FaderFixture, DisablingDropsTheHoverAndTheDrag)
{
    clock.now = 0;
    fader.mouseEnter (mouseAt (fader, { 40.0f, 100.0f }, {}));
    press ({ 40.0f, 150.0f });
    fader.tick (250);
    ASSERT_FLOAT_EQ (fader.getHoverLevel(), 1.0f);

    clock.now = 300;
    // Disabling at 300 cancels the drag and sets the hover target to 0. The level then reaches 0
    // at 300 + 250 = 550.
    fader.setEnabled (false);
    EXPECT_FALSE (fader.isDragging());
    EXPECT_FLOAT_EQ (fader.getHoverTarget(), 0.0f);
    fader.tick (550);
    EXPECT_FLOAT_EQ (fader.getHoverLevel(), 0.0f);

    // While disabled, entering does not raise the hover target.
    fader.mouseEnter (mouseAt (fader, { 40.0f, 100.0f }, {}));
    EXPECT_FLOAT_EQ (fader.getHoverTarget(), 0.0f) << "a disabled fader does not swell";
}
