/*
 * Builds the contents of the in-window dialogs. Shared helpers style the brand and title header,
 * the message label and the buttons. Each constructor applies them and sets a fixed or
 * message-fitted size, and each resized places the children from that size. Every content paints
 * itself as a card through CardPainter, and the dialog LookAndFeel draws the name field as a
 * rounded box with a white outline only while it has focus. Return in the name field goes through
 * YabDialogTextEditor::onReturnPressed to the content's onSubmit, when that is set.
 */
#include "DialogContents.h"

#include "CardPainter.h"
#include "UiFonts.h"

#include <cmath>

namespace YabDialog
{
namespace
{
const juce::Colour headerTextColour { headerTextArgb };
const juce::Colour fieldBackground { 0xFF2D2D2D };
const juce::Colour fieldHighlight { 0x42D368AC };
const juce::Colour accentPink { 0xFFD368AC };
const juce::Colour fieldTrack { 0xFF383838 };

// These wrap the shared UiFonts faces as juce::Font at a given height. The brand uses the title
// face, and the other text uses the body face.
juce::Font bodyFont (float height) { return juce::Font (UiFonts::bodyFont (height)); }
juce::Font titleFont (float height) { return juce::Font (UiFonts::titleFont (height)); }

// Both header labels get the same 16 px size and colour and are left-aligned. dontSendNotification
// keeps label listeners quiet during set-up.
void setUpHeader (juce::Component& owner, juce::Label& brand, juce::Label& title, const juce::String& titleText)
{
    owner.addAndMakeVisible (brand);
    brand.setText (brandText, juce::dontSendNotification);
    brand.setFont (titleFont (16.0f));
    brand.setColour (juce::Label::textColourId, headerTextColour);
    brand.setJustificationType (juce::Justification::centredLeft);

    owner.addAndMakeVisible (title);
    title.setText (titleText, juce::dontSendNotification);
    title.setFont (bodyFont (16.0f));
    title.setColour (juce::Label::textColourId, headerTextColour);
    title.setJustificationType (juce::Justification::centredLeft);
}

// The message is white and centred both ways within whatever bounds resized gives it.
void setUpMessage (juce::Component& owner, vornak::ui::ModalMessageLabel& label, const juce::String& message)
{
    owner.addAndMakeVisible (label);
    label.setText (message, juce::dontSendNotification);
    label.setFont (bodyFont (16.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
}

// The caption is always shown upper-cased, whatever case the caller passed.
void setUpButton (juce::Component& owner, BarButton& button, const juce::String& caption)
{
    owner.addAndMakeVisible (button);
    button.setButtonText (caption.toUpperCase());
    button.setAccentStyle (true);
    button.setAccentHover (true);
    button.setLightText (true);
}

// The brand and title labels share the header row: the brand as wide as its text needs.
void layOutHeader (juce::Label& brand, juce::Label& title, int width, int headerHeight)
{
    // The row leaves 6 px above and below and 12 px at each side. At width 480, a brand measuring
    // 70 px gets 80, and the title starts at x = 92 with 376 px. A brand wider than the row takes
    // all of it and leaves the title zero wide.
    const auto rowHeight = juce::jmax (0, headerHeight - 12);
    const auto innerWidth = juce::jmax (0, width - 24);
    const auto brandWidth = juce::jmin (innerWidth, measureTextWidth (brandText, titleFont (16.0f)) + 10);

    brand.setBounds (12, 6, brandWidth, rowHeight);
    title.setBounds (12 + brandWidth, 6, innerWidth - brandWidth, rowHeight);
}

juce::String orDefault (const juce::String& text, const char* fallback)
{
    // Only an empty string takes the fallback, and whitespace-only text is kept as given.
    return text.isEmpty() ? juce::String (fallback) : text;
}
} // namespace

//==============================================================================
void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The colour is read from the editor, so each field's backgroundColourId chooses it.
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, fieldCornerSize);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // hasKeyboardFocus(true) also counts focus held by a child of the editor. Without focus, no
    // outline is drawn at all.
    if (! editor.hasKeyboardFocus (true))
        return;

    // The outline is always white, whatever the editor's outline colour ids say. It is stroked
    // focusOutlineThickness wide along a path inset half a pixel.
    g.setColour (juce::Colours::white);
    juce::Path outline;
    outline.addRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, fieldCornerSize);
    g.strokePath (outline, juce::PathStrokeType (focusOutlineThickness, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
}

//==============================================================================
YabModalContent::YabModalContent()
{
    // The content is not opaque because the card's rounded corners and translucent fill let
    // whatever is behind show through, so the parent must paint first.
    setOpaque (false);
}

YabModalContent::~YabModalContent()
{
    // A content shown on its own (a test, a preview) may have taken its look-and-feel itself.
    setLookAndFeel (nullptr);
}

void YabModalContent::paint (juce::Graphics& g)
{
    // Uses the default card, but with this content's smaller corner.
    auto style = CardStyle::makeDefault();
    style.cornerSize = cornerSize;
    paintCard (g, getLocalBounds().toFloat(), style);
}

//==============================================================================
void YabDialogTextEditor::returnPressed()
{
    // A set callback replaces the editor's own Return handling entirely.
    if (onReturnPressed)
    {
        onReturnPressed();
        return;
    }

    juce::TextEditor::returnPressed();
}

//==============================================================================
ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message,
                                const juce::String& confirmText, const juce::String& cancelText)
    : confirmButton (orDefault (confirmText, "OK"), bodyFont (16.0f)),
      cancelButton (orDefault (cancelText, "CANCEL"), bodyFont (16.0f))
{
    setUpHeader (*this, brandLabel, titleLabel, title);
    setUpMessage (*this, messageLabel, message);
    // The buttons are captioned again here in upper case. An empty confirm or cancel text falls
    // back to OK or CANCEL, so the hidden cancel button still carries CANCEL.
    setUpButton (*this, confirmButton, orDefault (confirmText, "OK"));
    setUpButton (*this, cancelButton, orDefault (cancelText, "CANCEL"));

    // No cancel text: a message box with its one button.
    if (cancelText.isEmpty())
        cancelButton.setVisible (false);

    // The height fits the message wrapped at messageWidth, plus the fixed space around it, limited
    // to 180 to 360. An ideal message height of 40 gives 152, raised to 180, and 300 gives 412,
    // lowered to 360.
    setSize (width, juce::jlimit (minHeight, maxHeight, messageLabel.getIdealHeight (messageWidth) + heightAroundMessage));
}

void ConfirmContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The header is 40 px, or the whole height on very short contents.
    const auto headerHeight = juce::jmin (h, 40);

    layOutHeader (brandLabel, titleLabel, w, headerHeight);

    // The message gets the space above a 100 px bottom area. At h = 180 that is 80, so the label
    // sits at y = 46, 68 tall and w − 28 wide, which is 452 at the usual width.
    const auto messageArea = juce::jmin (h - headerHeight, juce::jmax (0, h - 100));
    messageLabel.setBounds (14, headerHeight + 6, juce::jmax (0, w - 28), juce::jmax (0, messageArea - 12));

    // The button row sits 54 px above the bottom. At h = 180 it is at y = 126, leaving 22 px under
    // the 32 px buttons.
    const auto buttonY = h - 54;

    if (cancelButton.isVisible())
    {
        // The pair is centred as one block. At w = 480 the block is 276 wide, x0 = 102, confirm
        // spans 102 to 230 and cancel spans 250 to 378.
        const auto x0 = (w - (2 * buttonWidth + buttonGap)) / 2;
        confirmButton.setBounds (x0, buttonY, buttonWidth, buttonHeight);
        cancelButton.setBounds (x0 + buttonWidth + buttonGap, buttonY, buttonWidth, buttonHeight);
    }
    else
    {
        // On its own, the confirm button is centred, at x = 176 when w = 480.
        confirmButton.setBounds ((w - buttonWidth) / 2, buttonY, buttonWidth, buttonHeight);
    }
}

//==============================================================================
TextInputContent::TextInputContent (const juce::String& title, const juce::String& message,
                                    const juce::String& initialText)
    : confirmButton ({}, bodyFont (16.0f)),
      cancelButton ("CANCEL", bodyFont (16.0f))
{
    setUpHeader (*this, brandLabel, titleLabel, title);
    setUpMessage (*this, messageLabel, message);

    addAndMakeVisible (nameField);
    // The field is single line and Return inserts no newline, so Return reaches returnPressed
    // instead.
    nameField.setMultiLine (false, false);
    nameField.setReturnKeyStartsNewLine (false);
    // The font first, so the whole text takes it.
    nameField.setFont (bodyFont (16.0f));
    nameField.setText (initialText, juce::dontSendNotification);
    // The editor's outline colour ids are made transparent, and the dialog LookAndFeel draws its
    // own focus outline instead.
    nameField.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    nameField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameField.setColour (juce::TextEditor::highlightColourId, fieldHighlight);
    nameField.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    nameField.setColour (juce::CaretComponent::caretColourId, accentPink);
    nameField.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameField.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    nameField.setColour (juce::ScrollBar::trackColourId, fieldTrack);
    nameField.setJustification (juce::Justification::centred);

    // The confirm button starts without a caption, and subclasses set one; PresetNameContent uses
    // SAVE.
    setUpButton (*this, confirmButton, {});
    setUpButton (*this, cancelButton, "CANCEL");

    // The lambda captures this, but it is held by nameField, a member, so it cannot outlive the
    // content. Since it is always set, the editor's default Return handling never runs in these
    // dialogs.
    nameField.onReturnPressed = [this]
    {
        if (onSubmit)
            onSubmit();
    };

    // The size is fixed here, and a subclass may set its own afterwards.
    setSize (480, 384);
}

//==============================================================================
PresetNameContent::PresetNameContent (const juce::String& title, const juce::String& message,
                                      const juce::String& initialName)
    : TextInputContent (title, message, initialName)
{
    // Laid out with the message at 16; the smaller face only changes how it is drawn.
    setSize (width, height);
    messageLabel.setFont (bodyFont (15.0f));
    confirmButton.setButtonText ("SAVE");
}

void PresetNameContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // This header is 48 px, taller than ConfirmContent's 40.
    const auto headerHeight = juce::jmin (h, 48);

    layOutHeader (brandLabel, titleLabel, w, headerHeight);

    // Message and field sit as one block in the middle of the space above the buttons.
    const auto messageHeight = juce::jlimit (36, 48, messageLabel.getIdealHeight (w - 24) + 12);
    // Take h = 192, w = 480 and a one-line ideal height of 20. messageHeight clamps 32 up to 36,
    // freeHeight is 90, and top is 48 + (90 − 36 − 32) / 2 = 59. The message then sits at y 65 and
    // is 24 tall, the field runs from y 95 to 127, and the buttons sit at 138.
    const auto freeHeight = juce::jmax (0, h - 54 - headerHeight);
    const auto top = headerHeight + juce::jmax (0, (freeHeight - messageHeight - 32) / 2);

    messageLabel.setBounds (12, top + 6, juce::jmax (0, w - 24), juce::jmax (0, messageHeight - 12));
    // The field is inset 24 px on each side, fixed at 32 px tall, and sits directly under the
    // message block.
    nameField.setBounds (24, top + messageHeight, juce::jmax (0, w - 48), 32);

    // Both buttons are always placed as a centred pair, since this content never hides its cancel
    // button.
    const auto x0 = (w - (2 * buttonWidth + buttonGap)) / 2;
    confirmButton.setBounds (x0, h - 54, buttonWidth, buttonHeight);
    cancelButton.setBounds (x0 + buttonWidth + buttonGap, h - 54, buttonWidth, buttonHeight);
}

//==============================================================================
int measureTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // getBoundingBox(0, -1, true) covers every glyph, whitespace included, so trailing spaces
    // count. ceil rounds any fraction up to a whole pixel.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}
} // namespace YabDialog
