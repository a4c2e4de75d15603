/*
 * Shows a dialog content inside the editor's window and reports one answer to the caller.
 * presentModal wraps the content in an EmbeddedDialogHost, pushes it onto the editor's overlay
 * stack, and hands a finish callback to a setup step that wires the content's buttons to it. Every
 * copy of finish shares one atomic flag, so only the first answer gets through, whatever thread it
 * comes from. ModalSession::finish then runs on the message thread: it reports the answer, then
 * asks the editor to dismiss the host. showConfirmDialog and showPresetNameDialog are thin setups
 * over presentModal.
 */
#include "DialogPresentation.h"

#include "LiveInputState.h"

#include "ModalOverlayOwner.h"

namespace YabDialog
{
namespace
{
// Components are made and destroyed on the message thread only; a content refused on
// another thread goes there to be deleted.
void discardContent (std::unique_ptr<YabModalContent> content)
{
    // An empty pointer has nothing to dispose of.
    if (content == nullptr)
        return;

    // Without a message manager, or on the message thread, returning destroys the content right
    // here as the parameter goes out of scope.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->isThisTheMessageThread())
        return;

    // Off the message thread, the content is moved into a posted message and is destroyed when
    // that message runs on the message thread.
    struct Disposal final : juce::MessageManager::MessageBase
    {
        explicit Disposal (std::unique_ptr<YabModalContent> c) : content (std::move (c)) {}
        void messageCallback() override { content.reset(); }
        std::unique_ptr<YabModalContent> content;
    };

    (new Disposal (std::move (content)))->post();
}

// Gives the host the content's look-and-feel, and sets it only when it differs, so an unchanged
// host gets no look-and-feel change.
void takeLookAndFeel (juce::Component& host, YabModalContent& content)
{
    if (&host.getLookAndFeel() != &content.lookAndFeel)
        host.setLookAndFeel (&content.lookAndFeel);
}
} // namespace

//==============================================================================
EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<YabModalContent> newContent,
                                        std::function<void (int result)> newFinish)
    : content (std::move (newContent)),
      finish (std::move (newFinish))
{
    // The content may be null; the host still opens, and key, resize and tick handling all skip
    // the missing content.
    if (content != nullptr)
        getContainer().addAndMakeVisible (*content);

    // Records whether Return is already down as the dialog opens, so that this press cannot answer
    // the new dialog.
    returnHeldSinceOpen = vornak::ui::getLiveInputState().read().returnKey;
    juce::MultiTimer::startTimer (tickTimerId, frameIntervalMs);
}

// hasFinishedOpening comes from the transition base; returnHeldSinceOpen is cleared only by
// timerCallback.
bool EmbeddedDialogHost::acceptsReturn() const
{
    return hasFinishedOpening() && ! returnHeldSinceOpen;
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    // Stops ticks first, so no timerCallback reaches content after it is reset.
    juce::MultiTimer::stopTimer (tickTimerId);
    // The look-and-feel belongs to the content, which goes next.
    setLookAndFeel (nullptr);
    // Runs only after the host has stopped using the content's look-and-feel.
    content.reset();
}

// The callback is copied, so the queued call keeps its own finish even if the host is deleted
// before it runs.
void EmbeddedDialogHost::requestClose (int result)
{
    auto callback = finish;

    // With no finish set yet, or no message loop, the result is dropped.
    if (! callback || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    juce::MessageManager::callAsync ([callback = std::move (callback), result] { callback (result); });
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    // Nothing reaches the editor under a dialog on its way out.
    if (isClosing())
        return true;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        // Escape always cancels, even before the open transition ends.
        requestClose (0);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        // Return confirms only for content that opts in, or with Ctrl held; otherwise it is not
        // consumed and passes on.
        if (content == nullptr || ! (content->confirmsOnReturn() || key.getModifiers().isCtrlDown()))
            return false;

        // The repeat of a Return that opened this dialog (submitting the dialog before it,
        // say) must not answer it.
        if (acceptsReturn())
            requestClose (1);

        // Return is consumed even when acceptsReturn refuses it, so it does not reach the editor
        // either.
        return true;
    }

    return false;
}

void EmbeddedDialogHost::resized()
{
    getContainer().setBounds (getLocalBounds());

    if (content == nullptr)
        return;

    // A content that has no size yet gets the default size. Example: in an 800x600 host, a 0x0
    // content is placed at 480x384 at (160, 108).
    const auto w = content->getWidth() > 0 ? content->getWidth() : defaultContentWidth;
    const auto h = content->getHeight() > 0 ? content->getHeight() : defaultContentHeight;
    content->setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
}

void EmbeddedDialogHost::timerCallback (int)
{
    // Cleared once Return is seen up and never set again, so any later Return press counts.
    if (returnHeldSinceOpen && ! vornak::ui::getLiveInputState().read().returnKey)
        returnHeldSinceOpen = false;

    if (content != nullptr)
        content->tick (juce::Time::getMillisecondCounter());
}

//==============================================================================
void ModalSession::requestFinish (const std::shared_ptr<std::atomic<bool>>& done, const ModalSession& session,
                                  int result)
{
    // exchange sets the flag and returns its old value in one atomic step, so among racing calls
    // only the first goes on. The flag is set even when the call below bails out, which also
    // silences later calls.
    if (done == nullptr || done->exchange (true))
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return;

    // On the message thread the result is delivered at once.
    if (mm->isThisTheMessageThread())
    {
        // The record may live in a button's click callback that the result deletes.
        const auto record = session;
        // Works on a copy, because session may be a capture inside a button's onClick that
        // dismissing the host destroys.
        record.finish (result);
        return;
    }

    // Off the message thread, the session is copied into the queued call.
    juce::MessageManager::callAsync ([session, result] { session.finish (result); });
}

void ModalSession::finish (int result) const noexcept
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        jassertfalse; // results are delivered on the message thread only: go through requestFinish
        return;
    }

    // The editor and host are SafePointers, so a deleted editor or host makes this a no-op.
    if (dynamic_cast<vornak::ui::ModalOverlayOwner*> (editor.getComponent()) == nullptr || host == nullptr)
        return;

    if (onResult && content != nullptr)
    {
        // A failing caller must not keep the dialog on screen.
        try
        {
            // onResult may delete or replace the editor, which is why both checks are repeated
            // below.
            onResult (content, result);
        }
        catch (...)
        {
        }
    }

    // The callback may have closed the editor or let the host go.
    auto* owner = dynamic_cast<vornak::ui::ModalOverlayOwner*> (editor.getComponent());

    if (owner == nullptr || host == nullptr)
        return;

    try
    {
        // Exceptions from the owner are swallowed to keep finish noexcept.
        owner->dismissModalOverlay (host.getComponent());
    }
    catch (...)
    {
    }
}

//==============================================================================
void presentModal (juce::Component* editor, std::unique_ptr<YabModalContent> content, SetupCallback setup,
                   ResultCallback onResult)
{
    // Refused requests still dispose of the content on the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread() || editor == nullptr || content == nullptr)
    {
        discardContent (std::move (content));
        return;
    }

    auto* owner = dynamic_cast<vornak::ui::ModalOverlayOwner*> (editor);

    // Returning here destroys the content on the message thread, since it is still owned by the
    // parameter.
    if (owner == nullptr)
        return;

    // One flag shared by every copy of finish (buttons, host keys, setup) makes the first answer
    // the only one.
    const auto done = std::make_shared<std::atomic<bool>> (false);
    auto* rawContent = content.get();
    // The host starts with no finish, because finish needs session.host, and that exists only
    // after the host is built.
    auto newHost = std::make_unique<EmbeddedDialogHost> (std::move (content), nullptr);

    ModalSession session;
    session.editor = editor;
    session.host = newHost.get();
    session.content = rawContent;
    session.onResult = std::move (onResult);

    std::function<void (int)> finish = [done, session] (int result) { ModalSession::requestFinish (done, session, result); };
    // Set before the push, so Escape already answers while the host is opening.
    newHost->finish = finish;

    const juce::Component::SafePointer<juce::Component> safeEditor (editor);
    const juce::Component::SafePointer<EmbeddedDialogHost> host (newHost.get());
    // Ownership passes to the editor here, so newHost must not be used after this line; the
    // SafePointers observe whether it survived.
    owner->pushModalOverlay (std::move (newHost));

    // An owner that could not take the host has deleted it, and the content with it.
    if (host == nullptr || safeEditor == nullptr)
        return;

    host->takeOverBackdrop (*editor);
    host->startOpen();

    // Runs last, after the open has started, so setup sees a live host; setup receives the
    // caller's own copy of finish.
    if (setup)
        setup (rawContent, host.getComponent(), std::move (finish));
}

void showConfirmDialog (juce::Component& editor, const juce::String& title, const juce::String& message,
                        const juce::String& confirmText, const juce::String& cancelText,
                        std::function<void (int result)> onResult)
{
    // Nothing is built off the message thread: components live and die there only.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // Binds the buttons to finish: confirm gives 1 and cancel gives 0, and any click after the
    // first is dropped by the shared flag.
    auto setup = [] (YabModalContent* content, juce::Component* host, std::function<void (int)> finish)
    {
        auto* confirm = dynamic_cast<ConfirmContent*> (content);

        if (confirm == nullptr || host == nullptr)
            return;

        confirm->confirmButton.onClick = [finish] { finish (1); };
        confirm->cancelButton.onClick = [finish] { finish (0); };
        takeLookAndFeel (*host, *confirm);
    };

    // Adapts the caller's one-argument callback to the ResultCallback form, ignoring the content
    // pointer.
    auto result = [callback = std::move (onResult)] (YabModalContent*, int value)
    {
        if (callback)
            callback (value);
    };

    presentModal (&editor, std::make_unique<ConfirmContent> (title, message, confirmText, cancelText),
                  std::move (setup), std::move (result));
}

// Same shape as showConfirmDialog, except that the name field's text travels with the result.
void showPresetNameDialog (juce::Component& editor, const juce::String& title, const juce::String& message,
                           const juce::String& initialName,
                           std::function<void (int result, const juce::String& name)> onResult)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    auto setup = [] (YabModalContent* content, juce::Component* host, std::function<void (int)> finish)
    {
        auto* nameContent = dynamic_cast<PresetNameContent*> (content);

        if (nameContent == nullptr || host == nullptr)
            return;

        nameContent->confirmButton.onClick = [finish] { finish (1); };
        nameContent->cancelButton.onClick = [finish] { finish (0); };
        takeLookAndFeel (*host, *nameContent);

        // Focuses the field and selects its whole text, so typing replaces the suggested name.
        auto& field = nameContent->nameField;
        field.grabKeyboardFocus();
        field.setCaretPosition (0);
        field.setHighlightedRegion ({ 0, field.getText().length() });

        // The field takes Return before the host sees it: the same rule as the host's Return.
        nameContent->onSubmit = [finish, safeHost = juce::Component::SafePointer<juce::Component> (host)]
        {
            // The SafePointer yields null once the host is gone, so a late submit does nothing.
            auto* dialogHost = dynamic_cast<EmbeddedDialogHost*> (safeHost.getComponent());

            if (dialogHost != nullptr && dialogHost->acceptsReturn())
                finish (1);
        };
    };

    // Reads the field while the host, and so the content, is still alive: finish calls onResult
    // before dismissing the host. On cancel (0) the typed name is passed as well.
    auto result = [callback = std::move (onResult)] (YabModalContent* content, int value)
    {
        const auto* nameContent = dynamic_cast<PresetNameContent*> (content);
        const auto name = nameContent != nullptr ? nameContent->nameField.getText() : juce::String();

        if (callback)
            callback (value, name);
    };

    presentModal (&editor, std::make_unique<PresetNameContent> (title, message, initialName), std::move (setup),
                  std::move (result));
}
} // namespace YabDialog
