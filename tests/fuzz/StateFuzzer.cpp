// Feeds arbitrary bytes to setStateInformation, as a damaged or hostile project would.
#include "processor/GlimorTambriloAudioProcessor.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// Nothing the processor writes (its preset folders) may reach a real home folder.
struct TemporaryHome
{
    TemporaryHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    juce::File folder { juce::File::createTempFile ("tambrilo-fuzz-home") };
};

struct Instances
{
    TemporaryHome home;   // first: set before any processor exists
    juce::ScopedJuceInitialiser_GUI juce;
    GlimorTambriloAudioProcessor processor, witness;
};

Instances* instances = nullptr;

void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept for the whole run: building an instance costs more than reading a state.
    instances = new Instances();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& p = instances->processor;

    juce::MemoryBlock before;
    p.getStateInformation (before);

    p.setStateInformation (data, (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max()));

    check (! p.stateLoading.load() && ! p.slotTrackingSuspended.load());

    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto normalised = parameter->getValue();
        check (normalised >= 0.0f && normalised <= 1.0f);

        const auto real = ranged->convertFrom0to1 (normalised);
        check (real >= ranged->getNormalisableRange().start && real <= ranged->getNormalisableRange().end);
    }

    // Either nothing changed, or the new state is whole: it survives a save and restore as it is.
    juce::MemoryBlock after;
    p.getStateInformation (after);

    if (after != before)
    {
        instances->witness.setStateInformation (after.getData(), (int) after.getSize());
        juce::MemoryBlock again;
        instances->witness.getStateInformation (again);
        check (again == after);
    }

    return 0;
}
