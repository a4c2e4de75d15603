#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornak::ui
{
// The message of the in-window dialogs and of the preset browser's warning: centred,
// word-wrapped text that sits in the middle when it fits and scrolls, with a thin bar at
// the right edge, when it does not. The label draws the text itself from its own layout.
class ModalMessageLabel : public juce::Label,
                          private juce::ScrollBar::Listener
{
public:
    // Room kept at the right for the scroll bar and a gap, and the margin under the text.
    static constexpr int scrollBarWidth = 10;
    static constexpr int textWidthReduction = 14;
    static constexpr int heightMargin = 4;
    static constexpr double scrollStep = 20.0;
    static constexpr double wheelStep = 140.0;
    static constexpr double smoothWheelStep = 512.0;

    ModalMessageLabel();
    ~ModalMessageLabel() override;

    // The height the whole text needs when the label is `width` wide.
    int getIdealHeight (int width) const;

    // Label::setFont only repaints; the layout depends on the font, so this one lays out too.
    void setFont (const juce::Font& newFont);

    // The string the label lays out: its text, font and text colour, centred, wrapped by word.
    juce::AttributedString makeAttributedText() const;

    const juce::TextLayout& getLayout() const noexcept { return layout; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }
    const juce::ScrollBar& getScrollBar() const noexcept { return scrollBar; }

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void colourChanged() override;

protected:
    void textWasChanged() override;

private:
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    void layOut (juce::TextLayout& target, int width) const;

    juce::TextLayout layout;
    juce::ScrollBar scrollBar { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalMessageLabel)
};
} // namespace vornak::ui
