// Heap allocations on the audio thread, counted by replacing the global allocation functions
// and the C library's (the framework's own containers take their memory with malloc). A binary
// of its own, since the replacement covers the whole program.
#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/editor/GlimorTambriloAudioProcessorEditor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
thread_local bool countingThisThread = false;
std::atomic<int> allocationsCounted { 0 };

void countIfWatched() noexcept
{
    if (countingThisThread)
        ++allocationsCounted;
}

struct ScopedCount
{
    ScopedCount()  { countingThisThread = true; }
    ~ScopedCount() { countingThisThread = false; }
};
} // namespace

// A sanitizer build owns the heap itself and cannot have it replaced: it reports every
// allocation to a hook instead, operator new and the C library's alike.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define TAMBRILO_SANITIZER_OWNS_HEAP 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define TAMBRILO_SANITIZER_OWNS_HEAP 1
#endif

#if defined(TAMBRILO_SANITIZER_OWNS_HEAP)
#include <sanitizer/allocator_interface.h>

namespace
{
void onAllocation (const volatile void*, std::size_t) { countIfWatched(); }
void onRelease (const volatile void*) {}
[[maybe_unused]] const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease) != 0;
} // namespace
#else
namespace
{
extern "C" void* __libc_malloc (std::size_t);

void* allocate (std::size_t size)
{
    if (countingThisThread)
        ++allocationsCounted;

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    countIfWatched();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countIfWatched();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    countIfWatched();
    return __libc_realloc (p, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countIfWatched();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    countIfWatched();
    *out = __libc_memalign (alignment, size);
    return *out != nullptr ? 0 : ENOMEM;
}
}

void* operator new (std::size_t size)                                  { return allocate (size); }
void* operator new[] (std::size_t size)                                { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept  { return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept                                { std::free (p); }
void operator delete[] (void* p) noexcept                              { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                 { std::free (p); }
#endif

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

// The editor's 16 ms tick while nothing changes: meters at rest, no parameter moving.
TEST (EditorQuietTick, AllocatesNothing)
{
    const testing_support::ScopedTempHome home;
    GlimorTambriloAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    GlimorTambriloAudioProcessorEditor editor (p);

    juce::uint32 now = juce::Time::getMillisecondCounter();
    editor.setClock ([&now] { return now; });
    editor.addToDesktop (0);
    editor.setVisible (true);

    // Let every first-time fade and lazily made object settle.
    for (int tick = 0; tick < 100; ++tick)
    {
        now += 16;
        editor.timerCallback();
    }
    testing_support::pumpFor (50);

    allocationsCounted = 0;
    for (int tick = 0; tick < 200; ++tick)
    {
        now += 16;
        const ScopedCount count;
        editor.timerCallback();
    }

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

    // The framework's containers, through the C library.
    allocationsCounted = 0;
    {
        const ScopedCount count;
        juce::Array<int> numbers;
        numbers.add (1);
    }
    EXPECT_EQ (allocationsCounted.load(), 1);
}
} // namespace
