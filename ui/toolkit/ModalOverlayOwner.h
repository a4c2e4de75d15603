#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vornak::ui
{
// What an in-window dialog needs of the window it is shown in: a stack of full-size overlays
// that the window owns, keeps on top with the keyboard focus, and lets go of again. The
// plug-in editor is one; the dialogs find it by a dynamic cast of the component they are
// given, so any other component is refused.
class ModalOverlayOwner
{
public:
    virtual ~ModalOverlayOwner() = default;

    // Message thread only: the overlay becomes a visible child covering the whole owner, on
    // top and focused, and the owner keeps it until it leaves. Called on any other thread, or
    // when the owner cannot take it, the overlay is deleted at once.
    virtual void pushModalOverlay (std::unique_ptr<juce::Component> overlay) = 0;

    // Any thread: starts the overlay's way out. A ModalTransitionHost fades out first and is
    // removed when its fade ends; anything else is removed at once. Off the message thread the
    // call hops there first. An overlay that is not on the stack is left alone.
    virtual void dismissModalOverlay (juce::Component* overlay) = 0;
};
} // namespace vornak::ui
