// A host's threads at once: the message thread works the A/B slots and the project state while
// the audio thread automates parameters and processes blocks. Run under ThreadSanitizer in CI.
#include "StateTestHelpers.h"

#include <random>

namespace
{
using testing_support::ProcessorFixture;

struct StateConcurrency : public ProcessorFixture
{
    void runAudioThread()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        std::mt19937 rng (99);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto& parameters = p.getParameters();

        while (! done.load())
        {
            // Host automation arrives on the audio thread, before the block it belongs to.
            for (int k = 0; k < 3; ++k)
                parameters[(int) (rng() % (unsigned) parameters.size())]->setValueNotifyingHost (unit (rng));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.01f * (float) i));

            {
                const juce::ScopedLock lock (p.getCallbackLock());
                p.processBlock (buffer, midi);
            }

            ++blocks;
        }
    }

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
};
} // namespace

TEST_F (StateConcurrency, SlotsAndStateOnTheMessageThreadWhileTheAudioThreadAutomatesAndProcesses)
{
    p.setPlayConfigDetails (2, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (p.resetSlotToDefaults (1));

    std::thread audio ([this] { runAudioThread(); });

    // Another thread takes the locks in the allowed order (slot blobs, then the tree inside the
    // snapshot), as a first prepareToPlay does; any operation taking them the other way round
    // would sooner or later deadlock here.
    std::thread snapshots ([this]
    {
        juce::MemoryBlock blob;
        while (! done.load())
        {
            {
                const juce::SpinLock::ScopedLockType lock (p.slotBlobLock);
                p.snapshotLiveState (blob);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    juce::MemoryBlock state;
    for (int i = 0; i < 400; ++i)
    {
        switch (i % 8)
        {
            case 0:  p.switchToSlotB(); break;
            case 1:  p.switchToSlotA(); break;
            case 2:  p.copySlot (i % 3 == 0 ? 0 : 1, i % 3 == 0 ? 1 : 0); break;
            case 3:  p.resetSlotToDefaults ((i / 8) % 2); break;
            case 4:  p.getStateInformation (state); break;
            case 5:  restore (state); break;
            case 6:  p.captureSlotBaseline (p.getActiveSlot()); break;
            default: p.setSlotPresetName (i % 2, "User/Loop " + juce::String (i)); break;
        }

        // Let the poller and the timers run as a host's message loop would.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    done = true;
    audio.join();
    snapshots.join();
    p.releaseResources();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_FALSE (p.stateLoading.load());
    EXPECT_FALSE (p.slotTrackingSuspended.load());

    juce::ValueTree tree;
    EXPECT_TRUE (p.getSlotTree (0, tree));
    EXPECT_TRUE (p.getSlotTree (1, tree));

    // Once the threads are quiet, the modified state agrees with a full recomputation.
    p.handleAsyncUpdate();
    const auto active = p.getActiveSlot();
    const auto mask = p.slotModifiedMask[active].load();
    p.refreshSlotModified (active);
    EXPECT_EQ (p.slotModifiedMask[active].load(), mask);
    EXPECT_EQ (p.slotDirty[active].load(), mask != 0);
}
