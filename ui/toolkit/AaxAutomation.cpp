/*
 * Under AAX only, lets the host learn which automatable parameter a Ctrl + Windows-key click
 * landed on. Controls carry their parameter index as a component property, set through
 * assignParameter. A ParameterHitTest base can also resolve the index per point. The Editor puts a
 * transparent GestureShield on top of its children. The shield claims a point only while such a
 * gesture press is held over a tagged, enabled control, and its mouseDown stores that control's
 * index. getControlParameterIndex hands the stored index to the wrapper when the wrapper asks
 * about the shield.
 */
#include "AaxAutomation.h"

const juce::Identifier yabAaxAutomationParameter { "yabAaxAutomationParameter" };

namespace yabAaxAutomation
{
namespace
{
bool isAax (const juce::AudioProcessor& processor)
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_AAX;
}
} // namespace

int getGestureModifierMode (const vornak::ui::LiveInput& input)
{
    // Any of Shift, the right button or the middle button cancels the gesture, even with Ctrl and
    // the Windows key held.
    if (! input.ctrl || ! input.windowsKey || input.shift || input.rightButton || input.middleButton)
        return 0;

    return input.alt ? 2 : 1;
}

int getGestureModifierMode()
{
    return getGestureModifierMode (vornak::ui::getLiveInputState().read());
}

void assignParameter (juce::Component& component, juce::AudioProcessorValueTreeState& state,
                      const juce::String& parameterID)
{
    if (! isAax (state.processor))
        return;

    auto& properties = component.getProperties();
    // The old tag is removed first, so retagging with a missing or non-automatable parameter
    // leaves no stale index behind.
    properties.remove (yabAaxAutomationParameter);

    if (auto* parameter = state.getParameter (parameterID); parameter != nullptr && parameter->isAutomatable())
        properties.set (yabAaxAutomationParameter, parameter->getParameterIndex());
}

//==============================================================================
Editor::Editor (juce::AudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    if (! isAax (p))
        return;

    gestureShield = std::make_unique<GestureShield> (*this);
    auto& shield = *gestureShield;

    // The shield takes clicks for itself but has no children to pass them to.
    shield.setInterceptsMouseClicks (true, false);
    shield.setWantsKeyboardFocus (false);
    shield.setMouseClickGrabsKeyboardFocus (false);
    shield.setAccessible (false);
    shield.setVisible (true);
    addChildComponent (shield);
    // The editor may still be empty in size here; componentMovedOrResized keeps the bounds in step
    // later.
    shield.setBounds (0, 0, getWidth(), getHeight());
    addComponentListener (&shield);
}

Editor::~Editor()
{
    // The shield is destroyed while the editor is still whole, because its destructor unregisters
    // itself from the owner.
    gestureShield.reset();
}

int Editor::getControlParameterIndex (juce::Component& component)
{
    if (gestureShield != nullptr && &component == gestureShield.get())
        return gestureShield->getLastHitIndex();

    return -1;
}

//==============================================================================
Editor::GestureShield::GestureShield (Editor& editor)
    : owner (editor)
{
}

Editor::GestureShield::~GestureShield()
{
    owner.removeComponentListener (this);
}

std::pair<bool, int> Editor::GestureShield::findParameterAt (juce::Point<int> point)
{
    // While searching, our own hitTest says no, so the search looks through the shield.
    const juce::ScopedValueSetter<bool> searchingNow (searching, true);

    const auto editorPoint = owner.getLocalPoint (this, point);
    auto* hit = owner.getComponentAt (editorPoint);

    if (hit == nullptr)
        return { false, -1 };

    // Text fields keep their clicks.
    for (auto* c = hit; c != nullptr && c != &owner; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return { false, -1 };

    bool found = false;
    int index = -1;

    // The walk goes from the deepest hit upward. A disabled component on the way, or reaching the
    // editor without a tag, means no control. The nearest ParameterHitTest or tag wins.
    for (auto* c = hit; c != nullptr; c = c->getParentComponent())
    {
        if (c == &owner || ! c->isEnabled())
            return { false, -1 };

        if (auto* multi = dynamic_cast<ParameterHitTest*> (c))
        {
            found = true;
            index = multi->parameterIndexAt (c->getLocalPoint (&owner, editorPoint));
            break;
        }

        if (const auto* tag = c->getProperties().getVarPointer (yabAaxAutomationParameter))
        {
            found = true;
            index = (int) *tag;
            break;
        }
    }

    if (! found)
        return { false, -1 };

    const auto& parameters = owner.processor.getParameters();

    // A tag that names an out-of-range or non-automatable index still counts as found, but reports
    // -1.
    if (index < 0 || index >= parameters.size() || ! parameters[index]->isAutomatable())
        index = -1;

    return { true, index };
}

bool Editor::GestureShield::hitTest (int x, int y)
{
    if (searching)
        return false;

    const auto input = vornak::ui::getLiveInputState().read();

    // The cheap input checks run before the component search, since hitTest is called on every
    // mouse move.
    if (! input.leftButton || getGestureModifierMode (input) == 0)
        return false;

    if (juce::Component::getCurrentlyModalComponent() != nullptr)
        return false;

    return findParameterAt ({ x, y }).first;
}

void Editor::GestureShield::mouseDown (const juce::MouseEvent& e)
{
    // Each press clears the previous index, so a plain click never reports the last gesture's
    // parameter.
    lastHitIndex = -1;

    if (getGestureModifierMode() == 0)
        return;

    const auto plainLeftClick = e.mods.isLeftButtonDown() && ! e.mods.isRightButtonDown() && ! e.mods.isMiddleButtonDown();
    if (! plainLeftClick)
        return;

    const auto [found, index] = findParameterAt (e.getPosition());
    lastHitIndex = found ? index : -1;
}

void Editor::GestureShield::componentMovedOrResized (juce::Component&, bool, bool)
{
    setBounds (0, 0, owner.getWidth(), owner.getHeight());
}

void Editor::GestureShield::componentChildrenChanged (juce::Component&)
{
    // Calling toFront reorders the editor's children and fires this callback again; the flag stops
    // that recursion.
    if (reordering)
        return;

    // Controls the editor adds later end up below the shield.
    const juce::ScopedValueSetter<bool> reorderingNow (reordering, true);
    toFront (false);
}
} // namespace yabAaxAutomation
