// The editor as a host sees it: opened from the built VST3 bundle in a window of the host's,
// driven with the real mouse through the X server, read back from the screen.
#include "SnapshotHelpers.h"
#include "TestHelpers.h"
#include "WindowGrab.h"
#include "XTestInput.h"

#include "ui/toolkit/VendorSettingsFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testing_support;

namespace
{
struct HostWindow : juce::DocumentWindow
{
    HostWindow() : juce::DocumentWindow ("TAMBRILO", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
    }

    void show (juce::AudioProcessorEditor& editor)
    {
        setContentNonOwned (&editor, true);
        // Right of where the unit tests open their windows: this one is read back from the screen.
        setTopLeftPosition (1400, 40);
        setVisible (true);
    }
};

juce::File settingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rescale-TAMBRILO";
    options.filenameSuffix = "settings";
    options.folderName = "Vornak";
    return vornak::ui::getVendorSettingsFile (options);
}

juce::var storedPercent()
{
    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "percent")
                return value->getIntAttribute ("val");
    return {};
}

void storePercent (int percent)
{
    settingsFile().getParentDirectory().createDirectory();
    settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"percent\" val=\""
                                    + juce::String (percent) + "\"/>\n</PROPERTIES>\n");
}

struct Vst3Editor : public ::testing::Test
{
    void SetUp() override
    {
        settingsFile().deleteFile();

        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, TAMBRILO_VST3_BUNDLE);
        ASSERT_EQ (types.size(), 1);
        description = *types[0];

        juce::String error;
        instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        closeEditor();
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
        settingsFile().deleteFile();
    }

    void openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<HostWindow>();
        window->show (*editor);
        pumpFor (100);
    }

    void closeEditor()
    {
        if (window != nullptr)
            window->clearContentComponent();
        editor.reset();
        window.reset();
        pumpFor (20);
    }

    bool waitForSize (int width, int height, int timeoutMs = 4000)
    {
        return pumpUntil ([&] { return editor->getWidth() == width && editor->getHeight() == height; }, timeoutMs);
    }

    juce::Image grab() { return host::grabComponent (*editor); }

    juce::Point<int> onScreen (juce::Point<int> inEditor) const { return editor->localPointToGlobal (inEditor); }

    // As a hand does it: over the spot, a moment, press, a moment, release.
    void click (XTestMouse& mouse, juce::Point<int> inEditor)
    {
        mouse.moveTo (onScreen (inEditor) - juce::Point<int> (3, 3));
        pumpFor (40);
        mouse.moveTo (onScreen (inEditor));
        pumpFor (40);
        mouse.press();
        pumpFor (40);
        mouse.release();
        pumpFor (40);
    }

    juce::AudioProcessorParameter* findParameter (const juce::String& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (128) == name)
                return p;
        return nullptr;
    }

    bool rendersFiniteAudio()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 16; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.03f * (float) (i + block * 512)));
            instance->processBlock (buffer, midi);
        }

        return buffer.getMagnitude (0, 512) > 0.0f && std::isfinite (buffer.getMagnitude (0, 512));
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST_F (Vst3Editor, OpensAt512By528AndTheInstanceRunsOnAfterItCloses)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        openEditor();
        EXPECT_TRUE (waitForSize (512, 528));
        EXPECT_TRUE (rendersFiniteAudio());
        closeEditor();
    }

    // With no window open the instance still plays, saves and restores.
    EXPECT_TRUE (rendersFiniteAudio());

    auto* drive = findParameter ("Drive");
    ASSERT_NE (drive, nullptr);
    drive->setValueNotifyingHost (0.8f);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    drive->setValueNotifyingHost (0.1f);
    instance->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (drive->getValue(), 0.8f, 1.0e-4f);

    // Without a stored choice nothing is written.
    EXPECT_FALSE (settingsFile().exists());
}

// The user's way: the corner button, then the 150 % row, with the real mouse.
TEST_F (Vst3Editor, TheCornerMenuResizesTheViewAndRemembersTheChoice)
{
    XTestMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "no X test extension";

    openEditor();
    ASSERT_TRUE (waitForSize (512, 528));
    // The first size request is confirmed on the second 200 ms tick; until then the menu stays shut.
    pumpFor (600);

    // The button sits 8 px from the right and 6 px from the bottom, 28 px square.
    click (mouse, { 512 - 36 + 14, 528 - 34 + 14 });
    pumpFor (400);
    writeSnapshot (grab(), "vst3-editor-size-menu");

    // Rows of 32 px from 4 px below the box's top; the box ends 8 px above the bottom, to the
    // left of the button. On this screen every size fits: 75, 100, 150, 200.
    const auto boxTop = 528 - (4 * 32 + 8) - 8;
    click (mouse, { 512 - 36 - 84 + 40, boxTop + 4 + 2 * 32 + 16 });

    EXPECT_TRUE (waitForSize (768, 792));
    EXPECT_TRUE (pumpUntil ([] { return storedPercent() == juce::var (150); }, 3000));

    // A window opened afterwards comes up at the remembered size.
    closeEditor();
    openEditor();
    EXPECT_TRUE (waitForSize (768, 792));
}

TEST_F (Vst3Editor, TheWholeWindowAtEverySize)
{
    struct Case
    {
        int percent, width, height;
    };

    for (const auto& c : { Case { 75, 384, 396 }, Case { 100, 512, 528 }, Case { 150, 768, 792 }, Case { 200, 1024, 1056 } })
    {
        SCOPED_TRACE (c.percent);
        storePercent (c.percent);
        openEditor();
        ASSERT_TRUE (waitForSize (c.width, c.height));
        pumpFor (300);

        const auto image = grab();
        ASSERT_EQ (image.getWidth(), c.width);
        ASSERT_EQ (image.getHeight(), c.height);
        writeSnapshot (image, "vst3-editor-" + juce::String (c.percent));

        // The background reaches every corner at every size.
        EXPECT_LT (brightness (image.getPixelAt (2, c.height - 3)), 0.3f);
        EXPECT_GT (brightness (image.getPixelAt (c.width / 2, c.height * 30 / 100)), 0.15f);
        closeEditor();
    }
}

// A host opening and closing the window again and again while its audio thread plays: every
// open builds the whole editor and every close takes it down again.
TEST_F (Vst3Editor, OpensAndClosesHundredsOfTimesWhileAudioRuns)
{
    std::atomic<bool> stop { false }, allFinite { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int sample = 0;

        while (! stop)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++sample)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.03f * (float) sample));

            instance->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        allFinite = false;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    window = std::make_unique<HostWindow>();
    constexpr int rounds = 300;

    for (int round = 0; round < rounds; ++round)
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "round " << round;
        window->show (*editor);
        pumpFor (3);

        // The first and the last window come up at their full size.
        if (round == 0 || round == rounds - 1)
        {
            EXPECT_TRUE (waitForSize (512, 528)) << "round " << round;
        }

        window->clearContentComponent();
        editor.reset();

        // Audio goes on between one window and the next.
        const auto before = blocks.load();
        EXPECT_TRUE (pumpUntil ([&] { return blocks.load() > before; }, 1000)) << "round " << round;
    }

    stop = true;
    audio.join();

    EXPECT_TRUE (allFinite);
    EXPECT_GT (blocks.load(), rounds);
    EXPECT_TRUE (rendersFiniteAudio());
}
