/*
 * Tests the rotary knob pieces. InteractiveSlider's drag scaling and gesture handling are checked
 * through synthetic mouse events. PhatLookAndFeel's bitmap choice, rotation, fallback and font
 * mapping are checked, along with VornakWhiteSmallKnobVectorLNF's dot geometry, painting and
 * shared instance. SmallKnobTextOverlay's formatting and its hold-then-fade timeline are checked,
 * with ticks fed explicit timestamps. Local helpers render through a look-and-feel into off-screen
 * ARGB images so that single pixels can be sampled.
 */
#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/toolkit/InteractiveSlider.h"
#include "ui/toolkit/PhatLookAndFeel.h"
#include "ui/toolkit/SmallKnobTextOverlay.h"
#include "ui/toolkit/UiFonts.h"
#include "ui/toolkit/VornakWhiteSmallKnobVectorLNF.h"
#include "SnapshotHelpers.h"
#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// A float pi for writing rotary angle ranges in radians.
constexpr float pi = juce::MathConstants<float>::pi;

// A 100 x 100 picture: transparent, with a red square at the top centre that shows the turn.
juce::Image makeMarkerImage (int size = 100)
{
    // The image starts transparent, and the red square is centred horizontally at the top edge.
    // Turning the image about its centre moves the square around the rim, which shows the angle.
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    g.fillRect (size / 2 - 5, 0, 10, 10);
    return image;
}

// Draws one knob at the image origin. sliderPos runs 0..1 between start and end, in radians, with
// a full turn from the top as the default.
juce::Image drawKnob (juce::LookAndFeel& lnf, juce::Slider& slider, int width, int height, float sliderPos,
                      float start = 0.0f, float end = 2.0f * pi)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    lnf.drawRotarySlider (g, 0, 0, width, height, sliderPos, start, end, slider);
    return image;
}

bool isRed (juce::Colour c)
{
    // Loose thresholds that let antialiased or resampled marker pixels still count as red.
    return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60;
}

// Leaves the button down; the caller must send the matching mouseUp.
void dragVertically (juce::Slider& slider, juce::Point<float> from, float upwards, juce::ModifierKeys mods)
{
    slider.mouseDown (mouseAt (slider, from, mods, 1, from));
    slider.mouseDrag (mouseAt (slider, from.translated (0.0f, -upwards), mods, 1, from));
}
} // namespace

//==============================================================================
TEST (InteractiveSlider, HasNoTextBox)
{
    // A default InteractiveSlider has no text box at all, not even an empty one.
    InteractiveSlider knob;
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob.isTextBoxEditable());
    EXPECT_EQ (knob.getTextBoxWidth(), 0);
    EXPECT_EQ (knob.getTextBoxHeight(), 0);
}

TEST (InteractiveSlider, FullRangeTakes500PixelsOr4000WithShift)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys pressMods, dragMods;
        float upwards;
        double expected;
    };

    // Range 0..10 from 2: 100 px is a fifth of the range, or 1/40 with Shift.
    const Case cases[] = {
        { "plain", leftButton, leftButton, 100.0f, 4.0 },
        { "shift", leftWithShift, leftWithShift, 100.0f, 2.25 },
        { "plain full range", leftButton, leftButton, 500.0f, 10.0 },
        { "shift 4000 px", leftWithShift, leftWithShift, 4000.0f, 10.0 },
        { "shift pressed mid-drag rescales", leftButton, leftWithShift, 200.0f, 2.5 },
        { "shift released mid-drag rescales", leftWithShift, leftButton, 200.0f, 6.0 },
    };

    // The knob is built fresh for each case, starting from 2 on 0..10, so no drag state carries
    // over.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InteractiveSlider knob;
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (0.0, 10.0);
        knob.setValue (2.0);
        knob.setBounds (0, 0, 80, 80);

        const juce::Point<float> from { 40.0f, 40.0f };
        knob.mouseDown (mouseAt (knob, from, c.pressMods, 1, from));
        knob.mouseDrag (mouseAt (knob, from.translated (0.0f, -50.0f), c.pressMods, 1, from));
        // The final value depends only on the total distance from the press and the scale in force
        // at the last event, not on how the drag got there. 200 px under Shift gives 2 + 200 /
        // 4000 * 10 = 2.5. Without Shift it gives 2 + 200 / 500 * 10 = 6.
        knob.mouseDrag (mouseAt (knob, from.translated (0.0f, -c.upwards), c.dragMods, 1, from));
        knob.mouseUp (mouseAt (knob, from.translated (0.0f, -c.upwards), c.dragMods, 1, from));

        EXPECT_NEAR (knob.getValue(), c.expected, 1.0e-9);
    }
}

TEST (InteractiveSlider, DragAndDoubleClickOnAnAttachedKnobCloseEveryGesture)
{
    GlimorTambriloAudioProcessor processor;
    auto* drive = processor.parameters.getParameter (ParamIds::ts9DriveKnob);
    ASSERT_NE (drive, nullptr);

    InteractiveSlider knob;
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setBounds (0, 0, 80, 80);
    // The attachment takes over the knob's range and value from the drive parameter.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.parameters, ParamIds::ts9DriveKnob, knob);
    GestureCounter gestures (*drive);

    const juce::Point<float> centre { 40.0f, 40.0f };
    // 100 px up lands on 7 in the parameter's own units; the mouseUp closes the gesture.
    dragVertically (knob, centre, 100.0f, leftButton);
    knob.mouseUp (mouseAt (knob, centre.translated (0.0f, -100.0f), leftButton, 1, centre));
    EXPECT_NEAR (drive->convertFrom0to1 (drive->getValue()), 7.0f, 1.0e-4f);

    // A double-click sets the parameter back to its default value.
    knob.mouseDoubleClick (mouseAt (knob, centre, leftButton, 2, centre));
    EXPECT_NEAR (drive->getValue(), drive->getDefaultValue(), 1.0e-6f);

    // The drag and the double-click each count as one gesture, and every begin has a matching end.
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_TRUE (gestures.balanced());
}

//==============================================================================
TEST (PhatLookAndFeel, LoadsBothEmbeddedKnobs)
{
    // The default constructor loads both built-in bitmaps; their pixel sizes are checked.
    PhatLookAndFeel lnf;
    ASSERT_TRUE (lnf.odKnobImage.isValid());
    ASSERT_TRUE (lnf.whiteKnobImage.isValid());
    EXPECT_EQ (lnf.odKnobImage.getBounds(), juce::Rectangle<int> (0, 0, 160, 160));
    EXPECT_EQ (lnf.whiteKnobImage.getBounds(), juce::Rectangle<int> (0, 0, 128, 128));
}

// The white knob is chosen only when the slider's knob_image property is exactly glimor_white,
// with case and trailing spaces counted, and only when the white image is valid. Otherwise the
// other bitmap is used.
TEST (PhatLookAndFeel, PicksTheWhiteKnobOnlyByExactPropertyAndWhenItLoaded)
{
    const auto od = makeMarkerImage (10);
    const auto white = makeMarkerImage (20);

    struct Case
    {
        const char* property;
        bool whiteLoaded;
        bool expectWhite;
    };

    const Case cases[] = {
        { nullptr, true, false },
        { "glimor_white", true, true },
        { "Glimor_White", true, false },
        { "glimor_white ", true, false },
        { "glimor_white", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.property != nullptr ? c.property : "(absent)");
        // An empty juce::Image stands for a white bitmap that failed to load.
        PhatLookAndFeel lnf (od, c.whiteLoaded ? white : juce::Image());
        juce::Slider slider;

        if (c.property != nullptr)
            slider.getProperties().set ("knob_image", c.property);

        // Addresses are compared, so chooseKnobImage must return a reference to the
        // look-and-feel's own member.
        EXPECT_EQ (&lnf.chooseKnobImage (slider), c.expectWhite ? &lnf.whiteKnobImage : &lnf.odKnobImage);
    }
}

TEST (PhatLookAndFeel, TurnsTheBitmapAboutItsCentreAndFitsItCentred)
{
    PhatLookAndFeel lnf (makeMarkerImage(), {});
    juce::Slider slider;

    // A 200 x 100 area: the 100 x 100 bitmap keeps its size and sits in the middle.
    struct Case
    {
        float sliderPos;
        juce::Point<int> marker;
        juce::Point<int> empty;
    };

    // The 100 x 100 bitmap keeps its size and sits at x 50..149. sliderPos maps clockwise from the
    // start angle 0: 0.25 of a full turn is a quarter turn, moving the marker from the top to the
    // right edge.
    const Case cases[] = {
        { 0.0f, { 100, 4 }, { 146, 50 } },   // start angle 0: marker at the top
        { 0.25f, { 146, 50 }, { 100, 4 } },  // a quarter turn clockwise: marker on the right
        { 0.5f, { 100, 96 }, { 100, 4 } },   // half a turn: at the bottom
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sliderPos);
        const auto image = drawKnob (lnf, slider, 200, 100, c.sliderPos);
        EXPECT_TRUE (isRed (image.getPixelAt (c.marker.x, c.marker.y)));
        EXPECT_FALSE (isRed (image.getPixelAt (c.empty.x, c.empty.y)));
        EXPECT_EQ (image.getPixelAt (30, 50).getAlpha(), 0) << "nothing left of the centred square";
    }

    // A 160 x 160 image in an 80 x 40 area at (10, 20) is scaled by 40 / 160 = 0.25 to a 40-pixel
    // square. The square is centred across the 80 width at x 30. So the image centre (80, 80)
    // lands on (50, 40) and the origin on (30, 20).
    const auto t = PhatLookAndFeel::knobTransform (160, 160, 10, 20, 80, 40, 0.0f);
    EXPECT_EQ (juce::Point<float> (80.0f, 80.0f).transformedBy (t), juce::Point<float> (50.0f, 40.0f));
    EXPECT_EQ (juce::Point<float> (0.0f, 0.0f).transformedBy (t), juce::Point<float> (30.0f, 20.0f));
}

TEST (PhatLookAndFeel, FallsBackToTheFrameworkKnobWhenNoBitmapLoaded)
{
    // With no bitmaps at all, the white property cannot be honoured. The framework's rotary
    // drawing is used instead, shown in the red fill colour.
    PhatLookAndFeel lnf ({}, {});
    juce::Slider slider;
    slider.getProperties().set ("knob_image", "glimor_white");
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);

    const auto image = drawKnob (lnf, slider, 80, 80, 1.0f, 1.2f * pi, 2.8f * pi);
    int painted = 0;

    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    EXPECT_GT (painted, 200) << "the framework's rotary arc and thumb";
}

TEST (PhatLookAndFeel, MapsFontsToTheEmbeddedTypefaces)
{
    PhatLookAndFeel lnf;
    auto jost = UiFonts::jostBlackTypeface();
    auto medium = UiFonts::montserratMediumTypeface();
    // A bold Jost request maps to the embedded Jost Black typeface, and an ordinary request falls
    // back to Montserrat Medium.
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (juce::FontOptions ("Jost", 12.0f, juce::Font::bold))), jost);
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (juce::FontOptions ("Sans", 12.0f, juce::Font::plain))), medium);
}

//==============================================================================
TEST (VornakWhiteSmallKnobVectorLNF, DotSitsAtFiveEighthsOfTheRadiusAndMidRangePointsUp)
{
    // The dot angle is start + sliderPos * (end - start), measured clockwise from straight up. The
    // dot's centre sits 20 px out, five eighths of the 32-pixel radius, and the dot is 8 px
    // across.
    struct Case
    {
        float start, end, sliderPos;
        juce::Point<float> expectedDotCentre;
    };

    // 64 x 64: centre (32, 32), radius 32, dot radius 4 at distance 20.
    const Case cases[] = {
        { 1.2f * pi, 2.8f * pi, 0.5f, { 32.0f, 12.0f } },
        { 0.0f, 2.0f * pi, 0.5f, { 32.0f, 12.0f } },
        { -pi / 2.0f, pi / 2.0f, 0.0f, { 12.0f, 32.0f } }, // a half-turn range: start points left
        { -pi / 2.0f, pi / 2.0f, 1.0f, { 52.0f, 32.0f } }, // and the end right
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.start << ".." << c.end << " at " << c.sliderPos);
        // With start 1.2 pi and end 2.8 pi, mid-range gives 2 pi, which is straight up, like the
        // 0..2 pi case.
        const auto g = VornakWhiteSmallKnobVectorLNF::computeGeometry (0, 0, 64, 64, c.sliderPos, c.start, c.end);
        EXPECT_EQ (g.body, juce::Rectangle<float> (0.0f, 0.0f, 64.0f, 64.0f));
        EXPECT_NEAR (g.dot.getCentreX(), c.expectedDotCentre.x, 1.0e-4f);
        EXPECT_NEAR (g.dot.getCentreY(), c.expectedDotCentre.y, 1.0e-4f);
        EXPECT_FLOAT_EQ (g.dot.getWidth(), 8.0f);
    }

    // Symmetric ends for the default rotary range.
    const auto lo = VornakWhiteSmallKnobVectorLNF::computeGeometry (0, 0, 64, 64, 0.0f, 1.2f * pi, 2.8f * pi);
    // The default range ends are mirrored about the vertical axis, so their x values add up to
    // twice the centre, 64.
    const auto hi = VornakWhiteSmallKnobVectorLNF::computeGeometry (0, 0, 64, 64, 1.0f, 1.2f * pi, 2.8f * pi);
    EXPECT_NEAR (lo.dot.getCentreX() + hi.dot.getCentreX(), 64.0f, 1.0e-3f);
    EXPECT_NEAR (lo.dot.getCentreY(), hi.dot.getCentreY(), 1.0e-3f);
    EXPECT_GT (lo.dot.getCentreY(), 32.0f) << "the ends sit below the centre";
}

TEST (VornakWhiteSmallKnobVectorLNF, PaintsALightDiscWithADarkDotAndNothingElse)
{
    // Every call returns the same object.
    auto& lnf = VornakWhiteSmallKnobVectorLNF::getSharedInstance();
    EXPECT_EQ (&lnf, &VornakWhiteSmallKnobVectorLNF::getSharedInstance());

    juce::Slider slider;
    // A wide area: the disc is the centred 64 x 64 square.
    const auto image = drawKnob (lnf, slider, 100, 64, 0.5f, 1.2f * pi, 2.8f * pi);

    // In the 100 x 64 area the 64-pixel disc is centred at x 18..81. Pixels at 16 and 83 lie just
    // outside it.
    EXPECT_EQ (image.getPixelAt (50, 32), juce::Colour (VornakWhiteSmallKnobVectorLNF::bodyArgb)) << "disc centre";
    EXPECT_EQ (image.getPixelAt (50, 12), juce::Colour (VornakWhiteSmallKnobVectorLNF::dotArgb)) << "dot centre";
    // The bottom of the disc is plain body colour: no arc or track is drawn.
    EXPECT_EQ (image.getPixelAt (50, 56), juce::Colour (VornakWhiteSmallKnobVectorLNF::bodyArgb)) << "no track";
    EXPECT_EQ (image.getPixelAt (16, 32).getAlpha(), 0) << "left of the disc";
    EXPECT_EQ (image.getPixelAt (83, 32).getAlpha(), 0) << "right of the disc";
    EXPECT_EQ (image.getPixelAt (20, 2).getAlpha(), 0) << "outside the disc's corner";
}

TEST (VornakWhiteSmallKnobVectorLNF, SharedInstanceIsBuiltWithTheFrameworksColoursInPlace)
{
    // The framework's look-and-feel constructors read colour constants that are initialised
    // at load in an order of their own; an instance built before them inherits zeros.
    const juce::LookAndFeel_V4 reference;
    // The shared instance is compared against a freshly built LookAndFeel_V4, colour by colour.
    auto& shared = VornakWhiteSmallKnobVectorLNF::getSharedInstance();

    for (auto id : { (int) juce::HyperlinkButton::textColourId, (int) juce::Slider::thumbColourId,
                     (int) juce::TextButton::buttonColourId, (int) juce::PopupMenu::backgroundColourId })
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (shared.findColour (id), reference.findColour (id));
    }
}

TEST (VornakWhiteSmallKnobVectorLNF, SharedInstanceServesSlidersThatComeAndGo)
{
    auto& lnf = VornakWhiteSmallKnobVectorLNF::getSharedInstance();

    for (int i = 0; i < 3; ++i)
    {
        InteractiveSlider knob;
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // Each short-lived slider sets and then clears the shared look-and-feel, so the instance
        // outlives every slider that used it.
        knob.setLookAndFeel (&lnf);
        knob.setBounds (0, 0, 64, 64);
        const auto image = snapshotOf (knob);
        EXPECT_EQ (image.getPixelAt (32, 32), juce::Colour (VornakWhiteSmallKnobVectorLNF::bodyArgb));
        knob.setLookAndFeel (nullptr);
    }
}

//==============================================================================
namespace
{
struct ReadoutFixture : public ::testing::Test
{
    // A 0..20000 range so the frequency and percentage values below fit. Mode 1 is the percentage
    // display.
    ReadoutFixture()
    {
        knob.setRange (0.0, 20000.0);
        overlay.setKnob (&knob);
        overlay.setCaption ("mix");
        overlay.setDisplayMode (1);
        overlay.setBounds (0, 0, 64, 16);
    }

    InteractiveSlider knob;
    SmallKnobTextOverlay overlay;
};
} // namespace

TEST_F (ReadoutFixture, FormatsPercentagesAndFrequencies)
{
    struct Case
    {
        const char* name;
        int mode;
        double value;
        std::function<juce::String (double)> textFunction;
        const char* expected;
    };

    // In mode 1 the value rounds to a whole percent, half to even, and the slider's text function
    // is ignored. In mode 0 the function's text is trimmed, any casing of off becomes OFF, bare
    // digits get hz appended, and text with a unit is kept. With no function the rounded value
    // plus hz is shown, and 40.5 gives 40.
    const Case cases[] = {
        { "percent rounds up", 1, 99.6, nullptr, "100%" },
        { "percent half to even", 1, 2.5, nullptr, "2%" },
        { "percent ignores the text function", 1, 37.0, [] (double) { return juce::String ("x"); }, "37%" },
        { "off in any case", 0, 0.0, [] (double) { return juce::String (" Off "); }, "OFF" },
        { "hz kept as it is", 0, 120.0, [] (double) { return juce::String ("120 Hz"); }, "120 Hz" },
        { "bare number gets hz", 0, 120.0, [] (double) { return juce::String ("120"); }, "120hz" },
        { "no function", 0, 120.4, nullptr, "120hz" },
        { "no function half to even", 0, 40.5, nullptr, "40hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        overlay.setDisplayMode (c.mode);
        // Assigned in every case, including nullptr, so a previous case's function never carries
        // over.
        knob.textFromValueFunction = c.textFunction;
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (overlay.formatText(), c.expected);
    }
}

TEST_F (ReadoutFixture, HoldsTheValueThenFadesToTheCaptionAcrossTheCounterWrap)
{
    knob.setValue (50.0);
    // end + 1500 and later wrap past zero in 32-bit arithmetic; the timeline checks that the hold
    // and fade survive the wrap.
    const juce::uint32 end = 0xFFFFFF00u; // the fade crosses the counter's wrap

    overlay.beginDrag();
    EXPECT_EQ (overlay.getState(), SmallKnobTextOverlay::dragging);
    EXPECT_EQ (overlay.getValueText(), "50%");

    knob.setValue (60.0);
    // During a drag, updateText refreshes the kept value text to the new 60%.
    overlay.updateText();
    overlay.endDrag (end);
    EXPECT_EQ (overlay.getValueText(), "60%");

    struct Step
    {
        juce::uint32 at;
        int state;
        float alpha;
    };

    // The value holds for 1500 ms and then fades over 250 ms: 200 ms in, it is 0.2. Unlike the
    // fader there is no caption fade-in phase; at idle the value alpha is 0.
    const Step timeline[] = {
        { end, SmallKnobTextOverlay::holding, 1.0f },
        { end + 1499, SmallKnobTextOverlay::holding, 1.0f },
        { end + 1500, SmallKnobTextOverlay::fadingOut, 1.0f },
        { end + 1625, SmallKnobTextOverlay::fadingOut, 0.5f },
        { end + 1700, SmallKnobTextOverlay::fadingOut, 0.2f },
        { end + 1750, SmallKnobTextOverlay::idle, 0.0f },
        { end + 5000, SmallKnobTextOverlay::idle, 0.0f },
    };

    for (const auto& step : timeline)
    {
        SCOPED_TRACE (testing::Message() << "t = end + " << (juce::uint32) (step.at - end));
        overlay.tick (step.at);
        EXPECT_EQ (overlay.getState(), step.state);
        EXPECT_NEAR (overlay.getValueAlpha(), step.alpha, 1.0e-5f);
    }
}

TEST_F (ReadoutFixture, LateFirstTickStartsTheFadeThereAndANewDragKeepsTheValue)
{
    overlay.beginDrag();
    overlay.endDrag (1000);
    // The fade is timed from the first tick after the hold, not from end + 1500. So 4125 is 125 ms
    // in, giving half strength.
    overlay.tick (4000); // long after the hold: the fade starts now
    EXPECT_EQ (overlay.getState(), SmallKnobTextOverlay::fadingOut);
    EXPECT_FLOAT_EQ (overlay.getValueAlpha(), 1.0f);
    overlay.tick (4125);
    EXPECT_NEAR (overlay.getValueAlpha(), 0.5f, 1.0e-5f);

    // A drag during the fade, ended and restarted within the hold, never lets the value fade.
    overlay.beginDrag();
    EXPECT_FLOAT_EQ (overlay.getValueAlpha(), 1.0f);
    // This drag ends at 5000. The tick at 6000 is still inside the hold, and the next beginDrag
    // returns to dragging before any fade starts. Ticks while dragging leave it there.
    overlay.endDrag (5000);
    overlay.tick (6000);
    overlay.beginDrag();
    overlay.tick (7000);
    overlay.tick (9000);
    EXPECT_EQ (overlay.getState(), SmallKnobTextOverlay::dragging);
    EXPECT_FLOAT_EQ (overlay.getValueAlpha(), 1.0f);
}

// Without a beginDrag, updateText and endDrag change nothing: the state stays idle and no value
// text is kept.
TEST_F (ReadoutFixture, IgnoresUpdatesOutsideADrag)
{
    knob.setValue (10.0);
    overlay.updateText();
    overlay.endDrag (100);
    EXPECT_EQ (overlay.getState(), SmallKnobTextOverlay::idle);
    EXPECT_TRUE (overlay.getValueText().isEmpty());
}

TEST (SmallKnobTextOverlay, OutlivesItsKnobSafely)
{
    SmallKnobTextOverlay overlay;
    overlay.setBounds (0, 0, 64, 16);
    overlay.setCaption ("hpf");

    {
        InteractiveSlider knob;
        overlay.setKnob (&knob);
        EXPECT_EQ (overlay.getKnob(), &knob);
    }

    // After the knob is destroyed the overlay reports no knob, formats empty text, accepts drag
    // calls and still paints.
    EXPECT_EQ (overlay.getKnob(), nullptr);
    EXPECT_TRUE (overlay.formatText().isEmpty());

    overlay.beginDrag();
    overlay.updateText();
    overlay.endDrag (10);
    EXPECT_TRUE (overlay.getValueText().isEmpty());
    EXPECT_TRUE (snapshotOf (overlay).isValid());
}

TEST_F (ReadoutFixture, CrossFadesCaptionAndValue)
{
    // Counts pixels with alpha above 128, meaning mostly opaque text.
    auto litPixels = [] (const juce::Image& image)
    {
        int lit = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                lit += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        return lit;
    };

    knob.setValue (100.0);
    const auto captionOnly = snapshotOf (overlay);
    EXPECT_GT (litPixels (captionOnly), 10);

    overlay.beginDrag();
    const auto valueOnly = snapshotOf (overlay);
    EXPECT_GT (countDifferentPixels (captionOnly, valueOnly), 20);

    // The drag ends at 0, so the tick at 1500 starts the fade and 1625 is half way through its 250
    // ms.
    overlay.endDrag (0);
    overlay.tick (1500);
    overlay.tick (1625); // half way: both texts at half strength
    const auto halfWay = snapshotOf (overlay);
    EXPECT_LT (litPixels (halfWay), juce::jmin (litPixels (captionOnly), litPixels (valueOnly)));

    // At 1750 the fade is complete, and the image matches the caption-only render pixel for pixel.
    overlay.tick (1750);
    EXPECT_EQ (countDifferentPixels (captionOnly, snapshotOf (overlay)), 0);
}
