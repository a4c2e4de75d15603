#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain component painted as a card; the editor's info and "+" panels hold their own
// children in it.
class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    static constexpr float cornerSize = 12.0f;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
