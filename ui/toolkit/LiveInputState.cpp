/*
 * Reads the buttons and modifier keys held right now from the system, and sends every lookup
 * through one static slot. A scoped override fills that slot and, when it ends, restores the
 * source it replaced, so overrides unwind in reverse order.
 */
#include "LiveInputState.h"

namespace vornak::ui
{
LiveInput SystemLiveInputState::read() const
{
    const auto mods = juce::ComponentPeer::getCurrentModifiersRealtime();

    LiveInput input;
    input.leftButton = mods.isLeftButtonDown();
    input.rightButton = mods.isRightButtonDown();
    input.middleButton = mods.isMiddleButtonDown();
    input.shift = mods.isShiftDown();
    input.ctrl = mods.isCtrlDown();
    input.alt = mods.isAltDown();
    input.windowsKey = false;
    input.returnKey = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::returnKey);
    return input;
}

namespace
{
// A static that starts null, returned by reference so the override's constructor and destructor
// can write it.
LiveInputState*& overrideSlot()
{
    static LiveInputState* current = nullptr;
    return current;
}
} // namespace

LiveInputState& getLiveInputState()
{
    static SystemLiveInputState system;

    if (auto* replacement = overrideSlot())
        return *replacement;

    return system;
}

ScopedLiveInputStateOverride::ScopedLiveInputStateOverride (LiveInputState& replacement)
    : previous (overrideSlot())
{
    overrideSlot() = &replacement;
}

ScopedLiveInputStateOverride::~ScopedLiveInputStateOverride()
{
    overrideSlot() = previous;
}
} // namespace vornak::ui
