/*
 * Tests for how dialogs are presented. presentModal, showConfirmDialog and showPresetNameDialog
 * wrap a content in an EmbeddedDialogHost and push it onto a ModalOverlayOwner. PlainOverlayOwner
 * keeps the overlays on a stack and removes a transition host when its fade-out callback fires.
 * DialogFixture injects a millisecond clock into each host and calls the host timers by hand, so
 * fades are traced step by step, while results, names and the thread they arrived on are recorded.
 * The tests cover fade timing, key handling, racing answers, refused presentations, owners or
 * hosts going away mid-dialog, handing the backdrop between stacked hosts, and snapshots over
 * background art.
 */
#include "FakeLiveInputState.h"
#include "ui/toolkit/DialogPresentation.h"
#include "ui/toolkit/ModalOverlayOwner.h"
#include "ui/toolkit/UiFonts.h"
#include "SnapshotHelpers.h"
#include "TestHelpers.h"
#include "WidgetTestHelpers.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace testing_support;
using vornak::ui::ModalTransitionHost;
using YabDialog::EmbeddedDialogHost;

namespace
{
// An owner of dialog hosts the way the editor is one, and no more: a stack of overlays whose
// top one covers the owner with the focus; a host leaves when its fade-out ends, anything
// else at once.
class PlainOverlayOwner : public juce::Component,
                          public vornak::ui::ModalOverlayOwner
{
public:
    // The size fixes where a centred content lands. A 480 × 180 confirm sits at ((512 - 480) / 2,
    // (528 - 180) / 2) = (16, 174).
    PlainOverlayOwner() { setSize (512, 528); }
    // Clearing here destroys the hosts before hostClock, fadeEnds and the other members declared
    // after overlays.
    ~PlainOverlayOwner() override { overlays.clear(); }

    void pushModalOverlay (std::unique_ptr<juce::Component> overlay) override
    {
        // A refused overlay goes out of scope at this return, which destroys it and its content at
        // once. The refusal tests count exactly that.
        if (overlay == nullptr || refuseOverlays || ! juce::MessageManager::existsAndIsCurrentThread())
            return;

        // Hosts read the injected clock instead of real time, so tests move the fade by setting
        // nowMs.
        if (auto* host = dynamic_cast<ModalTransitionHost*> (overlay.get()); host != nullptr && hostClock)
            host->setClock (hostClock);

        addAndMakeVisible (*overlay);
        overlay->setBounds (getLocalBounds());
        // The newest overlay comes to the front and takes the focus, which the key and focus tests
        // rely on.
        overlay->toFront (true);
        overlay->grabKeyboardFocus();
        overlays.push_back (std::move (overlay));
    }

    // Host fades go through startClose; any other overlay is removed at once.
    void dismissModalOverlay (juce::Component* overlay) override
    {
        // A second dismissal of the same overlay, or one that never got on the stack, does nothing
        // and isn't counted.
        if (! isOnStack (overlay))
            return;

        ++dismissals;

        if (auto* host = dynamic_cast<ModalTransitionHost*> (overlay))
        {
            // Both pointers are SafePointers, so if the owner or the host is deleted before the
            // fade ends, the callback removes nothing.
            host->startClose ([owner = SafePointer<PlainOverlayOwner> (this), safe = SafePointer<Component> (overlay),
                               ends = fadeEnds]
            {
                // The counter is captured by value as a shared_ptr, so the increment is still seen
                // after the owner is gone.
                ++*ends;
                if (owner != nullptr && safe != nullptr)
                    owner->removeOverlay (safe.getComponent());
            });
            return;
        }

        removeOverlay (overlay);
    }

    void removeOverlay (juce::Component* overlay)
    {
        // Looking the overlay up first makes removing an overlay that is not on the stack
        // harmless.
        const auto it = std::find_if (overlays.begin(), overlays.end(), [overlay] (auto& o) { return o.get() == overlay; });
        if (it == overlays.end())
            return;

        // The look-and-feel is cleared before the host leaves its parent and before erase deletes
        // it.
        overlay->setLookAndFeel (nullptr);
        removeChildComponent (overlay);
        overlays.erase (it);

        // The overlay below, if any, becomes the front and takes the focus again.
        if (! overlays.empty())
        {
            overlays.back()->toFront (true);
            overlays.back()->grabKeyboardFocus();
        }
    }

    bool isOnStack (juce::Component* overlay) const
    {
        return std::any_of (overlays.begin(), overlays.end(), [overlay] (auto& o) { return o.get() == overlay; });
    }

    void paint (juce::Graphics& g) override
    {
        // Only the snapshot fixture sets a background; elsewhere the owner paints nothing.
        if (background.isValid())
            g.drawImage (background, getLocalBounds().toFloat());
    }

    std::vector<std::unique_ptr<juce::Component>> overlays;
    std::function<double()> hostClock;
    // When set, every push is refused, as an owner that doesn't take the host would.
    bool refuseOverlays = false;
    // Counts dismissals of overlays that are on the stack; racing answers must produce exactly
    // one.
    int dismissals = 0;
    // Counts fade-out callbacks; outlives the owner, so a late one would still be seen.
    std::shared_ptr<int> fadeEnds = std::make_shared<int> (0);
    // Art drawn under the dialogs in snapshots.
    juce::Image background;
};

// A content that tells when it is gone and on which thread, and may refuse plain Return.
struct ProbeContent : YabDialog::YabModalContent
{
    // The counters are shared so they can be read after the content is gone; both may be the same
    // counter when only destruction matters.
    ProbeContent (std::shared_ptr<std::atomic<int>> deletedOnMessageThread, std::shared_ptr<std::atomic<int>> deletedElsewhere,
                  bool returnConfirms = true)
        : onMessageThread (std::move (deletedOnMessageThread)), elsewhere (std::move (deletedElsewhere)),
          confirmsReturn (returnConfirms)
    {
        setSize (300, 120);
    }

    ~ProbeContent() override
    {
        // Each destruction counts once, on whichever counter matches the thread it happened on.
        ++*(juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : elsewhere);
    }

    // When false, plain Return must not confirm, while Ctrl+Return still does.
    bool confirmsOnReturn() override { return confirmsReturn; }

    std::shared_ptr<std::atomic<int>> onMessageThread, elsewhere;
    bool confirmsReturn;
};

// Smoothstep 3p² - 2p³, the fade curve the host is expected to follow. For p = 0.4: (3 - 0.8) ×
// 0.16 = 0.352.
float smooth (double p)
{
    return (float) ((3.0 - 2.0 * p) * p * p);
}

// A component alpha as the framework stores it: one byte.
float asAlphaByte (float alpha)
{
    // Rounds to a 1/255 step. 0.352 × 255 = 89.76 becomes 90, which gives about 0.3529.
    return (float) juce::roundToInt (alpha * 255.0f) / 255.0f;
}

// A 1 × 1 image at the host's top-left corner, outside the card, so the alpha read back is the
// backdrop's darkness alone.
int backdropAlphaOf (ModalTransitionHost& host)
{
    juce::Image pixel (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
    {
        juce::Graphics g (pixel);
        host.paint (g);
    }
    return pixel.getPixelAt (0, 0).getAlpha();
}

struct DialogFixture : public ::testing::Test
{
    // Every test starts with a fresh owner whose clock reads 1000 ms.
    DialogFixture() { reset(); }

    // A fresh owner and record, for tables that need one per case.
    void reset()
    {
        // Replacing the owner destroys the old one and every host still on it.
        owner = std::make_unique<PlainOverlayOwner>();
        // The clock captures the fixture, so it reads whatever nowMs holds at the moment a host
        // asks.
        owner->hostClock = [this] { return nowMs; };
        results.clear();
        names.clear();
        resultsOnMessageThread = true;
        afterResult = nullptr;
        nowMs = 1000.0;
    }

    // Every result callback in the fixture funnels through here.
    void record (int result)
    {
        results.push_back (result);
        // Once any result arrives off the message thread, the flag stays false for the rest of the
        // case.
        resultsOnMessageThread = resultsOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();

        // Lets a test act inside the result callback, for example by opening another dialog or
        // deleting the owner.
        if (afterResult)
            afterResult (result);
    }

    void showConfirm (const juce::String& cancelText = "Cancel", const juce::String& message = "Delete \"User/Crunch\"?")
    {
        YabDialog::showConfirmDialog (*owner, "Delete Preset", message, "Delete", cancelText, [this] (int r) { record (r); });
    }

    void showName (const juce::String& initialName = "User/Crunch")
    {
        // The name is stored before the result, so names and results stay paired one to one.
        YabDialog::showPresetNameDialog (*owner, "Save Preset", "Name the preset:", initialName,
                                         [this] (int r, const juce::String& name)
                                         {
                                             names.push_back (name);
                                             record (r);
                                         });
    }

    // SafePointers read null once a host is deleted, which lets the helpers below step over hosts
    // that removed themselves.
    std::vector<juce::Component::SafePointer<EmbeddedDialogHost>> hosts() const
    {
        std::vector<juce::Component::SafePointer<EmbeddedDialogHost>> list;
        // With the owner deleted, the list is empty.
        if (owner != nullptr)
            for (auto& o : owner->overlays)
                if (auto* h = dynamic_cast<EmbeddedDialogHost*> (o.get()))
                    list.emplace_back (h);
        return list;
    }

    // Pushes append, so the last host is the topmost.
    EmbeddedDialogHost* top() const
    {
        const auto list = hosts();
        return list.empty() ? nullptr : list.back().getComponent();
    }

    template <typename Content>
    Content* topContent() const
    {
        // Null either when no host is up or when the content is of another type.
        return top() != nullptr ? dynamic_cast<Content*> (top()->getContent()) : nullptr;
    }

    // Moves the clock and lets every running fade take a step, as its timer would.
    void advanceTo (double t)
    {
        // Sets the clock, then runs one timer callback on each host whose fade timer is running,
        // in stack order.
        nowMs = t;
        // Loops over a copy, so a host that removes itself in its callback doesn't upset the
        // iteration.
        for (auto& h : hosts())
            if (h != nullptr && h->juce::Timer::isTimerRunning())
                h->timerCallback();
    }

    // advanceBy (250.0) from a fresh show takes the 250 ms fade-in to its end.
    void advanceBy (double ms) { advanceTo (nowMs + ms); }

    // Hosts drawing the backdrop right now.
    int drawingHosts() const
    {
        // The stacking tests expect exactly one host drawing the backdrop at any step.
        const auto list = hosts();
        return (int) std::count_if (list.begin(), list.end(), [] (auto& h) { return h->isDrawingBackdrop(); });
    }

    // The darkening on screen: the level of whichever host draws it.
    float visibleBackdrop() const
    {
        // Reads the first host that draws, bottom up; 0 when none does.
        for (auto& h : hosts())
            if (h->isDrawingBackdrop())
                return h->getBackdropLevel();
        return 0.0f;
    }

    // Runs posted results; long enough for a second, wrong one to show up as well.
    void settle() { pumpFor (30); }

    double nowMs = 1000.0;
    std::unique_ptr<PlainOverlayOwner> owner;
    std::vector<int> results;
    std::vector<juce::String> names;
    bool resultsOnMessageThread = true;
    std::function<void (int)> afterResult;
    // A copy of a host's finish function kept beyond the host, to be called once the owner is
    // gone.
    std::function<void (int)> keptFinish;
};
} // namespace

//==============================================================================
TEST_F (DialogFixture, ShowingPushesOneFocusedHostWithTheContentInTheMiddle)
{
    // On the desktop, the host can really take the keyboard focus.
    owner->addToDesktop (0);
    owner->setVisible (true);
    showConfirm();

    ASSERT_EQ (owner->overlays.size(), 1u);
    auto* host = top();
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (host->getParentComponent(), owner.get());
    EXPECT_EQ (host->getBounds(), owner->getLocalBounds());
    EXPECT_TRUE (host->hasKeyboardFocus (false));
    // A single host draws the backdrop itself and isn't opaque, so the editor shows through,
    // darkened.
    EXPECT_TRUE (host->isDrawingBackdrop());
    EXPECT_FALSE (host->isOpaque());

    bool self = false, children = false;
    host->getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self) << "nothing under the dialog takes a click";
    EXPECT_TRUE (children);
    // Clicking the backdrop doesn't move the keyboard focus.
    EXPECT_FALSE (host->getMouseClickGrabsKeyboardFocus());

    auto* content = topContent<YabDialog::ConfirmContent>();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getParentComponent(), &host->getContainer());
    // (16, 174) centres the 480 × 180 confirm in the 512 × 528 owner.
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (16, 174, 480, 180));
    // The host takes the content's look-and-feel, and the content's children inherit it through
    // the host.
    EXPECT_EQ (&host->getLookAndFeel(), &content->lookAndFeel);
    EXPECT_EQ (&content->confirmButton.getLookAndFeel(), &content->lookAndFeel) << "inherited from the host";
}

// A content that arrives with a zero size is given 480 × 384 and centred at (16, (528 - 384) / 2)
// = (16, 72).
TEST_F (DialogFixture, AContentWithoutASizeIsLaidOutAt480By384)
{
    const auto gone = std::make_shared<std::atomic<int>> (0);
    auto content = std::make_unique<ProbeContent> (gone, gone);
    content->setSize (0, 0);
    // No setup callback and no result callback are given; presenting must still work.
    YabDialog::presentModal (owner.get(), std::move (content), {}, {});

    ASSERT_NE (top(), nullptr);
    EXPECT_EQ (top()->getContent()->getBounds(), juce::Rectangle<int> (16, 72, 480, 384));
}

// The fade-in and fade-out each take 250 ms on the host clock and follow smooth(). The backdrop
// alpha is level × 0.55 × 255, which is 140 at full level.
TEST_F (DialogFixture, FadesInAndOutOverTheirTimeOnTheClock)
{
    struct Step
    {
        double at; // ms after the fade began
        float alpha;
        float backdrop;
    };

    // Steps are given relative to a fade's start, and each one checks the content alpha, the
    // backdrop level and the painted backdrop pixel.
    auto runTimeline = [this] (EmbeddedDialogHost& host, double start, std::initializer_list<Step> steps)
    {
        for (const auto& step : steps)
        {
            SCOPED_TRACE (testing::Message() << "start + " << step.at << " ms");
            advanceTo (start + step.at);
            // The container's alpha is stored as a byte, so the expected value is rounded the same
            // way.
            EXPECT_NEAR (host.getContainer().getAlpha(), asAlphaByte (step.alpha), 1.0e-6f);
            EXPECT_NEAR (host.getBackdropLevel(), step.backdrop, 1.0e-5f);
            EXPECT_EQ (backdropAlphaOf (host), juce::roundToInt (step.backdrop * 0.55f * 255.0f));
        }
    };

    showConfirm();
    auto* host = top();
    ASSERT_NE (host, nullptr);
    EXPECT_FLOAT_EQ (host->getContainer().getAlpha(), 0.0f);
    // The fade runs on a 16 ms timer, but the tests drive it through advanceTo instead.
    EXPECT_EQ (host->juce::Timer::getTimerInterval(), 16);

    // At 100 ms of 250, p = 0.4, so alpha and backdrop both stand at smooth (0.4); at 250 both
    // reach 1.
    runTimeline (*host, 1000.0, { { 0.0, 0.0f, 0.0f }, { 100.0, smooth (0.4), smooth (0.4) }, { 250.0, 1.0f, 1.0f } });
    // The fade timer stops once the fade-in is complete.
    EXPECT_FALSE (host->juce::Timer::isTimerRunning()) << "no timer while the dialog just sits there";
    EXPECT_EQ (backdropAlphaOf (*host), 140) << "black at 0.55";

    // The fade-out will count from 2000 ms.
    nowMs = 2000.0;
    // A click answers within the click itself: the result is already there, before any settle.
    topContent<YabDialog::ConfirmContent>()->confirmButton.onClick();
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_TRUE (host->isClosing());
    EXPECT_FALSE (host->getContainer().isEnabled()) << "the content takes no more clicks";

    const juce::Component::SafePointer<EmbeddedDialogHost> watch (host);
    // The fade-out is the mirror image, 1 - smooth(p). At 249 ms the host is still there and no
    // fade callback has fired.
    runTimeline (*host, 2000.0, { { 0.0, 1.0f, 1.0f }, { 100.0, 1.0f - smooth (0.4), 1.0f - smooth (0.4) }, { 249.0, 1.0f - smooth (249.0 / 250.0), 1.0f - smooth (249.0 / 250.0) } });
    EXPECT_EQ (*owner->fadeEnds, 0);

    // Reaching 250 ms runs the callback, and the owner removes and deletes the host.
    advanceTo (2250.0);
    EXPECT_EQ (watch, nullptr) << "removed and deleted when the fade-out ends";
    EXPECT_TRUE (owner->overlays.empty());
    EXPECT_EQ (*owner->fadeEnds, 1);
    // Settling shows that the close did not also deliver a second result.
    settle();
    EXPECT_EQ (results, std::vector<int> { 1 });
}

// Closing partway through the fade-in starts the fade-out from where the fade-in had got to.
TEST_F (DialogFixture, ClosingDuringTheFadeInStartsFromWhereItIs)
{
    showConfirm();
    auto* host = top();
    advanceTo (1100.0);
    const auto alphaAt100 = host->getContainer().getAlpha();
    const auto levelAt100 = host->getBackdropLevel();
    ASSERT_NEAR (alphaAt100, asAlphaByte (smooth (0.4)), 1.0e-6f);

    // Escape is consumed even mid-fade-in, and its answer is posted, hence the settle before
    // checking.
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Escape works from the start";
    settle();
    ASSERT_EQ (results, std::vector<int> { 0 });
    ASSERT_TRUE (host->isClosing());

    const auto closeStart = nowMs;
    advanceTo (closeStart + 125.0);
    // The fade-out scales the level the close started from. Halfway through, 1 - smooth (0.5) =
    // 0.5, so both values halve.
    EXPECT_NEAR (host->getContainer().getAlpha(), asAlphaByte (0.5f * alphaAt100), 1.0e-6f);
    EXPECT_NEAR (host->getBackdropLevel(), 0.5f * levelAt100, 1.0e-5f);

    // A second close keeps the first callback and drops its own.
    bool secondCalled = false;
    // A second startClose while one is running neither restarts the fade nor replaces its
    // callback: the first callback fires once and this one never does.
    host->startClose ([&] { secondCalled = true; });
    advanceTo (closeStart + 250.0);
    EXPECT_TRUE (owner->overlays.empty());
    EXPECT_FALSE (secondCalled);
    EXPECT_EQ (*owner->fadeEnds, 1);
}

//==============================================================================
TEST_F (DialogFixture, KeysOfAnOpenDialog)
{
    // One row per key, with whether the content lets plain Return confirm, whether the host
    // consumes the key and which results follow.
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool returnConfirms;
        bool consumed;
        std::vector<int> expected;
    };

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
    const juce::KeyPress ctrlEnter (juce::KeyPress::returnKey, ctrl, 0);

    // Escape always answers 0 and Ctrl+Return always answers 1. Plain Return answers only when the
    // content allows it, and is otherwise passed on, unconsumed. Letters, space and Tab are passed
    // on too.
    const Case cases[] {
        { "Escape", escape, true, true, { 0 } },
        { "Return", enter, true, true, { 1 } },
        { "Ctrl+Return", ctrlEnter, true, true, { 1 } },
        { "a letter", juce::KeyPress ('a', {}, 'a'), true, false, {} },
        { "space", juce::KeyPress (juce::KeyPress::spaceKey), true, false, {} },
        { "Tab", juce::KeyPress (juce::KeyPress::tabKey), true, false, {} },
        { "Escape, content without Return", escape, false, true, { 0 } },
        { "Return, content without Return", enter, false, false, {} },
        { "Ctrl+Return, content without Return", ctrlEnter, false, true, { 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        reset();
        const auto gone = std::make_shared<std::atomic<int>> (0);
        // A fresh ProbeContent per row, with the row's setting for plain Return.
        YabDialog::presentModal (owner.get(), std::make_unique<ProbeContent> (gone, gone, c.returnConfirms), {},
                                 [this] (YabDialog::YabModalContent*, int r) { record (r); });
        // Keys are pressed only once the fade-in has finished; the gating during the fade-in is
        // tested separately.
        advanceBy (250.0);

        EXPECT_EQ (top()->keyPressed (c.key), c.consumed);
        // Key answers are posted, so nothing is recorded until the message loop runs.
        EXPECT_TRUE (results.empty()) << "keys answer on a later turn of the message loop";
        settle();
        EXPECT_EQ (results, c.expected);
        EXPECT_TRUE (resultsOnMessageThread);
    }
}

TEST_F (DialogFixture, ReturnWaitsForTheFadeInEscapeDoesNot)
{
    showConfirm();
    auto* host = top();

    // Up to 249 ms the fade-in is still running, and Return is swallowed without answering, with
    // or without Ctrl.
    for (const auto at : { 0.0, 100.0, 249.0 })
    {
        SCOPED_TRACE (at);
        advanceTo (1000.0 + at);
        EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey))) << "swallowed, not passed on";
        EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    }
    settle();
    // Swallowed Returns were dropped, not queued, so none of them answers after the settle.
    EXPECT_TRUE (results.empty()) << "a held Return from before must not answer the new dialog";

    // At exactly 250 ms the fade-in has ended, and Return answers.
    advanceTo (1250.0);
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    EXPECT_EQ (results, std::vector<int> { 1 });
}

// A Return held down while the dialog opens (the one that answered the dialog before) keeps
// repeating long after the fade-in: none of its repeats answers; a new press after it was let
// go does.
TEST_F (DialogFixture, RepeatsOfAReturnHeldAtOpeningNeverAnswer)
{
    // Stands in for the live key state that the host reads, so a held Return can be faked.
    testing_support::FakeLiveInputState keys;
    keys.state.returnKey = true;

    showConfirm();
    auto* host = top();

    advanceTo (2000.0);
    // The tick is called by hand, so the host samples the fake key state and sees Return still
    // held since the opening.
    host->timerCallback (EmbeddedDialogHost::tickTimerId);
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    EXPECT_TRUE (results.empty());

    // A tick that sees Return released clears the hold, so the next press counts as a new one.
    keys.state.returnKey = false;
    host->timerCallback (EmbeddedDialogHost::tickTimerId);
    keys.state.returnKey = true;
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    EXPECT_EQ (results, std::vector<int> { 1 });
}

TEST_F (DialogFixture, EveryKeyIsSwallowedWhileClosing)
{
    showConfirm();
    advanceBy (250.0);
    auto* host = top();
    // The cancel click answers 0 at once and starts the close.
    topContent<YabDialog::ConfirmContent>()->cancelButton.onClick();
    ASSERT_TRUE (host->isClosing());

    // While closing, every key is consumed, including letters and Tab, which an open dialog passes
    // on.
    for (const auto& key : { juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey),
                             juce::KeyPress ('a', {}, 'a'), juce::KeyPress (juce::KeyPress::tabKey) })
        EXPECT_TRUE (host->keyPressed (key)) << key.getTextDescription();

    settle();
    EXPECT_EQ (results, std::vector<int> { 0 });
}

// Two answers in a row, with exactly one result and one dismissal.
TEST_F (DialogFixture, ActionsThatRaceGiveOneResultTheFirstDelivered)
{
    using Action = std::function<void (DialogFixture&)>;

    const Action clickConfirm = [] (DialogFixture& f) { f.topContent<YabDialog::ConfirmContent>()->confirmButton.onClick(); };
    const Action clickCancel = [] (DialogFixture& f) { f.topContent<YabDialog::ConfirmContent>()->cancelButton.onClick(); };
    const Action pressReturn = [] (DialogFixture& f) { f.top()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); };
    const Action pressEscape = [] (DialogFixture& f) { f.top()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };
    // Copies the host's finish function and calls it from a thread that is joined before the next
    // action runs.
    const auto fromThread = [] (int result) -> Action
    {
        return [result] (DialogFixture& f)
        {
            auto finish = f.top()->finish;
            std::thread ([finish, result] { finish (result); }).join();
        };
    };

    struct Case
    {
        const char* name;
        Action first, second;
        int expected;
    };

    // Clicks answer at once, keys and other threads on a later turn of the message loop.
    const Case cases[] {
        { "confirm click, then Return", clickConfirm, pressReturn, 1 },
        { "Return, then cancel click", pressReturn, clickCancel, 0 },
        { "cancel click, then confirm click", clickCancel, clickConfirm, 0 },
        { "Escape, then Return", pressEscape, pressReturn, 0 },
        { "Return, then Escape", pressReturn, pressEscape, 1 },
        { "another thread, then a click", fromThread (1), clickCancel, 1 },
        { "a click, then another thread", clickCancel, fromThread (1), 0 },
        { "Escape, then another thread", pressEscape, fromThread (1), 1 },
    };

    // Clicks and other threads reach finish at once, while keys reach it only on a later turn of
    // the loop. So the first to call finish wins. In "another thread, then a click" the thread has
    // already called it, and in "Escape, then another thread" Escape's answer is still waiting.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        reset();
        showConfirm();
        advanceBy (250.0);

        c.first (*this);
        c.second (*this);
        settle();

        EXPECT_EQ (results, std::vector<int> { c.expected });
        EXPECT_TRUE (resultsOnMessageThread);
        // Only the winning answer dismissed the host; the loser didn't dismiss it a second time.
        EXPECT_EQ (owner->dismissals, 1);
    }
}

//==============================================================================
TEST (DialogRefusal, ARefusedDialogDestroysItsContentAndLeavesNothingBehind)
{
    // Each row refuses the presentation in a different way, and all must clean up the same way.
    struct Case
    {
        const char* name;
        std::function<void (std::unique_ptr<YabDialog::YabModalContent>, YabDialog::SetupCallback,
                            YabDialog::ResultCallback, PlainOverlayOwner&, juce::Component&)>
            present;
    };

    // The rows are: no owner, a component that is not a ModalOverlayOwner, an owner that drops the
    // pushed host, and a call made off the message thread.
    const Case cases[] {
        { "no editor",
          [] (auto content, auto setup, auto result, auto&, auto&)
          { YabDialog::presentModal (nullptr, std::move (content), std::move (setup), std::move (result)); } },
        { "a component that owns no overlays",
          [] (auto content, auto setup, auto result, auto&, juce::Component& plain)
          { YabDialog::presentModal (&plain, std::move (content), std::move (setup), std::move (result)); } },
        { "an owner that does not take the host",
          [] (auto content, auto setup, auto result, PlainOverlayOwner& owner, auto&)
          {
              owner.refuseOverlays = true;
              YabDialog::presentModal (&owner, std::move (content), std::move (setup), std::move (result));
          } },
        { "another thread",
          [] (auto content, auto setup, auto result, PlainOverlayOwner& owner, auto&)
          {
              // The thread captures by reference and is joined before any of those locals go out
              // of scope.
              std::thread ([&] { YabDialog::presentModal (&owner, std::move (content), std::move (setup), std::move (result)); })
                  .join();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PlainOverlayOwner owner;
        juce::Component plain;
        plain.setSize (512, 528);

        const auto onMessageThread = std::make_shared<std::atomic<int>> (0);
        const auto elsewhere = std::make_shared<std::atomic<int>> (0);
        int setups = 0, results = 0;

        // ProbeContent records which thread destroyed it, and the setup and result callbacks count
        // whether they ran.
        c.present (std::make_unique<ProbeContent> (onMessageThread, elsewhere), [&] (auto*, auto*, auto) { ++setups; },
                   [&] (auto*, int) { ++results; }, owner, plain);
        // Waits until the content has been destroyed, which may happen on a later turn of the loop
        // when it was refused off the message thread.
        pumpUntil ([&] { return onMessageThread->load() + elsewhere->load() > 0; }, 500);

        // Even a content refused on another thread is destroyed on the message thread, exactly
        // once.
        EXPECT_EQ (onMessageThread->load(), 1) << "destroyed, on the message thread";
        EXPECT_EQ (elsewhere->load(), 0);
        EXPECT_EQ (setups, 0);
        EXPECT_EQ (results, 0);
        // Neither parent keeps a child, not even an empty host.
        EXPECT_EQ (owner.getNumChildComponents(), 0) << "no host left intercepting clicks";
        EXPECT_EQ (plain.getNumChildComponents(), 0);
    }

    // No content: nothing at all happens.
    PlainOverlayOwner owner;
    int calls = 0;
    // A null content doesn't run either callback and adds nothing.
    YabDialog::presentModal (&owner, nullptr, [&] (auto*, auto*, auto) { ++calls; }, [&] (auto*, int) { ++calls; });
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (owner.getNumChildComponents(), 0);
}

TEST (DialogRefusal, ShowFunctionsCalledOffTheMessageThreadBuildNothing)
{
    PlainOverlayOwner owner;
    int results = 0;

    // Both show functions are called from a thread that is joined before anything is checked.
    std::thread ([&]
    {
        YabDialog::showConfirmDialog (owner, "Title", "Message", "OK", "Cancel", [&] (int) { ++results; });
        YabDialog::showPresetNameDialog (owner, "Title", "Message", "Name", [&] (int, const juce::String&) { ++results; });
    }).join();

    // Any work they posted gets its chance to run before the checks.
    pumpFor (30);
    EXPECT_EQ (owner.getNumChildComponents(), 0);
    EXPECT_TRUE (owner.overlays.empty());
    EXPECT_EQ (results, 0);

    // And an editor that is no owner gets no dialog either.
    juce::Component plain;
    // A component that is not an owner gets no dialog, even on the message thread.
    YabDialog::showConfirmDialog (plain, "Title", "Message", "OK", "Cancel", [&] (int) { ++results; });
    pumpFor (30);
    EXPECT_EQ (plain.getNumChildComponents(), 0);
    EXPECT_EQ (results, 0);
}

//==============================================================================
TEST_F (DialogFixture, OwnerOrHostGoneMeansNoResultAndNoFadeCallback)
{
    using Action = std::function<void (DialogFixture&)>;

    // Each case runs before, gone and after against a fully open dialog, then moves the clock a
    // second on and settles.
    struct Case
    {
        const char* name;
        Action before; // with the dialog fully open
        Action gone;
        Action after;
    };

    // For cases that need no step in a slot.
    const Action nothing = [] (DialogFixture&) {};
    const Action pressEscape = [] (DialogFixture& f) { f.top()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };
    const Action deleteOwner = [] (DialogFixture& f) { f.owner.reset(); };
    // Removes the host directly, so no dismissal and no fade callback are involved.
    const Action removeHost = [] (DialogFixture& f) { f.owner->removeOverlay (f.top()); };

    // In every case the owner or the host goes away, and then no result arrives and no fade
    // callback fires, even when an answer was already on its way.
    const Case cases[] {
        { "owner deleted while the dialog is up", nothing, deleteOwner, nothing },
        { "owner deleted with a key's answer still on its way", pressEscape, deleteOwner, nothing },
        { "host removed with a key's answer still on its way", pressEscape, removeHost, nothing },
        { "owner deleted, then another thread answers",
          [] (DialogFixture& f) { f.keptFinish = f.top()->finish; }, deleteOwner,
          [] (DialogFixture& f) { std::thread ([finish = f.keptFinish] { finish (1); }).join(); } },
        { "another thread answers, then the owner is deleted before the answer arrives",
          [] (DialogFixture& f) { std::thread ([finish = f.top()->finish] { finish (1); }).join(); }, deleteOwner, nothing },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        reset();
        // A copy of the shared counter, so it can still be read after the owner is deleted.
        const auto fadeEnds = owner->fadeEnds;
        showConfirm();
        advanceBy (250.0);

        c.before (*this);
        c.gone (*this);
        c.after (*this);
        advanceBy (1000.0);
        settle();

        // Answers still on their way when the owner or host went were dropped, not delivered late.
        EXPECT_TRUE (results.empty());
        EXPECT_EQ (*fadeEnds, 0);
        // Drops the kept finish copy before the next case.
        keptFinish = nullptr;
    }
}

// A result delivered before the owner goes stands, but the fade-out that was under way never
// finishes.
TEST_F (DialogFixture, OwnerDeletedWhileTheHostFadesOut)
{
    const auto fadeEnds = owner->fadeEnds;
    showConfirm();
    advanceBy (250.0);
    topContent<YabDialog::ConfirmContent>()->confirmButton.onClick();
    ASSERT_EQ (results, std::vector<int> { 1 });
    // The fade-out is 100 ms into its 250 ms.
    advanceBy (100.0);
    ASSERT_TRUE (top()->isClosing());

    owner.reset();
    advanceBy (1000.0);
    settle();
    // The host was destroyed with the owner, and its fade callback with it.
    EXPECT_EQ (*fadeEnds, 0) << "the fade callback died with the host";
    EXPECT_EQ (results, std::vector<int> { 1 });
}

TEST_F (DialogFixture, AResultThatClosesTheEditorEndsThere)
{
    // The result callback itself deletes the owner, and with it the host that is calling it.
    afterResult = [this] (int) { owner.reset(); };
    showConfirm();
    advanceBy (250.0);
    // Taken before the click, while the owner is still there.
    const auto fadeEnds = owner->fadeEnds;

    // The click's own callback goes with the editor while it runs.
    topContent<YabDialog::ConfirmContent>()->confirmButton.onClick();
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (owner, nullptr);
    settle();
    EXPECT_EQ (*fadeEnds, 0);
}

//==============================================================================
TEST_F (DialogFixture, ADialogOpenedFromAnAnswerTakesTheBackdropWithoutADip)
{
    // The first dialog is fully open with its backdrop at 1.
    showConfirm();
    advanceBy (250.0);
    auto* first = top();

    // The second dialog opens from inside the first one's result callback, while the first is
    // starting to close.
    afterResult = [this] (int) { showConfirm ({}, "Preset deleted."); };
    topContent<YabDialog::ConfirmContent>()->confirmButton.onClick();
    // Cleared so that the second dialog's own answers don't open a third.
    afterResult = nullptr;

    // Both hosts are on the stack: the first fading out, the second fading in.
    ASSERT_EQ (hosts().size(), 2u);
    auto* second = top();
    EXPECT_NE (second, first);
    EXPECT_TRUE (first->isClosing());
    EXPECT_FALSE (first->isDrawingBackdrop());
    EXPECT_TRUE (second->isDrawingBackdrop());
    // The second starts its backdrop at 1, where the first left it, so the darkness does not dip.
    EXPECT_FLOAT_EQ (second->getStartBackdrop(), 1.0f);

    // 21 steps of 16 ms make 336 ms, past both 250 ms fades. Throughout, only the second host
    // draws, at a constant 1.
    for (int step = 0; step <= 20; ++step)
    {
        SCOPED_TRACE (step);
        advanceBy (16.0);
        EXPECT_EQ (drawingHosts(), 1);
        EXPECT_FLOAT_EQ (visibleBackdrop(), 1.0f) << "the darkening stays where it was";
    }

    ASSERT_EQ (hosts().size(), 1u) << "the first host has faded out and left";
    EXPECT_EQ (top(), second);
    EXPECT_NEAR (second->getContainer().getAlpha(), 1.0f, 1.0e-6f);
}

// The second opens 100 ms into the first's fade-out, when the backdrop is at 1 - smooth (0.4).
TEST_F (DialogFixture, ADialogOpenedWhileTheLastFadesOutRisesFromItsLevel)
{
    showConfirm();
    advanceBy (250.0);
    topContent<YabDialog::ConfirmContent>()->cancelButton.onClick();
    auto* first = top();
    advanceBy (100.0);
    const auto b = first->getBackdropLevel();
    ASSERT_NEAR (b, 1.0f - smooth (0.4), 1.0e-5f);

    // The first host is still on the stack, fading out.
    showConfirm ({}, "Something else");
    auto* second = top();
    EXPECT_FALSE (first->isDrawingBackdrop());
    // The new host takes over the backdrop at the level the first had reached and rises from
    // there.
    EXPECT_FLOAT_EQ (second->getBackdropLevel(), b);

    // The level may only rise from step to step until it reaches 1.
    auto previous = b;
    for (int step = 0; step <= 20; ++step)
    {
        SCOPED_TRACE (step);
        advanceBy (16.0);
        EXPECT_EQ (drawingHosts(), 1);
        EXPECT_GE (visibleBackdrop(), previous) << "no dip";
        previous = visibleBackdrop();
    }
    EXPECT_FLOAT_EQ (visibleBackdrop(), 1.0f);
    EXPECT_EQ (hosts().size(), 1u);
}

// Two hosts stacked, both fully open; only the upper one draws the backdrop.
TEST_F (DialogFixture, ClosingTheTopDialogHandsTheBackdropToTheOneBelow)
{
    showConfirm();
    advanceBy (250.0);
    auto* lower = top();
    // The second dialog is pushed over the first, which stays open underneath.
    showConfirm ({}, "On top");
    advanceBy (250.0);
    auto* upper = top();
    ASSERT_NE (upper, lower);
    EXPECT_FALSE (lower->isDrawingBackdrop());
    EXPECT_TRUE (upper->isDrawingBackdrop());

    // Closing the upper host passes the backdrop at once to the lower one, at full level.
    topContent<YabDialog::ConfirmContent>()->confirmButton.onClick();
    EXPECT_TRUE (upper->isClosing());
    EXPECT_FALSE (upper->isDrawingBackdrop());
    EXPECT_TRUE (lower->isDrawingBackdrop());
    EXPECT_FLOAT_EQ (lower->getBackdropLevel(), 1.0f);

    // Watches the upper host to see it deleted once its fade ends.
    const juce::Component::SafePointer<EmbeddedDialogHost> watch (upper);
    for (int step = 0; step <= 20; ++step)
    {
        SCOPED_TRACE (step);
        advanceBy (16.0);
        EXPECT_EQ (drawingHosts(), 1);
        EXPECT_FLOAT_EQ (visibleBackdrop(), 1.0f);
    }
    // After 336 ms the upper host has gone and the lower one is the top again.
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (top(), lower);
    // Only the upper dialog closed, and the lower one stays open.
    EXPECT_FALSE (lower->isClosing());
    EXPECT_EQ (results, std::vector<int> { 1 });

    // The last one closing takes the darkening away with it.
    topContent<YabDialog::ConfirmContent>()->cancelButton.onClick();
    // With no dialog below, the last one fades its own backdrop out: at 125 ms, 1 - smooth (0.5) =
    // 0.5.
    advanceBy (125.0);
    EXPECT_NEAR (visibleBackdrop(), 0.5f, 1.0e-5f);
    advanceBy (125.0);
    EXPECT_TRUE (hosts().empty());
}

//==============================================================================
TEST_F (DialogFixture, NameDialogOpensFocusedWithTheWholeNameSelected)
{
    // On the desktop, the field can really take the focus, and keys can go through the peer.
    owner->addToDesktop (0);
    owner->setVisible (true);
    showName ("User/Crunch");

    auto* content = topContent<YabDialog::PresetNameContent>();
    ASSERT_NE (content, nullptr);
    auto& field = content->nameField;
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    // The whole initial text is selected, 0 to 11, its length, so typing replaces it.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 11));

    // Keys go where the operating system sends them: to the focused field, then up.
    auto* peer = owner->getPeer();
    ASSERT_NE (peer, nullptr);
    // Sends the key through the peer as the operating system would, so it reaches the focused
    // field first.
    peer->handleKeyPress (juce::KeyPress ('B', {}, 'B'));
    EXPECT_EQ (field.getText(), "B") << "typing replaces the selection";
    // B plus "right" makes "Bright", the name expected at the end.
    field.insertTextAtCaret ("right");

    // 100 ms into the fade-in, Return is swallowed without answering, and the field swallows
    // Escape before it reaches the host.
    advanceTo (1100.0);
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    settle();
    EXPECT_TRUE (results.empty()) << "Return waits for the fade-in; Escape in the field does nothing";

    advanceTo (1250.0);
    // Return through the field answers straight away once the fade-in is over, with no settle
    // needed.
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (names, std::vector<juce::String> { "Bright" });
}

// The name comes back exactly as typed, spaces and dots included, for both answers.
TEST_F (DialogFixture, NameDialogReportsTheNameAsTypedAlsoOnCancel)
{
    struct Case
    {
        const char* name;
        std::function<void (YabDialog::PresetNameContent&, EmbeddedDialogHost&)> act;
        int expected;
    };

    // Buttons answer at once, and host keys answer after the settle. Cancel still reports the text
    // that was typed.
    const Case cases[] {
        { "SAVE", [] (auto& c, auto&) { c.confirmButton.onClick(); }, 1 },
        { "CANCEL", [] (auto& c, auto&) { c.cancelButton.onClick(); }, 0 },
        { "Escape with the focus on the host", [] (auto&, auto& h) { h.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, 0 },
        { "Ctrl+Return with the focus on the host",
          [] (auto&, auto& h) { h.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        reset();
        showName ("User/Crunch");
        advanceBy (250.0);
        auto* content = topContent<YabDialog::PresetNameContent>();
        // Leading and trailing spaces are kept, which shows the name is not trimmed on its way
        // out.
        content->nameField.setText ("  my/../name  ");
        c.act (*content, *top());
        settle();

        EXPECT_EQ (results, std::vector<int> { c.expected });
        EXPECT_EQ (names, std::vector<juce::String> { "  my/../name  " });
    }
}

TEST_F (DialogFixture, TheHostTicksItsContent)
{
    // Records the millisecond value passed to each tick.
    struct TickingContent : YabDialog::YabModalContent
    {
        void tick (juce::uint32 nowMs) override { ticks.push_back (nowMs); }
        std::vector<juce::uint32> ticks;
    };

    auto content = std::make_unique<TickingContent>();
    auto* raw = content.get();
    YabDialog::presentModal (owner.get(), std::move (content), {}, {});
    // The tick timer runs every 16 ms from the moment the host appears, on its own timer ID.
    EXPECT_EQ (top()->juce::MultiTimer::getTimerInterval (EmbeddedDialogHost::tickTimerId), 16);

    // Ticks here come from the real message loop, so they carry real millisecond counter values.
    const auto before = juce::Time::getMillisecondCounter();
    pumpUntil ([&] { return raw->ticks.size() >= 2; }, 1000);
    ASSERT_GE (raw->ticks.size(), 2u);
    // The value passed is the millisecond counter of the moment, not the injected fade clock.
    EXPECT_GE (raw->ticks.front(), before);
}

//==============================================================================
// Two threads answer the same dialog at the same moment: one result, on the message thread.
TEST (DialogResultConcurrency, SimultaneousAnswersFromTwoThreadsGiveOneResult)
{
    // Forty rounds, to give thread timing many chances to let two answers through.
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE (round);
        PlainOverlayOwner owner;
        std::vector<int> results;
        bool onMessageThread = true;

        YabDialog::showConfirmDialog (owner, "Title", "Message", "OK", "Cancel",
                                      [&] (int r)
                                      {
                                          results.push_back (r);
                                          onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
                                      });
        // No owner was given a clock here, so this host runs on its own timing.
        auto* host = dynamic_cast<EmbeddedDialogHost*> (owner.overlays.at (0).get());
        ASSERT_NE (host, nullptr);
        // Both threads call the same finish copy.
        const auto finish = host->finish;

        std::atomic<bool> go { false };
        // Each thread spins until go is set, so both call finish as close together as possible.
        auto answer = [&] (int result)
        {
            while (! go.load())
                std::this_thread::yield();
            finish (result);
        };

        // One thread answers 1 and the other 0.
        std::thread a (answer, 1), b (answer, 0);
        // Every other round the message thread joins in with a click of its own.
        go = true;
        // On even rounds a cancel click from the message thread also joins the race.
        if (round % 2 == 0)
            dynamic_cast<YabDialog::ConfirmContent*> (host->getContent())->cancelButton.onClick();
        a.join();
        b.join();

        // Waits for the first result, then pumps another 10 ms so a late second one would be
        // caught.
        pumpUntil ([&] { return ! results.empty(); }, 1000);
        pumpFor (10);
        EXPECT_EQ (results.size(), 1u);
        EXPECT_TRUE (onMessageThread);
    }
}

//==============================================================================
namespace
{
// The dialogs as a user sees them: over the editor's art, with the backdrop fully risen.
struct DialogSnapshotFixture : public DialogFixture
{
    // Loads the background art that the owner paints under the dialogs.
    DialogSnapshotFixture()
    {
        // The image is painted across the owner's whole bounds.
        owner->background = juce::ImageCache::getFromMemory (BinaryData::GLIMOR_BG_png, BinaryData::GLIMOR_BG_pngSize);
    }

    // Runs the fade-in to its end first, so the backdrop is fully risen in the image.
    juce::Image settledSnapshot()
    {
        advanceBy (250.0);
        return snapshotOf (*owner);
    }

    // Snapshot taken before any dialog is shown, to compare pixels against.
    juce::Image plainBackground() { return snapshotOf (*owner); }

    // The fonts stay in place for the fixture's lifetime, across every snapshot.
    YabGlobalLNF::ScopedDefault fonts;
};
} // namespace

TEST_F (DialogSnapshotFixture, ConfirmWithAShortMessage)
{
    // The background is captured before the dialog appears.
    const auto before = plainBackground();
    showConfirm ("Cancel", "Delete the preset \"User/Crunch\"? This cannot be undone.");
    const auto image = settledSnapshot();
    ASSERT_TRUE (writeSnapshot (image, "dialog-confirm"));

    // Outside the card the editor shows through, darkened to 45 %.
    for (const auto& p : { juce::Point<int> (20, 20), juce::Point<int> (256, 500), juce::Point<int> (500, 100) })
    {
        // The three points lie outside the card, at the corners and the bottom.
        const auto under = before.getPixelAt (p.x, p.y);
        const auto over = image.getPixelAt (p.x, p.y);
        // Only red and green are compared, each within 2 of the level the 0.55 backdrop leaves.
        EXPECT_NEAR (over.getRed(), under.getRed() * 0.45f, 2.0f);
        EXPECT_NEAR (over.getGreen(), under.getGreen() * 0.45f, 2.0f);
    }
}

TEST_F (DialogSnapshotFixture, ConfirmWithAMessageThatScrolls)
{
    // Eighteen lines overflow the message room, which forces the 360 px height and the scroll bar.
    juce::StringArray lines;
    for (int i = 1; i <= 18; ++i)
        lines.add ("Preset " + juce::String (i) + " could not be copied into the user folder.");
    showConfirm ({}, lines.joinIntoString ("\n"));

    auto* content = topContent<YabDialog::ConfirmContent>();
    // The dialog stops at its maximum height, and the message scrolls.
    ASSERT_EQ (content->getHeight(), 360);
    ASSERT_TRUE (content->messageLabel.getScrollBar().isVisible());
    ASSERT_TRUE (writeSnapshot (settledSnapshot(), "dialog-confirm-scrolling"));
}

TEST_F (DialogSnapshotFixture, PresetName)
{
    // The name field only takes focus with the owner on the desktop, so the snapshot shows the
    // focused field.
    owner->addToDesktop (0);
    owner->setVisible (true);
    showName ("User/Crunch");
    ASSERT_TRUE (writeSnapshot (settledSnapshot(), "dialog-preset-name"));
}
