/*
 * Exercises BarButton, ToggleImageButton and the Vornak hitbox button with its look-and-feel,
 * checking colour schemes, hover animation, mouse handling and painted pixels. Hover timing runs
 * on a ManualClock whose source is injected with setClock, so each test moves clock.now by hand
 * and calls timerCallback or tick itself instead of waiting for a real timer. Colour tests set the
 * button's flags first, drive hover to a fixed level, and only then read getFillColour and
 * getTextColour. Pixel checks paint into software images through snapshotOf or paintButton and
 * probe single pixels at known coordinates.
 */
#include "ui/toolkit/BarButton.h"
#include "ui/toolkit/ToggleImageButton.h"
#include "ui/toolkit/UiFonts.h"
#include "ui/toolkit/VornakPanelToggleHitboxButton.h"
#include "SnapshotHelpers.h"
#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// Colours built from the ARGB constants BarButton exposes, so expectations follow the class's own
// palette rather than repeated literals.
const juce::Colour lightText { BarButton::lightTextArgb };
const juce::Colour darkText { BarButton::darkTextArgb };
const juce::Colour greyFill { BarButton::greyFillArgb };
const juce::Colour greyHoverStart { BarButton::greyHoverStartArgb };
const juce::Colour accentBase { BarButton::accentBaseArgb };
const juce::Colour pink { BarButton::accentPinkArgb };
const juce::Colour lightPink { BarButton::lightAccentPinkArgb };

// Shares one 128 x 32 BarButton driven by an injected manual clock; tests that need it painted or
// hovered call putOnScreen first.
struct BarButtonFixture : public ::testing::Test
{
    BarButtonFixture()
    {
        // The clock goes in before anything can start the hover timer, so every elapsed time is
        // read from clock.now.
        button.setClock (clock.source());
        button.setBounds (0, 0, 128, 32);
        button.setVisible (true);
    }

    // Hover level h exactly, through the animation on the injected clock; needs the window shown.
    void hoverTo (float h)
    {
        button.animateHoverTo (h);
        // 250 ms is the whole hover duration (see the linear timing test), so one tick after this
        // lands exactly on h.
        clock.now += 250;
        button.timerCallback();
    }

    // Puts the button in a desktop window so it is actually showing; hoverTo and the colour loops
    // rely on this.
    void putOnScreen()
    {
        window.setBounds (0, 0, 200, 100);
        window.addAndMakeVisible (button);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ManualClock clock;
    juce::Component window;
    BarButton button { "STEREO", juce::Font (UiFonts::bodyFont (15.0f)) };
};
} // namespace

//==============================================================================
TEST (BarButtonColours, BrightnessIsPerceivedAndBrightStartsAbove065)
{
    // White maps to 1 and black to 0, while pure green is expected at a square root rather than a
    // plain channel average.
    EXPECT_NEAR (BarButton::brightness (juce::Colours::white), 1.0f, 1.0e-6f);
    EXPECT_NEAR (BarButton::brightness (juce::Colours::black), 0.0f, 1.0e-6f);
    EXPECT_NEAR (BarButton::brightness (juce::Colour (0xFF00FF00)), std::sqrt (0.691f), 1.0e-6f);
    EXPECT_TRUE (BarButton::isBright (juce::Colour (0xFFE6E7E8)));
    EXPECT_TRUE (BarButton::isBright (lightPink));
    EXPECT_FALSE (BarButton::isBright (pink));
    // Per channel 0xA0 is 160/255 ≈ 0.627 and 0xA8 is 168/255 ≈ 0.659, either side of the 0.65 in
    // the test name; the same two greys are reused below as the pair just under and just over the
    // cut.
    EXPECT_FALSE (BarButton::isBright (juce::Colour (0xFFA0A0A0)));
    EXPECT_TRUE (BarButton::isBright (juce::Colour (0xFFA8A8A8)));
}

TEST_F (BarButtonFixture, GreySchemeColours)
{
    // Each case is one combination of the five flags plus a hover level, with the fill and text
    // the grey scheme must give for it.
    struct Case
    {
        const char* name;
        bool enabled, hoverFillOn, toggled, selected, light;
        float hover;
        juce::Colour fill, text;
    };

    // With hover fill, the fill runs from greyHoverStart at level 0 to greyFill at level 1, half
    // way at 0.5; without it, hover leaves greyFill unchanged. Toggled, selected or light text
    // each switch the text to lightText. The disabled row turns every flag on and hovers fully,
    // yet expects the level-0 hover-fill colour and dark text.
    const Case cases[] = {
        { "rest", true, false, false, false, false, 0.0f, greyFill, darkText },
        { "hover without hover fill", true, false, false, false, false, 1.0f, greyFill, darkText },
        { "hover fill at rest", true, true, false, false, false, 0.0f, greyHoverStart, darkText },
        { "hover fill half", true, true, false, false, false, 0.5f, greyHoverStart.interpolatedWith (greyFill, 0.5f), darkText },
        { "hover fill full", true, true, false, false, false, 1.0f, greyFill, darkText },
        { "toggled", true, false, true, false, false, 0.0f, greyFill, lightText },
        { "selected", true, false, false, true, false, 0.0f, greyFill, lightText },
        { "light text", true, false, false, false, true, 0.0f, greyFill, lightText },
        { "disabled ignores selection and hover", false, true, true, true, true, 1.0f, greyHoverStart, darkText },
    };

    // Each case's button is added to this window, so it must be on screen before the loop for the
    // hover animation to run.
    putOnScreen();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh button and clock per case keep one case's toggle, selection or hover from
        // leaking into the next.
        BarButton b ("A", juce::Font (UiFonts::bodyFont (18.0f)));
        ManualClock time;
        b.setClock (time.source());
        window.addAndMakeVisible (b);
        b.setHoverFill (c.hoverFillOn);
        b.setToggleState (c.toggled, juce::dontSendNotification);
        b.setSelected (c.selected);
        b.setLightText (c.light);
        // Setting the target and then advancing the clock by 250 ms reaches the target in a single
        // tick, whatever the target is.
        b.animateHoverTo (c.hover);
        time.now += 250;
        b.timerCallback();
        // ASSERT ends the case if the level was missed, since the colour checks would otherwise
        // test a different level.
        ASSERT_FLOAT_EQ (b.getHoverLevel(), c.hover);
        // Disabling comes after the hover has reached its level, so the disabled row shows the
        // level is ignored rather than never reached.
        b.setEnabled (c.enabled);
        EXPECT_EQ (b.getFillColour(), c.fill);
        EXPECT_EQ (b.getTextColour(), c.text);
    }
}

TEST_F (BarButtonFixture, AccentSchemeColours)
{
    // Each case gives optional custom fill and text, the accent-hover, auto-contrast and
    // light-text flags, an optional role property and a hover level.
    struct Case
    {
        const char* name;
        bool custom;
        juce::Colour fill, text;
        bool accentHoverOn, contrast, light;
        const char* role;
        float hover;
        juce::Colour expectedFill, expectedText;
    };

    const juce::Colour lit { 0xFFE6E7E8 };

    // Without custom colours the base is accentBase with white text; a plain hover goes to
    // greyFill, accent hover goes to pink, and a bright base hovers to white. Auto contrast picks
    // black on a bright fill and white on a dark one, but light text overrides it. A pink base
    // with role "shortcut", matched in any case, hovers to lightPink instead of pink.
    const Case cases[] = {
        { "plain accent", false, {}, {}, false, false, false, nullptr, 0.0f, accentBase, juce::Colours::white },
        { "dark base hovers to mid grey", false, {}, {}, false, false, false, nullptr, 1.0f, greyFill, juce::Colours::white },
        { "bright base hovers to white", true, lit, juce::Colours::white, false, true, false, nullptr, 1.0f,
          juce::Colours::white, juce::Colours::black },
        { "accent hover to pink", false, {}, {}, true, false, false, nullptr, 1.0f, pink, juce::Colours::white },
        { "accent hover half way", false, {}, {}, true, false, false, nullptr, 0.5f, accentBase.interpolatedWith (pink, 0.5f),
          juce::Colours::white },
        { "custom text kept without contrast", true, lit, juce::Colour (0xFF2D2D2D), false, false, false, nullptr, 0.0f,
          lit, juce::Colour (0xFF2D2D2D) },
        { "contrast on a bright fill", true, lit, juce::Colours::white, false, true, false, nullptr, 0.0f, lit,
          juce::Colours::black },
        { "contrast on a dark fill", true, accentBase, juce::Colours::black, false, true, false, nullptr, 0.0f,
          accentBase, juce::Colours::white },
        { "light text wins", true, lit, juce::Colours::black, false, true, true, nullptr, 0.0f, lit, juce::Colours::white },
        { "shortcut pink hovers lighter", true, pink, juce::Colours::white, true, true, false, "shortcut", 1.0f, lightPink,
          juce::Colours::white },
        { "shortcut role in any case", true, pink, juce::Colours::white, true, true, false, "SHORTCUT", 1.0f, lightPink,
          juce::Colours::white },
        { "pink without the role", true, pink, juce::Colours::white, true, true, false, nullptr, 1.0f, pink,
          juce::Colours::white },
        { "shortcut off stays grey", true, accentBase, juce::Colours::white, true, true, false, "shortcut", 1.0f, pink,
          juce::Colours::white },
    };

    putOnScreen();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BarButton b ("SHORTCUTS", juce::Font (UiFonts::bodyFont (15.0f)));
        ManualClock time;
        b.setClock (time.source());
        window.addAndMakeVisible (b);
        // Accent style is switched on first, so every later setter is read under the accent
        // scheme.
        b.setAccentStyle (true);
        b.setAccentHover (c.accentHoverOn);
        b.setAutoContrastText (c.contrast);
        b.setLightText (c.light);
        // setCustomColours replaces the base fill and a text colour that auto contrast or light
        // text may still override.
        if (c.custom)
            b.setCustomColours (c.fill, c.text);
        // The role is a plain component property read by the button; a null role leaves it unset.
        if (c.role != nullptr)
            b.getProperties().set ("role", c.role);

        b.animateHoverTo (c.hover);
        time.now += 250;
        b.timerCallback();
        b.setEnabled (false); // the accent scheme ignores the enabled state

        EXPECT_EQ (b.getFillColour(), c.expectedFill);
        EXPECT_EQ (b.getTextColour(), c.expectedText);
        EXPECT_TRUE (b.getOutlineColour().isTransparent()) << "no hover outline in the accent scheme";
    }
}

TEST_F (BarButtonFixture, AutoContrastFollowsTheAnimatedFill)
{
    // A medium grey just below "bright" hovers towards darker grey: white text all the way.
    // Just above it hovers towards white: black text all the way.
    putOnScreen();
    button.setAccentStyle (true);
    button.setAutoContrastText (true);

    // Text colour is checked at every 25 ms step of the 250 ms hover, so the contrast choice must
    // follow the fill at that instant rather than the base colour; the red custom text is never
    // expected.
    for (auto base : { juce::Colour (0xFFA0A0A0), juce::Colour (0xFFA8A8A8) })
    {
        SCOPED_TRACE (base.toDisplayString (true));
        button.setCustomColours (base, juce::Colours::red);
        // resetHover returns level and target to 0, so the second base starts from rest, not from
        // the first base's full hover.
        button.resetHover();
        button.animateHoverTo (1.0f);
        // Start is taken after the target is set, so each step t is measured from the start of the
        // animation.
        const auto start = clock.now;

        for (juce::uint32 t = 0; t <= 250; t += 25)
        {
            clock.now = start + t;
            button.timerCallback();
            const auto fill = button.getFillColour();
            EXPECT_EQ (button.getTextColour(), BarButton::isBright (fill) ? juce::Colours::black : juce::Colours::white);
        }
    }
}

//==============================================================================
TEST_F (BarButtonFixture, HoverRunsLinearlyOver250MillisecondsOnA33MillisecondTimer)
{
    putOnScreen();
    clock.now = 0xFFFFFF80u; // the animation crosses the counter's wrap
    // Start is 128 ms before the 32-bit counter wraps, so the 249 and 250 ms steps read a clock
    // that has passed zero; their levels hold only if elapsed time is taken modulo 2^32.
    const auto start = clock.now;

    // Entering starts the animation towards full hover on a 33 ms timer.
    button.mouseEnter (mouseAt (button, { 10.0f, 10.0f }, {}));
    EXPECT_TRUE (button.isHoverTimerRunning());
    EXPECT_EQ (button.getHoverTimerInterval(), 33);

    struct Step
    {
        juce::uint32 at;
        float level;
        bool running;
    };

    // Hover is linear in elapsed time over 250 ms: 33/250 = 0.132, 125/250 = 0.5, 249/250 = 0.996,
    // and at 250 the level is exactly 1 and the timer stops.
    for (const auto& step : { Step { 33, 0.132f, true }, Step { 125, 0.5f, true }, Step { 249, 0.996f, true },
                              Step { 250, 1.0f, false } })
    {
        SCOPED_TRACE (step.at);
        clock.now = start + step.at;
        button.timerCallback();
        EXPECT_NEAR (button.getHoverLevel(), step.level, 1.0e-5f);
        EXPECT_EQ (button.isHoverTimerRunning(), step.running);
    }

    // A new target mid-animation starts from the level reached.
    button.mouseExit (mouseAt (button, { 300.0f, 10.0f }, {}));
    // Leaving from full hover and waiting half the duration gives 1 − 125/250 = 0.5. Re-targeting
    // to 1 then runs 0.5 to 1 over a fresh 250 ms, so another 125 ms gives 0.5 + 0.5 × 0.5 = 0.75.
    clock.now += 125;
    button.timerCallback();
    EXPECT_NEAR (button.getHoverLevel(), 0.5f, 1.0e-5f);
    button.animateHoverTo (1.0f);
    clock.now += 125;
    button.timerCallback();
    EXPECT_NEAR (button.getHoverLevel(), 0.75f, 1.0e-5f);
}

TEST_F (BarButtonFixture, MenuHoverLockKeepsFullHover)
{
    putOnScreen();
    // With the menuHoverLock property true, leaving starts no timer and keeps the target at 1, and
    // even a direct animateHoverTo (0) leaves the target at 1.
    button.getProperties().set ("menuHoverLock", true);
    button.mouseEnter (mouseAt (button, { 10.0f, 10.0f }, {}));
    clock.now += 250;
    button.timerCallback();
    ASSERT_FLOAT_EQ (button.getHoverLevel(), 1.0f);

    button.mouseExit (mouseAt (button, { 300.0f, 10.0f }, {}));
    EXPECT_FALSE (button.isHoverTimerRunning()) << "leaving starts no animation";

    button.animateHoverTo (0.0f);
    EXPECT_FLOAT_EQ (button.getHoverTarget(), 1.0f);
    clock.now += 250;
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverLevel(), 1.0f);

    // Once the property is false, the same exit animates down to 0 within 250 ms.
    button.getProperties().set ("menuHoverLock", false);
    button.mouseExit (mouseAt (button, { 300.0f, 10.0f }, {}));
    clock.now += 250;
    button.timerCallback();
    EXPECT_FLOAT_EQ (button.getHoverLevel(), 0.0f);
}

TEST_F (BarButtonFixture, AHiddenButtonStopsItsTimerAtTheNextTick)
{
    putOnScreen();
    button.mouseEnter (mouseAt (button, { 10.0f, 10.0f }, {}));
    clock.now += 100;
    button.timerCallback();
    // The level is captured part way through the 250 ms animation.
    const auto level = button.getHoverLevel();
    ASSERT_TRUE (button.isHoverTimerRunning());

    // Once hidden, the next tick stops both the timer and the animation and leaves the level where
    // it was rather than jumping to the target.
    button.setVisible (false);
    clock.now += 100;
    button.timerCallback();
    EXPECT_FALSE (button.isHoverTimerRunning());
    EXPECT_FALSE (button.isHoverAnimating());
    EXPECT_FLOAT_EQ (button.getHoverLevel(), level);

    // resetHover zeroes both level and target, whatever state the animation was left in.
    button.resetHover();
    EXPECT_FLOAT_EQ (button.getHoverLevel(), 0.0f);
    EXPECT_FLOAT_EQ (button.getHoverTarget(), 0.0f);
}

//==============================================================================
TEST_F (BarButtonFixture, RightPressCallsOnlyItsOwnCallback)
{
    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };
    // The handler receives the press event itself, so its modifiers still show the right button.
    button.onRightClick = [&] (const juce::MouseEvent& e)
    {
        ++rightClicks;
        EXPECT_TRUE (e.mods.isRightButtonDown());
    };

    // The right press alone fires onRightClick; the release that follows neither clicks nor leaves
    // the button held down.
    button.mouseDown (mouseAt (button, { 10.0f, 10.0f }, rightButton));
    button.mouseUp (mouseAt (button, { 10.0f, 10.0f }, {}));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.isDown());

    // A toggling button does not toggle on a right press either.
    button.setClickingTogglesState (true);
    // This second right press raises rightClicks to 2.
    button.mouseDown (mouseAt (button, { 10.0f, 10.0f }, rightButton));
    button.mouseUp (mouseAt (button, { 10.0f, 10.0f }, {}));
    EXPECT_FALSE (button.getToggleState());

    // A left press still clicks.
    button.mouseDown (mouseAt (button, { 10.0f, 10.0f }, leftButton));
    button.mouseUp (mouseAt (button, { 10.0f, 10.0f }, {}));
    EXPECT_EQ (clicks, 1);
    // rightClicks stays at 2 from the two right presses; the left press counts only as a click and
    // toggles the state on.
    EXPECT_EQ (rightClicks, 2);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (BarButtonFixture, RightClickThroughTheWindowNeverClicks)
{
    putOnScreen();
    int clicks = 0, rightClicks = 0;
    button.onClick = [&] { ++clicks; };
    button.onRightClick = [&] (const juce::MouseEvent&) { ++rightClicks; };

    // PeerMouse sends the clicks through the window's peer, so they reach the button by normal hit
    // testing at (20, 10), inside its 128 x 32 bounds.
    PeerMouse mouse (window);
    mouse.click ({ 20.0f, 10.0f }, rightButton);
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);

    mouse.click ({ 20.0f, 10.0f }, leftButton);
    EXPECT_EQ (clicks, 1);
}

TEST_F (BarButtonFixture, NeverConsumesKeys)
{
    // Returning false leaves space and return to the parent's key handling; neither key acts as a
    // click.
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

//==============================================================================
TEST_F (BarButtonFixture, PaintsItsShapeTextAndHoverOutline)
{
    putOnScreen();
    // (6, 16) is mid-height to the left of the centred text, (0, 0) lies in the cut-away corner,
    // and (64, 0) is the top edge where the hover outline later appears.
    const auto rest = snapshotOf (button);
    EXPECT_EQ (rest.getPixelAt (6, 16), greyFill) << "fill, left of the text";
    EXPECT_EQ (rest.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    EXPECT_EQ (rest.getPixelAt (64, 0), greyFill) << "no outline at rest";

    bool darkTextFound = false;
    // At least one pixel on the middle row across the text span must be dark, showing dark text
    // was drawn.
    for (int x = 30; x < 98; ++x)
        darkTextFound = darkTextFound || rest.getPixelAt (x, 16).getBrightness() < 0.15f;
    EXPECT_TRUE (darkTextFound);

    // Full hover brings in the outline while the fill stays greyFill.
    hoverTo (1.0f);
    const auto hovered = snapshotOf (button);
    writeSnapshot (hovered, "bar-button-hover-outline");
    EXPECT_GT (hovered.getPixelAt (64, 0).getBrightness(), greyFill.getBrightness() + 0.15f) << "white outline";
    EXPECT_EQ (hovered.getPixelAt (6, 16), greyFill);

    button.setCornerSize (12.0f);
    // A square top-left with a rounded top-right shows that the first flag is the top-left corner
    // and the second the top-right.
    button.setRoundedCorners (false, true, true, false);
    const auto squareLeft = snapshotOf (button);
    EXPECT_NE (squareLeft.getPixelAt (0, 0).getAlpha(), 0) << "square top-left";
    EXPECT_EQ (squareLeft.getPixelAt (127, 0).getAlpha(), 0) << "rounded top-right";

    button.setCornerSize (0.0f);
    button.setRoundedCorners (true, true, true, true);
    EXPECT_EQ (snapshotOf (button).getPixelAt (127, 31).getAlpha(), 255) << "corner size 0 is a plain rectangle";
}

TEST_F (BarButtonFixture, TextKeepsItsInsetAndJustification)
{
    putOnScreen();
    button.setButtonText ("X");
    button.setAccentStyle (true);
    button.setCustomColours (juce::Colours::black, juce::Colours::white);
    // With left justification and a 20-pixel inset, the first lit column of the white "X" must
    // fall in 20 to 25: after the inset, well short of centred.
    button.setTextJustification (juce::Justification::centredLeft);
    button.setTextInset (20);

    const auto image = snapshotOf (button);
    int firstLitColumn = -1;
    // The outer condition ends the scan at the first column holding any pixel brighter than 0.5;
    // the break only leaves the row loop.
    for (int x = 0; x < 128 && firstLitColumn < 0; ++x)
        for (int y = 0; y < 32; ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
            {
                firstLitColumn = x;
                break;
            }

    EXPECT_GE (firstLitColumn, 20);
    EXPECT_LT (firstLitColumn, 26);
}

//==============================================================================
namespace
{
// Fills a w x h software ARGB image with one colour; the sizes used differ from the buttons', so
// painting must scale.
juce::Image solidImage (juce::Colour colour, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// Paints the button into a fresh transparent image of its size, calling paintButton directly with
// highlighting off and the given down state.
juce::Image paintToggle (ToggleImageButton& button, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    button.paintButton (g, false, down);
    return image;
}
} // namespace

TEST (ToggleImageButton, ShowsTheImageOfItsStateOrTheOtherOne)
{
    ToggleImageButton button ("bypassOn");
    button.setBounds (0, 0, 48, 48);
    // The button toggles on click and never takes keyboard focus.
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_EQ (paintToggle (button, false).getPixelAt (24, 24).getAlpha(), 0) << "no images: nothing";

    button.offImage = solidImage (juce::Colours::blue, 10, 10);
    EXPECT_EQ (paintToggle (button, false).getPixelAt (24, 24), juce::Colours::blue);
    // Toggled on with only an off image, the off image is drawn instead.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paintToggle (button, false).getPixelAt (24, 24), juce::Colours::blue) << "only an off image";

    button.onImage = solidImage (juce::Colours::red, 10, 10);
    // With both images present, on shows red and off shows blue.
    EXPECT_EQ (paintToggle (button, false).getPixelAt (24, 24), juce::Colours::red);
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (paintToggle (button, false).getPixelAt (24, 24), juce::Colours::blue);
}

TEST (ToggleImageButton, DrawOnlyWhenDownShowsThePictureAt85PercentWhileHeld)
{
    ToggleImageButton button ("bypassOn");
    button.setBounds (0, 0, 48, 48);
    button.onImage = button.offImage = solidImage (juce::Colours::white, 96, 96);
    button.drawOnlyWhenDown = true;

    EXPECT_EQ (paintToggle (button, false).getPixelAt (24, 24).getAlpha(), 0);
    const auto held = paintToggle (button, true).getPixelAt (24, 24);
    // 0.85 × 255 = 216.75, so alpha 217 give or take rounding.
    EXPECT_NEAR (held.getAlpha(), 217, 1);
}

TEST (ToggleImageButton, FillsItsBoundsKeepingTheAspectRatio)
{
    ToggleImageButton button ("wide");
    button.setBounds (0, 0, 40, 40);

    // 80 x 40: left half red, right half blue; the centre 40 x 40 is what shows.
    juce::Image image (juce::Image::ARGB, 80, 40, true, juce::SoftwareImageType());
    image.clear ({ 0, 0, 40, 40 }, juce::Colours::red);
    image.clear ({ 40, 0, 40, 40 }, juce::Colours::blue);
    button.offImage = image;

    const auto painted = paintToggle (button, false);
    // Scaled to the 40-pixel height the image keeps scale 1 and is centred, so button x 5 reads
    // image x 25 (red) and x 35 reads image x 55 (blue).
    EXPECT_EQ (painted.getPixelAt (5, 20), juce::Colours::red);
    EXPECT_EQ (painted.getPixelAt (35, 20), juce::Colours::blue);
    EXPECT_EQ (painted.getPixelAt (20, 1).getAlpha(), 255) << "covers the whole height";
}

//==============================================================================
TEST (VornakHitboxLNF, PatchStrengthFollowsTheHoverLevel)
{
    struct Case
    {
        float level;
        int alpha;
    };

    // Alpha is the level times 204, clamped: 0.5 gives 102, 1 gives 204, 2 would give 408 and
    // clamps to 255, and 0.001 gives 0.204, which becomes 0.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.001f, 0 }, Case { 0.5f, 102 }, Case { 1.0f, 204 }, Case { 2.0f, 255 } })
    {
        SCOPED_TRACE (c.level);
        const auto colour = VornakHitboxLNF::patchColour (c.level);
        EXPECT_EQ ((int) colour.getAlpha(), c.alpha);
        if (c.alpha > 0)
        {
            // Whenever the patch shows, its colour apart from alpha equals patchArgb.
            EXPECT_EQ (colour.withAlpha ((juce::uint8) 255), juce::Colour (VornakHitboxLNF::patchArgb));
        }
    }
}

TEST (VornakHitboxLNF, DrawsTheHitboxByItsLevelAndNeverAText)
{
    VornakHitboxLNF lnf;
    VornakPanelToggleHitboxButton hitbox;
    hitbox.setButtonText ("hidden");
    hitbox.setLookAndFeel (&lnf);
    hitbox.setBounds (0, 0, 128, 64);

    // Every text-button colour id is made transparent, so any visible pixel must come from the
    // look-and-feel's own patch.
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId, juce::TextButton::textColourOffId,
                     juce::TextButton::textColourOnId })
        hitbox.setColour (id, juce::Colour (0x00000000));

    // A level of 0.001 gives alpha 0, as in the patchColour cases.
    hitbox.hoverLevel = 0.001f;
    const auto idle = snapshotOf (hitbox);
    EXPECT_EQ (idle.getPixelAt (64, 32).getAlpha(), 0);

    hitbox.hoverLevel = 1.0f;
    // 0xCC is 204, the full-level alpha from patchColour.
    const auto patch = juce::Colour (0xCC1C1C1Cu);
    const auto lit = snapshotOf (hitbox);
    EXPECT_LE (colourDistance (lit.getPixelAt (64, 32), patch), 3);
    EXPECT_EQ (lit.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";

    int otherColours = 0;
    // Columns 12 to 115 skip the rounded ends; every pixel there must match the patch within 3, so
    // the caption "hidden" was not drawn.
    for (int y = 0; y < 64; ++y)
        for (int x = 12; x < 116; ++x)
            otherColours += colourDistance (lit.getPixelAt (x, y), patch) > 3 ? 1 : 0;
    EXPECT_EQ (otherColours, 0) << "no text drawn";

    juce::TextButton other ("other");
    other.setLookAndFeel (&lnf);
    other.setBounds (0, 0, 40, 40);
    juce::Image image (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // For another button the background follows the highlighted flag: off draws nothing, on
        // draws the full patch.
        lnf.drawButtonBackground (g, other, {}, false, false);
    }
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
    {
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, other, {}, true, false);
    }
    EXPECT_LE (colourDistance (image.getPixelAt (20, 20), juce::Colour (0xCC1C1C1Cu)), 3);

    // Clearing the look-and-feel first leaves neither button referring to lnf when the locals are
    // torn down.
    hitbox.setLookAndFeel (nullptr);
    other.setLookAndFeel (nullptr);
}

TEST (VornakPanelToggleHitboxButton, HoverEasesWithSmoothstepOnTheEditorClock)
{
    ManualClock clock;
    // 0xFFFFFFC0 is 64 ms before the 32-bit counter wraps, so the 125 and 250 ms ticks read times
    // past zero.
    clock.now = 0xFFFFFFC0u;
    VornakPanelToggleHitboxButton hitbox;
    hitbox.setClock (clock.source());
    hitbox.setBounds (0, 0, 128, 64);
    hitbox.setVisible (true);

    hitbox.mouseEnter (mouseAt (hitbox, { 5.0f, 5.0f }, {}));
    EXPECT_TRUE (hitbox.hoverAnimating);
    EXPECT_FLOAT_EQ (hitbox.hoverTarget, 1.0f);

    struct Step
    {
        juce::uint32 at;
        float level;
        bool animating;
    };

    // tick takes an absolute time. Smoothstep 3t² − 2t³ gives 0 at t = 0, 3 × 0.25 − 2 × 0.125 =
    // 0.5 at t = 0.5 and 1 at t = 1, where animating stops.
    for (const auto& step : { Step { 0, 0.0f, true }, Step { 125, 0.5f, true }, Step { 250, 1.0f, false } })
    {
        hitbox.tick (clock.now + step.at);
        EXPECT_NEAR (hitbox.hoverLevel, step.level, 1.0e-5f);
        EXPECT_EQ (hitbox.hoverAnimating, step.animating);
    }

    clock.now += 300;
    // Exiting from full hover records hoverFrom 1 and heads for 0, reached 250 ms later.
    hitbox.mouseExit (mouseAt (hitbox, { 500.0f, 5.0f }, {}));
    EXPECT_FLOAT_EQ (hitbox.hoverFrom, 1.0f);
    EXPECT_FLOAT_EQ (hitbox.hoverTarget, 0.0f);
    hitbox.tick (clock.now + 250);
    EXPECT_FLOAT_EQ (hitbox.hoverLevel, 0.0f);

    // A press sets the target to 1 even without a fresh enter, and the release leaves it there.
    hitbox.mouseDown (mouseAt (hitbox, { 5.0f, 5.0f }));
    EXPECT_FLOAT_EQ (hitbox.hoverTarget, 1.0f);
    hitbox.mouseUp (mouseAt (hitbox, { 5.0f, 5.0f }, {}));
    EXPECT_FLOAT_EQ (hitbox.hoverTarget, 1.0f) << "release sets no target";
}
