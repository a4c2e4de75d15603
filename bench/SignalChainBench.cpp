// Cost of the overdrive chain per stereo sample at 48 kHz, beside a plain framework overdrive
// measured in the same run, so that figures compare across machines as ratios.
#include "processor/GlimorTambriloAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
// One second of input at this rate is 48000 samples per channel, the span the blocks cycle
// through.
constexpr double sampleRate = 48000.0;
constexpr int secondsOfInput = 1;

// The id must name a parameter in the processor's tree; the plain value is mapped into that
// parameter's 0..1 range before it is set.
void setParameter (GlimorTambriloAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::AudioBuffer<float> makeInput (int channels)
{
    // A fixed seed, so every run and every case processes the same audio.
    juce::Random random (1);
    // A sine of 0.05 radians per sample, offset in phase by the channel index, plus noise within
    // ±0.05, so the peak stays under 0.55.
    juce::AudioBuffer<float> buffer (channels, (int) sampleRate * secondsOfInput);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.5f * (float) std::sin (0.05 * i + c) + 0.1f * (random.nextFloat() - 0.5f));
    return buffer;
}

void reportCounters (benchmark::State& state, int samplesPerIteration)
{
    // Samples per channel processed over the whole run: iterations times the block size.
    const auto samples = (double) state.iterations() * samplesPerIteration;
    // The rate divides by elapsed seconds and the inversion flips it, giving seconds × 1e9 /
    // samples, i.e. nanoseconds per sample.
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate
                                                                              | benchmark::Counter::kInvert);
    // Seconds of audio processed per second of wall time: 10 s of audio in 0.01 s reads as 1000x.
    state.counters["realtime_x"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

enum class Moving { nothing, drive, cutoffs, driveLane };

// A host's automation lane on Drive: a new value every block, down from 8 to 2 and back up over one
// second of audio, so the ramps never settle.
float driveLaneValue (int position)
{
    // Phase runs 0..1 across the input; at position 12000, phase is 0.25 and Drive is 2 + 6 × 0.5
    // = 5.
    const auto phase = (float) position / (float) (sampleRate * secondsOfInput);
    return 2.0f + 6.0f * std::abs (1.0f - 2.0f * phase);
}

// Processes one block per iteration, cycling through a second of input (copied per block so
// every block sees fresh audio rather than its own output).
void runProcessor (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> settings,
                   Moving moving = Moving::nothing, bool mono = false)
{
    // The block size comes from the benchmark's Arg.
    const auto blockSize = (int) state.range (0);
    const int channels = mono ? 1 : 2;

    GlimorTambriloAudioProcessor p;
    // A mono case sets a one-channel layout on both buses before any parameter is set or the
    // processor is prepared.
    if (mono)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        p.setBusesLayout (layout);
    }

    for (const auto& [id, value] : settings)
        setParameter (p, id, value);
    p.prepareToPlay (sampleRate, blockSize);

    const auto input = makeInput (channels);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    int position = 0, count = 0;

    for (auto _ : state)
    {
        // Drive alternates between 6 and 6.5 every block, so it never holds still.
        if (moving == Moving::drive)
            setParameter (p, ParamIds::ts9DriveKnob, (count & 1) ? 6.0f : 6.5f);
        else if (moving == Moving::cutoffs)
        {
            // A 400-block sweep: the high-pass rises from 20 to 620 Hz and the low-pass falls from
            // 18000 to 3000 Hz, then both jump back.
            const auto phase = (float) (count % 400) / 400.0f;
            setParameter (p, ParamIds::hpfHz, 20.0f + 600.0f * phase);
            setParameter (p, ParamIds::lpfHz, 18000.0f - 15000.0f * phase);
        }
        ++count;

        // With 512-sample blocks, 93 blocks fit (47616 samples) and the last 384 samples are never
        // used; with 64, exactly 750 blocks fit.
        if (position + blockSize > input.getNumSamples())
            position = 0;
        // Read after the wrap, so the lane value matches the audio this block copies.
        if (moving == Moving::driveLane)
            setParameter (p, ParamIds::ts9DriveKnob, driveLaneValue (position));
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, input, c, position, blockSize);
        position += blockSize;

        p.processBlock (block, midi);
        // Reading the output and clobbering memory keeps the processing from being optimised away.
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportCounters (state, blockSize);
}

//==============================================================================
// The reference line: a plain framework overdrive (gain, tanh shaper, 5 Hz high-pass, gain).
void JuceChainReference (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    using HighPass = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    juce::dsp::ProcessorChain<juce::dsp::Gain<float>, juce::dsp::WaveShaper<float, float (*) (float)>, HighPass,
                              juce::dsp::Gain<float>> chain;

    chain.get<0>().setGainDecibels (18.0f);
    // The capture-less lambda converts to the plain function pointer the shaper's type names.
    chain.get<1>().functionToUse = [] (float x) { return std::tanh (x); };
    *chain.get<2>().state = *juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, 5.0f);
    chain.get<3>().setGainDecibels (-12.0f);
    // Two channels, matching the stereo input; the high-pass duplicator gives each channel its own
    // filter state.
    chain.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

    const auto input = makeInput (2);
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > input.getNumSamples())
            position = 0;
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, position, blockSize);
        position += blockSize;

        // The block views the buffer's channels, so the chain processes the copied audio in place.
        juce::dsp::AudioBlock<float> audio (block);
        chain.process (juce::dsp::ProcessContextReplacing<float> (audio));
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportCounters (state, blockSize);
}

void FastPathDrive0 (benchmark::State& s)  { runProcessor (s, { { ParamIds::ts9DriveKnob, 0.0f } }); }
void FastPathDrive5 (benchmark::State& s)  { runProcessor (s, { { ParamIds::ts9DriveKnob, 5.0f } }); }
void FastPathDrive10 (benchmark::State& s) { runProcessor (s, { { ParamIds::ts9DriveKnob, 10.0f } }); }
void RampedPath (benchmark::State& s)      { runProcessor (s, { { ParamIds::ts9DriveKnob, 6.0f } }, Moving::drive); }
void CutoffSweep (benchmark::State& s)
{
    runProcessor (s, { { ParamIds::hpfHz, 20.0f }, { ParamIds::lpfHz, 18000.0f } }, Moving::cutoffs);
}
void AutomationLane (benchmark::State& s)  { runProcessor (s, { { ParamIds::ts9DriveKnob, 8.0f } }, Moving::driveLane); }
void LimiterAggro (benchmark::State& s)
{
    runProcessor (s, { { ParamIds::ts9DriveKnob, 10.0f }, { ParamIds::limiterButton, 2.0f },
                       { ParamIds::inputGain, 12.0f }, { ParamIds::outputGain, 12.0f } });
}
void MonoLayout (benchmark::State& s) { runProcessor (s, { { ParamIds::ts9DriveKnob, 5.0f } }, Moving::nothing, true); }

// Each case at 512 and 64 samples where listed; the ratio table pairs each run with references of
// the same size.
BENCHMARK (JuceChainReference)->Arg (512)->Arg (64);
BENCHMARK (FastPathDrive0)->Arg (512)->Arg (64);
BENCHMARK (FastPathDrive5)->Arg (512)->Arg (64);
BENCHMARK (FastPathDrive10)->Arg (512)->Arg (64);
BENCHMARK (RampedPath)->Arg (512)->Arg (64);
BENCHMARK (CutoffSweep)->Arg (512);
BENCHMARK (AutomationLane)->Arg (512)->Arg (64);
BENCHMARK (LimiterAggro)->Arg (512);
BENCHMARK (MonoLayout)->Arg (512);

//==============================================================================
// Console output plus a closing table with each case's cost as a ratio to the reference line.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Prints as usual, then keeps plain iteration runs that did not fail; every case here sets
    // both counters through reportCounters, so the lookups find them.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.error_occurred == false)
                rows.push_back ({ run.benchmark_name(), run.counters.at ("ns_per_sample").value,
                                  run.counters.at ("realtime_x").value });
    }

    // Each case against the JUCE chain and against the steady Drive 5 case of the same block size.
    void printRatios() const
    {
        // Maps each size suffix to ns per sample for runs whose name begins with prefix, e.g.
        // "/64" → the JuceChainReference/64 figure.
        const auto bySize = [this] (const char* prefix)
        {
            std::map<std::string, double> figures;
            for (const auto& row : rows)
                if (row.name.rfind (prefix, 0) == 0)
                    figures[sizeOf (row.name)] = row.nsPerSample;
            return figures;
        };
        const auto juceChain = bySize ("JuceChainReference/"), steady = bySize ("FastPathDrive5/");
        const auto ratio = [] (const std::map<std::string, double>& figures, const std::string& size, double value)
        {
            const auto found = figures.find (size);
            // Gives 0 where no reference of that size ran, or its figure is not positive, instead
            // of dividing by it.
            return found != figures.end() && found->second > 0.0 ? value / found->second : 0.0;
        };

        // A Markdown table, printed after the console output.
        std::printf ("\n| case | ns per stereo sample | real-time factor | cost vs. JUCE chain | cost vs. FastPathDrive5 |\n"
                     "|---|---:|---:|---:|---:|\n");
        for (const auto& row : rows)
        {
            const auto size = sizeOf (row.name);
            std::printf ("| %s | %.1f | %.0fx | %.2f | %.2f |\n", row.name.c_str(), row.nsPerSample, row.realtime,
                         ratio (juceChain, size, row.nsPerSample), ratio (steady, size, row.nsPerSample));
        }
    }

private:
    // The name from its first '/', e.g. "RampedPath/64" gives "/64"; every case here has an Arg,
    // so each name contains one.
    static std::string sizeOf (const std::string& name) { return name.substr (name.find ('/')); }

    struct Row
    {
        std::string name;
        double nsPerSample, realtime;
    };
    std::vector<Row> rows;
};
} // namespace

// A main of its own rather than runBenchmarksInTemporaryHome, because the runs go through
// RatioReporter and the table follows them.
int main (int argc, char** argv)
{
    // Whatever the processor stores per user goes to a scratch home, not the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tambrilo-bench-home", "", false);
    home.createDirectory();
    // Set before the framework and any processor start, so their per-user paths resolve under the
    // scratch folder.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // The framework stays initialised for all runs and goes before the folder is deleted.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // Only after every benchmark has run, so each row can find its references.
    reporter.printRatios();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
