// What a host pays to create and destroy one instance of the built VST3 bundle, through the
// framework's own VST3 hosting, as a DAW does when it loads a project or scans plug-ins.
#include <juce_audio_processors/juce_audio_processors.h>

#include "TemporaryHomeMain.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

namespace
{
// The built bundle, or another one named by TAMBRILO_BENCH_BUNDLE (to compare two builds).
juce::String bundlePath()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TAMBRILO_BENCH_BUNDLE", {});
    return fromEnvironment.isNotEmpty() ? fromEnvironment : juce::String (TAMBRILO_VST3_BUNDLE);
}

struct Bundle
{
    Bundle()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundlePath());
        if (types.size() == 1)
            description = *types[0];
    }

    // The framework's hosting unloads the module with its last instance; most hosts keep it.
    void* keepModuleLoaded()
    {
        const auto bundle = juce::File (bundlePath());
        const auto library = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        return dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    }

    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        return format.createInstanceFromDescription (description, 48000.0, 512, error);
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

Bundle& getBundle()
{
    static Bundle bundle;
    return bundle;
}

// The first instance of a process also loads the module and builds what it keeps for the
// whole process (typefaces, factory presets on disk); this is the cost of every later one.
// The module stays loaded throughout, as most hosts keep it (the framework's hosting would
// unload it with its last instance). Arg 1: no other instance lives, as when a host scans or
// loads a single insert. Arg 2: another instance stays alive, as in a project with the plug-in
// on several tracks.
void CreateAndDestroyInstance (benchmark::State& state)
{
    auto& bundle = getBundle();
    if (bundle.description.name.isEmpty())
    {
        state.SkipWithError ("no plug-in in the bundle");
        return;
    }

    static void* const module = bundle.keepModuleLoaded();
    if (module == nullptr)
    {
        state.SkipWithError ("could not keep the module loaded");
        return;
    }

    auto warmUp = bundle.create();
    if (state.range (0) != 2)
        warmUp.reset();

    for (auto _ : state)
    {
        auto instance = bundle.create();
        benchmark::DoNotOptimize (instance.get());
        instance.reset();
    }
}
} // namespace

BENCHMARK (CreateAndDestroyInstance)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true)
    ->MinTime (1.0);

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryHome (argc, argv);
}
