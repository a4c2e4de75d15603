/*
 * Draws the label's text itself from a cached word-wrapped layout instead of the base label's
 * drawing. resized rebuilds that layout whenever size, font, text or colour change, and fits the
 * scroll bar's range to the text height. paint then centres text that fits or shifts it by the
 * scroll position, and wheel or bar moves only change that position and repaint.
 */
#include "ModalMessageLabel.h"

#include <cmath>

namespace vornak::ui
{
ModalMessageLabel::ModalMessageLabel()
    : juce::Label ({}, {})
{
    setEditable (false, false, false);
    setWantsKeyboardFocus (false);

    scrollBar.setAutoHide (true);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    scrollBar.setSingleStepSize (scrollStep);
    scrollBar.addListener (this);
    addChildComponent (scrollBar);
}

ModalMessageLabel::~ModalMessageLabel()
{
    scrollBar.removeListener (this);
}

juce::AttributedString ModalMessageLabel::makeAttributedText() const
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (0.0f);
    text.append (getText(), getFont(), findColour (juce::Label::textColourId));
    return text;
}

void ModalMessageLabel::layOut (juce::TextLayout& target, int width) const
{
    // No height limit: the scroll bar, not the layout, deals with text that does not fit.
    target.createLayout (makeAttributedText(), (float) juce::jmax (1, width - textWidthReduction));
}

int ModalMessageLabel::getIdealHeight (int width) const
{
    juce::TextLayout measured;
    layOut (measured, width);
    // Rounds up so a fractional text height is never cut; e.g. 37.2 px of text needs 38 + 4 = 42.
    return (int) std::ceil (measured.getHeight()) + heightMargin;
}

void ModalMessageLabel::setFont (const juce::Font& newFont)
{
    juce::Label::setFont (newFont);
    resized();
    repaint();
}

//==============================================================================
void ModalMessageLabel::resized()
{
    juce::Label::resized();

    layOut (layout, getWidth());
    scrollBar.setBounds (getWidth() - scrollBarWidth, 0, scrollBarWidth, getHeight());

    // E.g. 300 px of text in a 200 px label gives limits 0..304, a 200 px window and a shown bar;
    // 150 px of text gives limits 0..200 and no bar.
    const auto needed = (double) layout.getHeight() + heightMargin;
    const auto height = (double) getHeight();
    scrollBar.setRangeLimits (0.0, juce::jmax (needed, height), juce::dontSendNotification);
    scrollBar.setCurrentRange (scrollBar.getCurrentRangeStart(), height, juce::dontSendNotification);
    scrollBar.setVisible (needed > height);
}

void ModalMessageLabel::paint (juce::Graphics& g)
{
    const auto textWidth = juce::jmax (0, getWidth() - textWidthReduction);
    const auto textHeight = layout.getHeight();

    juce::Graphics::ScopedSaveState state (g);
    // Clips to the text column so the text never runs under the scroll bar's strip.
    g.reduceClipRegion (0, 0, textWidth, getHeight());

    // Short text is centred, e.g. 60 px of text in a 200 px label starts at y = 70.
    const auto y = scrollBar.isVisible() ? (float) -scrollBar.getCurrentRangeStart()
                                         : juce::jmax (0.0f, ((float) getHeight() - textHeight) / 2.0f);

    layout.draw (g, { 0.0f, y, (float) juce::jmax (1, textWidth), textHeight });
}

void ModalMessageLabel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A message that fits keeps the wheel to itself: the card under it does not scroll either.
    if (! scrollBar.isVisible())
        return;

    const auto step = wheel.isSmooth ? smoothWheelStep : wheelStep;
    // A positive deltaY lowers the start; e.g. deltaY 0.1 from a notched wheel moves 0.1 × 140 =
    // 14 px.
    scrollBar.setCurrentRangeStart (scrollBar.getCurrentRangeStart() - (double) wheel.deltaY * step);
}

void ModalMessageLabel::textWasChanged()
{
    // New text starts back at the top; resized then refits the range.
    scrollBar.setCurrentRange (0.0, (double) getHeight(), juce::dontSendNotification);
    resized();
    repaint();
}

void ModalMessageLabel::colourChanged()
{
    juce::Label::colourChanged();
    resized();
    repaint();
}

void ModalMessageLabel::scrollBarMoved (juce::ScrollBar*, double)
{
    repaint();
}
} // namespace vornak::ui
