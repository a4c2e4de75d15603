#pragma once

#include "DialogContents.h"
#include "ModalTransitionHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

// Showing a dialog content inside the editor's window: a host on the editor's overlay stack
// that fades it in over a darkened editor, takes its keys, and reports one result (1 confirm,
// 0 cancel) to the caller at most once, on the message thread, and never after the editor
// or the host is gone. The editor is reached only as a vornak::ui::ModalOverlayOwner.
namespace YabDialog
{
// The host of one dialog content: centres it, turns Escape into 0 and Return into 1, and
// ticks it every 16 ms.
class EmbeddedDialogHost : public vornak::ui::ModalTransitionHost,
                           public juce::MultiTimer
{
public:
    // The size a content without one of its own is laid out at.
    static constexpr int defaultContentWidth = 480;
    static constexpr int defaultContentHeight = 384;
    static constexpr int tickTimerId = 1;

    EmbeddedDialogHost (std::unique_ptr<YabModalContent> content, std::function<void (int result)> finish);
    ~EmbeddedDialogHost() override;

    YabModalContent* getContent() const noexcept { return content.get(); }

    // Whether Return may answer now: the dialog is fully in, and the Return that may have been
    // held while it opened (the one that answered the dialog before) has been let go since.
    // Key repeats of that Return never answer this one.
    bool acceptsReturn() const;

    // Delivers the result through finish on a later turn of the message loop, also when
    // called on the message thread.
    void requestClose (int result);

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    using ModalTransitionHost::timerCallback;
    void timerCallback (int timerID) override;

private:
    std::unique_ptr<YabModalContent> content;
    bool returnHeldSinceOpen = false;

public:
    // The dialog's finish callback; empty until presentModal sets it.
    std::function<void (int result)> finish;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};

using ResultCallback = std::function<void (YabModalContent* content, int result)>;
using SetupCallback = std::function<void (YabModalContent* content, juce::Component* host, std::function<void (int)> finish)>;

// What one shown dialog shares between its callbacks; copied by value into each of them.
struct ModalSession
{
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::Component> host;
    YabModalContent* content = nullptr; // owned by the host
    ResultCallback onResult;

    // The finish callback handed to contents, from any thread: the first call for a dialog
    // (done still false) goes on to finish on the message thread, every later one is ignored.
    static void requestFinish (const std::shared_ptr<std::atomic<bool>>& done, const ModalSession& session, int result);

    // Message thread: reports the result when the editor and the host are both still there,
    // then asks the editor to let the host go. Never throws.
    void finish (int result) const noexcept;
};

// Shows the content over the editor, which must be a vornak::ui::ModalOverlayOwner. Refused
// (the content destroyed on the message thread, neither callback ever called, nothing left
// on the editor) without a message manager, off the message thread, without an editor or
// content, or when the editor is not an owner or does not take the host. setup runs once,
// last, to wire the content to finish.
void presentModal (juce::Component* editor, std::unique_ptr<YabModalContent> content, SetupCallback setup,
                   ResultCallback onResult);

// A question with confirm and cancel buttons, or a message box when cancelText is empty;
// an empty confirmText reads "OK". Message thread only: called elsewhere it does nothing.
void showConfirmDialog (juce::Component& editor, const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText,
                        std::function<void (int result)> onResult);

// The preset-name dialog: its field opens focused with the whole initial name selected;
// the name is passed as typed, also on cancel. Message thread only, as above.
void showPresetNameDialog (juce::Component& editor, const juce::String& title, const juce::String& message,
                           const juce::String& initialName,
                           std::function<void (int result, const juce::String& name)> onResult);
} // namespace YabDialog
