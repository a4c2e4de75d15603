#include "GlimorTambriloAudioProcessorEditor.h"

#include "ui/toolkit/ModalTransitionHost.h"

// The stack of in-window dialogs over the editor, and how work reaches the editor on the
// message thread: every entry that may be called elsewhere re-posts itself holding weak
// references only, so an editor closed meanwhile is simply skipped.

namespace
{
GlimorTambriloAudioProcessorEditor* asEditor (const juce::WeakReference<juce::Component>& reference)
{
    return dynamic_cast<GlimorTambriloAudioProcessorEditor*> (reference.get());
}
} // namespace

bool GlimorTambriloAudioProcessorEditor::postToMessageThreadIfNeeded (void (GlimorTambriloAudioProcessorEditor::*method)())
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr)
        return true;

    // The message thread, and a thread holding the message-manager lock (the destructor's, on a
    // host's thread), do the work themselves: posted, it would arrive after the editor is gone.
    if (mm->currentThreadHasLockedMessageManager())
        return false;

    if (! shuttingDown)
    {
        juce::WeakReference<juce::Component> weak (this);
        juce::MessageManager::callAsync ([weak, method]
        {
            if (auto* editor = asEditor (weak))
                (editor->*method)();
        });
    }

    return true;
}

void GlimorTambriloAudioProcessorEditor::updateModalState()
{
    modalCount = (int) modalOverlays.size();

    if (modalCount > 0)
    {
        topModal = modalOverlays.back().get();
        bypassOverlay.setVisible (false);
    }
    else
    {
        topModal = nullptr;
        if (! shuttingDown)
            refreshBypassVisuals();
    }

    if (topModal != nullptr)
    {
        topModal->setBounds (getLocalBounds());
        bringTopModalToFront();
        if (! topModal->hasKeyboardFocus (true))
            topModal->grabKeyboardFocus();
    }
}

void GlimorTambriloAudioProcessorEditor::pushModalOverlay (std::unique_ptr<juce::Component> overlay)
{
    if (overlay == nullptr || ! juce::MessageManager::existsAndIsCurrentThread() || shuttingDown)
        return; // not taken: deleted on return

    if (auto* host = dynamic_cast<vornak::ui::ModalTransitionHost*> (overlay.get()); host != nullptr && dialogClock)
        host->setClock (dialogClock);

    addAndMakeVisible (*overlay);
    overlay->setBounds (getLocalBounds());
    overlay->toFront (true);
    overlay->grabKeyboardFocus();
    modalOverlays.push_back (std::move (overlay));
    updateModalState();
}

void GlimorTambriloAudioProcessorEditor::dismissModalOverlay (juce::Component* overlay)
{
    dismissModalOverlay (this, overlay);
}

void GlimorTambriloAudioProcessorEditor::dismissModalOverlay (juce::Component* editor, juce::Component* overlay)
{
    if (overlay == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    juce::WeakReference<juce::Component> weakEditor (editor), weakOverlay (overlay);

    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([weakEditor, weakOverlay]
        {
            if (weakEditor != nullptr && weakOverlay != nullptr)
                dismissModalOverlay (weakEditor.get(), weakOverlay.get());
        });
        return;
    }

    // A dialog host fades out first and leaves when its fade ends; anything else leaves now.
    if (auto* host = dynamic_cast<vornak::ui::ModalTransitionHost*> (overlay))
    {
        host->startClose ([weakEditor, weakOverlay]
        {
            if (auto* self = asEditor (weakEditor); self != nullptr && weakOverlay != nullptr)
                self->removeModalOverlay (weakOverlay.get());
        });
        return;
    }

    if (auto* self = asEditor (weakEditor))
        self->removeModalOverlay (overlay);
}

void GlimorTambriloAudioProcessorEditor::removeModalOverlay (juce::Component* overlay)
{
    if (overlay == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // From elsewhere it goes the way of a dismissal, which posts itself.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        dismissModalOverlay (this, overlay);
        return;
    }

    const auto found = std::find_if (modalOverlays.begin(), modalOverlays.end(),
                                     [overlay] (const auto& o) { return o.get() == overlay; });
    if (found == modalOverlays.end())
        return;

    overlay->setLookAndFeel (nullptr);
    removeChildComponent (overlay);
    modalOverlays.erase (found);
    updateModalState();
}

//==============================================================================
void GlimorTambriloAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (shuttingDown || source != &processorRef || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    changePending = true;
    triggerAsyncUpdate();
}

void GlimorTambriloAudioProcessorEditor::handleAsyncUpdate()
{
    // Kept pending while hidden; showing the editor asks again.
    if (shuttingDown || ! isShowing())
        return;

    if (! changePending.exchange (false))
        return;

    juce::String names[2];
    processorRef.getSlotPresetNames (names[0], names[1]);

    for (int slot = 0; slot < 2; ++slot)
    {
        if (names[slot].isNotEmpty())
            slotPresetNames[slot] = names[slot];

        slotDirty[slot] = processorRef.slotDirty[slot].load();
    }

    showProcessorSlot();

    refreshPresetDisplay();
    repaint();
}
