/*
 * Tests MsDelayForPhaseControl against the processor's real msDelayForPhase parameter, bound
 * through getter, setter and gesture-begin/end callbacks the way the editor binds it. The fixture
 * drives the field with synthetic mouse and wheel events and controls time through a ManualClock
 * given to the field or through times passed to tick. GestureCounter watches the parameter, so
 * each test can check that every beginChangeGesture is matched by an end. The tests cover clamping
 * and formatting, drag scaling, alt-click and double-click reset, wheel gestures with an idle
 * timeout, pickup of automation, hover easing, colours and hit testing.
 */
#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/toolkit/MsDelayForPhaseControl.h"
#include "SnapshotHelpers.h"
#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
// The field bound to the real delay parameter the way the editor binds it.
struct DelayFieldFixture : public ::testing::Test
{
    // parameter must be bound before gestures uses it; the declaration order of processor,
    // parameter and then gestures makes this hold.
    DelayFieldFixture()
        : parameter (*processor.parameters.getParameter (ParamIds::msDelayForPhase)),
          gestures (parameter)
    {
        // The field reads time from the fixture's clock, so setting clock.now controls when wheel
        // gestures start and go idle.
        field.setClock (clock.source());
        field.setBounds (0, 0, 60, 32);
        field.setVisible (true);
        // The getter reports the parameter in ms. The setter limits the value to 0..6 ms before
        // converting it to the host's 0..1 range. The last two callbacks open and close host
        // gestures.
        field.bind ([this] { return parameter.convertFrom0to1 (parameter.getValue()); },
                    [this] (float ms) { parameter.setValueNotifyingHost (parameter.convertTo0to1 (juce::jlimit (0.0f, 6.0f, ms))); },
                    [this] { parameter.beginChangeGesture(); },
                    [this] { parameter.endChangeGesture(); });
    }

    // Reads back what the host holds, in ms, separately from what the field displays.
    float hostMs() const { return parameter.convertFrom0to1 (parameter.getValue()); }

    // Changes the parameter the way automation would, without going through the field.
    void setHostMs (float ms) { parameter.setValueNotifyingHost (parameter.convertTo0to1 (ms)); }

    // Remembers the press point so that later drags and the release pass it along as the press
    // position.
    void press (float y, juce::ModifierKeys mods = leftButton)
    {
        pressedAt = { 30.0f, y };
        field.mouseDown (mouseAt (field, pressedAt, mods, 1, pressedAt));
    }

    void dragTo (float y, juce::ModifierKeys mods = leftButton)
    {
        field.mouseDrag (mouseAt (field, { 30.0f, y }, mods, 1, pressedAt));
    }

    void release (float y) { field.mouseUp (mouseAt (field, { 30.0f, y }, {}, 1, pressedAt)); }

    // Every wheel event lands at the field's centre; reversed flips the direction, which the
    // reversed-wheel case relies on.
    void wheel (float deltaY, juce::ModifierKeys mods = {}, bool reversed = false)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        details.isReversed = reversed;
        field.mouseWheelMove (mouseAt (field, { 30.0f, 16.0f }, mods), details);
    }

    GlimorTambriloAudioProcessor processor;
    juce::RangedAudioParameter& parameter;
    GestureCounter gestures;
    ManualClock clock;
    // The field is declared last, so it is destroyed before the clock, counter and processor its
    // callbacks reach.
    MsDelayForPhaseControl field;
    juce::Point<float> pressedAt;
};
} // namespace

//==============================================================================
TEST (MsDelayForPhaseControlValues, ClampsAndRoundsToHundredths)
{
    struct Case
    {
        float in, out;
    };

    // Values are clamped to 0..6 and rounded to hundredths: 1.125 rounds up to 1.13, 0.004 rounds
    // down to 0, NaN becomes 0, and the infinities land on the limits.
    const Case cases[] = {
        { 1.0f, 1.0f },     { 1.234f, 1.23f }, { 1.125f, 1.13f }, { 2.999f, 3.0f },
        { -1.0f, 0.0f },    { 6.5f, 6.0f },    { 0.004f, 0.0f },  { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 6.0f }, { -std::numeric_limits<float>::infinity(), 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        EXPECT_FLOAT_EQ (MsDelayForPhaseControl::clampAndRound (c.in), c.out);
    }

    // The text has two decimals and a trailing "ms" with no space.
    EXPECT_EQ (MsDelayForPhaseControl::formatValue (0.0f), "0.00ms");
    EXPECT_EQ (MsDelayForPhaseControl::formatValue (1.25f), "1.25ms");
    EXPECT_EQ (MsDelayForPhaseControl::formatValue (6.0f), "6.00ms");
    EXPECT_EQ (MsDelayForPhaseControl::formatValue (1.6f), "1.60ms");
}

TEST (MsDelayForPhaseControlValues, AGetterReturningNaNShowsZero)
{
    MsDelayForPhaseControl field;
    // A no-op setter and empty gesture callbacks are enough for a display-only binding; a NaN from
    // the getter must show as 0.
    field.bind ([] { return std::numeric_limits<float>::quiet_NaN(); }, [] (float) {}, {}, {});
    EXPECT_FLOAT_EQ (field.getValue(), 0.0f);
}

//==============================================================================
TEST_F (DelayFieldFixture, VerticalDragCovers6MsIn750PixelsOr6000WithShift)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        float upwards;
        float expected;
    };

    // Plain drags use 6 ms per 750 px, or 0.008 ms per pixel, so 75 px up from 1 ms gives 1.6.
    // With shift the scale is 6 ms per 6000 px, so 50 px adds 0.05 and gives 1.05. Dragging 50 px
    // down gives 0.6, and very long drags clamp at 6 and 0.
    const Case cases[] = {
        { "75 px up", leftButton, 75.0f, 1.6f },
        { "shift at the press", leftWithShift, 50.0f, 1.05f },
        { "down", leftButton, -50.0f, 0.6f },
        { "far beyond the top", leftButton, 5000.0f, 6.0f },
        { "far below", leftButton, -5000.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setHostMs (1.0f);
        const auto beginsBefore = gestures.begins;

        press (16.0f, c.mods);
        // Two moves, halfway and then all the way; the expected values follow from the total
        // distance from the press.
        dragTo (16.0f - c.upwards * 0.5f, c.mods);
        dragTo (16.0f - c.upwards, c.mods);
        EXPECT_TRUE (field.isDragging());
        release (16.0f - c.upwards);

        EXPECT_NEAR (field.getValue(), c.expected, 1.0e-6f);
        EXPECT_NEAR (hostMs(), c.expected, 1.0e-4f);
        // Each drag opens exactly one host gesture, however many moves it contains.
        EXPECT_EQ (gestures.begins - beginsBefore, 1);
        EXPECT_TRUE (gestures.balanced());
    }
}

TEST_F (DelayFieldFixture, ShiftAfterThePressDoesNotChangeTheScale)
{
    setHostMs (1.0f);
    press (16.0f);
    // Shift appears only after the press, so the scale chosen at the press still applies: 75 px up
    // from 1 ms gives 1.6.
    dragTo (-59.0f, leftWithShift);
    release (-59.0f);
    EXPECT_NEAR (hostMs(), 1.6f, 1.0e-4f);
}

TEST_F (DelayFieldFixture, AltClickResetsInOneGestureUnlessAlreadyZero)
{
    setHostMs (2.5f);
    // The tick lets the field pick up the 2.5 ms host value before the alt-click.
    field.tick (1000);

    // An alt-press resets the value to 0 at once, as a single begin/end pair, without starting a
    // drag.
    press (16.0f, leftWithAlt);
    EXPECT_FALSE (field.isDragging());
    release (16.0f);
    EXPECT_FLOAT_EQ (field.getValue(), 0.0f);
    EXPECT_NEAR (hostMs(), 0.0f, 1.0e-6f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (gestures.balanced());

    // When the value is already 0, a second alt-click must not touch the host.
    press (16.0f, leftWithAlt);
    release (16.0f);
    EXPECT_EQ (gestures.begins, 1) << "nothing to reset: no gesture";
}

TEST_F (DelayFieldFixture, DoubleClickThroughTheWindowResetsWithBalancedGestures)
{
    // A real desktop window with a peer, so clicks pass through the framework and its own
    // double-click detection.
    juce::Component window;
    window.setBounds (0, 0, 100, 60);
    window.addAndMakeVisible (field);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);

    setHostMs (3.2f);
    PeerMouse mouse (window);
    mouse.doubleClick ({ 30.0f, 16.0f });

    EXPECT_FLOAT_EQ (field.getValue(), 0.0f);
    EXPECT_NEAR (hostMs(), 0.0f, 1.0e-6f);
    // How many gestures appear depends on how the framework splits the clicks, so the test only
    // requires at least one and none left open.
    EXPECT_GE (gestures.begins, 1);
    EXPECT_EQ (gestures.open, 0);
    EXPECT_TRUE (gestures.balanced());
    EXPECT_FALSE (field.isDragging());

    // A later plain click leaves the reset alone.
    mouse.click ({ 30.0f, 16.0f });
    EXPECT_NEAR (hostMs(), 0.0f, 1.0e-6f);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (DelayFieldFixture, DoubleClickResetsWhateverTheEventOrder)
{
    struct Case
    {
        const char* name;
        std::function<void (DelayFieldFixture&)> events;
    };

    // The framework hands the double-click the pointer's position at that moment.
    auto doubleClick = [] (DelayFieldFixture& f, float y)
    { f.field.mouseDoubleClick (mouseAt (f.field, { 30.0f, y }, leftButton, 2, f.pressedAt)); };

    // Every order must end at 0 ms with all gestures closed. This includes a double-click that
    // arrives while the second press is still held and is followed by more movement, and a pair of
    // alt-clicks where the first alt-press has already reset the value.
    const Case cases[] = {
        { "the framework's order: down, up, down, up, double-click",
          [&] (DelayFieldFixture& f)
          {
              f.press (16.0f);
              f.release (16.0f);
              f.press (16.0f);
              f.release (16.0f);
              doubleClick (f, 16.0f);
          } },
        { "jitter while the second press is held",
          [&] (DelayFieldFixture& f)
          {
              f.press (16.0f);
              f.release (16.0f);
              f.press (16.0f);
              f.dragTo (13.0f);
              f.release (13.0f);
              doubleClick (f, 13.0f);
          } },
        { "double-click while the second press is still held, then more movement",
          [&] (DelayFieldFixture& f)
          {
              f.press (16.0f);
              f.release (16.0f);
              f.press (16.0f);
              f.dragTo (10.0f);
              doubleClick (f, 10.0f);
              f.dragTo (10.0f);
              f.release (10.0f);
          } },
        { "alt double-click",
          [&] (DelayFieldFixture& f)
          {
              f.press (16.0f, leftWithAlt);
              f.release (16.0f);
              f.press (16.0f, leftWithAlt);
              f.release (16.0f);
              doubleClick (f, 16.0f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setHostMs (4.0f);
        c.events (*this);
        EXPECT_NEAR (hostMs(), 0.0f, 1.0e-6f);
        EXPECT_FLOAT_EQ (field.getValue(), 0.0f);
        EXPECT_EQ (gestures.open, 0);
        EXPECT_TRUE (gestures.balanced());
    }
}

TEST_F (DelayFieldFixture, RightClickDoesNothingNotEvenCloseAWheelGesture)
{
    // A wheel event at t = 100 opens a gesture, and its single notch moves the value from 2.00 to
    // 2.01.
    setHostMs (2.0f);
    clock.now = 100;
    wheel (0.1f);
    ASSERT_TRUE (field.isWheelGestureActive());

    // Right-button press, release and double-click are all ignored and leave the open wheel
    // gesture as it was.
    press (16.0f, rightButton);
    release (16.0f);
    field.mouseDoubleClick (mouseAt (field, { 30.0f, 16.0f }, rightButton, 2));
    EXPECT_TRUE (field.isWheelGestureActive());
    EXPECT_FALSE (field.isDragging());
    EXPECT_EQ (gestures.ends, 0);
    EXPECT_NEAR (hostMs(), 2.01f, 1.0e-4f);

    press (16.0f); // a left press closes the wheel gesture first
    release (16.0f);
    EXPECT_FALSE (field.isWheelGestureActive());
    EXPECT_TRUE (gestures.balanced());
}

//==============================================================================
TEST_F (DelayFieldFixture, WheelNotchesFormOneGestureUntil250MillisecondsPass)
{
    setHostMs (1.0f);
    clock.now = 0xFFFFFF00u; // the idle time crosses the counter's wrap

    struct Step
    {
        juce::uint32 gap;
        float delta;
        float expected;
    };

    // Each wheel event moves one hundredth in the direction of its delta, whatever its size: +0.2
    // gives 1.01 and then 1.02, and -0.5 steps back to 1.01. The 100 ms gaps keep all four events
    // in one gesture.
    for (const auto& step : { Step { 0, 0.2f, 1.01f }, Step { 100, 0.2f, 1.02f }, Step { 100, -0.5f, 1.01f },
                              Step { 100, 0.2f, 1.02f } })
    {
        clock.now += step.gap;
        wheel (step.delta);
        field.tick (clock.now);
        EXPECT_NEAR (hostMs(), step.expected, 1.0e-4f);
    }

    EXPECT_EQ (gestures.begins, 1);
    // Idle time is measured from the last wheel event: exactly 250 ms still counts as active, and
    // 251 ms closes the gesture.
    field.tick (clock.now + 250);
    EXPECT_TRUE (field.isWheelGestureActive()) << "250 ms is not yet idle";
    field.tick (clock.now + 251);
    EXPECT_FALSE (field.isWheelGestureActive());
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_TRUE (gestures.balanced());

    clock.now += 400;
    wheel (0.2f);
    EXPECT_EQ (gestures.begins, 2) << "a pause of more than 250 ms starts a new gesture";
    // A tick 300 ms later closes the second gesture, so the counts balance.
    field.tick (clock.now + 300);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (DelayFieldFixture, WheelDirectionShiftStepsAndLimits)
{
    struct Case
    {
        const char* name;
        float start;
        int notches;
        float delta;
        juce::ModifierKeys mods;
        bool reversed;
        float expected;
    };

    // Downward notches, or upward notches on a reversed wheel, lower the value 0.01 each. With
    // shift, 24 notches give two hundredths. Steps stop at 6 and at 0, and a zero delta does
    // nothing.
    const Case cases[] = {
        { "down", 1.0f, 3, -0.1f, {}, false, 0.97f },
        { "reversed wheel", 1.0f, 3, 0.1f, {}, true, 0.97f },
        { "shift: a hundredth every ten notches", 1.0f, 24, 0.1f, juce::ModifierKeys::shiftModifier, false, 1.02f },
        { "stops at 6", 5.98f, 5, 0.1f, {}, false, 6.0f },
        { "stops at 0", 0.01f, 5, -0.1f, {}, false, 0.0f },
        { "zero delta ignored", 1.0f, 5, 0.0f, {}, false, 1.0f },
    };

    juce::uint32 now = 1000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setHostMs (c.start);
        field.tick (now += 1000); // closes the previous gesture and picks up the host value
        // The clock matches the tick, so the notches below start a fresh gesture from the host
        // value just picked up.
        clock.now = now;

        for (int i = 0; i < c.notches; ++i)
            wheel (c.delta, c.mods, c.reversed);

        EXPECT_NEAR (hostMs(), c.expected, 1.0e-4f);
        EXPECT_NEAR (field.getValue(), c.expected, 1.0e-6f);
    }

    field.tick (now + 1000);
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (DelayFieldFixture, WheelIsIgnoredWhileDragging)
{
    setHostMs (1.0f);
    press (16.0f);
    // A wheel event during a drag is dropped; the drag alone accounts for the single gesture.
    wheel (0.2f);
    EXPECT_FALSE (field.isWheelGestureActive());
    release (16.0f);
    EXPECT_NEAR (hostMs(), 1.0f, 1.0e-4f);
    EXPECT_EQ (gestures.begins, 1);
}

//==============================================================================
TEST_F (DelayFieldFixture, AutomationShowsWhenTheUserIsNotTouchingTheField)
{
    // A tick 32 ms after the tick at 100 is still too early to pick up the new host value; at 33
    // ms the field shows 2 ms.
    field.tick (100);
    setHostMs (2.0f);
    field.tick (132);
    EXPECT_FLOAT_EQ (field.getValue(), 0.0f) << "at most every 32 ms";
    field.tick (133);
    EXPECT_FLOAT_EQ (field.getValue(), 2.0f);

    press (16.0f);
    setHostMs (3.0f);
    field.tick (500);
    EXPECT_FLOAT_EQ (field.getValue(), 2.0f) << "not while dragging";
    release (16.0f);

    // A wheel event at 600 opens a gesture, so at 700 the host's 4 ms is ignored. By 900 the
    // gesture has been idle for more than 250 ms and closes, and the next tick shows 4 ms.
    clock.now = 600;
    wheel (0.2f);
    setHostMs (4.0f);
    field.tick (700);
    EXPECT_NEAR (field.getValue(), 2.01f, 1.0e-6f) << "not while a wheel gesture is open";
    field.tick (900);
    EXPECT_FALSE (field.isWheelGestureActive());
    field.tick (1000);
    EXPECT_FLOAT_EQ (field.getValue(), 4.0f);
}

TEST_F (DelayFieldFixture, UnbindingOrDestroyingClosesAnOpenGesture)
{
    // Unbinding in the middle of a drag must end the drag and close its gesture.
    press (16.0f);
    field.unbind();
    EXPECT_FALSE (field.isDragging());
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_TRUE (gestures.balanced());

    {
        // A second field on the same parameter is destroyed at the end of this scope with a wheel
        // gesture still open; destroying it must close that gesture.
        MsDelayForPhaseControl doomed;
        doomed.setClock (clock.source());
        doomed.bind ([this] { return hostMs(); }, [this] (float ms) { setHostMs (ms); },
                     [this] { parameter.beginChangeGesture(); }, [this] { parameter.endChangeGesture(); });
        juce::MouseWheelDetails details {};
        details.deltaY = 0.2f;
        doomed.mouseWheelMove (mouseAt (doomed, { 5.0f, 5.0f }, {}), details);
        EXPECT_EQ (gestures.open, 1);
    }

    EXPECT_EQ (gestures.begins, 2);
    EXPECT_TRUE (gestures.balanced());
}

//==============================================================================
TEST_F (DelayFieldFixture, HoverEasesWithSmoothstep)
{
    // Hover fades over 250 ms with smoothstep, timed from clock.now at the enter or exit. At 125
    // ms the level is 0.5. At 62 ms the fraction is 0.248, and 3t² − 2t³ gives about 0.154, so the
    // fading level is 1 minus that.
    clock.now = 0;
    field.mouseEnter (mouseAt (field, { 5.0f, 5.0f }, {}));
    EXPECT_TRUE (field.isHovered());
    field.tick (125);
    EXPECT_NEAR (field.getHoverLevel(), 0.5f, 1.0e-5f);
    field.tick (250);
    EXPECT_FLOAT_EQ (field.getHoverLevel(), 1.0f);

    clock.now = 300;
    field.mouseExit (mouseAt (field, { 500.0f, 5.0f }, {}));
    field.tick (300 + 62);
    EXPECT_NEAR (field.getHoverLevel(), 1.0f - 0.15401f, 1.0e-4f);
    field.tick (600);
    EXPECT_FLOAT_EQ (field.getHoverLevel(), 0.0f);
}

TEST_F (DelayFieldFixture, PillColoursFollowValueHoverAndDrag)
{
    const juce::Colour dark { MsDelayForPhaseControl::zeroFillArgb };
    const juce::Colour light { MsDelayForPhaseControl::valueFillArgb };
    const juce::Colour active { MsDelayForPhaseControl::activeFillArgb };

    struct Case
    {
        const char* name;
        float ms;
        bool hover, drag;
        juce::Colour fill, text;
    };

    // Zero shows the dark fill with white text, and any other value shows the light fill with
    // black text. Hovering moves each one step, dark to active and light to white. A drag always
    // shows the active fill with white text.
    const Case cases[] = {
        { "zero", 0.0f, false, false, dark, juce::Colours::white },
        { "zero hovered", 0.0f, true, false, active, juce::Colours::white },
        { "value", 1.25f, false, false, light, juce::Colours::black },
        { "value hovered", 1.25f, true, false, juce::Colours::white, juce::Colours::black },
        { "dragging", 1.25f, false, true, active, juce::Colours::white },
    };

    juce::uint32 now = 10000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setHostMs (c.ms);
        // This tick picks up the case's host value; the tick 300 ms later lets the 250 ms hover
        // fade finish.
        field.tick (now += 1000);
        clock.now = now;

        if (c.hover)
            field.mouseEnter (mouseAt (field, { 5.0f, 5.0f }, {}));
        else
            field.mouseExit (mouseAt (field, { 500.0f, 5.0f }, {}));

        field.tick (now += 300);

        if (c.drag)
            press (16.0f);

        EXPECT_EQ (field.getFillColour(), c.fill);
        EXPECT_EQ (field.getTextColour(), c.text);

        // Left of the text the pixel must match the fill. The top-left corner must be transparent
        // because the pill is rounded. Somewhere across the text band a pixel must be close to the
        // text colour.
        const auto image = snapshotOf (field);
        EXPECT_LE (colourDistance (image.getPixelAt (4, 16), c.fill), 2) << "pill, left of the text";
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";

        bool textFound = false;
        for (int x = 12; x < 48; ++x)
            textFound = textFound || colourDistance (image.getPixelAt (x, 16), c.text) < 60;
        EXPECT_TRUE (textFound);

        if (c.drag)
            release (16.0f);
    }
}

TEST_F (DelayFieldFixture, NeverTakesKeyboardFocusAndTakesTheWholeBoundsForTheMouse)
{
    // The field never takes keyboard focus. Every point of its 60×32 bounds accepts the mouse, and
    // x = 60 lies outside.
    EXPECT_FALSE (field.getWantsKeyboardFocus());
    EXPECT_FALSE (field.getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (field.hitTest (0, 0));
    EXPECT_TRUE (field.hitTest (59, 31));
    EXPECT_FALSE (field.hitTest (60, 10));
}
