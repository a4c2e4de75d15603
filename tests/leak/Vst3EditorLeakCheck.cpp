// Loads the built VST3 bundle, opens and closes its editor while audio runs between the
// windows, and exits. The program is linked with LeakSanitizer, which takes over the heap of
// the whole process, the plug-in module included, and fails the run when anything allocated on
// the way is left unreachable at exit.
#include "BareXServer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
int fail (const char* what)
{
    std::fprintf (stderr, "leak check could not run: %s\n", what);
    return 2;
}

bool playSomeBlocks (juce::AudioPluginInstance& instance, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < blocks; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.03f * (float) (i + block * 512)));

        instance.processBlock (buffer, midi);

        const auto magnitude = buffer.getMagnitude (0, 512);
        if (! std::isfinite (magnitude))
            return false;
    }

    return true;
}

int run()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, TAMBRILO_VST3_BUNDLE);
    if (types.size() != 1)
        return fail ("no plug-in in the bundle");

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (instance == nullptr)
        return fail (error.toRawUTF8());

    instance->prepareToPlay (48000.0, 512);

    juce::DocumentWindow window ("TAMBRILO", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setTopLeftPosition (900, 600);

    for (int round = 0; round < 25; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return fail ("no editor");

        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        window.clearContentComponent();
        editor.reset();

        if (! playSomeBlocks (*instance, 4))
            return fail ("the audio went non-finite");
    }

    window.setVisible (false);
    instance->releaseResources();
    instance.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return 0;
}
} // namespace

int main()
{
    // Whatever the plug-in writes goes to a folder of its own, removed afterwards.
    const auto home = juce::File::createTempFile ("tambrilo-leak-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    testing_support::internWindowManagerAtoms();
    testing_support::tolerateWindowsOfOtherClientsGoing();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = run();
        juce::DeletedAtShutdown::deleteAll();
    }

    home.deleteRecursively();
    return result;
}
