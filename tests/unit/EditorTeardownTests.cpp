// Closing the window at any moment: with a dialog up or fading, a call-out box or the info
// panel open, in the middle of a drag, and from a thread other than the message thread. These
// run under the address and thread sanitizers too, which see what the checks here cannot.
#include "EditorTestHelpers.h"

#include "ui/toolkit/DialogPresentation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testing_support;

// Reaches the destructor's private steps.
struct EditorTeardownTestAccess
{
    static void deleteAttachments (GlimorTambriloAudioProcessorEditor& e) { e.deleteAttachments(); }
};

namespace
{
using Editor = GlimorTambriloAudioProcessorEditor;

// Deletes the harness's editor as a host closing its window does.
void closeEditor (EditorHarness& h)
{
    h.peerMouse.reset();
    h.editor.reset();
}

struct ResultLog
{
    std::shared_ptr<std::vector<int>> results = std::make_shared<std::vector<int>>();

    std::function<void (int)> callback()
    {
        return [log = results] (int r) { log->push_back (r); };
    }
};

// "Cancel" clicked in the dialog on top.
void answer (EditorHarness& h)
{
    auto* host = dynamic_cast<YabDialog::EmbeddedDialogHost*> (h.editor->topModal.getComponent());
    ASSERT_NE (host, nullptr);
    auto* content = dynamic_cast<YabDialog::ConfirmContent*> (host->getContent());
    ASSERT_NE (content, nullptr);
    h.click (content->cancelButton);
}

// Counts the mouse-downs the desktop hands its global listeners.
struct GlobalClickCounter : juce::MouseListener
{
    GlobalClickCounter() { juce::Desktop::getInstance().addGlobalMouseListener (this); }
    ~GlobalClickCounter() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};
} // namespace

//==============================================================================
TEST (EditorTeardown, ClosingDuringADialogOrItsFadeDeliversNothingMore)
{
    struct Case
    {
        const char* name;
        std::function<void (EditorHarness&)> before; // with the dialog just shown
        size_t resultsBeforeClose;
    };

    const Case cases[] = {
        { "while it fades in", [] (EditorHarness&) { pumpFor (60); }, 0 },
        { "while it is up", [] (EditorHarness&) { pumpFor (350); }, 0 },
        { "while it fades out after its answer", [] (EditorHarness& h)
          {
              pumpFor (350);
              answer (h);
              pumpFor (60);
          }, 1 },
        { "while its answer is on its way", [] (EditorHarness& h)
          {
              // Escape and Return post the answer for a later turn of the message loop.
              pumpFor (350);
              dynamic_cast<YabDialog::EmbeddedDialogHost&> (*h.editor->topModal).requestClose (0);
          }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        ResultLog log;
        YabDialog::showConfirmDialog (*h.editor, "Delete Preset", "Sure?", "Delete", "Cancel", log.callback());
        ASSERT_EQ (h.editor->modalOverlays.size(), 1u);
        juce::Component::SafePointer<juce::Component> host (h.editor->modalOverlays.front().get());

        c.before (h);
        ASSERT_EQ (log.results->size(), c.resultsBeforeClose);

        closeEditor (h);
        EXPECT_EQ (host, nullptr);

        // Past the end of any fade that could still have been running.
        pumpFor (350);
        EXPECT_EQ (log.results->size(), c.resultsBeforeClose);
    }
}

TEST (EditorTeardown, ACallOutBoxOpenIsDismissedAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<juce::CallOutBox* (EditorHarness&)> open;
    };

    const Case cases[] = {
        { "the preset browser", [] (EditorHarness& h)
          {
              h.click (h.editor->presetNameButton);
              return h.editor->presetBrowser.getComponent();
          } },
        { "the state menu", [] (EditorHarness& h)
          {
              h.openStateMenu (1);
              return h.editor->stateMenuBox.getComponent();
          } },
        { "the state menu, fading out", [] (EditorHarness& h)
          {
              h.openStateMenu (1);
              juce::Component::SafePointer<juce::CallOutBox> box (h.editor->stateMenuBox.getComponent());
              h.editor->closeStateMenu();
              return box.getComponent();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        juce::Component::SafePointer<juce::CallOutBox> box (c.open (h));
        ASSERT_NE (box, nullptr);
        pumpFor (100);

        closeEditor (h);

        // Gone from the screen at once, and no fading picture of it left behind.
        EXPECT_TRUE (box == nullptr || ! box->isShowing());
        if (c.name != juce::String ("the state menu, fading out"))
        {
            EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating());
        }

        EXPECT_TRUE (pumpUntil ([&] { return box == nullptr; }));
        EXPECT_TRUE (waitUntilNothingIsModal());
    }
}

// The desktop keeps a plain pointer to the panel's click closer: a click anywhere after the
// window has gone must not reach it.
TEST (EditorTeardown, TheInfoPanelOpenLeavesNoDesktopListener)
{
    EditorHarness other ({}, true, EditorHarness::secondWindowPosition);
    EditorHarness h;
    h.click (h.editor->panelToggleHitbox);
    ASSERT_TRUE (h.editor->globalMouseCloserActive);

    closeEditor (h);

    GlobalClickCounter counter;
    other.click (other.editor->advancedButton);
    pumpFor (30);
    EXPECT_EQ (counter.downs, 1);
    EXPECT_TRUE (other.editor->advancedPanel.isVisible());
}

TEST (EditorTeardown, ClosingMidDragEndsTheHostGesture)
{
    struct Case
    {
        const char* name;
        const char* parameter;
        juce::Component& (*control) (Editor&);
        bool inAdvancedPanel;
    };

    const Case cases[] = {
        { "delay field", ParamIds::msDelayForPhase, [] (Editor& e) -> juce::Component& { return e.delayControl; }, true },
        { "drive knob", ParamIds::ts9DriveKnob, [] (Editor& e) -> juce::Component& { return e.driveKnob; }, false },
        { "high-pass knob", ParamIds::hpfHz, [] (Editor& e) -> juce::Component& { return e.hpfKnob; }, true },
        { "input fader", ParamIds::inputGain, [] (Editor& e) -> juce::Component& { return e.inputFader; }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        if (c.inAdvancedPanel)
            h.editor->setAdvancedPanelOpen (true);
        pumpFor (30);

        GestureCounter gestures (h.parameter (c.parameter));
        const auto start = h.centreOf (c.control (*h.editor));
        auto mouse = h.mouse();
        mouse.send (start, {}, 500);
        mouse.send (start, leftButton, 5);
        for (int step = 1; step <= 5; ++step)
            mouse.send (start + juce::Point<float> (0.0f, -8.0f * (float) step), leftButton, 20);
        pumpFor (30);

        ASSERT_EQ (gestures.begins, 1);
        ASSERT_EQ (gestures.open, 1);
        ASSERT_GT (gestures.valueChanges, 0);

        closeEditor (h);

        EXPECT_EQ (gestures.ends, 1);
        EXPECT_TRUE (gestures.balanced());
    }
}

// Meters, hovers, flashes and panel fades running while the window closes.
TEST (EditorTeardown, ClosingWhileEverythingMoves)
{
    EditorHarness h;
    auto& e = *h.editor;

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 512; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    h.processor->processBlock (buffer, midi);

    auto mouse = h.mouse();
    mouse.send (h.centreOf (e.slotAButton), {}, 500);
    e.flashSlotButton (1);
    e.toggleInfoPanel();
    e.setAdvancedPanelOpen (true);
    e.setAdvancedPanelOpen (false);
    h.tick();
    pumpFor (40);

    closeEditor (h);
    pumpFor (400);

    // The processor runs on, and a new window opens on it.
    h.processor->processBlock (buffer, midi);
    h.openEditor();
    EXPECT_TRUE (h.editor->isShowing());
}

TEST (EditorTeardown, DeletingTheAttachmentsTwiceIsHarmless)
{
    EditorHarness h;
    auto& e = *h.editor;

    EditorTeardownTestAccess::deleteAttachments (e);
    EditorTeardownTestAccess::deleteAttachments (e);
    EXPECT_EQ (e.driveAttachment, nullptr);
    EXPECT_EQ (e.channelModeAttachment, nullptr);

    // The controls are free of their parameters now.
    const auto drive = h.parameterValue (ParamIds::ts9DriveKnob);
    e.driveKnob.setValue (9.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::ts9DriveKnob), drive);

    closeEditor (h);
}

//==============================================================================
namespace
{
// Notes, when a component goes, on which thread that was and whether the thread held the
// message-manager lock then.
struct LockWitness : juce::ComponentListener
{
    explicit LockWitness (juce::Component& c) { c.addComponentListener (this); }

    void componentBeingDeleted (juce::Component& c) override
    {
        thread = std::this_thread::get_id();
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        heldLock = mm != nullptr && mm->currentThreadHasLockedMessageManager();
        onMessageThread = mm != nullptr && mm->isThisTheMessageThread();
        c.removeComponentListener (this);
        seen = true;
    }

    std::thread::id thread;
    bool heldLock = false, onMessageThread = false, seen = false;
};
} // namespace

// A host may delete the editor on a thread of its own while the message thread goes on.
TEST (EditorTeardownConcurrency, DeletedOnAnotherThreadWhileTheMessageThreadPumps)
{
    struct Case
    {
        const char* name;
        std::function<juce::Component* (EditorHarness&)> open; // returns a box that must leave too
    };

    const Case cases[] = {
        { "state menu and info panel open, a dialog up", [] (EditorHarness& h) -> juce::Component*
          {
              h.click (h.editor->panelToggleHitbox);
              h.openStateMenu (0);
              YabDialog::showConfirmDialog (*h.editor, "Delete Preset", "Sure?", "Delete", "Cancel", [] (int) {});
              return h.editor->stateMenuBox.getComponent();
          } },
        { "preset browser open, a flash running", [] (EditorHarness& h) -> juce::Component*
          {
              h.editor->openPresetBrowser();
              h.editor->flashSlotButton (1);
              return h.editor->presetBrowser.getComponent();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorHarness h;
        juce::Component::SafePointer<juce::Component> box (c.open (h));
        ASSERT_NE (box, nullptr);
        pumpFor (50);

        // The first component member goes last of all members; the editor's own component base
        // after every member.
        LockWitness lastMember (h.editor->ledImage), editorBase (*h.editor);

        h.peerMouse.reset();
        std::atomic<bool> done { false };
        std::thread closer ([&]
        {
            h.editor.reset();
            done = true;
        });

        while (! done)
            pumpFor (2);
        closer.join();

        for (auto* witness : { &lastMember, &editorBase })
        {
            EXPECT_TRUE (witness->seen);
            EXPECT_FALSE (witness->onMessageThread);
            EXPECT_TRUE (witness->heldLock);
        }
        EXPECT_EQ (lastMember.thread, editorBase.thread);

        // The box goes on the message thread; under the address sanitizer a box still holding
        // the editor as its listener would be caught here.
        EXPECT_TRUE (pumpUntil ([&] { return box == nullptr; }));
        EXPECT_TRUE (waitUntilNothingIsModal());
        pumpFor (300);
    }
}
