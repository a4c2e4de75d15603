// Heap allocations on the audio thread, counted by replacing the global allocation functions.
// A binary of its own, since the replacement covers the whole program.
#include "processor/GlimorTambriloAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
thread_local bool countingThisThread = false;
std::atomic<int> allocationsCounted { 0 };

void* allocate (std::size_t size)
{
    if (countingThisThread)
        ++allocationsCounted;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

struct ScopedCount
{
    ScopedCount()  { countingThisThread = true; }
    ~ScopedCount() { countingThisThread = false; }
};
} // namespace

void* operator new (std::size_t size)                                  { return allocate (size); }
void* operator new[] (std::size_t size)                                { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept  { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept                                { std::free (p); }
void operator delete[] (void* p) noexcept                              { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                 { std::free (p); }

namespace
{
void setParameter (GlimorTambriloAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void runOneSecond (GlimorTambriloAudioProcessor& p, int channels)
{
    constexpr int blockSize = 480;
    p.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (channels, 1300);
    juce::MidiBuffer midi;
    juce::Random random (3);

    const auto fill = [&]
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    };

    // Warm-up outside the count: the first block may touch lazily made framework objects.
    fill();
    p.processBlock (buffer, midi);

    const char* ids[] { ParamIds::ts9DriveKnob, ParamIds::hpfHz, ParamIds::lpfHz, ParamIds::inputGain,
                        ParamIds::limiterButton, ParamIds::channelMode, ParamIds::msDelayForPhase,
                        ParamIds::wetPolarity, ParamIds::bypassOn, ParamIds::filterButton, ParamIds::globalMix };
    const float values[][2] { { 2.0f, 9.0f }, { 0.0f, 400.0f }, { 20001.0f, 3000.0f }, { -6.0f, 12.0f },
                              { 0.0f, 2.0f }, { 0.0f, 1.0f }, { 0.0f, 5.5f }, { 0.0f, 1.0f }, { 0.0f, 1.0f },
                              { 0.0f, 1.0f }, { 100.0f, 60.0f } };

    allocationsCounted = 0;
    for (int block = 0; block < 48000 / blockSize; ++block)
    {
        fill();

        // Now and then a sample near the float limit overflows the filters: the recovery must
        // not allocate either.
        if (block % 13 == 7)
            buffer.setSample (0, 100, std::numeric_limits<float>::max());

        const auto which = block % 11;
        setParameter (p, ids[which], values[which][(block / 11) % 2]);

        // Every fifth block is longer than prepared and is split into pieces.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, 0,
                                       block % 5 == 0 ? 1300 : blockSize);
        const ScopedCount count;
        p.processBlock (view, midi);
    }
}

TEST (AudioThreadAllocation, NoneWhileProcessingStereo)
{
    GlimorTambriloAudioProcessor p;
    runOneSecond (p, 2);
    EXPECT_EQ (allocationsCounted.load(), 0);
}

TEST (AudioThreadAllocation, NoneWhileProcessingMono)
{
    GlimorTambriloAudioProcessor p;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (layout));
    runOneSecond (p, 1);
    EXPECT_EQ (allocationsCounted.load(), 0);
}

TEST (AudioThreadAllocation, TheCounterSeesAllocations)
{
    allocationsCounted = 0;
    {
        const ScopedCount count;
        auto* leak = new int (3);
        delete leak;
    }
    EXPECT_EQ (allocationsCounted.load(), 1);
}
} // namespace
