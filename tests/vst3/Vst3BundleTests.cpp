// Loads the built VST3 bundle the way a host does, through the framework's VST3 hosting.
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Fixture shared by every test below. Each test gets its own scan and its own instance. If an
// ASSERT in SetUp fails, gtest does not run the test body.
struct Vst3Bundle : public ::testing::Test
{
    void SetUp() override
    {
        // The bundle must yield exactly one plug-in type. The description is copied so that a
        // later test can build new instances from it after the first one is gone.
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, TAMBRILO_VST3_BUNDLE);
        ASSERT_EQ (types.size(), 1) << "no plug-in found in " << TAMBRILO_VST3_BUNDLE;
        description = *types[0];

        juce::String error;
        // 44100 Hz and 512 samples are only the creation settings. The audio test prepares the
        // instance again at 48000 Hz and 256 samples.
        instance = format.createInstanceFromDescription (description, 44100.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    // Searches by display name, cut to 128 characters, in parameter order. The first match wins.
    // An unknown name gives nullptr, which every caller ASSERTs against.
    juce::AudioProcessorParameter* findParameter (const juce::String& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (128) == name)
                return p;
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (Vst3Bundle, ReportsItsIdentity)
{
    EXPECT_EQ (description.name, "TAMBRILO");
    EXPECT_EQ (description.manufacturerName, "Vornak");
    EXPECT_EQ (description.version, "1.5.4");
    EXPECT_EQ (description.category, "Fx|Distortion");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (instance->getName(), "TAMBRILO");
}

TEST_F (Vst3Bundle, PublishesFifteenParametersInGroupsPlusTheHostBypass)
{
    const auto& params = instance->getParameters();
    // The plug-in's fifteen parameters plus the wrapper's own bypass, sixteen in all.
    ASSERT_EQ (params.size(), 16);

    const char* expectedNames[] = { "Bypass", "Input", "Output", "Drive", "Tone", "Bite", "Level",
                                    "Limiter Mode", "Channel Mode (ignored in mono)", "HPF", "LPF",
                                    "Filters Placement", "Phase Flip", "Delay (ms)", "Global Mix" };
    // Only the first fifteen are checked by name. Index 15 is checked by pointer against the
    // wrapper's bypass below.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (params[i]->getName (128), expectedNames[i]) << "index " << i;

    // The wrapper's own bypass comes last and is the host's bypass switch.
    EXPECT_EQ (instance->getBypassParameter(), params[15]);

    juce::StringArray groupNames;
    // getSubgroups (false) returns only the top-level groups, in tree order. The expected array
    // therefore fixes both the names and their order.
    for (auto* group : instance->getParameterTree().getSubgroups (false))
        groupNames.add (group->getName());
    EXPECT_EQ (groupNames, juce::StringArray ({ "General", "Pedal", "Advanced" }));
}

TEST_F (Vst3Bundle, ValueTextsSurviveTheWrapper)
{
    struct Case { const char* name; float normalised; const char* text; };
    // Each case pairs a normalised value with the exact text the wrapper must return. For example,
    // Input at 0.5 reads 0.00 dB and at 1.0 reads 30.00 dB. HPF reads Off at 0 and LPF reads Off
    // at 1.
    const Case cases[] = {
        { "Input", 0.5f, "0.00 dB" },
        { "Input", 1.0f, "30.00 dB" },
        { "HPF", 0.0f, "Off" },
        { "HPF", 0.51f, "200 Hz" },
        { "LPF", 1.0f, "Off" },
        { "LPF", 0.49f, "2000 Hz" },
        { "Global Mix", 1.0f, "100%" },
        { "Delay (ms)", 1.0f, "6.00 ms" },
        { "Limiter Mode", 1.0f, "Aggro" },
        { "Bypass", 1.0f, "On" },
        { "Drive", 0.5f, "5.00" },
    };

    for (const auto& c : cases)
    {
        // Names repeat across cases, so each failure is tagged with the parameter it came from.
        SCOPED_TRACE (c.name);
        auto* p = findParameter (c.name);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getText (c.normalised, 64), c.text);
    }

    auto* hpf = findParameter ("HPF");
    ASSERT_NE (hpf, nullptr);
    // "80 Hz" and "80" must parse to the same value, so the unit on input is optional. That value
    // must then format back to "80 Hz".
    EXPECT_NEAR (hpf->getValueForText ("80 Hz"), hpf->getValueForText ("80"), 1.0e-6f);
    EXPECT_EQ (hpf->getText (hpf->getValueForText ("80 Hz"), 64), "80 Hz");
}

TEST_F (Vst3Bundle, AcceptsOnlyMatchingMonoAndStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    // Only matching widths pass: mono to mono and stereo to stereo. Mono to stereo, stereo to mono
    // and the three-channel LCR set are all refused.
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::createLCR(), Set::createLCR())));
}

TEST_F (Vst3Bundle, ProcessesABlockWithFiniteOutput)
{
    // The stereo in/out configuration is set before prepareToPlay so that it matches the
    // two-channel buffer below.
    instance->setPlayConfigDetails (2, 2, 48000.0, 256);
    instance->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i));

    juce::MidiBuffer midi;
    // Processing is in place and the input is never refilled. From the second block on, each block
    // processes the previous output, so any runaway grows over the eight passes.
    for (int block = 0; block < 8; ++block)
        instance->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    instance->releaseResources();
}

// The module keeps look-and-feels of its own at namespace scope; opening and closing its
// editor, releasing the instance (the host closes the module) and loading it again must
// neither crash nor leave anything behind that the next load trips over.
TEST_F (Vst3Bundle, ReloadsAfterItsEditorWasOpenedAndClosed)
{
    // In round 1 a new instance is created from the stored description after round 0's instance
    // was released.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);

        // This is true only in round 1. Round 0 uses the instance from SetUp, and every round ends
        // by resetting it.
        if (instance == nullptr)
        {
            juce::String error;
            instance = format.createInstanceFromDescription (description, 44100.0, 512, error);
            ASSERT_NE (instance, nullptr) << error;
        }

        {
            // The editor lives only in this block, so it is destroyed before the instance it
            // belongs to is reset below.
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setVisible (true);
            testing_support::pumpFor (50);
        }

        // Leaves the pointer null, which is what makes the next round create a fresh instance.
        instance.reset();
        testing_support::pumpFor (20);
    }
}
