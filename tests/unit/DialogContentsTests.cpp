/*
 * Tests for the dialog contents, each built directly with no host around it. They check the
 * confirm content's size and layout, its captions and colours, the preset-name content and its
 * field, and the message label's measuring, scrolling, wheel handling and painting. The helpers at
 * the top lay the message text out a second time, independently, so the label's own numbers are
 * checked against a separate calculation rather than against themselves. MessageLabelFixture puts
 * a lone label inside a parent that counts wheel events, which shows whether the label ever passes
 * a wheel move up. Tests that paint open a YabGlobalLNF::ScopedDefault first.
 */
#include "ui/toolkit/DialogContents.h"
#include "ui/toolkit/UiFonts.h"
#include "SnapshotHelpers.h"
#include "TestHelpers.h"
#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
// Reference body font; the message labels are expected to use this face at 16 px, or at 15 px in
// the preset-name dialog.
juce::Font body (float height) { return juce::Font (UiFonts::bodyFont (height)); }

// The label's text laid out the way the dialogs must lay it out, built here from scratch:
// centred, wrapped by word, no extra line spacing, 14 px narrower than the label.
float layoutHeight (const juce::String& text, const juce::Font& font, int labelWidth)
{
    // Every setting here is one the label's own layout must match, or the height comparisons in
    // the tests below drift apart.
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (0.0f);
    s.append (text, font, juce::Colours::white);

    juce::TextLayout layout;
    // The 14 px taken off the width leave room for the scroll bar. The width is clamped to at
    // least 1, so a label narrower than 14 px still lays out: for width 10, 10 - 14 = -4 gives 1.
    layout.createLayout (s, (float) juce::jmax (1, labelWidth - 14));
    return layout.getHeight();
}

int idealHeight (const juce::String& text, const juce::Font& font, int labelWidth)
{
    // Rounds the laid-out height up and adds 4. For example, a layout height of 19.2 gives 20 + 4
    // = 24. The label's getIdealHeight must give exactly this value.
    return (int) std::ceil (layoutHeight (text, font, labelWidth)) + 4;
}

// Joins count numbered lines with "\n" and leaves no trailing newline; a count of 0 gives an empty
// string.
juce::String lines (int count)
{
    juce::StringArray parts;
    for (int i = 1; i <= count; ++i)
        parts.add ("Line " + juce::String (i) + " of the message");
    return parts.joinIntoString ("\n");
}

// Forty lines are far more than the 360 px dialog can show, so any label holding this text must
// scroll.
const juce::String longMessage = lines (40);

int brandWidth()
{
    // The brand label's expected width is the measured brand text plus 10 px. The title takes
    // whatever header width is left after this.
    return YabDialog::measureTextWidth (YabDialog::brandText, juce::Font (UiFonts::titleFont (16.0f))) + 10;
}

// A label as the confirm dialog sets it up, on its own.
struct MessageLabelFixture : public ::testing::Test
{
    // The parent is a WheelCounter, so a wheel move that the label passed on would show up in
    // parent.wheels.
    MessageLabelFixture()
    {
        parent.setBounds (0, 0, 500, 300);
        parent.addAndMakeVisible (label);
        label.setFont (body (16.0f));
        // The label gets the same font and colour that the confirm dialog gives it, so its
        // measurements match idealHeight with body (16.0f).
        label.setColour (juce::Label::textColourId, juce::Colours::white);
    }

    // Calls the label's mouseWheelMove directly, with an event at (100, 100) in label coordinates;
    // no desktop or peer is involved.
    void wheel (float deltaY, bool smooth)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        details.isSmooth = smooth;
        label.mouseWheelMove (mouseAt (label, { 100.0f, 100.0f }), details);
    }

    // The tests expect the count to stay 0, whether the label scrolled or ignored the wheel.
    struct WheelCounter : juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };

    WheelCounter parent;
    vornak::ui::ModalMessageLabel label;
};
} // namespace

//==============================================================================
TEST (DialogContents, ConfirmLayoutFollowsTheMessageHeight)
{
    // One row per message; the name labels the failing case through SCOPED_TRACE.
    struct Case
    {
        const char* name;
        juce::String message;
    };

    // The rows are chosen so that at least one lands in each height regime: clamped low, in
    // between, and clamped high.
    const Case cases[] {
        { "empty", {} },
        { "one short line", "Delete this preset?" },
        { "four lines", lines (4) },
        { "seven lines", lines (7) },
        { "ten lines", lines (10) },
        { "a long wrapped paragraph", juce::String::repeatedString ("All work on this preset since it was last saved will be lost. ", 6) },
        { "forty lines", longMessage },
    };

    int clampedLow = 0, inBetween = 0, clampedHigh = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The constructor lays the content out at once, so its bounds can be checked without
        // adding it to any parent.
        YabDialog::ConfirmContent content ("Delete Preset", c.message, "Delete", "Cancel");

        // The message label is 452 px wide (480 - 2 * 14), so the ideal height is measured at that
        // width.
        const auto ideal = idealHeight (c.message, body (16.0f), 452);
        // 112 px is the room above and below the message: 46 px down to its top and 66 px from its
        // bottom to the dialog edge. An ideal height of 68 gives exactly 180, and anything shorter
        // is clamped up to 180. Above 248 the height stops at 360.
        const auto h = juce::jlimit (180, 360, ideal + 112);
        EXPECT_EQ (content.getWidth(), 480);
        EXPECT_EQ (content.getHeight(), h);
        // The label's own measurement must agree with the height the dialog was sized from.
        EXPECT_EQ (content.messageLabel.getIdealHeight (452), ideal);

        // The header row sits 12 px in from the left and 6 px from the top, and is 28 px tall.
        EXPECT_EQ (content.brandLabel.getBounds(), juce::Rectangle<int> (12, 6, brandWidth(), 28));
        // The brand and the title together fill 456 px, the width minus 12 px on each side.
        EXPECT_EQ (content.titleLabel.getBounds(), juce::Rectangle<int> (12 + brandWidth(), 6, 456 - brandWidth(), 28));
        // The message fills all the height that the header and the button row leave, even when the
        // text is shorter.
        EXPECT_EQ (content.messageLabel.getBounds(), juce::Rectangle<int> (14, 46, 452, h - 112));
        // Both buttons are 128 px wide with 20 px between them: 102 + 128 + 20 = 250 and 250 + 128
        // = 378, so the pair is centred on 240. Their tops sit 54 px above the bottom edge.
        EXPECT_EQ (content.confirmButton.getBounds(), juce::Rectangle<int> (102, h - 54, 128, 32));
        EXPECT_EQ (content.cancelButton.getBounds(), juce::Rectangle<int> (250, h - 54, 128, 32));

        // The dialog stops growing at 360; from there the message scrolls.
        EXPECT_EQ (content.messageLabel.getScrollBar().isVisible(), ideal + 112 > 360);
        // The scroll bar is placed in label coordinates along the right edge (452 - 10 = 442), and
        // gets these bounds even while hidden.
        EXPECT_EQ (content.messageLabel.getScrollBar().getBounds(), juce::Rectangle<int> (442, 0, 10, h - 112));

        // The three counters record which regime each row hit; the checks after the loop require
        // every regime at least once.
        clampedLow += h == 180 ? 1 : 0;
        inBetween += h > 180 && h < 360 ? 1 : 0;
        clampedHigh += h == 360 ? 1 : 0;
    }

    // The table reaches all three regimes on any font the machine resolves.
    EXPECT_GT (clampedLow, 0);
    // An in-between height proves that the dialog tracks the message, not just its two limits.
    EXPECT_GT (inBetween, 0);
    EXPECT_GT (clampedHigh, 0);
}

TEST (DialogContents, ShortConfirmHasTheFixedLayout)
{
    // A one-line message gets the minimum height, so every number below is fixed.
    YabDialog::ConfirmContent content ("Overwrite Preset", "Replace the existing preset?", "Overwrite", "Cancel");
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 480, 180));
    // 68 = 180 - 112, the smallest room the message gets.
    EXPECT_EQ (content.messageLabel.getBounds(), juce::Rectangle<int> (14, 46, 452, 68));
    // 126 = 180 - 54.
    EXPECT_EQ (content.confirmButton.getPosition(), juce::Point<int> (102, 126));
    EXPECT_EQ (content.cancelButton.getPosition(), juce::Point<int> (250, 126));
    EXPECT_FALSE (content.messageLabel.getScrollBar().isVisible());

    // A brand wider than the header is cut to it and leaves the title no room.
    content.setSize (60, 180);
    // With a width of 60 the header has 60 - 24 = 36 px, so the brand is cut to 36 px and the
    // title width is clamped to 0, not made negative.
    EXPECT_EQ (content.brandLabel.getBounds(), juce::Rectangle<int> (12, 6, 36, 28));
    EXPECT_EQ (content.titleLabel.getWidth(), 0);
}

TEST (DialogContents, CaptionsAreUpperCasedWithDefaultsAndAnEmptyCancelMakesAMessageBox)
{
    struct Case
    {
        const char* confirmText;
        const char* cancelText;
        const char* confirmCaption;
        const char* cancelCaption;
        bool twoButtons;
    };

    // An empty confirm text falls back to OK. An empty cancel text keeps the CANCEL caption but
    // hides the button, which leaves a one-button message box.
    const Case cases[] {
        { "Delete", "Cancel", "DELETE", "CANCEL", true },
        { "", "Keep it", "OK", "KEEP IT", true },
        { "Yes, overwrite", "", "YES, OVERWRITE", "CANCEL", false },
        { "", "", "OK", "CANCEL", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.confirmText) + " / " + c.cancelText);
        YabDialog::ConfirmContent content ("Title", "Message", c.confirmText, c.cancelText);

        EXPECT_EQ (content.confirmButton.getButtonText(), c.confirmCaption);
        EXPECT_EQ (content.cancelButton.getButtonText(), c.cancelCaption);
        // Visibility of the cancel button is the only thing that tells a confirm from a message
        // box.
        EXPECT_EQ (content.cancelButton.isVisible(), c.twoButtons);
        // A lone button is centred: (480 - 128) / 2 = 176.
        EXPECT_EQ (content.confirmButton.getX(), c.twoButtons ? 102 : 176);
        EXPECT_EQ (content.confirmButton.getY(), 126);

        // Both buttons use the same colours whatever their role.
        for (auto* button : { &content.confirmButton, &content.cancelButton })
        {
            EXPECT_EQ (button->getFillColour(), juce::Colour (0xFF2D2D2D));
            EXPECT_EQ (button->getTextColour(), juce::Colours::white);
        }
    }
}

TEST (DialogContents, HeaderAndMessageLabels)
{
    // Empty button texts are allowed here; only the labels are under test.
    YabDialog::ConfirmContent content ("Preset not loaded", "Please try again.", {}, {});

    EXPECT_EQ (content.brandLabel.getText(), "Vornak  |");
    EXPECT_EQ (content.titleLabel.getText(), "Preset not loaded");
    EXPECT_EQ (content.messageLabel.getText(), "Please try again.");

    // The two header labels share colour, left-centred justification and height; only their
    // typefaces differ, as checked just below.
    for (auto* label : { &content.brandLabel, &content.titleLabel })
    {
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xFFF2F0E9));
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centredLeft);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 16.0f);
    }

    EXPECT_EQ (content.brandLabel.getFont().getTypefacePtr(), UiFonts::montserratBoldTypeface());
    EXPECT_EQ (content.titleLabel.getFont().getTypefacePtr(), UiFonts::montserratMediumTypeface());
    EXPECT_EQ (content.messageLabel.findColour (juce::Label::textColourId), juce::Colours::white);
    // The message label never takes keyboard focus and cannot be edited.
    EXPECT_FALSE (content.messageLabel.getWantsKeyboardFocus());
    EXPECT_FALSE (content.messageLabel.isEditable());
}

TEST (DialogContents, PresetNameLayout)
{
    struct Case
    {
        const char* name;
        juce::String message;
        juce::Rectangle<int> messageBounds;
        juce::Rectangle<int> fieldBounds;
    };

    // One line keeps the message row at its 36 px minimum; three lines take the 48 px maximum.
    const Case cases[] {
        { "one line", "Name the preset:", { 12, 65, 456, 24 }, { 24, 95, 432, 32 } },
        { "three lines", lines (3), { 12, 59, 456, 36 }, { 24, 101, 432, 32 } },
    };

    // Besides the two message rows, this loop checks that the content's height stays 192, the
    // header 36 and the buttons fixed whatever the message.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        YabDialog::PresetNameContent content ("Save Preset", c.message, "User/Crunch");

        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 480, 192));
        EXPECT_EQ (content.brandLabel.getBounds(), juce::Rectangle<int> (12, 6, brandWidth(), 36));
        EXPECT_EQ (content.titleLabel.getBounds(), juce::Rectangle<int> (12 + brandWidth(), 6, 456 - brandWidth(), 36));
        // Going from one line to three moves the message up by 6 px and the field down by 6 px.
        // The extra 12 px of row is split across the two sides.
        EXPECT_EQ (content.messageLabel.getBounds(), c.messageBounds);
        // The field starts 6 px under the message (65 + 24 + 6 = 95 and 59 + 36 + 6 = 101), and is
        // inset 24 px each side: 480 - 48 = 432.
        EXPECT_EQ (content.nameField.getBounds(), c.fieldBounds);
        EXPECT_EQ (content.confirmButton.getBounds(), juce::Rectangle<int> (102, 138, 128, 32));
        EXPECT_EQ (content.cancelButton.getBounds(), juce::Rectangle<int> (250, 138, 128, 32));
    }

    YabDialog::PresetNameContent content ("Save Preset", "Name the preset:", "User/Crunch");
    EXPECT_EQ (content.confirmButton.getButtonText(), "SAVE");
    EXPECT_EQ (content.cancelButton.getButtonText(), "CANCEL");
    // Unlike a confirm without plain Return, this content lets plain Return confirm.
    EXPECT_TRUE (content.confirmsOnReturn());
    EXPECT_FLOAT_EQ (content.messageLabel.getFont().getHeight(), 15.0f);
    // The label must build its layout again after its font is set to 15 px; a layout left from the
    // default 16 px font would be taller than this reference.
    EXPECT_NEAR (content.messageLabel.getLayout().getHeight(), layoutHeight ("Name the preset:", body (15.0f), 456), 0.01f)
        << "the smaller face is laid out again";
}

TEST (DialogContents, NameFieldIsAOneLineCentredFieldInTheDialogColours)
{
    YabDialog::PresetNameContent content ("Save Preset", "Name the preset:", "User/Crunch");
    auto& field = content.nameField;

    EXPECT_EQ (field.getText(), "User/Crunch");
    EXPECT_FALSE (field.isMultiLine());
    EXPECT_FALSE (field.getReturnKeyStartsNewLine());
    EXPECT_EQ (field.getFont().getTypefacePtr(), UiFonts::montserratMediumTypeface());
    EXPECT_FLOAT_EQ (field.getFont().getHeight(), 16.0f);
    EXPECT_EQ (field.getJustificationType(), juce::Justification::centred);

    // Each row pairs a colour ID with the exact ARGB the field must return for it.
    const std::pair<int, juce::uint32> colours[] {
        { juce::TextEditor::backgroundColourId, 0xFF2D2D2D },
        { juce::TextEditor::textColourId, 0xFFFFFFFF },
        { juce::TextEditor::highlightColourId, 0x42D368AC },
        { juce::TextEditor::highlightedTextColourId, 0xFFFFFFFF },
        { juce::CaretComponent::caretColourId, 0xFFD368AC },
        { juce::TextEditor::outlineColourId, 0x00000000 },
        { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
        { juce::ScrollBar::thumbColourId, 0x80FFFFFF },
        { juce::ScrollBar::trackColourId, 0xFF383838 },
    };

    for (const auto& [id, argb] : colours)
    {
        // Traces the ID in hex so that a failing row can be found in the table.
        SCOPED_TRACE (juce::String::toHexString (id));
        EXPECT_EQ (field.findColour (id).getARGB(), argb);
    }

    // Return in the field runs the content's submit, once it is wired.
    int submits = 0;
    // Before onSubmit is set, Return in the field does nothing and leaves the count at 0.
    field.returnPressed();
    EXPECT_EQ (submits, 0);
    content.onSubmit = [&] { ++submits; };
    // A plain Return is consumed by the field and calls onSubmit exactly once.
    EXPECT_TRUE (field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (submits, 1);

    // The field swallows a plain Escape; Return with a modifier goes on to the dialog.
    EXPECT_TRUE (field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Ctrl+Return is not consumed, so it goes up to the host, and it doesn't submit from the
    // field.
    EXPECT_FALSE (field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (submits, 1);
}

TEST (DialogContents, MeasureTextWidthIsTheWholeLineRoundedUp)
{
    const juce::Font title (UiFonts::titleFont (16.0f));

    // An empty string measures 0, with no padding added.
    EXPECT_EQ (YabDialog::measureTextWidth ({}, title), 0);

    for (const auto* text : { "Vornak  |", "W", "A much longer line that no dialog would ever cut short" })
    {
        SCOPED_TRACE (text);
        const auto width = juce::TextLayout::getStringWidth (title, text);
        // The measurement may round up by at most one pixel beyond the ceiling, but never falls
        // below the floor of the exact width.
        EXPECT_GE (YabDialog::measureTextWidth (text, title), (int) std::floor (width));
        EXPECT_LE (YabDialog::measureTextWidth (text, title), (int) std::ceil (width) + 1);
    }

    // Doubling the font size must widen the text by more than 30 px, which shows that the font
    // passed in is the one measured.
    EXPECT_GT (YabDialog::measureTextWidth ("Vornak  |", juce::Font (UiFonts::titleFont (32.0f))),
               YabDialog::measureTextWidth ("Vornak  |", title) + 30);
}

//==============================================================================
TEST_F (MessageLabelFixture, IdealHeightIsTheLaidOutTextPlusFour)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int width;
    };

    // The width-10 row is narrower than the 14 px kept for the scroll bar and exercises the clamp
    // in layoutHeight. The 456 row measures at a width other than the dialogs' 452.
    const Case cases[] {
        { "empty", {}, 452 },
        { "one word", "Saved.", 452 },
        { "a paragraph wrapped by word", juce::String::repeatedString ("The preset folder could not be written. ", 5), 452 },
        { "the same paragraph narrower", juce::String::repeatedString ("The preset folder could not be written. ", 5), 200 },
        { "narrower than the scroll-bar room", "Saved.", 10 },
        { "explicit lines", lines (5), 456 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        label.setText (c.text, juce::dontSendNotification);
        // getIdealHeight measures at the width it is given, not at the label's current size.
        EXPECT_EQ (label.getIdealHeight (c.width), idealHeight (c.text, body (16.0f), c.width));

        label.setSize (c.width, 100);
        // After a resize, the label's stored layout is built at its new width.
        EXPECT_NEAR (label.getLayout().getHeight(), layoutHeight (c.text, body (16.0f), c.width), 0.01f);
    }

    // Wrapping really happens: the narrow label needs more height than the wide one.
    label.setText (juce::String::repeatedString ("The preset folder could not be written. ", 5), juce::dontSendNotification);
    // The same paragraph needs more height at 200 px than at 452 px.
    EXPECT_GT (label.getIdealHeight (200), label.getIdealHeight (452));
}

TEST_F (MessageLabelFixture, ScrollBarShowsOnlyWhenTheTextDoesNotFit)
{
    label.setText (lines (3), juce::dontSendNotification);
    // Both sizes below are set relative to the label's own ideal height, so the check does not
    // depend on font metrics.
    const auto ideal = label.getIdealHeight (300);

    label.setSize (300, ideal);
    // Equal height counts as fitting, so the bar stays hidden at exactly the ideal height.
    EXPECT_FALSE (label.getScrollBar().isVisible()) << "exactly enough room";

    label.setSize (300, ideal - 1);
    EXPECT_TRUE (label.getScrollBar().isVisible());
    // When shown, the bar is 10 px wide along the right edge (300 - 10 = 290) and as tall as the
    // label.
    EXPECT_EQ (label.getScrollBar().getBounds(), juce::Rectangle<int> (290, 0, 10, ideal - 1));
    // The scroll range covers the laid-out text plus the same 4 px that getIdealHeight adds. The
    // visible part is the label's height, and one step is 20 px.
    EXPECT_DOUBLE_EQ (label.getScrollBar().getMaximumRangeLimit(), label.getLayout().getHeight() + 4.0);
    EXPECT_DOUBLE_EQ (label.getScrollBar().getCurrentRangeSize(), ideal - 1.0);
    EXPECT_DOUBLE_EQ (label.getScrollBar().getSingleStepSize(), 20.0);
}

TEST_F (MessageLabelFixture, WheelScrollsByDeltaTimes140Or512WhenSmooth)
{
    label.setText (longMessage, juce::dontSendNotification);
    label.setSize (452, 248);
    ASSERT_TRUE (label.getScrollBar().isVisible());
    // The last valid start is the range limit minus the 248 px view; the "past the end" row
    // expects it.
    const auto maxStart = label.getScrollBar().getMaximumRangeLimit() - 248.0;

    struct Case
    {
        const char* name;
        double startAt;
        float deltaY;
        bool smooth;
        double expected;
    };

    // A negative delta scrolls down, by delta × 140 for a wheel notch or delta × 512 when smooth.
    // From the top, -0.5 × 140 gives 70 and -0.1 × 512 gives 51.2; from 100, 0.25 × 140 = 35 gives
    // 65. 30 - 140 clamps to 0, and -100 × 140 clamps to maxStart.
    const Case cases[] {
        { "a notch down", 0.0, -0.5f, false, 70.0 },
        { "a trackpad flick down", 0.0, -0.1f, true, 51.2 },
        { "a notch up", 100.0, 0.25f, false, 65.0 },
        { "past the top", 30.0, 1.0f, false, 0.0 },
        { "past the end", 0.0, -100.0f, false, maxStart },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row sets its own starting position, so no row depends on the one before it.
        label.getScrollBar().setCurrentRangeStart (c.startAt);
        wheel (c.deltaY, c.smooth);
        EXPECT_NEAR (label.getScrollBar().getCurrentRangeStart(), c.expected, 1.0e-3);
        // Wheel moves shift the view but never change its size.
        EXPECT_DOUBLE_EQ (label.getScrollBar().getCurrentRangeSize(), 248.0);
    }
    // Every wheel move above was consumed by the label.
    EXPECT_EQ (parent.wheels, 0);

    // A message that fits ignores the wheel and keeps it from the dialog behind it.
    label.setText ("Saved.", juce::dontSendNotification);
    // A message that fits hides the bar, and the wheel must then leave the position at 0.
    ASSERT_FALSE (label.getScrollBar().isVisible());
    wheel (-1.0f, false);
    EXPECT_DOUBLE_EQ (label.getScrollBar().getCurrentRangeStart(), 0.0);
    // The label swallows even a wheel move it doesn't use.
    EXPECT_EQ (parent.wheels, 0);
}

TEST_F (MessageLabelFixture, NewTextScrollsBackToTheTop)
{
    label.setText (longMessage, juce::dontSendNotification);
    label.setSize (452, 248);
    label.getScrollBar().setCurrentRangeStart (200.0);
    ASSERT_DOUBLE_EQ (label.getScrollBar().getCurrentRangeStart(), 200.0);

    label.setText (lines (39), juce::dontSendNotification);
    // New text resets the position to 0, even though forty lines minus one still need scrolling.
    EXPECT_DOUBLE_EQ (label.getScrollBar().getCurrentRangeStart(), 0.0);
    EXPECT_TRUE (label.getScrollBar().isVisible());
}

TEST_F (MessageLabelFixture, PaintsCentredTextThatFitsAndTheScrolledTopOfTextThatDoesNot)
{
    // Painting text needs the default look-and-feel fonts in place for the whole test.
    YabGlobalLNF::ScopedDefault fonts;
    // Lists each row that has at least one pixel with alpha above 128. The right-hand 14 columns,
    // where the scroll bar sits, are skipped, and the scan moves on after the first inked pixel in
    // a row.
    auto rowsWithInk = [this]
    {
        const auto image = snapshotOf (label);
        juce::Array<int> rows;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth() - 14; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                {
                    rows.add (y);
                    break;
                }
        return rows;
    };

    label.setText ("Saved.", juce::dontSendNotification);
    label.setSize (300, 120);
    auto rows = rowsWithInk();
    ASSERT_FALSE (rows.isEmpty());
    // The midpoint of the inked rows is within 4 px of 60, half the 120 px height, so a message
    // that fits is centred vertically.
    EXPECT_NEAR ((rows.getFirst() + rows.getLast()) / 2.0, 60.0, 4.0) << "centred vertically";

    label.setText (longMessage, juce::dontSendNotification);
    rows = rowsWithInk();
    ASSERT_FALSE (rows.isEmpty());
    // Text that overflows starts at the top instead of being centred.
    EXPECT_LT (rows.getFirst(), 8) << "the first line at the top";

    // Scrolled, the text moves up by the scroll position; nothing is drawn over the bar's room.
    const auto before = rows.getFirst();
    // Asking for the range limit as the start moves the view to the last possible position,
    // because the scroll bar clamps the value.
    label.getScrollBar().setCurrentRangeStart (label.getScrollBar().getMaximumRangeLimit());
    rows = rowsWithInk();
    ASSERT_FALSE (rows.isEmpty());
    EXPECT_GT (rows.getLast(), 100) << "the last lines reach the bottom";
    // Scrolling moved the text, so the first inked row differs from the one before.
    EXPECT_NE (rows.getFirst(), before);
}

//==============================================================================
TEST (DialogLookAndFeel, NameFieldIsRoundedWithAWhiteOutlineOnlyWhileFocused)
{
    // Painting needs the default fonts.
    YabGlobalLNF::ScopedDefault fonts;
    YabDialog::PresetNameContent content ("Save Preset", "Name the preset:", "User/Crunch");
    // Outside a host, nothing gives the content its dialog look-and-feel, so it is set by hand and
    // cleared at the end.
    content.setLookAndFeel (&content.lookAndFeel);

    juce::Component window;
    window.setBounds (0, 0, 480, 192);
    window.addAndMakeVisible (content);
    // On the desktop, the window can take the keyboard focus that the focused snapshot needs.
    window.addToDesktop (0);
    window.setVisible (true);

    auto& field = content.nameField;
    const auto unfocused = snapshotOf (field);

    // The top-left corner pixel is transparent because the field's corners are rounded.
    EXPECT_EQ (unfocused.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    // Without focus, a pixel near the top edge shows the field's fill colour, so no outline is
    // drawn.
    EXPECT_EQ (unfocused.getPixelAt (216, 2), juce::Colour (0xFF2D2D2D)) << "no outline without focus";

    field.grabKeyboardFocus();
    pumpUntil ([&] { return field.hasKeyboardFocus (true); }, 500);
    ASSERT_TRUE (field.hasKeyboardFocus (true)) << "the window could not take the focus";

    const auto focused = snapshotOf (field);
    // Focused, rows 0 and 31 of the 32 px field are white, and row 3 is back to the fill, which
    // bounds the outline's thickness.
    EXPECT_EQ (focused.getPixelAt (216, 0), juce::Colours::white) << "2 px outline at the edge";
    EXPECT_EQ (focused.getPixelAt (216, 31), juce::Colours::white);
    EXPECT_EQ (focused.getPixelAt (216, 3), juce::Colour (0xFF2D2D2D)) << "and no more";
    EXPECT_EQ (focused.getPixelAt (0, 0).getAlpha(), 0) << "the outline follows the corner";

    // Cleared before the content is destroyed, so the content's own look-and-feel member is no
    // longer set on it.
    content.setLookAndFeel (nullptr);
}

// Paints the content straight into an image filled with a known grey, then reads where the card
// covers the grey.
TEST (DialogLookAndFeel, ContentPaintsTheDefaultCardWithTwelvePixelCorners)
{
    YabDialog::ConfirmContent content ("Title", {}, {}, {});

    juce::Image image (juce::Image::ARGB, content.getWidth(), content.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF808080));
        content.paint (g);
    }

    // (2, 2) lies outside a 12 px corner radius, so the grey shows through there.
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xFF808080)) << "outside the 12-pixel corner";
    // (4, 4) is covered by a 12 px corner but would not be by an 18 px one, which separates the
    // two radii.
    EXPECT_NE (image.getPixelAt (4, 4), juce::Colour (0xFF808080)) << "card, where the stock 18-pixel corner is not";
    // The middle of the card is dark even over mid-grey, as the translucent body should be.
    EXPECT_LT (image.getPixelAt (240, 90).getBrightness(), 0.2f) << "dark translucent body";
}
