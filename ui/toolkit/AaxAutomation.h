#pragma once

#include "LiveInputState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

// Component property naming the index of a control's parameter; the AAX gesture shield reads it.
extern const juce::Identifier yabAaxAutomationParameter;

// The AAX wrapper asks the editor which parameter a clicked component stands for, so that
// Ctrl + Windows-key clicks reach the host's automation handlers. Our controls cannot
// answer that themselves; under AAX a transparent shield over the editor does. Nothing of
// this is active in any other plug-in format.
namespace yabAaxAutomation
{
// For components that hold several parameters and can tell which one lies at a point.
class ParameterHitTest
{
public:
    virtual ~ParameterHitTest() = default;
    virtual int parameterIndexAt (juce::Point<int> localPoint) = 0;
};

// 1 with Ctrl and a Windows key held, Shift up and neither right nor middle button down;
// 2 when Alt is held as well; otherwise 0.
int getGestureModifierMode();
int getGestureModifierMode (const vornak::ui::LiveInput& input);

// Tags a control with its parameter's index (AAX only; elsewhere the control is untouched).
void assignParameter (juce::Component& component, juce::AudioProcessorValueTreeState& state,
                      const juce::String& parameterID);

class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (juce::AudioProcessor& processor);
    ~Editor() override;

    int getControlParameterIndex (juce::Component& component) override;

    class GestureShield;

    // Null unless the plug-in runs as AAX.
    GestureShield* getGestureShield() const noexcept { return gestureShield.get(); }

private:
    std::unique_ptr<GestureShield> gestureShield;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

// Lies over the whole editor and paints nothing. It claims a point only while a gesture
// press is going on over a tagged control; every other click goes to the controls.
class Editor::GestureShield : public juce::Component,
                              public juce::ComponentListener
{
public:
    explicit GestureShield (Editor& owner);
    ~GestureShield() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    bool hitTest (int x, int y) override;

    // Whether a tagged control lies under the point (shield coordinates), and its parameter
    // index, -1 when the tag names no automatable parameter.
    std::pair<bool, int> findParameterAt (juce::Point<int> point);

    int getLastHitIndex() const noexcept { return lastHitIndex; }

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentChildrenChanged (juce::Component&) override;

private:
    Editor& owner;
    int lastHitIndex = -1;
    bool searching = false;
    bool reordering = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureShield)
};
} // namespace yabAaxAutomation
