// tambrilo_host: loads a VST3 bundle through the framework's VST3 hosting the way a DAW does,
// prints what a host sees of it, and renders a generated test signal through it at its
// default settings into a 24-bit WAV file. A demonstration and check tool, not part of the plug-in.
#include "BareXServer.h"
#include "WindowGrab.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
// The instance's creation, render and the editor playback all use this rate and block size.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
// Upper bound for --seconds: ten minutes at 48 kHz is 28.8 million samples per channel, held in
// both the input and the output buffer.
constexpr double maxSeconds = 600.0;

const char* const usage = "usage: tambrilo_host <path/to/TAMBRILO.vst3> [--wav out.wav] [--seconds N] [--editor-png out.png]";

struct Options
{
    juce::File bundle;
    juce::File wav; // none: render and measure only
    juce::File editorPng; // none: the editor is not opened
    // Used when --seconds is not given.
    double seconds = 2.0;
};

void print (const juce::String& line) { std::cout << line << std::endl; }

juce::File fileFromArgument (const juce::String& path)
{
    // Resolves a command-line path against the current working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Walks the arguments once. A flag that needs a value but comes last falls through to the
// "unexpected argument" branch. The first argument not starting with '-' becomes the bundle, and a
// second such argument is rejected.
juce::Result parseArguments (const juce::StringArray& args, Options& options)
{
    bool haveBundle = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto hasValue = i + 1 < args.size();

        if (arg == "--wav" && hasValue)
        {
            options.wav = fileFromArgument (args[++i]);
        }
        else if (arg == "--editor-png" && hasValue)
        {
            options.editorPng = fileFromArgument (args[++i]);
        }
        else if (arg == "--seconds" && hasValue)
        {
            const auto text = args[++i];
            const auto seconds = text.getDoubleValue();
            // containsOnly rules out signs, exponents and stray text that getDoubleValue would
            // read only partly: "1e3" fails, "600" passes, and "600.5" fails the range check.
            if (! text.containsOnly ("0123456789.") || ! (seconds > 0.0 && seconds <= maxSeconds))
                return juce::Result::fail ("--seconds needs a number above 0 and at most " + juce::String (maxSeconds));
            options.seconds = seconds;
        }
        else if (arg == "-h" || arg == "--help")
        {
            // Help is returned as a failure, so main prints the usage and exits with 1.
            return juce::Result::fail (usage);
        }
        else if (! arg.startsWith ("-") && ! haveBundle)
        {
            options.bundle = fileFromArgument (arg);
            haveBundle = true;
        }
        else
        {
            return juce::Result::fail ("unexpected argument \"" + arg + "\"\n" + usage);
        }
    }

    if (! haveBundle)
        return juce::Result::fail (usage);
    // Only existence is checked here; whether the path holds a VST3 plug-in is found out in run.
    if (! options.bundle.exists())
        return juce::Result::fail ("no such plug-in bundle: " + options.bundle.getFullPathName());
    return juce::Result::ok();
}

//==============================================================================
juce::String layoutName (const juce::AudioChannelSet& set)
{
    if (set.isDisabled())
        return "disabled";
    return set.getDescription() + " (" + juce::String (set.size()) + " ch)";
}

void printIdentity (const juce::PluginDescription& d, juce::AudioPluginInstance& instance)
{
    print ("Plug-in:    " + d.name);
    print ("Vendor:     " + d.manufacturerName);
    print ("Version:    " + d.version);
    print ("Category:   " + d.category);
    print ("Format:     " + d.pluginFormatName + (d.isInstrument ? " instrument" : " effect"));
    print ("File:       " + d.fileOrIdentifier);
    print ("Programs:   " + juce::String (instance.getNumPrograms()) + " (current \""
           + instance.getProgramName (instance.getCurrentProgram()) + "\")");
    print ("Latency:    " + juce::String (instance.getLatencySamples()) + " samples, tail "
           + juce::String (instance.getTailLengthSeconds()) + " s, MIDI in "
           + (instance.acceptsMidi() ? "yes" : "no") + ", MIDI out " + (instance.producesMidi() ? "yes" : "no"));
}

void printBuses (juce::AudioPluginInstance& instance)
{
    // Prints the current layout of each input bus, then each output bus, skipping any index for
    // which getBus returns null.
    for (const auto isInput : { true, false })
        for (int i = 0; i < instance.getBusCount (isInput); ++i)
            if (auto* bus = instance.getBus (isInput, i))
                print (juce::String (isInput ? "Input bus:  \"" : "Output bus: \"") + bus->getName() + "\", "
                       + layoutName (bus->getCurrentLayout()));

    using Set = juce::AudioChannelSet;
    struct Layout { const char* name; Set in, out; };
    const Layout layouts[] = {
        { "mono->mono", Set::mono(), Set::mono() },
        { "stereo->stereo", Set::stereo(), Set::stereo() },
        { "mono->stereo", Set::mono(), Set::stereo() },
        { "stereo->mono", Set::stereo(), Set::mono() },
    };

    juce::StringArray verdicts;
    // Asks the instance about four common layouts without applying any of them; the answers go
    // only into the printed line.
    for (const auto& l : layouts)
        verdicts.add (juce::String (l.name) + " "
                      + (instance.checkBusesLayoutSupported ({ { l.in }, { l.out } }) ? "accepted" : "refused"));
    print ("Layouts:    " + verdicts.joinIntoString (", "));
}

juce::String groupPath (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* p)
{
    juce::StringArray names;
    // Names of the groups containing the parameter, joined with '/'; a parameter in no group
    // prints as '-'.
    for (auto* group : instance.getParameterTree().getGroupsForParameter (p))
        names.add (group->getName());
    return names.isEmpty() ? "-" : names.joinIntoString ("/");
}

void printParameters (juce::AudioPluginInstance& instance)
{
    const auto& params = instance.getParameters();
    print ("");
    print ("Parameters: " + juce::String (params.size()) + " (host bypass: "
           + (instance.getBypassParameter() != nullptr ? "\"" + instance.getBypassParameter()->getName (64) + "\"" : "none")
           + ")");

    // Column widths for the eight cells of each row. paddedRight only pads, so a cell longer than
    // its width pushes the rest of that row to the right.
    const int widths[] = { 3, 10, 32, 6, 11, 11, 11, 11 };
    auto row = [&widths] (const juce::StringArray& cells)
    {
        juce::String line ("  ");
        for (int i = 0; i < cells.size(); ++i)
            line << cells[i].paddedRight (' ', widths[i]) << " ";
        // trimEnd removes the padding after the last cell.
        print (line.trimEnd());
    };

    row ({ "#", "Group", "Name", "Label", "Default", "at 0", "at 0.5", "at 1" });
    // Shows the text the plug-in gives for its default value and for the normalised values 0, 0.5
    // and 1.
    for (auto* p : params)
        row ({ juce::String (p->getParameterIndex()), groupPath (instance, p), p->getName (64), p->getLabel(),
               p->getText (p->getDefaultValue(), 64), p->getText (0.0f, 64), p->getText (0.5f, 64),
               p->getText (1.0f, 64) });
}

//==============================================================================
// Karplus-Strong: a noise burst circulating in a delay line of one period, averaged and
// slightly damped on every pass, rings and fades like a plucked string.
void addPluckedString (juce::AudioBuffer<float>& out, int start, double hz, float pan, juce::Random& random)
{
    // One period of delay in samples: 48000 / 82.41 Hz ≈ 582.5, rounded to 582. The floor of 2
    // keeps the averaging step from reading the very sample it writes.
    const auto period = (size_t) juce::jmax (2, juce::roundToInt (sampleRate / hz));
    std::vector<float> line (period);
    for (auto& s : line)
        s = random.nextFloat() * 2.0f - 1.0f;

    const float damping = 0.9999f;
    // pan runs from -0.5 to 0.5, so the channel gains go from 1.25 / 0.75 for the first string to
    // 0.75 / 1.25 for the last.
    const float gains[] = { 1.0f - 0.5f * pan, 1.0f + 0.5f * pan };
    size_t i = 0;

    // The string rings from start to the end of the buffer and is added to what is already there,
    // so strings and strums overlap.
    for (int n = start; n < out.getNumSamples(); ++n)
    {
        const auto next = (i + 1) % period;
        const auto sample = line[i];
        // Each sample, once read, is replaced by the damped mean of itself and its neighbour; this
        // smoothing on every pass makes the higher partials die away first.
        line[i] = damping * 0.5f * (line[i] + line[next]);
        i = next;

        for (int ch = 0; ch < numChannels; ++ch)
            out.addSample (ch, n, sample * gains[ch]);
    }
}

// A guitar strumming E major and A major once a second, peaking at -6 dBFS, over a quiet
// exponential sine sweep from 40 Hz to 12 kHz. The noise has a fixed seed: every run
// renders the same signal.
juce::AudioBuffer<float> makeTestSignal (int numSamples)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    signal.clear();
    juce::Random random (0x7a6b);

    // The two chords the strums alternate between, one frequency per string, lowest first.
    const double chords[2][6] = { { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 },
                                  { 110.00, 164.81, 220.00, 277.18, 329.63, 440.00 } };
    // Strings within a strum start 12 ms apart, which is 576 samples at 48 kHz.
    const auto strumStep = juce::roundToInt (0.012 * sampleRate);

    // One strum per second while its start lies inside the buffer; strum % 2 alternates the
    // chords.
    for (int strum = 0; (double) strum * sampleRate < numSamples; ++strum)
        for (int string = 0; string < 6; ++string)
        {
            const auto start = juce::roundToInt (strum * sampleRate) + string * strumStep;
            if (start < numSamples)
                addPluckedString (signal, start, chords[strum % 2][string], ((float) string - 2.5f) / 5.0f, random);
        }

    // Scales the summed plucks so their peak is 0.5; an all-zero buffer is left as it is rather
    // than divided by zero.
    const auto peak = signal.getMagnitude (0, numSamples);
    if (peak > 0.0f)
        signal.applyGain (0.5f / peak);

    const double f0 = 40.0, f1 = 12000.0, duration = numSamples / sampleRate;
    double phase = 0.0;
    for (int n = 0; n < numSamples; ++n)
    {
        // The frequency grows exponentially with time: halfway through it is 40 × 300^0.5 ≈ 693
        // Hz, and it reaches 12 kHz only at the end.
        const auto hz = f0 * std::pow (f1 / f0, n / sampleRate / duration);
        // The phase is accumulated step by step rather than computed from time, which keeps the
        // sine continuous as the frequency changes. Wrapping it into 0..2π keeps the value small.
        phase = std::fmod (phase + juce::MathConstants<double>::twoPi * hz / sampleRate, juce::MathConstants<double>::twoPi);
        const auto s = 0.05f * (float) std::sin (phase);
        for (int ch = 0; ch < numChannels; ++ch)
            signal.addSample (ch, n, s);
    }

    return signal;
}

juce::String levels (const juce::AudioBuffer<float>& buffer)
{
    double sumOfSquares = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (auto s : juce::Span<const float> (buffer.getReadPointer (ch), (size_t) buffer.getNumSamples()))
            sumOfSquares += (double) s * s;

    // RMS is taken over all channels together, and jmax avoids dividing by zero for an empty
    // buffer. Silence reads as -200 dBFS rather than minus infinity.
    const auto rms = std::sqrt (sumOfSquares / juce::jmax (1, buffer.getNumChannels() * buffer.getNumSamples()));
    auto dB = [] (double gain) { return juce::String (juce::Decibels::gainToDecibels (gain, -200.0), 2) + " dBFS"; };
    return "peak " + dB (buffer.getMagnitude (0, buffer.getNumSamples())) + ", RMS " + dB (rms);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (auto s : juce::Span<const float> (buffer.getReadPointer (ch), (size_t) buffer.getNumSamples()))
            if (! std::isfinite (s))
                return false;
    return true;
}

juce::Result render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                     juce::AudioBuffer<float>& output)
{
    using Set = juce::AudioChannelSet;
    // The test signal and the output buffer are both stereo, so the instance must accept stereo in
    // and stereo out.
    if (! instance.setBusesLayout ({ { Set::stereo() }, { Set::stereo() } }))
        return juce::Result::fail ("the plug-in refused the stereo in, stereo out layout");

    // Tells the plug-in that blocks arrive as fast as the host can send them, not in real time.
    instance.setNonRealtime (true);
    instance.prepareToPlay (sampleRate, blockSize);

    // The input is copied into output, which is then processed in place, block by block.
    output.makeCopyOf (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // Each block refers to output's samples at start, without copying them. The last block is
        // shorter: 2 s at 48 kHz is 96000 samples, which is 187 blocks of 512 and one of 256.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (blockSize, output.getNumSamples() - start));
        // Emptied before every call, so events a plug-in leaves in the buffer do not reach the
        // next block.
        midi.clear();
        instance.processBlock (block, midi);
    }

    instance.releaseResources();

    // Checked once the whole render is done: a single NaN or infinity anywhere fails it.
    if (! allFinite (output))
        return juce::Result::fail ("the plug-in produced samples that are not finite");
    return juce::Result::ok();
}

juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    // createDirectory also succeeds when the folder already exists.
    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create the folder " + file.getParentDirectory().getFullPathName());

    // Written beside the target and moved over it, so a failed run leaves no half-written file.
    juce::TemporaryFile temp (file);
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (! stream->openedOk())
            return juce::Result::fail ("cannot write " + temp.getFile().getFullPathName());

        juce::WavAudioFormat wav;
        // 24-bit samples, no metadata, default quality.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return juce::Result::fail ("the WAV writer could not be created");
        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return juce::Result::fail ("writing the WAV data failed");
    }

    // The writer and its stream are destroyed at the closing brace above, which finishes the file
    // before it replaces the target.
    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the WAV file into place at " + file.getFullPathName());
    return juce::Result::ok();
}

juce::Result writePng (const juce::File& file, const juce::Image& image)
{
    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("cannot create the folder " + file.getParentDirectory().getFullPathName());

    // Writes beside the target and moves the file over it, as writeWav does; the stream closes at
    // the brace, before the move.
    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return juce::Result::fail ("cannot write " + temp.getFile().getFullPathName());
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the PNG file into place at " + file.getFullPathName());
    return juce::Result::ok();
}

// Opens the plug-in's editor in a window of its own, as a DAW does, plays the test signal
// through the instance for a while so the meters move, and writes what the window shows.
juce::Result showEditor (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                         const juce::File& png, juce::Rectangle<int>& editorBounds)
{
    // Fails when the plug-in gives no editor; otherwise the unique_ptr deletes the editor when
    // this function is done with it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor == nullptr)
        return juce::Result::fail ("the plug-in opened no editor");

    juce::DocumentWindow window ("TAMBRILO", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    // With resize set to true, the window takes the editor's size, so centreWithSize keeps that
    // size and only moves the window.
    window.setContentNonOwned (editor.get(), true);
    // Wholly on screen, or the display cannot give back what it shows.
    window.centreWithSize (window.getWidth(), window.getHeight());
    window.setVisible (true);
    // Passed back for run to print.
    editorBounds = editor->getBounds();

    // render left the instance in non-realtime mode, but playback here runs at the signal's own
    // pace, so the mode is switched back.
    instance.setNonRealtime (false);
    instance.prepareToPlay (sampleRate, blockSize);

    // About 1.5 s of the signal at its own pace, the message loop running between blocks.
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    // One block lasts 1000 × 512 / 48000 ≈ 10.7 ms, so 140 blocks take about 1.49 s.
    const auto blockMs = 1000.0 * blockSize / sampleRate;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // position advances one block at a time and, through the modulo, wraps back towards the start
    // of the input.
    for (int position = 0, n = 0; n < 140; ++n, position = (position + blockSize) % (input.getNumSamples() - blockSize))
    {
        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, input, c, position, blockSize);
        instance.processBlock (block, midi);

        // Each deadline is counted from the start rather than from the previous block, so time
        // lost in one block is made up later. Until a deadline, the message loop runs in 2 ms
        // slices so the editor can repaint.
        const auto due = start + (n + 1) * blockMs;
        while (juce::Time::getMillisecondCounterHiRes() < due)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    // The window is read back while it is still shown and the instance is still prepared.
    const auto image = host::grabComponent (*editor);

    instance.releaseResources();
    // The window drops its pointer to the editor before the unique_ptr deletes it.
    window.clearContentComponent();
    editor.reset();

    if (! image.isValid())
        return juce::Result::fail ("could not read the editor's window back from the display");
    return writePng (png, image);
}

// Prints the message to stderr, prefixed with the tool's name, and gives 1 as the exit code for
// its caller to return.
int fail (const juce::String& message)
{
    std::cerr << "tambrilo_host: " << message << std::endl;
    return 1;
}

int run (const Options& options)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // A bundle can hold several plug-in types; only the first one found is used.
    format.findAllTypesForFile (types, options.bundle.getFullPathName());
    if (types.isEmpty())
        return fail ("no VST3 plug-in found in " + options.bundle.getFullPathName());

    const auto description = *types.getFirst();
    juce::String error;
    // Created at the same rate and block size that render and showEditor use.
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (instance == nullptr)
        return fail ("could not create " + description.name + ": " + error);

    printIdentity (description, *instance);
    printBuses (*instance);
    printParameters (*instance);

    const auto numSamples = juce::roundToInt (options.seconds * sampleRate);
    const auto input = makeTestSignal (numSamples);
    juce::AudioBuffer<float> output;

    print ("");
    print ("Rendering " + juce::String (options.seconds, 2) + " s of a stereo test signal (strummed chords over a"
           " sine sweep) at " + juce::String ((int) sampleRate) + " Hz in " + juce::String (blockSize)
           + "-sample blocks, default settings");
    // Rendered before any editor opens, so the WAV comes from the newly created instance at its
    // default settings.
    if (const auto result = render (*instance, input, output); result.failed())
        return fail (result.getErrorMessage());

    print ("  in:  " + levels (input));
    print ("  out: " + levels (output));
    if (output.getMagnitude (0, output.getNumSamples()) > 1.0f)
        print ("  (the output goes above 0 dBFS; the WAV file clips it there)");

    if (options.editorPng != juce::File())
    {
        juce::Rectangle<int> editorBounds;
        if (const auto result = showEditor (*instance, input, options.editorPng, editorBounds); result.failed())
            return fail (result.getErrorMessage());
        print ("Editor:     " + juce::String (editorBounds.getWidth()) + " x " + juce::String (editorBounds.getHeight())
               + ", shown with the test signal playing; wrote " + options.editorPng.getFullPathName());
    }

    // The instance is destroyed before the WAV is written, since writing output no longer needs
    // it.
    instance.reset();

    if (options.wav != juce::File())
    {
        if (const auto result = writeWav (options.wav, output); result.failed())
            return fail (result.getErrorMessage());
        print ("Wrote " + options.wav.getFullPathName() + " (24-bit WAV, " + juce::String (numChannels) + " ch, "
               + juce::String ((int) sampleRate) + " Hz, " + juce::String (numSamples) + " samples)");
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    // argv + 1 and argc - 1 skip the program's own name.
    if (const auto result = parseArguments (juce::StringArray (argv + 1, argc - 1), options); result.failed())
        return fail (result.getErrorMessage());

    // Plug-in loading and the plug-in's own timers need a message loop, not a display; the
    // editor needs a display, and a bare X server (xvfb-run) lacks the window manager's atoms.
    if (options.editorPng != juce::File())
        testing_support::internWindowManagerAtoms();

    // The initialiser lives until run returns, so the message manager exists for plug-in loading,
    // the editor and the dispatch loop.
    juce::ScopedJuceInitialiser_GUI juce;
    return run (options);
}
