#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The main of the benchmarks that build instances: the framework initialised for the whole run,
// and HOME in a fresh folder, so the preset folders the instances write stay out of the real one.
inline int runBenchmarksInTemporaryHome (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("tambrilo-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return result;
}
