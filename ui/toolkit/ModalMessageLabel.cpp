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
    addAndMakeVisible (scrollBar);
    scrollBar.addListener (this);
}

ModalMessageLabel::~ModalMessageLabel()
{
    scrollBar.removeListener (this);
}

juce::TextLayout ModalMessageLabel::layoutFor (int labelWidth) const
{
    juce::AttributedString text;
    text.append (getText(), getFont(), findColour (juce::Label::textColourId));
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (0.0f);

    juce::TextLayout result;
    // A height limit nothing reaches: the scroll bar, not the layout, deals with long texts.
    result.createLayout (text, (float) juce::jmax (1, labelWidth - textInset), 1.0e7f);
    return result;
}

int ModalMessageLabel::getIdealHeight (int width) const
{
    return (int) std::ceil (layoutFor (width).getHeight()) + heightMargin;
}

void ModalMessageLabel::resized()
{
    layout = layoutFor (getWidth());

    const auto height = getHeight();
    const auto needed = (double) layout.getHeight() + heightMargin;

    scrollBar.setBounds (getWidth() - scrollBarWidth, 0, scrollBarWidth, height);
    scrollBar.setRangeLimits (0.0, juce::jmax (needed, (double) height));
    scrollBar.setCurrentRange (scrollBar.getCurrentRangeStart(), (double) height);
    scrollBar.setVisible (needed > (double) height);
}

void ModalMessageLabel::paint (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (0, 0, juce::jmax (0, getWidth() - textInset), getHeight());

    const auto textHeight = layout.getHeight();
    const auto y = scrollBar.isVisible() ? (float) -scrollBar.getCurrentRangeStart()
                                         : juce::jmax (0.0f, ((float) getHeight() - textHeight) / 2.0f);

    layout.draw (g, { 0.0f, y, (float) juce::jmax (1, getWidth() - textInset), textHeight });
}

void ModalMessageLabel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A text that fits keeps the wheel to itself, so nothing behind the dialog scrolls.
    if (! scrollBar.isVisible())
        return;

    const auto perUnit = wheel.isSmooth ? 512.0 : 140.0;
    scrollBar.setCurrentRange (scrollBar.getCurrentRangeStart() - (double) wheel.deltaY * perUnit,
                               scrollBar.getCurrentRangeSize());
}

void ModalMessageLabel::textWasChanged()
{
    scrollBar.setCurrentRange (0.0, scrollBar.getCurrentRangeSize());
    resized();
    repaint();
}

void ModalMessageLabel::colourChanged()
{
    resized();
    repaint();
}

void ModalMessageLabel::scrollBarMoved (juce::ScrollBar*, double)
{
    repaint();
}
} // namespace vornak::ui
