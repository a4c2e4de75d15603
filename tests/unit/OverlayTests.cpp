/*
 * Tests an overlay that fades in and out against a manual clock, and the painting of it and of an
 * info panel. The fixture gives the overlay a ManualClock and puts it in a parent next to a
 * sibling. runTimeline then calls tick at absolute times and checks alpha and visibility after
 * each one. Each timing test sets clock.now before flash, show or hide, so the timeline starts
 * where the overlay starts its fade. The painting tests use the 120 by 40 bounds set in the
 * fixture.
 */
#include "ui/toolkit/EphemeralOverlay.h"
#include "ui/toolkit/InfoPanel.h"
#include "SnapshotHelpers.h"
#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
struct OverlayFixture : public ::testing::Test
{
    OverlayFixture()
    {
        // The overlay reads time from this clock, so tests move time by assigning clock.now rather
        // than waiting.
        overlay.setClock (clock.source());
        parent.setBounds (0, 0, 200, 100);
        // addChildComponent adds the overlay without showing it, which the hidden start state
        // relies on; the sibling added after it sits in front until flash brings the overlay
        // forward.
        parent.addChildComponent (overlay);
        parent.addAndMakeVisible (sibling);
        // 120 by 40 bounds: the pixel checks below use (60, 20) as the centre and (119, 39) as the
        // far corner.
        overlay.setBounds (10, 10, 120, 40);
    }

    struct Step
    {
        // Milliseconds added to the start with uint32 arithmetic, so a step can fall past the
        // counter wrap.
        juce::uint32 at; // after the start
        float alpha;
        bool visible;
    };

    // Steps must be in rising time order, because each tick advances the overlay's state; every
    // tick gets start + at.
    void runTimeline (juce::uint32 start, std::initializer_list<Step> steps)
    {
        for (const auto& step : steps)
        {
            SCOPED_TRACE (testing::Message() << "start + " << step.at << " ms");
            overlay.tick (start + step.at);
            // Half of one 8-bit alpha step, so the alpha may differ only by rounding to a multiple
            // of 1/255.
            EXPECT_NEAR (overlay.getAlpha(), step.alpha, 0.5f / 255.0f);
            EXPECT_EQ (overlay.isVisible(), step.visible);
        }
    }

    ManualClock clock;
    juce::Component parent, sibling;
    EphemeralOverlay overlay;
};
} // namespace

TEST_F (OverlayFixture, StartsHiddenTransparentAndMouseTransparent)
{
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.0f);
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (overlay.getFillColour(), juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    EXPECT_FLOAT_EQ (overlay.getCornerSize(), 12.0f);
}

TEST_F (OverlayFixture, FlashRunsItsRepeatsBackToBackAcrossTheCounterWrap)
{
    // 256 ms before the uint32 counter wraps, so the 700 ms timeline crosses zero.
    const juce::uint32 start = 0xFFFFFF00u;
    clock.now = start;
    // 60 ms in, 260 ms out, peak 0.4, two repeats: each flash takes 320 ms, so the second starts
    // at 320 and ends at 640. At 190 the fade-out is 130 of 260 ms along, giving 0.2.
    overlay.flash (60, 260, 0.4f, 2);

    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (parent.getIndexOfChildComponent (&overlay), parent.getNumChildComponents() - 1) << "brought to the front";

    runTimeline (start, { { 0, 0.0f, true },
                          { 30, 0.2f, true },
                          { 60, 0.4f, true },   // peak: the fade-out starts here
                          { 190, 0.2f, true },
                          { 320, 0.0f, true },  // first flash over, the second begins
                          { 350, 0.2f, true },
                          { 380, 0.4f, true },
                          { 510, 0.2f, true },
                          { 640, 0.0f, false }, // done
                          { 700, 0.0f, false } });
}

TEST_F (OverlayFixture, FlashLimitsItsArguments)
{
    clock.now = 500;
    overlay.flash (0, 0, 2.0f, 0); // one flash, 1 ms in and 1 ms out, at alpha 1
    // Read before any tick, so the count includes the flash that is just starting.
    EXPECT_EQ (overlay.getRepeatsLeft(), 1);
    EXPECT_FLOAT_EQ (overlay.getTargetAlpha(), 1.0f);
    runTimeline (500, { { 0, 0.0f, true }, { 1, 1.0f, true }, { 2, 0.0f, false } });
}

TEST_F (OverlayFixture, LateTicksShortenNothingButThePhaseTheyEnd)
{
    clock.now = 0;
    // The fade-out runs from 100 to 360 ms; at 230 it is 130 of 260 ms along, so alpha is half of
    // 1, checked as 128/255.
    overlay.flash (60, 260, 1.0f, 1);
    // The fade-in is only seen ending at 100 ms: the fade-out runs its full 260 ms from there.
    runTimeline (0, { { 100, 1.0f, true }, { 230, 128.0f / 255.0f, true }, { 360, 0.0f, false } });
}

TEST_F (OverlayFixture, ShowFadesInOver250MillisecondsAndHolds)
{
    clock.now = 1000;
    // A linear 250 ms fade to 0.72: 125 ms gives 0.36, and the value then holds with no end
    // (checked at 60 s).
    overlay.show (0.72f);
    EXPECT_EQ (overlay.getMode(), EphemeralOverlay::showMode);
    runTimeline (1000, { { 0, 0.0f, true }, { 125, 0.36f, true }, { 250, 0.72f, true }, { 60000, 0.72f, true } });
}

TEST_F (OverlayFixture, HideDoesNothingWhenAlreadyGone)
{
    // With nothing shown, hide leaves the mode at flashMode, the starting mode.
    overlay.hide();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getMode(), EphemeralOverlay::flashMode);
}

TEST_F (OverlayFixture, HideFadesOutFromWhereverTheOverlayIs)
{
    clock.now = 0;
    overlay.flash (60, 260, 1.0f, 3);
    // 30 ms is halfway through the 60 ms fade-in, so alpha is about 0.5.
    overlay.tick (30);
    ASSERT_NEAR (overlay.getAlpha(), 0.5f, 1.0f / 255.0f);

    clock.now = 30;
    // The fade-out takes 250 ms from the current 128/255, so 125 ms gives 64/255. The overlay is
    // hidden at 250 even though two of the three repeats never ran.
    overlay.hide();
    EXPECT_EQ (overlay.getMode(), EphemeralOverlay::hideMode);
    runTimeline (30, { { 0, 128.0f / 255.0f, true }, { 125, 64.0f / 255.0f, true }, { 250, 0.0f, false },
                       { 900, 0.0f, false } });

    // And a shown overlay leaves the same way.
    clock.now = 2000;
    overlay.show (0.72f);
    // The tick at 250 ms after show completes the fade-in, so hide starts from 0.72 and reaches
    // 0.36 halfway.
    overlay.tick (2250);
    clock.now = 3000;
    overlay.hide();
    runTimeline (3000, { { 125, 0.36f, true }, { 250, 0.0f, false } });
}

TEST_F (OverlayFixture, PaintsAFlatFillWithTheChosenCorners)
{
    overlay.setFillColour (juce::Colours::white);
    // (60, 20) is the middle of the fill; (0, 0) lies inside the 12-pixel rounded corner and stays
    // transparent.
    auto image = snapshotOf (overlay);
    EXPECT_EQ (image.getPixelAt (60, 20), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";

    // Only the first flag is false, and the checks below expect a filled top-left pixel and a cut
    // top-right one.
    overlay.setRoundedCorners (false, true, true, true);
    image = snapshotOf (overlay);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white) << "square top-left";
    EXPECT_EQ (image.getPixelAt (119, 0).getAlpha(), 0) << "rounded top-right";

    // A corner size of 0 squares every corner even with all four flags set, so the bottom-right
    // pixel is filled.
    overlay.setCornerSize (0.0f);
    overlay.setRoundedCorners (true, true, true, true);
    EXPECT_EQ (snapshotOf (overlay).getPixelAt (119, 39), juce::Colours::white);
}

TEST_F (OverlayFixture, CardModeNeedsAllFourCornersRounded)
{
    overlay.setFillColour (juce::Colours::white);
    // The card is painted only while paintsCard() holds: all four corners rounded and a corner
    // size above 0. Otherwise the flat fill colour shows.
    overlay.setCardMode (true);
    EXPECT_TRUE (overlay.paintsCard());

    const auto card = snapshotOf (overlay);
    writeSnapshot (card, "overlay-card");
    EXPECT_LT (card.getPixelAt (60, 20).getBrightness(), 0.3f) << "a dark card, not the white fill";
    EXPECT_GT (card.getPixelAt (60, 20).getAlpha(), 150);

    overlay.setRoundedCorners (true, true, true, false);
    EXPECT_FALSE (overlay.paintsCard());
    EXPECT_EQ (snapshotOf (overlay).getPixelAt (60, 20), juce::Colours::white);

    overlay.setRoundedCorners (true, true, true, true);
    overlay.setCornerSize (0.0f);
    EXPECT_FALSE (overlay.paintsCard()) << "a square card is a flat fill";
}

TEST (InfoPanel, PaintsTheDefaultCardWithTwelvePixelCorners)
{
    InfoPanel panel;
    panel.setBounds (0, 0, 240, 288);

    // A cleared ARGB image filled with opaque grey, so the panel's translucent body and the area
    // outside its corners stand out from the background.
    juce::Image image (juce::Image::ARGB, 240, 288, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF808080));
        panel.paintEntireComponent (g, true);
    }
    writeSnapshot (image, "info-panel");

    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xFF808080)) << "outside the 12-pixel corner";
    EXPECT_LT (image.getPixelAt (120, 144).getBrightness(), 0.2f) << "dark translucent body";
    // Row 0 brighter than row 3: the outline is lighter than the body just inside it.
    EXPECT_GT (image.getPixelAt (120, 0).getBrightness(), image.getPixelAt (120, 3).getBrightness()) << "light outline";
    EXPECT_LT (image.getPixelAt (120, 270).getBrightness(), image.getPixelAt (120, 30).getBrightness())
        << "darker towards the bottom";
}
