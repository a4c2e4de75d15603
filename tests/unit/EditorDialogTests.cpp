// The editor's stack of in-window dialogs: what lies on top, what has the focus, the bypass
// layer while a dialog is up, how hosts leave, and messages that arrive after the editor is gone.
#include "EditorTestHelpers.h"
#include "SnapshotHelpers.h"

#include "ui/toolkit/DialogPresentation.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_support;

namespace
{
struct EditorDialogs : public ::testing::Test
{
    EditorDialogs()
    {
        // The hosts fade on the high-resolution clock; give each one the test's.
        h.editor->setDialogClock ([this] { return hiResNow; });
    }

    YabDialog::EmbeddedDialogHost* top() const
    {
        return dynamic_cast<YabDialog::EmbeddedDialogHost*> (h.editor->topModal.getComponent());
    }

    // Time moves for the hosts' fades and the editor's animations together.
    void advance (double ms)
    {
        hiResNow += ms;
        h.clock.now += (juce::uint32) ms;
        for (auto& overlay : h.editor->modalOverlays)
            if (auto* host = dynamic_cast<vornak::ui::ModalTransitionHost*> (overlay.get()))
                host->timerCallback();
        h.editor->timerCallback();
        pumpFor (5);
    }

    void confirm (const juce::String& message = "Are you sure you want to permanently delete\n\"Crunch\"?")
    {
        YabDialog::showConfirmDialog (*h.editor, "Delete Preset", message, "Delete", "Cancel",
                                      [this] (int r) { results.push_back (r); });
    }

    EditorHarness h;
    double hiResNow = 10000.0;
    std::vector<int> results;
};
} // namespace

TEST_F (EditorDialogs, OneDialogIsOnTopWithFocusAndHidesTheBypassLayer)
{
    auto& e = *h.editor;
    h.setParameter (ParamIds::bypassOn, 1.0f);
    h.run (300);
    ASSERT_TRUE (e.bypassOverlay.isVisible());

    confirm();
    ASSERT_NE (top(), nullptr);
    EXPECT_EQ (e.modalCount, 1);
    EXPECT_FALSE (e.bypassOverlay.isVisible());
    EXPECT_EQ (top()->getBounds(), e.getLocalBounds());
    EXPECT_EQ (e.getIndexOfChildComponent (top()), e.getNumChildComponents() - 1);
    EXPECT_TRUE (top()->hasKeyboardFocus (true));

    // Bypass toggled while the dialog is up: the layer stays hidden under it.
    h.setParameter (ParamIds::bypassOn, 0.0f);
    h.tick();
    h.setParameter (ParamIds::bypassOn, 1.0f);
    h.tick();
    EXPECT_FALSE (e.bypassOverlay.isVisible());

    // A flash behind the dialog does not lift anything above it.
    e.flashComponent (e.slotAButton, 0.4f);
    EXPECT_EQ (e.getIndexOfChildComponent (top()), e.getNumChildComponents() - 1);

    advance (250.0);
    dynamic_cast<YabDialog::ConfirmContent*> (top()->getContent())->cancelButton.onClick();
    pumpFor (10);
    EXPECT_EQ (results, std::vector<int> { 0 });
    EXPECT_EQ (e.modalCount, 1) << "still fading out";

    for (int i = 0; i < 20 && e.modalCount > 0; ++i)
        advance (16.0);
    EXPECT_EQ (e.modalCount, 0);
    EXPECT_EQ (e.topModal, nullptr);

    // The bypass layer comes back and rises to its level.
    h.run (260);
    EXPECT_TRUE (e.bypassOverlay.isVisible());
    EXPECT_NEAR (e.bypassOverlay.getAlpha(), 0.72f, 1.0f / 255.0f);
}

TEST_F (EditorDialogs, ASecondDialogFromTheFirstOnesAnswerStaysOnTop)
{
    auto& e = *h.editor;

    YabDialog::showConfirmDialog (e, "Save Preset", "First", "OK", "Cancel", [this] (int)
    {
        YabDialog::showConfirmDialog (*h.editor, "Overwrite Preset", "Second", "OVERWRITE", "CANCEL",
                                      [this] (int r) { results.push_back (r); });
    });

    advance (250.0);
    auto* first = top();
    dynamic_cast<YabDialog::ConfirmContent*> (first->getContent())->confirmButton.onClick();
    pumpFor (10);

    ASSERT_EQ (e.modalCount, 2);
    auto* second = top();
    EXPECT_NE (second, first);
    EXPECT_TRUE (first->isClosing());
    EXPECT_TRUE (second->hasKeyboardFocus (true));
    EXPECT_TRUE (second->isDrawingBackdrop());
    EXPECT_FALSE (first->isDrawingBackdrop());

    for (int i = 0; i < 20 && e.modalCount > 1; ++i)
        advance (16.0);
    EXPECT_EQ (e.modalCount, 1);
    EXPECT_EQ (top(), second);
}

TEST_F (EditorDialogs, APlainOverlayLeavesAtOnceAHostAfterItsFade)
{
    auto& e = *h.editor;

    auto plain = std::make_unique<juce::Component>();
    auto* plainPointer = plain.get();
    e.pushModalOverlay (std::move (plain));
    ASSERT_EQ (e.modalCount, 1);
    e.dismissModalOverlay (plainPointer);
    EXPECT_EQ (e.modalCount, 0);

    // One that was never pushed changes nothing.
    juce::Component stranger;
    confirm();
    e.removeModalOverlay (&stranger);
    EXPECT_EQ (e.modalCount, 1);

    e.dismissModalOverlay (top());
    EXPECT_EQ (e.modalCount, 1);
    for (int i = 0; i < 20 && e.modalCount > 0; ++i)
        advance (16.0);
    EXPECT_EQ (e.modalCount, 0);

    // Pushing from another thread is refused: the overlay is deleted, nothing is added.
    std::atomic<bool> deleted { false };
    struct Watched : juce::Component
    {
        explicit Watched (std::atomic<bool>& f) : flag (f) {}
        ~Watched() override { flag = true; }
        std::atomic<bool>& flag;
    };

    std::thread other ([&] { e.pushModalOverlay (std::make_unique<Watched> (deleted)); });
    other.join();
    EXPECT_TRUE (deleted.load());
    EXPECT_EQ (e.modalCount, 0);
}

TEST_F (EditorDialogs, MessagesThatArriveAfterTheEditorWentDoNothing)
{
    confirm();
    auto* host = top();
    juce::Component::SafePointer<juce::Component> safeHost (host);

    // Posted from another thread, delivered after the editor is gone.
    std::thread other ([&]
    {
        h.editor->closePresetBrowser();
        h.editor->closeStateMenu();
        GlimorTambriloAudioProcessorEditor::dismissModalOverlay (h.editor.get(), host);
    });
    other.join();

    h.editor.reset();
    EXPECT_EQ (safeHost, nullptr) << "the editor deletes its dialogs with itself";
    pumpFor (50);
    EXPECT_TRUE (results.empty());
}

TEST_F (EditorDialogs, ClosingTheEditorWhileADialogFadesOutEndsItQuietly)
{
    confirm();
    advance (100.0);
    dynamic_cast<YabDialog::ConfirmContent*> (top()->getContent())->confirmButton.onClick();
    pumpFor (10);
    ASSERT_EQ (results, std::vector<int> { 1 });
    ASSERT_TRUE (top()->isClosing());

    h.editor.reset();
    pumpFor (300);
    EXPECT_EQ (results, std::vector<int> { 1 });
}

// The dialogs over the whole window, as the user sees them.
TEST_F (EditorDialogs, WritesScreenshotsOfEachDialog)
{
    auto& e = *h.editor;

    struct Shot
    {
        const char* name;
        std::function<void()> show;
    };

    juce::String longMessage;
    for (int i = 1; i <= 24; ++i)
        longMessage << "Line " << i << " of a message that does not fit the dialog. ";

    const Shot shots[] = {
        { "editor-dialog-confirm", [this] { confirm(); } },
        { "editor-dialog-long-message", [&] { confirm (longMessage); } },
        { "editor-dialog-preset-name", [&] { e.showSavePresetDialog(); } },
    };

    for (const auto& shot : shots)
    {
        SCOPED_TRACE (shot.name);
        shot.show();
        advance (260.0);
        ASSERT_EQ (e.modalCount, 1);

        const auto image = snapshotOf (e);
        writeSnapshot (image, shot.name);

        // The editor is darkened around the dialog's card; the card itself is lighter.
        EXPECT_LT (brightness (image.getPixelAt (20, 500)), 0.1f);

        e.dismissModalOverlay (top());
        for (int i = 0; i < 20 && e.modalCount > 0; ++i)
            advance (16.0);
    }
}
