// The processor's frame: identity, programs, bus layouts, the fresh parameter state, the
// message-thread hop and the editor factory.
#include "processor/GlimorTambriloAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using testing_support::pumpFor;
using testing_support::pumpUntil;

namespace
{
// Counts change messages and records whether every one arrived on the message thread;
// onMessageThread stays false once any call came from elsewhere.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    int calls = 0;
    bool onMessageThread = true;
};

// The processor never triggers its own AsyncUpdater; the cast reaches the private base to check it.
bool hasOwnUpdatePending (GlimorTambriloAudioProcessor& p)
{
    return ((juce::AsyncUpdater&) p).isUpdatePending();
}

// Lets construction-time work (a first UI refresh, for one) run its course.
void settle (GlimorTambriloAudioProcessor& p)
{
    // Waits until the poller, the UI refresh flag and the parameter flag are all clear, then pumps
    // 30 ms more so anything posted on the way is delivered too.
    pumpUntil ([&p] { return ! p.poller.pending && ! p.uiRefreshRequested && ! p.parametersChanged; });
    pumpFor (30);
}

// Runs a function on a thread of its own, as host automation on the audio thread would.
template <typename Fn>
void runOnOtherThread (Fn&& fn)
{
    std::thread thread (std::forward<Fn> (fn));
    // Joining before returning means every flag the function set is visible to the test's next
    // check.
    thread.join();
}
} // namespace

TEST (ProcessorFrame, IdentityProgramsAndMidi)
{
    GlimorTambriloAudioProcessor p;
    EXPECT_EQ (p.getName(), "TAMBRILO");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    // No host bypass parameter is exposed; bypassOn is an ordinary parameter among the defaults
    // checked below.
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    p.setCurrentProgram (0);
    // The single program ignores selection and renaming: it stays program 0 named Default.
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST (ProcessorFrame, FreshInstanceHoldsTheDefaultSettings)
{
    GlimorTambriloAudioProcessor p;

    EXPECT_EQ (p.parameters.state.getType().toString(), "TAMBRILOParamsV3_RESET");
    // The embedded Default preset is loaded with its root properties as written, so the marker may be text.
    EXPECT_TRUE (p.parameters.state.hasProperty ("filterOffSentinelsVersion"));
    EXPECT_EQ ((int) p.parameters.state.getProperty ("filterOffSentinelsVersion"), 1);
    EXPECT_EQ (p.parameters.undoManager, nullptr);

    struct Value { const char* id; float value; };
    // Each parameter's default in its own units, as read from the raw atomic; hpfHz 0 and lpfHz
    // 20001 are the values the engine treats as filters switched off.
    const Value defaults[] = {
        { "bypassOn", 0 }, { "inputGain", 0 }, { "outputGain", 0 }, { "ts9DriveKnob", 5 }, { "ts9ToneKnob", 5 },
        { "ts9BiteKnob", 0 }, { "ts9LevelKnob", 0 }, { "limiterButton", 0 }, { "channelMode", 0 }, { "hpfHz", 0 },
        { "lpfHz", 20001 }, { "filterButton", 0 }, { "wetPolarity", 0 }, { "msDelayForPhase", 0 }, { "globalMix", 100 },
    };
    for (const auto& d : defaults)
    {
        SCOPED_TRACE (d.id);
        auto* raw = p.parameters.getRawParameterValue (d.id);
        ASSERT_NE (raw, nullptr);
        EXPECT_EQ (raw->load(), d.value);
    }

    // A fresh instance starts on state A with the lowest shortcut bit set, and with none of the
    // change, refresh, loading or suspended flags raised.
    EXPECT_TRUE (p.isStateA);
    EXPECT_EQ (p.uiShortcutsState.load() & 1u, 1u);
    EXPECT_FALSE (p.parametersChanged);
    EXPECT_FALSE (p.uiRefreshRequested);
    EXPECT_FALSE (p.stateLoading);
    EXPECT_FALSE (p.slotTrackingSuspended);
}

// The audio thread and the slot tracking index these; their order is fixed.
TEST (ProcessorFrame, CachesRawValuesAndTrackedParametersInTheirOrder)
{
    GlimorTambriloAudioProcessor p;

    const char* rawOrder[] = { "inputGain", "ts9DriveKnob", "ts9ToneKnob", "ts9LevelKnob", "outputGain",
                               "bypassOn", "ts9BiteKnob", "limiterButton", "channelMode", "filterButton",
                               "hpfHz", "lpfHz", "wetPolarity", "msDelayForPhase", "globalMix" };
    // rawParameterValues must hold the very atomic pointers the tree hands out, one per parameter,
    // in this order.
    ASSERT_EQ (p.rawParameterValues.size(), std::size (rawOrder));
    for (size_t i = 0; i < std::size (rawOrder); ++i)
        EXPECT_EQ (p.rawParameterValues[i], p.parameters.getRawParameterValue (rawOrder[i])) << rawOrder[i];

    const char* tracked[] = { "inputGain", "outputGain", "ts9DriveKnob", "ts9LevelKnob", "ts9ToneKnob",
                              "ts9BiteKnob", "limiterButton", "filterButton", "hpfHz", "lpfHz", "wetPolarity",
                              "msDelayForPhase", "globalMix", "channelMode" };
    // The tracked list has 14 entries, one fewer than the raw list: bypassOn is not tracked, and
    // the order differs from the raw order.
    ASSERT_EQ (std::size (p.trackedParameterIds), std::size (tracked));
    for (size_t i = 0; i < std::size (tracked); ++i)
    {
        EXPECT_EQ (p.trackedParameterIds[i], tracked[i]);
        EXPECT_EQ (p.trackedParameters[i], p.parameters.getParameter (tracked[i])) << tracked[i];
    }
}

TEST (ProcessorFrame, AcceptsOnlyEqualMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { const char* name; std::vector<Set> in, out; bool accepted; };
    // Only one input and one output bus, both mono or both stereo, are accepted; two discrete
    // channels differ from stereo despite the equal count, and missing buses, disabled buses and
    // surround sets are refused.
    const Case cases[] = {
        { "mono/mono", { Set::mono() }, { Set::mono() }, true },
        { "stereo/stereo", { Set::stereo() }, { Set::stereo() }, true },
        { "mono/stereo", { Set::mono() }, { Set::stereo() }, false },
        { "stereo/mono", { Set::stereo() }, { Set::mono() }, false },
        { "no input bus", {}, { Set::stereo() }, false },
        { "disabled input", { Set::disabled() }, { Set::stereo() }, false },
        { "disabled both", { Set::disabled() }, { Set::disabled() }, false },
        { "no output bus", { Set::stereo() }, {}, false },
        { "two discrete/stereo", { Set::discreteChannels (2) }, { Set::stereo() }, false },
        { "LCR/LCR", { Set::createLCR() }, { Set::createLCR() }, false },
        { "quadraphonic", { Set::quadraphonic() }, { Set::quadraphonic() }, false },
        { "5.1/5.1", { Set::create5point1() }, { Set::create5point1() }, false },
    };

    GlimorTambriloAudioProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& set : c.in)
            layout.inputBuses.add (set);
        for (const auto& set : c.out)
            layout.outputBuses.add (set);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), c.accepted);
    }

    // The host's way in: a mono layout can be applied and the default stereo one restored.
    EXPECT_TRUE (p.setBusesLayout ({ { Set::mono() }, { Set::mono() } }));
    EXPECT_EQ (p.getTotalNumInputChannels(), 1);
    // A refused layout leaves the mono one applied, so the output still has one channel.
    EXPECT_FALSE (p.setBusesLayout ({ { Set::mono() }, { Set::stereo() } }));
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
    EXPECT_TRUE (p.setBusesLayout ({ { Set::stereo() }, { Set::stereo() } }));
}

// The hop to the message thread, watched with the poller's timer stopped: while it is stopped,
// only a posted message could run the update.
class MessageThreadHop : public ::testing::Test
{
protected:
    // The listener is attached before settle so construction-time change messages are drained,
    // then its count is reset; the poller's timer is stopped last, so from here on nothing carries
    // a change to the message thread until a test restarts it.
    void SetUp() override
    {
        p.addChangeListener (&listener);
        settle (p);
        listener.calls = 0;
        p.poller.stopTimer();
    }

    void TearDown() override { p.removeChangeListener (&listener); }

    GlimorTambriloAudioProcessor p;
    ChangeCounter listener;
};

// A change on another thread only sets flags; the poller's timer carries it to the message thread.
TEST_F (MessageThreadHop, ParameterChangeOnAnotherThreadReachesTheMessageThreadThroughThePoller)
{
    // setValueNotifyingHost runs on a thread that is not the message thread, where the processor
    // may only set flags.
    runOnOtherThread ([this] { p.parameters.getParameter ("ts9DriveKnob")->setValueNotifyingHost (0.8f); });

    EXPECT_TRUE (p.parametersChanged);
    EXPECT_TRUE (p.poller.pending);
    EXPECT_FALSE (hasOwnUpdatePending (p));

    // With the timer stopped, 60 ms of message pumping must leave both flags raised and deliver no
    // change message.
    pumpFor (60);
    EXPECT_TRUE (p.parametersChanged) << "something other than the poller ran the update";
    EXPECT_TRUE (p.poller.pending);
    EXPECT_EQ (listener.calls, 0) << "a change message was posted from the changing thread";

    // Restarting the poller at 16 ms lets its callback clear both flags and send the change from
    // the message thread.
    p.poller.startTimer (16);
    EXPECT_TRUE (pumpUntil ([this] { return ! p.parametersChanged && ! p.poller.pending; }));
    EXPECT_FALSE (hasOwnUpdatePending (p));
    EXPECT_TRUE (listener.onMessageThread);
}

TEST_F (MessageThreadHop, UiRefreshFromAnotherThreadArrivesAsOneChangeMessage)
{
    runOnOtherThread ([this] { p.requestUiRefresh(); });
    EXPECT_TRUE (p.uiRefreshRequested);
    EXPECT_TRUE (p.poller.pending);
    pumpFor (60);
    EXPECT_EQ (listener.calls, 0);

    p.poller.startTimer (16);
    EXPECT_TRUE (pumpUntil ([this] { return listener.calls > 0; }));
    pumpFor (40);
    // Only one change message arrives for the refresh, even after a further 40 ms.
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_FALSE (p.uiRefreshRequested);
    EXPECT_FALSE (p.poller.pending);
}

TEST_F (MessageThreadHop, AsyncUpdateWithNothingFlaggedDoesNothing)
{
    // With no flag raised, handleAsyncUpdate must send no change, leave slot 0 clean and keep its
    // modified mask as it was.
    const auto mask = p.slotModifiedMask[0].load();
    p.handleAsyncUpdate();
    pumpFor (40);

    EXPECT_EQ (listener.calls, 0);
    EXPECT_FALSE (p.parametersChanged);
    EXPECT_FALSE (p.uiRefreshRequested);
    EXPECT_FALSE (p.slotDirty[0]);
    EXPECT_EQ (p.slotModifiedMask[0].load(), mask);
}

TEST_F (MessageThreadHop, UiRefreshWithoutAListenerIsDropped)
{
    // With no listener attached, the refresh request is cleared rather than kept for later.
    p.removeChangeListener (&listener);
    p.requestUiRefresh();
    p.handleAsyncUpdate();
    EXPECT_FALSE (p.uiRefreshRequested);

    // Nothing was queued for a listener that comes later.
    p.addChangeListener (&listener);
    pumpFor (60);
    EXPECT_EQ (listener.calls, 0);
}

TEST (ProcessorFrame, EditorCanBeCreatedAgainAfterTheLastOneIsDeleted)
{
    GlimorTambriloAudioProcessor p;

    // As a host does it: the framework's factory, which records the active editor.
    std::unique_ptr<juce::AudioProcessorEditor> first (p.createEditorIfNeeded());
    // createEditorIfNeeded records the editor as the active one; deleting it clears that record,
    // and a later call builds a new editor.
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getAudioProcessor(), &p);
    EXPECT_EQ (p.getActiveEditor(), first.get());
    first.reset();
    EXPECT_EQ (p.getActiveEditor(), nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> second (p.createEditorIfNeeded());
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getAudioProcessor(), &p);
    EXPECT_EQ (p.getActiveEditor(), second.get());
    // While an editor is active, asking again returns that editor instead of building another.
    EXPECT_EQ (p.createEditorIfNeeded(), second.get());
    second.reset();
    // Pumps messages so anything the deleted editor left queued is handled while the processor
    // still exists.
    pumpFor (20);
}
