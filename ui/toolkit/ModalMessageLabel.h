#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornak::ui
{
// The centred message of the dialogs and of the preset browser's warning. It lays its text
// out itself and scrolls it with a slim scroll bar of its own once it no longer fits.
class ModalMessageLabel : public juce::Label,
                          public juce::ScrollBar::Listener
{
public:
    ModalMessageLabel();
    ~ModalMessageLabel() override;

    // The height the whole text needs at this width, margin included.
    int getIdealHeight (int width) const;

    const juce::ScrollBar& getScrollBar() const noexcept { return scrollBar; }

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void colourChanged() override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    // Text is laid out this much narrower than the label: the scroll bar and a gap.
    static constexpr int textInset = 14;
    static constexpr int scrollBarWidth = 10;
    // Added to the laid-out height so descenders never touch the edge.
    static constexpr int heightMargin = 4;
    static constexpr double scrollStep = 20.0;

protected:
    void textWasChanged() override;

private:
    juce::TextLayout layoutFor (int labelWidth) const;

    juce::TextLayout layout;
    juce::ScrollBar scrollBar { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalMessageLabel)
};
} // namespace vornak::ui
