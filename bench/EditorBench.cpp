// What the editor costs on the message thread: building it, painting the whole window at 100 %
// and at 200 % (the wrapper's transform makes every child paint at twice the pixels), and one
// 16 ms timer tick while nothing changes.
#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/editor/GlimorTambriloAudioProcessorEditor.h"

#include "TemporaryHomeMain.h"

#include <benchmark/benchmark.h>

namespace
{
struct Fixture
{
    Fixture()
    {
        processor.prepareToPlay (48000.0, 512);
    }

    GlimorTambriloAudioProcessor processor;
};

void EditorConstruction (benchmark::State& state)
{
    Fixture f;

    for (auto _ : state)
    {
        auto editor = std::make_unique<GlimorTambriloAudioProcessorEditor> (f.processor);
        benchmark::DoNotOptimize (editor.get());
        editor.reset();
    }
}

// Everything painted into an image of the window's size at the given scale, as the renderer
// does for one full frame.
void FullRepaint (benchmark::State& state)
{
    Fixture f;
    GlimorTambriloAudioProcessorEditor editor (f.processor);
    const auto scale = (float) state.range (0) / 100.0f;

    juce::Image frame (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                       juce::roundToInt ((float) editor.getHeight() * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    state.counters["pixels"] = (double) frame.getWidth() * frame.getHeight();
}

void QuietTimerTick (benchmark::State& state)
{
    Fixture f;
    GlimorTambriloAudioProcessorEditor editor (f.processor);
    juce::uint32 now = juce::Time::getMillisecondCounter();
    editor.setClock ([&now] { return now; });

    for (int i = 0; i < 100; ++i)
    {
        now += 16;
        editor.timerCallback();
    }

    for (auto _ : state)
    {
        now += 16;
        editor.timerCallback();
    }
}
} // namespace

BENCHMARK (EditorConstruction)->Unit (benchmark::kMillisecond);
BENCHMARK (FullRepaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (QuietTimerTick)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    return runBenchmarksInTemporaryHome (argc, argv);
}
