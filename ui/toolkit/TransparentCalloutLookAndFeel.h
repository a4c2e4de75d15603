#pragma once

#include "YabGlobalLNF.h"

#include <memory>

// Call-out boxes whose content paints its own background and fills the box to its edge:
// no frame, no arrow, no border gap.
class TransparentCalloutLookAndFeel : public YabGlobalLNF
{
public:
    TransparentCalloutLookAndFeel() = default;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;

    // One instance shared by its holders: it lives while someone holds it and the next
    // call after the last holder let go builds a fresh one.
    static std::shared_ptr<TransparentCalloutLookAndFeel> getSharedInstance();
};
