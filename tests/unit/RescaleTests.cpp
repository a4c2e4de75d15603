/*
 * Tests the yabRescale wrapper that shows an editor at one of a table of sizes: the integer
 * scaling, the rules for fitting a display, the settings file the chosen percent is stored in, and
 * a wrapped StandInContent inside a fake host window. The fixture owns the clock and the display's
 * user area and calls timer callbacks by hand, so a size request is confirmed on the second tick
 * that sees it, falls back after 1500 ms when the host does not apply it, and menu fades advance
 * only when tick is called. Later tests cover forwarding to the wrapped editor, teardown on and
 * off the message thread, and rendered snapshots compared with the editor painted directly at each
 * scale.
 */
#include "ui/toolkit/UiFonts.h"
#include "ui/toolkit/UiShortcuts.h"
#include "ui/toolkit/YabGlobalLNF.h"
#include "ui/toolkit/YabRescale.h"
#include "PresetTestHelpers.h"
#include "SnapshotHelpers.h"
#include "TestHelpers.h"
#include "WidgetTestHelpers.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace testing_support;
using yabRescale::Surface;

namespace yabRescale
{
// Found by argument-dependent lookup, so gtest prints a failing ScaledSize as width x height
// instead of raw bytes.
void PrintTo (const ScaledSize& s, std::ostream* os)
{
    *os << s.width << " x " << s.height;
}
} // namespace yabRescale

namespace
{
// The smallest processor an editor can belong to.
struct TestProcessor final : public juce::AudioProcessor
{
    // One stereo output bus is all the editor needs from its processor; every other override is a
    // no-op or a fixed answer.
    TestProcessor() : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())) {}

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "Stand-in"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Stands in for the plug-in editor: its fixed 512 x 528 layout, the background art and
// a few texts in the embedded fonts, and a record of what the host asked of it.
struct StandInContent final : public juce::AudioProcessorEditor
{
    explicit StandInContent (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        // The knob is a child component at the first well's bounds, giving tests a component other
        // than the menu to click and to query for a parameter index.
        addAndMakeVisible (knob);
        knob.setBounds (160, 112, 80, 80);
        setSize (512, 528);
    }

    ~StandInContent() override
    {
        // Lets a test observe the moment the wrapped editor is destroyed, and what the wrapper has
        // already torn down by then.
        if (onDestroyed != nullptr)
            onDestroyed (*this);
    }

    void paint (juce::Graphics& g) override
    {
        const auto art = juce::ImageCache::getFromMemory (BinaryData::GLIMOR_BG_png, BinaryData::GLIMOR_BG_pngSize);
        g.drawImage (art, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

        // Knobs from their 160-pixel art into 80-pixel wells.
        const auto knobArt = juce::ImageCache::getFromMemory (BinaryData::ZUR_GLIMOR_OD_KNOB_png, BinaryData::ZUR_GLIMOR_OD_KNOB_pngSize);
        // Positions and turns of four knob wells; a turn from 0 to 1 maps to an angle from -0.75π
        // to +0.75π.
        const struct { int x, y; float turn; } knobs[] { { 160, 112, 0.72f }, { 272, 112, 0.30f }, { 160, 224, 0.44f }, { 272, 224, 0.25f } };
        for (const auto& k : knobs)
        {
            // For a turn of 0.72 the angle is π × (-0.75 + 1.08) = 0.33π.
            const auto angle = juce::MathConstants<float>::pi * (-0.75f + 1.5f * k.turn);
            // Rotated about the centre of the 160-pixel art at (80, 80), halved to 80 pixels, then
            // moved to the well's top-left corner.
            g.drawImageTransformed (knobArt, juce::AffineTransform::rotation (angle, 80.0f, 80.0f)
                                                 .scaled (0.5f)
                                                 .translated ((float) k.x, (float) k.y));
        }

        // The header's display: preset name and slot.
        g.setColour (juce::Colour (0xFFF2F0E9));
        g.setFont (juce::Font (UiFonts::bodyFont (15.0f)));
        g.drawText ("Factory/Default", 146, 12, 240, 40, juce::Justification::centredLeft);
        g.setFont (juce::Font (UiFonts::montserratBold (12.0f)));
        g.setColour (juce::Colour (0xFFD368AC));
        g.drawText ("A", 440, 12, 20, 40, juce::Justification::centred);
        g.setColour (juce::Colour (0xFFA0A0A0));
        g.drawText ("B", 462, 12, 20, 40, juce::Justification::centred);

        // Fader caps at unity in the two side slots, with their readouts.
        g.setFont (juce::Font (UiFonts::montserratMedium (11.0f)));
        const struct { int x; const char* text; } faders[] { { 68, "IN 0.0 dB" }, { 444, "OUT -1.5 dB" } };
        for (const auto& f : faders)
        {
            // Each cap is 30 × 14 centred at (x, 264) with a 20 × 1.5 line through its middle; the
            // readout is a 90 × 16 box centred at (x, 444).
            const auto cap = juce::Rectangle<float> (30.0f, 14.0f).withCentre ({ (float) f.x, 264.0f });
            g.setColour (juce::Colour (0xFFE6E7E8));
            g.fillRoundedRectangle (cap, 3.0f);
            g.setColour (juce::Colour (0xFF1C1C1C));
            g.fillRect (cap.withSizeKeepingCentre (20.0f, 1.5f));
            g.setColour (juce::Colour (0xFFE6E7E8));
            g.drawText (f.text, juce::Rectangle<int> (90, 16).withCentre ({ f.x, 444 }), juce::Justification::centred);
        }
    }

    // Each host call below is recorded, so the tests can check the wrapper passed it on unchanged.
    void setControlHighlight (ParameterControlHighlightInfo info) override { highlights.push_back (info); }

    // Only the knob maps to parameter 7; any other component, the editor itself included, gives
    // -1.
    int getControlParameterIndex (juce::Component& c) override { return &c == &knob ? 7 : -1; }

    // Answers the opposite of what it is given, so a test can tell its answer from a
    // passed-through argument.
    bool supportsHostMIDIControllerPresence (bool available) override
    {
        midiQueries.push_back (available);
        return ! available;
    }

    juce::Component knob;
    std::vector<ParameterControlHighlightInfo> highlights;
    std::vector<bool> midiQueries;
    std::function<void (StandInContent&)> onDestroyed;
};

// The window the host wraps around the editor. Like a real host it follows the editor's
// requested size, refuses it, or clamps it and puts the editor to what it allowed.
struct FakeHostWindow final : public juce::Component
{
    enum class Mode
    {
        follow,
        refuse,
        clamp
    };

    // Sizes the window to the editor and puts it on the desktop, giving the editor a peer for
    // mouse and key events.
    void hold (juce::Component& editor)
    {
        addAndMakeVisible (editor);
        setSize (editor.getBoundsInParent().getWidth(), editor.getBoundsInParent().getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    // In follow mode the window takes the editor's size; in refuse mode it only records the
    // request; in clamp mode it caps the size at maxWidth by maxHeight and puts the editor to what
    // it allowed.
    void childBoundsChanged (juce::Component* child) override
    {
        // Set while the window resizes the child itself, so the child's resulting bounds change is
        // not recorded as another request.
        if (adjusting)
            return;

        const auto asked = child->getBoundsInParent();
        // Every request is recorded, whether it is followed, refused or clamped.
        requests.push_back ({ child->getWidth(), child->getHeight() });

        if (mode == Mode::follow)
        {
            setSize (asked.getWidth(), asked.getHeight());
        }
        else if (mode == Mode::clamp)
        {
            const juce::ScopedValueSetter<bool> guard (adjusting, true);
            setSize (juce::jmin (asked.getWidth(), maxWidth), juce::jmin (asked.getHeight(), maxHeight));
            child->setSize (getWidth(), getHeight());
        }
    }

    Mode mode = Mode::follow;
    // Used only in clamp mode: a 768 × 792 request becomes 700 × 700.
    int maxWidth = 700, maxHeight = 700;
    std::vector<yabRescale::ScaledSize> requests;
    bool adjusting = false;
};

juce::Font menuFont()
{
    return juce::Font (UiFonts::bodyFont (18.0f));
}

juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".config/Vornak/Rescale-TAMBRILO.settings");
}

// "percent" as the settings file holds it; 0 when the file or the key is missing.
int storedPercent()
{
    const auto xml = juce::parseXML (settingsFile());
    if (xml == nullptr)
        return 0;

    // The file holds one VALUE element per key, with the key in name and the number in val.
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == "percent")
            return value->getIntAttribute ("val");

    return 0;
}

void writeSettings (const juce::String& text)
{
    settingsFile().getParentDirectory().createDirectory();
    // A failed ASSERT here returns from this helper only, so the calling test still goes on.
    ASSERT_TRUE (settingsFile().replaceWithText (text));
}

void storePercent (int percent)
{
    // Writes the layout storedPercent reads, so a test can start with a chosen percent saved.
    writeSettings ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"percent\" val=\""
                   + juce::String (percent) + "\"/>\n</PROPERTIES>\n");
}

yabRescale::ScaledSize sizeOf (const juce::Component& c)
{
    return { c.getWidth(), c.getHeight() };
}

//==============================================================================
// One wrapper on a fake host window, with the display's user area and the time in the
// test's hands. Timer callbacks are called directly on that time.
struct RescaleFixture : public ::testing::Test
{
    yabRescale::Environment environment()
    {
        yabRescale::Environment env;
        // userArea is read on each call, so a test can change the display between ticks; an empty
        // optional means no display holds the window.
        env.userArea = [this] (juce::Rectangle<int>) { return userArea; };
        // Both clocks read now, so time moves only when a test advances it.
        env.millisecondClock.setSource ([this] { return (juce::uint32) now; });
        env.highResolutionClock.setSource ([this] { return now; });
        return env;
    }

    void open()
    {
        // The fixture keeps a raw pointer to the content before ownership passes to the wrapper.
        auto owned = std::make_unique<StandInContent> (processor);
        content = owned.get();
        editor = std::make_unique<yabRescale::Editor> (processor, std::move (owned), "TAMBRILO", menuFont(), environment());
        host.hold (*editor);
    }

    Surface& surface() { return editor->getSurface(); }
    Surface::ResizeButton& button() { return surface().getResizeButton(); }

    // Moves the clock first, then calls the surface's timer directly; the default 200 ms equals
    // the surface's idle interval.
    void tick (double ms = 200.0)
    {
        now += ms;
        surface().timerCallback();
    }

    // Two ticks that see the requested size confirm it.
    void settle()
    {
        tick();
        tick();
        // A pending percent of 0 means no size request is outstanding.
        ASSERT_EQ (surface().getPendingPercent(), 0);
    }

    juce::Point<float> peerPoint (juce::Component& c, juce::Point<float> local)
    {
        return host.getLocalPoint (&c, local);
    }

    void click (juce::Component& c)
    {
        // Clicks through the host's peer at the component's centre, so the click goes through
        // hit-testing and modal state as a real one would.
        PeerMouse (host).click (peerPoint (c, c.getLocalBounds().getCentre().toFloat()));
    }

    void pressEscape() { host.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); }

    Surface::Row& row (int percent)
    {
        if (auto* menu = surface().getMenu())
            for (auto& r : menu->rows)
                if (r->getPercent() == percent)
                    return *r;

        // Throws when the menu is closed or does not offer that size, instead of returning a
        // dangling row.
        throw std::runtime_error ("no row " + std::to_string (percent));
    }

    // Opens the menu with the button and lets it fade in fully.
    void openMenuFully()
    {
        click (button());
        ASSERT_EQ (surface().getMenuState(), Surface::menuFadingIn);
        // The fade-in takes 250 ms, so one 250 ms tick completes it.
        tick (250.0);
        ASSERT_EQ (surface().getMenuState(), Surface::menuOpen);
    }

    void closeMenuFully()
    {
        // A 250 ms tick completes the fade-out; the pump then delivers the message that ends the
        // menu's modal state.
        tick (250.0);
        pumpFor (20);
    }

    // Points the home folder at a temporary one, so the settings file the tests read and write is
    // this fixture's own.
    ScopedTempHome home;
    // Starts far from zero; only the differences between ticks matter.
    double now = 100000.0;
    // Large enough for every size in the table.
    std::optional<juce::Rectangle<int>> userArea = juce::Rectangle<int> (0, 0, 2560, 1600);
    TestProcessor processor;
    FakeHostWindow host;
    StandInContent* content = nullptr;
    std::unique_ptr<yabRescale::Editor> editor;
};
} // namespace

//==============================================================================
TEST (RescaleTable, ScalesTheContentWithIntegerDivision)
{
    struct Case
    {
        int percent, width, height;
        yabRescale::ScaledSize expected;
    };

    // Sizes are dimension × percent / 100 in integer division: 333 × 150 = 49950 gives 499, and
    // 101 × 150 = 15150 gives 151.
    const Case cases[] {
        { 75, 512, 528, { 384, 396 } },
        { 100, 512, 528, { 512, 528 } },
        { 150, 512, 528, { 768, 792 } },
        { 200, 512, 528, { 1024, 1056 } },
        { 75, 513, 527, { 384, 395 } }, // 384.75 and 395.25 round down
        { 150, 333, 101, { 499, 151 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.percent << " % of " << c.width << " x " << c.height);
        EXPECT_EQ (yabRescale::scaledSize (c.percent, c.width, c.height), c.expected);
    }

    // The table is exactly 75, 100, 150 and 200, in ascending order.
    EXPECT_EQ (std::vector<int> (yabRescale::scaleTable.begin(), yabRescale::scaleTable.end()),
               (std::vector<int> { 75, 100, 150, 200 }));
}

TEST (RescaleTable, WhichScalesFitAUserArea)
{
    struct Case
    {
        const char* label;
        juce::Rectangle<int> userArea;
        double screenScale;
        std::vector<int> fitting;
        int storedTwoHundredBecomes;
    };

    // 200 % needs 1024 + 32 by 1056 + 72 pixels.
    const Case cases[] {
        { "large display", { 0, 0, 2560, 1600 }, 1.0, { 75, 100, 150, 200 }, 200 },
        { "exactly 200 %", { 0, 0, 1056, 1128 }, 1.0, { 75, 100, 150, 200 }, 200 },
        { "one pixel too narrow", { 0, 0, 1055, 1128 }, 1.0, { 75, 100, 150 }, 150 },
        { "one pixel too short", { 100, 50, 1056, 1127 }, 1.0, { 75, 100, 150 }, 150 },
        { "1400 x 1000", { 0, 0, 1400, 1000 }, 1.0, { 75, 100, 150 }, 150 },
        { "700 x 700", { 0, 0, 700, 700 }, 1.0, { 75, 100 }, 100 },
        { "500 x 500", { 0, 0, 500, 500 }, 1.0, { 75 }, 75 },
        { "nothing fits", { 0, 0, 400, 400 }, 1.0, {}, 75 },
        { "smaller than the margins", { 0, 0, 20, 20 }, 1.0, {}, 75 },
        { "host scale 2: 100 % exactly", { 0, 0, 1056, 1128 }, 2.0, { 75, 100 }, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Margins are added after the host's screen scale: at scale 2, 100 % is 1024 × 1056 plus
        // 32 × 72, exactly 1056 × 1128, and 150 % no longer fits.
        const auto fits = [&c] (int percent) { return yabRescale::fitsUserArea (percent, 512, 528, c.userArea, c.screenScale); };

        std::vector<int> fitting;
        for (const auto s : yabRescale::scaleTable)
            if (fits (s))
                fitting.push_back (s);

        EXPECT_EQ (fitting, c.fitting);
        // A stored percent that fits is kept; otherwise the largest fitting size below it is
        // taken, or 75 when nothing fits.
        EXPECT_EQ (yabRescale::chooseScale (200, fits), c.storedTwoHundredBecomes);
        EXPECT_EQ (yabRescale::chooseScale (100, fits), c.fitting.empty() ? 75 : juce::jmin (100, c.fitting.back()));
    }
}

//==============================================================================
TEST (RescaleSettings, LiesBesideTheShortcutFlagFile)
{
    ScopedTempHome home;
    Surface surface (std::make_unique<juce::Component>(), "TAMBRILO", menuFont(), [] (int, int) {});

    EXPECT_EQ (surface.getSettingsFile(), home.getFolder().getChildFile (".config/Vornak/Rescale-TAMBRILO.settings"));
    EXPECT_EQ (surface.getSettingsFile().getParentDirectory(), yabUiShortcuts::getSettingsFile ("TAMBRILO").getParentDirectory());

    const auto options = surface.makeSettingsOptions();
    EXPECT_EQ (options.applicationName, "Rescale-TAMBRILO");
    EXPECT_EQ (options.filenameSuffix, "settings");
    EXPECT_EQ (options.folderName, "Vornak");
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
}

TEST (RescaleSettings, StoredPercentReadsBackOnlyFromTheTable)
{
    struct Case
    {
        const char* label;
        std::optional<juce::String> fileText; // nothing: no file
        int expected;
    };

    const auto percentFile = [] (const char* value)
    {
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"percent\" val=\"")
             + value + "\"/>\n</PROPERTIES>\n";
    };

    // Any value outside the table, a file that is not XML, or a key spelled differently reads as
    // 100; 75, 150 and 200 read back as written.
    const Case cases[] {
        { "absent", std::nullopt, 100 },
        { "125", percentFile ("125"), 100 },
        { "0", percentFile ("0"), 100 },
        { "-1", percentFile ("-1"), 100 },
        { "not a number", percentFile ("big"), 100 },
        { "not XML", juce::String ("percent=150"), 100 },
        { "other key", juce::String ("<PROPERTIES><VALUE name=\"Percent\" val=\"150\"/></PROPERTIES>"), 100 },
        { "75", percentFile ("75"), 75 },
        { "150", percentFile ("150"), 150 },
        { "200", percentFile ("200"), 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ScopedTempHome home;

        if (c.fileText.has_value())
            writeSettings (*c.fileText);

        Surface surface (std::make_unique<juce::Component>(), "TAMBRILO", menuFont(), [] (int, int) {});
        EXPECT_EQ (surface.getSavedPercent(), c.expected);
        EXPECT_EQ (settingsFile().existsAsFile(), c.fileText.has_value()) << "reading never writes";
    }
}

//==============================================================================
TEST_F (RescaleFixture, FirstOpenAsksForOneHundredPercentAndWritesNothing)
{
    // Nothing is saved yet, so the first open asks for 100 %, and the current percent stays 0
    // until two ticks confirm it.
    open();
    EXPECT_EQ (sizeOf (*editor), (yabRescale::ScaledSize { 512, 528 }));
    EXPECT_EQ (surface().getPendingPercent(), 100);
    EXPECT_EQ (surface().getCurrentPercent(), 0);
    EXPECT_EQ (surface().getTimerInterval(), 200);
    EXPECT_EQ (editor->getTimerInterval(), 200);
    EXPECT_EQ (content->getTransform(), juce::AffineTransform::scale (1.0f));

    // The corner button sits 8 px from the right and 6 px from the bottom, 28 x 28.
    EXPECT_EQ (button().getBoundsInParent(), juce::Rectangle<int> (476, 494, 28, 28));
    EXPECT_EQ (button().getTooltip(), "Interface size");
    EXPECT_FALSE (button().getWantsKeyboardFocus());

    settle();
    EXPECT_EQ (surface().getCurrentPercent(), 100);
    // Confirming the default writes nothing, not even the folder.
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_FALSE (settingsFile().getParentDirectory().exists());
}

TEST_F (RescaleFixture, ChoosingOneHundredFiftyPercentIsSavedOnTheSecondTickThatSeesIt)
{
    open();
    settle();
    openMenuFully();

    // Choosing a row starts the menu's fade-out, scales the content by 1.5 and asks the host for
    // 768 × 792 at once, while the content keeps its 512 × 528 layout.
    click (row (150));
    EXPECT_EQ (surface().getMenuState(), Surface::menuFadingOut);
    EXPECT_EQ (surface().getPendingPercent(), 150);
    EXPECT_TRUE (surface().isPendingSave());
    ASSERT_FALSE (host.requests.empty());
    EXPECT_EQ (host.requests.back(), (yabRescale::ScaledSize { 768, 792 }));
    EXPECT_EQ (sizeOf (host), (yabRescale::ScaledSize { 768, 792 }));
    EXPECT_EQ (content->getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (sizeOf (*content), (yabRescale::ScaledSize { 512, 528 })) << "the content keeps its own layout";
    // Still 8 by 6 from the corner, scaled with the content.
    EXPECT_EQ (button().getBoundsInParent(), juce::Rectangle<int> (714, 741, 42, 42));

    // The first tick sees the new size but does not yet confirm it.
    tick();
    EXPECT_EQ (surface().getPendingPercent(), 150);
    EXPECT_EQ (storedPercent(), 0) << "not on the first tick that sees the size";

    // The second tick confirms 150 % and writes it; by then 400 ms have passed, longer than the
    // 250 ms fade-out.
    tick();
    EXPECT_EQ (surface().getPendingPercent(), 0);
    EXPECT_EQ (surface().getCurrentPercent(), 150);
    EXPECT_EQ (surface().getSavedPercent(), 150);
    EXPECT_EQ (storedPercent(), 150);
    EXPECT_EQ (surface().getMenuState(), Surface::menuClosed) << "the 250 ms fade-out ended meanwhile";

    // A new wrapper starts where the first one left off.
    editor.reset();
    // The new wrapper reads the saved 150 and starts at 768 × 792.
    open();
    EXPECT_EQ (surface().getSavedPercent(), 150);
    EXPECT_EQ (sizeOf (*editor), (yabRescale::ScaledSize { 768, 792 }));
}

TEST_F (RescaleFixture, AHostThatDoesNotApplyTheSizeGetsTheCurrentOneAgainAfter1500Milliseconds)
{
    for (const auto mode : { FakeHostWindow::Mode::refuse, FakeHostWindow::Mode::clamp })
    {
        SCOPED_TRACE (mode == FakeHostWindow::Mode::refuse ? "refuses" : "clamps to 700 x 700");
        editor.reset();
        host.mode = FakeHostWindow::Mode::follow;
        open();
        settle();
        host.mode = mode;
        openMenuFully();

        const auto asked = now;
        click (row (150));
        ASSERT_EQ (surface().getPendingPercent(), 150);
        EXPECT_EQ (host.requests.back(), (yabRescale::ScaledSize { 768, 792 }));
        EXPECT_NE (sizeOf (host), (yabRescale::ScaledSize { 768, 792 }));

        // Ticks every 200 ms up to 1400 ms after the request, all short of the 1500 ms limit.
        for (now = asked + 200.0; now < asked + 1500.0; now += 200.0)
            surface().timerCallback();

        // At 1499 ms the request still waits; at 1500 ms it is dropped and the host is asked for
        // the current 100 % size again.
        now = asked + 1499.0;
        surface().timerCallback();
        EXPECT_EQ (surface().getPendingPercent(), 150) << "still waiting at 1499 ms";

        now = asked + 1500.0;
        surface().timerCallback();
        EXPECT_EQ (surface().getPendingPercent(), 0);
        EXPECT_FALSE (surface().isPendingSave());
        EXPECT_EQ (surface().getCurrentPercent(), 100);
        EXPECT_EQ (host.requests.back(), (yabRescale::ScaledSize { 512, 528 })) << "the current size asked for again";
        EXPECT_EQ (sizeOf (*editor), (yabRescale::ScaledSize { 512, 528 }));
        EXPECT_EQ (storedPercent(), 0);

        tick();
        tick();
        EXPECT_EQ (storedPercent(), 0) << "nothing is written for the fallback either";
    }
}

TEST_F (RescaleFixture, AReadOnlySettingsFolderKeepsTheChosenSizeForThisWindow)
{
    const auto folder = settingsFile().getParentDirectory();
    // Mode 0555 leaves the folder readable but not writable, and the block below runs unprivileged
    // so the mode applies.
    ASSERT_TRUE (folder.createDirectory());
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);

    {
        ScopedUnprivileged unprivileged;
        ASSERT_TRUE (unprivileged.isEffective());

        open();
        settle();

        for (const auto percent : { 150, 75 })
        {
            SCOPED_TRACE (percent);
            openMenuFully();
            click (row (percent));
            tick();
            tick();
            closeMenuFully();

            // A failed write still leaves the chosen percent current and saved for this window,
            // with nothing pending.
            EXPECT_EQ (surface().getCurrentPercent(), percent);
            EXPECT_EQ (surface().getSavedPercent(), percent);
            EXPECT_EQ (surface().getPendingPercent(), 0);
            EXPECT_FALSE (settingsFile().exists());

            // Nothing tries again or falls back later.
            const auto requests = host.requests.size();
            // Ten more ticks, 2000 ms, must send no new request: no retry and no 1500 ms fallback.
            for (int i = 0; i < 10; ++i)
                tick();

            EXPECT_EQ (host.requests.size(), requests);
            EXPECT_EQ (sizeOf (*editor), yabRescale::scaledSize (percent, 512, 528));
        }

        editor.reset();
        // Destroying the wrapper does not create the file either.
        EXPECT_FALSE (settingsFile().exists());
    }

    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (RescaleFixture, WritesOnlyAChangedValue)
{
    storePercent (150);
    open();
    settle();
    const auto written = settingsFile().getLastModificationTime();
    // The modification time is set back an hour, so any rewrite would show as a changed time.
    ASSERT_TRUE (settingsFile().setLastModificationTime (written - juce::RelativeTime::hours (1)));

    // The same size chosen again leaves the file alone; another one replaces it.
    openMenuFully();
    click (row (150));
    tick();
    tick();
    // Choosing the saved 150 again leaves the file's time where it was set.
    EXPECT_EQ (settingsFile().getLastModificationTime(), written - juce::RelativeTime::hours (1));

    closeMenuFully();
    openMenuFully();
    click (row (100));
    tick();
    tick();
    EXPECT_EQ (storedPercent(), 100);
}

//==============================================================================
TEST_F (RescaleFixture, AStoredSizeTooLargeForTheDisplayStepsDownWithoutWriting)
{
    storePercent (200);
    userArea = juce::Rectangle<int> (0, 0, 1400, 1000);
    open();
    EXPECT_EQ (sizeOf (*editor), (yabRescale::ScaledSize { 1024, 1056 })) << "nothing to measure before it shows";

    // The second tick confirms 200 %, finds its 1128 pixels of height with margins too tall for
    // 1000, marks the surface shrunk and asks for 150 %.
    tick();
    tick(); // 200 confirmed, then found too large for the display
    EXPECT_TRUE (surface().isShrunkForDisplay());
    EXPECT_EQ (surface().getPendingPercent(), 150);
    EXPECT_EQ (host.requests.back(), (yabRescale::ScaledSize { 768, 792 }));

    settle();
    EXPECT_EQ (surface().getCurrentPercent(), 150);
    EXPECT_FALSE (surface().isShrunkForDisplay());
    EXPECT_EQ (storedPercent(), 200) << "the user's choice stays in the file";

    // A smaller display steps it down once more; going back does not grow it again.
    userArea = juce::Rectangle<int> (0, 0, 900, 700);
    // 900 × 700 fits only 75 and 100, since 150 needs 864 pixels of height, so one tick asks for
    // 100.
    tick();
    EXPECT_EQ (surface().getPendingPercent(), 100);
    settle();
    userArea = juce::Rectangle<int> (0, 0, 2560, 1600);
    // Five ticks on the large display again bring back neither 150 nor 200.
    for (int i = 0; i < 5; ++i)
        tick();

    EXPECT_EQ (surface().getCurrentPercent(), 100);
    EXPECT_EQ (sizeOf (*editor), (yabRescale::ScaledSize { 512, 528 }));
    EXPECT_EQ (storedPercent(), 200);
}

TEST_F (RescaleFixture, WhenNothingFitsTheEditorUsesSeventyFivePercentAndOffersItDisabled)
{
    userArea = juce::Rectangle<int> (0, 0, 400, 400);
    open();
    tick();
    tick();
    // Two ticks confirm the first-open 100 %, find nothing fits 400 × 400, and step to 75 anyway.
    EXPECT_EQ (surface().getPendingPercent(), 75);
    settle();
    EXPECT_EQ (sizeOf (*editor), (yabRescale::ScaledSize { 384, 396 }));

    click (button());
    ASSERT_NE (surface().getMenu(), nullptr);
    ASSERT_EQ (surface().getMenu()->rows.size(), 1u);
    EXPECT_EQ (row (75).getButtonText(), "75%");
    EXPECT_FALSE (row (75).isEnabled());
    EXPECT_TRUE (row (75).isSelected());
    // Falling back to 75 saves nothing.
    EXPECT_EQ (storedPercent(), 0);
}

TEST_F (RescaleFixture, TheHostsOwnScaleFactorCountsAgainstTheDisplay)
{
    open();
    editor->setScaleFactor (2.0f); // the host's display scaling, on top of ours
    settle();
    // Host scale 2 doubles the window to 1024 × 1056, while the surface still detects 100 % as its
    // own scale.
    EXPECT_EQ (sizeOf (host), (yabRescale::ScaledSize { 1024, 1056 }));
    EXPECT_EQ (surface().detectAppliedScale(), 100);

    userArea = juce::Rectangle<int> (0, 0, 1056, 1128);
    // At scale 2, 100 % needs exactly 1056 × 1128, which this area gives, while 150 % does not
    // fit.
    EXPECT_TRUE (surface().fitsDisplay (100));
    EXPECT_FALSE (surface().fitsDisplay (150));
}

TEST_F (RescaleFixture, FitsEverythingUntilItIsOnScreenOnADisplay)
{
    userArea = juce::Rectangle<int> (0, 0, 100, 100);
    auto owned = std::make_unique<StandInContent> (processor);
    editor = std::make_unique<yabRescale::Editor> (processor, std::move (owned), "TAMBRILO", menuFont(), environment());
    EXPECT_TRUE (surface().fitsDisplay (200)) << "not showing";
    EXPECT_EQ (surface().detectAppliedScale(), 0) << "no host window";

    host.hold (*editor);
    // Once on the desktop with a 100 × 100 area, even 75 %, 416 × 468 with margins, is too large.
    EXPECT_FALSE (surface().fitsDisplay (75));

    userArea.reset(); // no display holds the window
    EXPECT_TRUE (surface().fitsDisplay (200));
}

//==============================================================================
TEST_F (RescaleFixture, MenuFadesInAndOutOnItsOwnTimeline)
{
    open();

    click (button());
    EXPECT_EQ (surface().getMenuBox(), nullptr) << "no menu while a size request is pending";
    settle();

    // Each step advances the clock by after, then checks the state (0 closed, 1 fading in, 2 open,
    // 3 fading out), the alpha within one 8-bit step, and the timer: 16 ms while fading, 200 ms
    // otherwise.
    struct Step
    {
        double after;
        int state;
        float alpha;
        int timerMs;
    };

    const auto runTimeline = [this] (std::initializer_list<Step> steps)
    {
        for (const auto& step : steps)
        {
            SCOPED_TRACE (testing::Message() << "+" << step.after << " ms");
            tick (step.after);
            EXPECT_EQ (surface().getMenuState(), step.state);
            if (surface().getMenuBox() != nullptr)
            {
                EXPECT_NEAR (surface().getMenuBox()->getAlpha(), step.alpha, 1.0f / 255.0f);
            }
            EXPECT_EQ (surface().getTimerInterval(), step.timerMs);
        }
    };

    // The box is added to the content rather than to the wrapper, so it is scaled with it, and it
    // enters a modal state.
    click (button());
    auto* box = surface().getMenuBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (surface().getMenuState(), Surface::menuFadingIn);
    EXPECT_EQ (box->getAlpha(), 0.0f);
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_EQ (box->getParentComponent(), content);
    EXPECT_TRUE (button().isMenuOpen());
    EXPECT_EQ (surface().getTimerInterval(), 16);

    // Alpha rises linearly over 250 ms: 0.5 at 125 ms, 249 / 250 = 0.996 at 249 ms, fully open at
    // 250 ms, when the timer slows back to 200 ms.
    runTimeline ({ { 0.0, 1, 0.0f, 16 }, { 125.0, 1, 0.5f, 16 }, { 124.0, 1, 0.996f, 16 }, { 1.0, 2, 1.0f, 200 },
                   { 5000.0, 2, 1.0f, 200 } });

    // The button is lit while the menu is open, and no longer once it closes with the mouse elsewhere.
    button().timerCallback();
    EXPECT_FLOAT_EQ (button().getHoverLevel(), 1.0f);
    // The mouse moves onto the knob, so after closing the button's hover target comes from the
    // mouse rather than the open menu.
    PeerMouse (host).send (peerPoint (content->knob, { 10.0f, 10.0f }), {}, 20);

    pressEscape();
    EXPECT_EQ (surface().getMenuState(), Surface::menuFadingOut);
    EXPECT_FALSE (button().isMenuOpen());
    EXPECT_EQ (button().getHoverTarget(), 0.0f);
    bool interceptsSelf = true, interceptsChildren = true;
    // A fading-out box lets clicks through to what lies beneath it.
    box->getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);
    EXPECT_TRUE (box->isCurrentlyModal()) << "until its message arrives";
    pumpFor (20);
    EXPECT_FALSE (box->isCurrentlyModal());

    // The fade-out mirrors the fade-in: 0.5 at 125 ms, and at 250 ms the box and the menu are
    // deleted.
    runTimeline ({ { 0.0, 3, 1.0f, 16 }, { 125.0, 3, 0.5f, 16 }, { 125.0, 0, 0.0f, 200 } });
    EXPECT_EQ (surface().getMenuBox(), nullptr);
    EXPECT_EQ (surface().getMenu(), nullptr);

    // Opened again halfway through its fade-out, the same menu fades back in from where it is.
    openMenuFully();
    box = surface().getMenuBox();
    pressEscape();
    pumpFor (20);
    tick (125.0);
    click (button());
    EXPECT_EQ (surface().getMenuBox(), box);
    EXPECT_TRUE (box->isCurrentlyModal());
    // Reopened at alpha 0.5, the same box still takes the full 250 ms to open: 0.75 at 125 ms,
    // open at 250 ms.
    runTimeline ({ { 0.0, 1, 0.5f, 16 }, { 125.0, 1, 0.75f, 16 }, { 125.0, 2, 1.0f, 200 } });
}

TEST_F (RescaleFixture, MenuOpensWhereTheButtonIsWithTheFittingSizes)
{
    struct Case
    {
        const char* label;
        juce::Rectangle<int> userArea;
        std::vector<int> offered;
    };

    const Case cases[] {
        { "large display", { 0, 0, 2560, 1600 }, { 75, 100, 150, 200 } },
        { "1400 x 1000", { 0, 0, 1400, 1000 }, { 75, 100, 150 } },
        { "700 x 700", { 0, 0, 700, 700 }, { 75, 100 } },
        { "500 x 500", { 0, 0, 500, 500 }, { 75 } },
    };

    open();
    settle();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        userArea = c.userArea; // no tick: the size stays at 100 % while the menu is asked for
        surface().openMenu();

        auto* menu = surface().getMenu();
        ASSERT_NE (menu, nullptr);
        std::vector<int> offered;
        for (auto& r : menu->rows)
            offered.push_back (r->getPercent());

        EXPECT_EQ (offered, c.offered);

        const auto rows = (int) offered.size();
        // Each row is 32 px tall with 4 px above and below the rows, so four rows make 80 × 136.
        EXPECT_EQ (sizeOf (*menu), (yabRescale::ScaledSize { 80, rows * 32 + 8 }));
        // The box's right edge is 4 px left of the button at x 476 (476 − 84 + 80 = 472), and its
        // bottom sits 8 px above the content's bottom.
        EXPECT_EQ (surface().getMenuBox()->getBounds(), juce::Rectangle<int> (476 - 84, 528 - (rows * 32 + 8) - 8, 80, rows * 32 + 8));

        for (int i = 0; i < rows; ++i)
        {
            const auto& r = *menu->rows[(size_t) i];
            SCOPED_TRACE (r.getButtonText());
            EXPECT_EQ (r.getButtonText(), juce::String (r.getPercent()) + "%");
            EXPECT_EQ (r.getBounds(), juce::Rectangle<int> (0, 4 + 32 * i, 80, 32));
            // Only 100 %, the current size, is selected; only the first row has a curved top and
            // only the last a curved bottom.
            EXPECT_EQ (r.isSelected(), r.getPercent() == 100);
            EXPECT_EQ (r.hasCurvedTop(), i == 0);
            EXPECT_EQ (r.hasCurvedBottom(), i == rows - 1);
            EXPECT_TRUE (r.isEnabled());
        }

        surface().closeMenu();
    }
}

TEST_F (RescaleFixture, EscapeAClickOutsideOrTheButtonCloseTheMenu)
{
    open();
    settle();

    struct Case
    {
        const char* label;
        std::function<void()> act;
    };

    // Each way of closing must start a fade-out that nothing reopens, and leave no modal component
    // once faded.
    const Case cases[] {
        { "Escape", [this] { pressEscape(); } },
        { "click outside", [this] { click (content->knob); } },
        { "the button", [this] { click (button()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        openMenuFully();
        c.act();
        EXPECT_EQ (surface().getMenuState(), Surface::menuFadingOut);
        pumpFor (20);
        EXPECT_EQ (surface().getMenuState(), Surface::menuFadingOut) << "nothing reopened it";
        closeMenuFully();
        EXPECT_EQ (surface().getMenuState(), Surface::menuClosed);
        EXPECT_EQ (surface().getPendingPercent(), 0);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }

    // Other keys pass through the open menu.
    openMenuFully();
    // keyPressed returning false passes the key on, and the menu stays open.
    EXPECT_FALSE (surface().getMenuBox()->keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (surface().getMenuState(), Surface::menuOpen);

    // Another modal component over the open menu starts its fade-out on the next tick.
    juce::Component dialog;
    host.addAndMakeVisible (dialog);
    dialog.enterModalState (false);
    // A zero-length tick runs the check without advancing any fade.
    tick (0.0);
    EXPECT_EQ (surface().getMenuState(), Surface::menuFadingOut);
    dialog.exitModalState (0);
    closeMenuFully();

    // A hidden window loses its menu at once.
    openMenuFully();
    // Hiding the editor closes the menu on the next tick without a fade.
    editor->setVisible (false);
    tick (0.0);
    EXPECT_EQ (surface().getMenuState(), Surface::menuClosed);
    EXPECT_EQ (surface().getMenuBox(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (RescaleFixture, RowClicksCountOnlyWhileTheMenuIsComingOrOpen)
{
    open();
    settle();

    // While it fades out, neither a click through the window nor a late click action does anything.
    openMenuFully();
    // The row is taken before Escape, so it can be clicked both through the window and through its
    // onClick after the fade-out has begun.
    auto& late = row (150);
    pressEscape();
    click (late);
    late.onClick();
    EXPECT_EQ (surface().getPendingPercent(), 0);
    EXPECT_EQ (surface().getMenuState(), Surface::menuFadingOut);
    EXPECT_EQ (sizeOf (*editor), (yabRescale::ScaledSize { 512, 528 }));
    closeMenuFully();

    // A row whose size stopped fitting after the menu opened only closes the menu.
    openMenuFully();
    // 1000 × 800 no longer fits 200 %, which the open menu still shows.
    userArea = juce::Rectangle<int> (0, 0, 1000, 800);
    click (row (200));
    EXPECT_EQ (surface().getMenuState(), Surface::menuFadingOut);
    EXPECT_EQ (surface().getPendingPercent(), 0);
    closeMenuFully();

    // While it fades in, a click chooses.
    click (button());
    ASSERT_EQ (surface().getMenuState(), Surface::menuFadingIn);
    // A click during the fade-in picks the size; 75 % is 384 × 396.
    click (row (75));
    EXPECT_EQ (surface().getPendingPercent(), 75);
    EXPECT_EQ (host.requests.back(), (yabRescale::ScaledSize { 384, 396 }));
}

TEST_F (RescaleFixture, AContentThatChangesSizeIsScaledAndAskedForAgain)
{
    open();
    settle();
    openMenuFully();

    // Resizing the content closes the menu at once, resizes the wrapper to 600 × 400 at 100 % and
    // asks the host again; the button keeps its corner offsets, 600 − 8 − 28 = 564 and 400 − 6 −
    // 28 = 366.
    content->setSize (600, 400);
    EXPECT_EQ (surface().getMenuBox(), nullptr) << "the menu closes at once";
    EXPECT_EQ (surface().getPendingPercent(), 100);
    EXPECT_EQ (sizeOf (*editor), (yabRescale::ScaledSize { 600, 400 }));
    EXPECT_EQ (button().getBoundsInParent(), juce::Rectangle<int> (564, 366, 28, 28));
    settle();
    EXPECT_EQ (surface().getCurrentPercent(), 100);
}

TEST_F (RescaleFixture, AHostResizingToATableSizeItselfBecomesTheCurrentSize)
{
    open();
    settle();

    editor->setSize (768, 792); // the host's own doing
    // 768 × 792 is 150 % of 512 × 528, so one tick takes it as current, with nothing pending and
    // nothing saved.
    tick();
    EXPECT_EQ (surface().getCurrentPercent(), 150);
    EXPECT_EQ (surface().getPendingPercent(), 0);
    EXPECT_EQ (storedPercent(), 0);
}

//==============================================================================
TEST_F (RescaleFixture, ForwardsTheHostsQueriesAndContextToTheRealEditor)
{
    open();

    // Host calls on the wrapper must reach the wrapped editor with their arguments as given.
    editor->setControlHighlight ({ 3, true, juce::Colours::red });
    ASSERT_EQ (content->highlights.size(), 1u);
    EXPECT_EQ (content->highlights[0].parameterIndex, 3);
    EXPECT_TRUE (content->highlights[0].isHighlighted);
    EXPECT_EQ (content->highlights[0].suggestedColour, juce::Colours::red);

    EXPECT_EQ (editor->getControlParameterIndex (content->knob), 7);
    EXPECT_EQ (editor->getControlParameterIndex (*content), -1);

    EXPECT_FALSE (editor->supportsHostMIDIControllerPresence (true));
    EXPECT_TRUE (editor->supportsHostMIDIControllerPresence (false));
    EXPECT_EQ (content->midiQueries, (std::vector<bool> { true, false }));

    struct HostContext final : public juce::AudioProcessorEditorHostContext
    {
        std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter*) const override
        {
            return nullptr;
        }
    } context;

    // The host context reaches the wrapped editor only on the wrapper's timer, whether it is set
    // or cleared.
    editor->setHostContext (&context);
    EXPECT_EQ (content->getHostContext(), nullptr) << "handed on by the timer, not at once";
    editor->timerCallback();
    EXPECT_EQ (content->getHostContext(), &context);
    editor->setHostContext (nullptr);
    editor->timerCallback();
    EXPECT_EQ (content->getHostContext(), nullptr);
}

TEST_F (RescaleFixture, NoTimerOutlivesTheWrapper)
{
    open();
    settle();
    openMenuFully();
    pressEscape(); // the fade-out and its modal-ending message are under way

    bool editorTimer = true, surfaceTimer = true, menuGone = false;
    auto* wrapper = editor.get();
    auto* surfaceOf = &surface();
    // Runs inside the content's destructor, so it sees what the wrapper had done by then: both
    // timers stopped and the menu box removed, leaving only the knob.
    content->onDestroyed = [&] (StandInContent& c)
    {
        editorTimer = wrapper->isTimerRunning();
        surfaceTimer = surfaceOf->isTimerRunning();
        menuGone = c.getNumChildComponents() == 1; // only the knob
    };

    editor.reset();
    EXPECT_FALSE (editorTimer);
    EXPECT_FALSE (surfaceTimer);
    EXPECT_TRUE (menuGone) << "the menu goes before the real editor";

    // Whatever was posted finds nothing to act on.
    pumpFor (300);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

//==============================================================================
TEST (RescaleConcurrency, AHostDeletingTheWrapperOffTheMessageThreadHoldsTheLockUntilTheRealEditorIsGone)
{
    // Builds its own processor, window and clock, because the wrapper here is a raw pointer
    // deleted on another thread.
    ScopedTempHome home;
    TestProcessor processor;
    FakeHostWindow host;
    double now = 1000.0;

    yabRescale::Environment env;
    env.millisecondClock.setSource ([&now] { return (juce::uint32) now; });
    env.highResolutionClock.setSource ([&now] { return now; });

    auto owned = std::make_unique<StandInContent> (processor);
    auto* content = owned.get();
    juce::AudioProcessorEditor* editor = new yabRescale::Editor (processor, std::move (owned), "TAMBRILO", menuFont(), env);
    auto& surface = static_cast<yabRescale::Editor*> (editor)->getSurface();
    host.hold (*editor);

    // Two 200 ms ticks confirm the first 100 % request.
    for (int i = 0; i < 2; ++i)
    {
        now += 200.0;
        surface.timerCallback();
    }

    surface.openMenu(); // its box goes with the rest
    ASSERT_NE (surface.getMenuBox(), nullptr);

    // Written by whichever thread runs the destructors and read on the message thread, hence
    // atomic.
    std::atomic<bool> destroyedOffThread { false }, destroyedUnderLock { false }, done { false };
    content->onDestroyed = [&] (StandInContent&)
    {
        auto* mm = juce::MessageManager::getInstance();
        destroyedOffThread = ! mm->isThisTheMessageThread();
        destroyedUnderLock = mm->currentThreadHasLockedMessageManager();
    };

    // The host thread deletes the wrapper; the checks after it require the wrapped editor to be
    // destroyed on that thread while it holds the message manager lock.
    std::thread hostThread ([&]
    {
        delete editor;
        done = true;
    });

    // The message thread keeps running timers and paints meanwhile.
    EXPECT_TRUE (pumpUntil ([&] { return done.load(); }, 10000));
    hostThread.join();

    EXPECT_TRUE (destroyedOffThread);
    EXPECT_TRUE (destroyedUnderLock);
    EXPECT_EQ (host.getNumChildComponents(), 0);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    pumpFor (50);
}

//==============================================================================
namespace
{
struct RescaleSnapshots : public RescaleFixture
{
    // snapshotOf renders the wrapper, so the image includes its transform and the corner button.
    juce::Image render() { return snapshotOf (*editor); }

    // The stand-in painted straight at a scale, without the wrapper.
    juce::Image reference (float scale)
    {
        // roundToInt maps a float scale such as 1.5 to the exact table percent 150.
        const auto size = yabRescale::scaledSize (juce::roundToInt (scale * 100.0f), 512, 528);
        juce::Image image (juce::Image::ARGB, size.width, size.height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        StandInContent plain (processor);
        plain.paintEntireComponent (g, true);
        return image;
    }

    YabGlobalLNF::ScopedDefault lookAndFeel;
};

// Counts pixels whose colours differ by more than tolerance, skipping those inside skip; it walks
// a's size, so b must be at least as large.
int differentPixelsOutside (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> skip, int tolerance)
{
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! skip.contains (x, y) && colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > tolerance)
                ++different;

    return different;
}
} // namespace

TEST_F (RescaleSnapshots, EachSizeDrawsTheEditorSharplyAtItsRealSize)
{
    for (const auto percent : yabRescale::scaleTable)
    {
        SCOPED_TRACE (percent);
        storePercent (percent);
        editor.reset();
        open();
        settle();
        ASSERT_EQ (surface().getCurrentPercent(), percent);

        const auto image = render();
        ASSERT_EQ ((yabRescale::ScaledSize { image.getWidth(), image.getHeight() }), yabRescale::scaledSize (percent, 512, 528));
        writeSnapshot (image, "rescale-" + juce::String (percent));

        // The transform draws the art and text from their sources at the scaled size,
        // never a 512-pixel picture blown up: it matches the editor painted at that scale.
        const auto scale = (float) percent / 100.0f;
        const auto sharp = reference (scale);
        const auto buttonArea = button().getBoundsInParent();
        // The button is drawn only by the wrapper, so its area is left out of the comparison.
        EXPECT_EQ (differentPixelsOutside (image, sharp, buttonArea, 8), 0);

        // At 150 and 200 a 100 % picture upscaled must differ in more than one pixel in 50 (width
        // × height / 50), showing the comparison above can tell sharp from blurred.
        if (percent >= 150)
        {
            const auto blurred = reference (1.0f).rescaled (image.getWidth(), image.getHeight(), juce::Graphics::highResamplingQuality);
            EXPECT_GT (differentPixelsOutside (image, blurred, buttonArea, 8), image.getWidth() * image.getHeight() / 50)
                << "an upscaled 100 % picture would look different";
        }

        // The corner icon: white strokes at 72 % over the art.
        bool iconFound = false;
        // Any pixel brighter than 0.6 inside the button area counts as the icon.
        for (int x = buttonArea.getX(); x < buttonArea.getRight(); ++x)
            for (int y = buttonArea.getY(); y < buttonArea.getBottom(); ++y)
                iconFound = iconFound || image.getPixelAt (x, y).getBrightness() > 0.6f;
        EXPECT_TRUE (iconFound);
    }
}

TEST_F (RescaleSnapshots, OpenMenuShowsTheSelectedBarAndTheHoveredRow)
{
    storePercent (150);
    open();
    settle();
    openMenuFully();

    // The mouse rests on the 100 % row until its hover has faded in.
    PeerMouse mouse (host);
    auto& hovered = row (100);
    // The mouse rests at the middle of the 100 % row; a 250 ms tick and the row's and button's own
    // timer calls bring their hover to full.
    mouse.send (peerPoint (hovered, { 40.0f, 16.0f }), {}, 20);
    tick (250.0);
    hovered.timerCallback();
    EXPECT_FLOAT_EQ (hovered.getHoverLevel(), 1.0f);
    button().timerCallback();

    const auto image = render();
    writeSnapshot (image, "rescale-150-menu");

    // Probe the menu in the scaled picture: a point of the content maps through 1.5.
    const auto at = [&] (Surface::Row& r, juce::Point<float> local)
    {
        // Maps a row-local point through the content's 1.5 scale into the wrapper's image.
        const auto p = editor->getLocalPoint (&r, local).roundToInt();
        return image.getPixelAt (p.x, p.y);
    };

    auto& selected = row (150);
    EXPECT_EQ (at (selected, { 11.0f, 16.0f }), juce::Colour (Surface::selectedBarArgb)) << "the selected bar, as written";
    EXPECT_EQ (at (selected, { 70.0f, 4.0f }), juce::Colour (Surface::menuFillArgb));
    EXPECT_EQ (at (hovered, { 70.0f, 4.0f }), juce::Colour (0xFF4C4C4C)) << "full hover";
    EXPECT_EQ (at (row (75), { 70.0f, 4.0f }), juce::Colour (Surface::menuFillArgb));

    const auto brightestIn = [&] (Surface::Row& r)
    {
        juce::Colour brightest;
        // Scans the row's text area in half-pixel steps, keeping the brightest colour found.
        for (float x = 20.0f; x < 60.0f; x += 0.5f)
            for (float y = 8.0f; y < 24.0f; y += 0.5f)
            {
                if (at (r, { x, y }).getBrightness() > brightest.getBrightness())
                    brightest = at (r, { x, y });
            }
        return brightest;
    };

    EXPECT_GT (brightestIn (selected).getBrightness(), 0.85f) << "light text on the selected row";
    // The 200 % row, neither selected nor hovered, must match the row text colour in brightness.
    EXPECT_NEAR (brightestIn (row (200)).getBrightness(), juce::Colour (Surface::rowTextArgb).getBrightness(), 0.03f);
}
