/*
 * Tests the per-product shortcuts flag: where its file lives, which file contents count when read,
 * how writing replaces the file, and how open editors of one product and plugin format tell each
 * other about a change. The expected values treat State as two bits: 1 for enabled, and 2 set once
 * a value has been read, written or broadcast. Reading sets both bits from the file. A failed
 * write changes only the enabled bit. Each case gets its own temporary home folder, so files never
 * carry over between cases.
 */
#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/toolkit/UiShortcuts.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testing_support::ScopedTempHome;

namespace
{
// Resolved against the current home folder, so under ScopedTempHome it points into the temporary
// one.
juce::File flagFile() { return yabUiShortcuts::getSettingsFile ("TAMBRILO"); }

// Writes the exact bytes with nothing added, so each case controls every byte of the file,
// including line endings.
void writeRaw (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// Returns 0 when stat fails. A changed inode shows that the file was replaced by another one
// rather than rewritten in place.
ino_t inodeOf (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

// Sorted with case counting, so the list comparisons are stable; a leftover temporary file would
// show up as an extra name.
juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false)) // hidden ones too
        names.add (f.getFileName());

    names.sort (false);
    return names;
}
} // namespace

//==============================================================================
TEST (UiShortcutsFile, LivesInTheVendorFolderOfTheApplicationData)
{
    ScopedTempHome home;
    // The product name goes between "Rescale-" and "-Shortcuts.pref" in a vendor folder under
    // .config.
    EXPECT_EQ (flagFile(), home.getFolder().getChildFile (".config/Vornak/Rescale-TAMBRILO-Shortcuts.pref"));
    EXPECT_EQ (yabUiShortcuts::getSettingsFile ("OTHER").getFileName(), "Rescale-OTHER-Shortcuts.pref");
}

TEST (UiShortcutsFile, OnlyExactFlagsCountWhenRead)
{
    struct Case
    {
        const char* label;
        std::vector<char> bytes;
        juce::uint32 initial;
        bool read;
        juce::uint32 after;
    };

    // Only the two bytes "1\n" or "0\n" count; they give 3 or 2 whatever the initial value. Every
    // other content, including CR LF, an extra byte or an empty file, leaves the initial value
    // untouched and reads as false.
    const Case cases[] {
        { "on",               { '1', '\n' },            1, true,  3 },
        { "off",              { '0', '\n' },            1, true,  2 },
        { "off over restore", { '0', '\n' },            3, true,  2 },
        { "on over off",      { '1', '\n' },            0, true,  3 },
        { "bare 1",           { '1' },                  1, false, 1 },
        { "CR LF",            { '1', '\r', '\n' },      1, false, 1 },
        { "three bytes",      { '1', '0', '\n' },       1, false, 1 },
        { "trailing line",    { '0', '\n', '\n' },      0, false, 0 },
        { "other char",       { 'x', '\n' },            1, false, 1 },
        { "space",            { ' ', '\n' },            0, false, 0 },
        { "no newline",       { '1', '1' },             1, false, 1 },
        { "empty",            {},                       1, false, 1 },
        { "long",             std::vector<char> (64, '1'), 1, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A fresh home per case, so the previous case's file is gone.
        ScopedTempHome home;
        writeRaw (flagFile(), juce::MemoryBlock (c.bytes.data(), c.bytes.size()));

        yabUiShortcuts::State state { c.initial };
        EXPECT_EQ (yabUiShortcuts::readEnabledFlag (state, "TAMBRILO"), c.read);
        EXPECT_EQ (state.load(), c.after);
    }

    ScopedTempHome home;
    yabUiShortcuts::State state { 1 };
    // With no file the state stays at its initial value.
    EXPECT_FALSE (yabUiShortcuts::readEnabledFlag (state, "TAMBRILO")); // no file at all
    EXPECT_EQ (state.load(), 1u);

    // A directory at the file's path must be rejected like bad content.
    flagFile().createDirectory(); // a folder where the file should be
    EXPECT_FALSE (yabUiShortcuts::readEnabledFlag (state, "TAMBRILO"));
    EXPECT_EQ (state.load(), 1u);
}

TEST (UiShortcutsFile, ReadsIntoTheProcessorState)
{
    ScopedTempHome home;
    writeRaw (flagFile(), juce::MemoryBlock ("0\n", 2));

    GlimorTambriloAudioProcessor processor;
    // Although "0\n" is on disk, a new processor starts at 1, so constructing it does not read the
    // file.
    EXPECT_EQ (processor.uiShortcutsState.load(), 1u);
    EXPECT_TRUE (yabUiShortcuts::readEnabledFlag (processor.uiShortcutsState, "TAMBRILO"));
    EXPECT_EQ (processor.uiShortcutsState.load(), 2u);
}

TEST (UiShortcutsFile, WriteCreatesTheFolderAndReplacesTheFileWhole)
{
    ScopedTempHome home;
    const auto file = flagFile();
    // The vendor folder does not exist yet, so the write has to create it.
    ASSERT_FALSE (file.getParentDirectory().exists());

    yabUiShortcuts::State state { 1 };
    ASSERT_TRUE (yabUiShortcuts::writeEnabledFlag (state, file, false));
    // A successful write sets both bits: disabled gives 2, and the enable below gives 3.
    EXPECT_EQ (state.load(), 2u);
    EXPECT_EQ (file.loadFileAsString(), "0\n");
    EXPECT_EQ (file.getSize(), 2);
    // Only the target name remains, so no temporary file is left behind.
    EXPECT_EQ (filesIn (file.getParentDirectory()), juce::StringArray { "Rescale-TAMBRILO-Shortcuts.pref" });

    // The new content arrives as a new file moved over the old one, never written into it.
    const auto before = inodeOf (file);
    ASSERT_TRUE (yabUiShortcuts::writeEnabledFlag (state, file, true));
    EXPECT_EQ (state.load(), 3u);
    EXPECT_EQ (file.loadFileAsString(), "1\n");
    EXPECT_NE (inodeOf (file), before);
    EXPECT_EQ (filesIn (file.getParentDirectory()), juce::StringArray { "Rescale-TAMBRILO-Shortcuts.pref" });

    // A second State reads the written file as another editor would, and gets 3.
    yabUiShortcuts::State other { 1 };
    EXPECT_TRUE (yabUiShortcuts::readEnabledFlag (other, "TAMBRILO"));
    EXPECT_EQ (other.load(), 3u);
}

TEST (UiShortcutsFile, FailedWriteReportsFalseAndDoesNotPinTheState)
{
    struct Case
    {
        const char* label;
        juce::uint32 initial;
        bool enabled;
        juce::uint32 after;
    };

    // Each expected value keeps the initial value's bit 2 and takes bit 1 from the request, for
    // example 3 with disable gives 2.
    const Case cases[] {
        { "enable, not pinned",  0, true,  1 },
        { "disable, not pinned", 1, false, 0 },
        { "disable, pinned",     3, false, 2 },
        { "enable, pinned",      2, true,  3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        {
            // The vendor folder cannot be made: a plain file sits where it should be.
            ScopedTempHome home;
            const auto file = flagFile();
            // Creates .config so that a plain file can sit at the vendor folder's path.
            file.getParentDirectory().getParentDirectory().createDirectory();
            ASSERT_TRUE (file.getParentDirectory().replaceWithText ("not a folder"));

            yabUiShortcuts::State state { c.initial };
            EXPECT_FALSE (yabUiShortcuts::writeEnabledFlag (state, file, c.enabled));
            EXPECT_EQ (state.load(), c.after);
        }

        // Only the first pinned case runs the slower move failure.
        if (c.initial == 3)
        {
            // The temporary is written but cannot be moved over the target (a non-empty folder).
            // The framework retries that move for half a second, so one case is enough.
            ScopedTempHome home;
            const auto file = flagFile();
            // A child inside the target path makes it a non-empty folder, which the new file
            // cannot be moved over.
            ASSERT_TRUE (file.getChildFile ("keep").create());

            yabUiShortcuts::State state { c.initial };
            EXPECT_FALSE (yabUiShortcuts::writeEnabledFlag (state, file, c.enabled));
            EXPECT_EQ (state.load(), c.after);
            // The failed move leaves the folder and its content as they were.
            EXPECT_TRUE (file.getChildFile ("keep").existsAsFile());
            // The temporary file is removed, so only the target's name is left.
            EXPECT_EQ (filesIn (file.getParentDirectory()), juce::StringArray { "Rescale-TAMBRILO-Shortcuts.pref" });
        }
    }
}

//==============================================================================
namespace
{
// Holds what an open editor registers: its own State and a Subscription that counts refreshes.
// State is declared before subscription, so the subscription is destroyed first, while the state
// it points to still exists.
struct OpenEditor
{
    OpenEditor (const juce::String& product, int wrapperType, juce::uint32 initial = 1)
        : state (initial)
    {
        // Subscribes only after state is initialised, since the registry keeps its address.
        subscription.subscribe (&state, product, wrapperType, [this] { ++refreshes; });
    }

    yabUiShortcuts::State state;
    yabUiShortcuts::Subscription subscription;
    int refreshes = 0;
};

constexpr int vst3 = juce::AudioProcessor::wrapperType_VST3;
constexpr int aax = juce::AudioProcessor::wrapperType_AAX;
constexpr int standalone = juce::AudioProcessor::wrapperType_Standalone;
} // namespace

TEST (UiShortcutsRegistry, NotifiesOtherEditorsOfTheSameProductAndFormatOnce)
{
    // Three VST3 editors of TAMBRILO, one AAX, one of another product and one standalone; the
    // initial values 0 and 3 show that a broadcast overwrites whatever was there.
    OpenEditor sender ("TAMBRILO", vst3), sameFormat ("TAMBRILO", vst3, 0), secondSame ("TAMBRILO", vst3, 3),
        otherFormat ("TAMBRILO", aax), otherProduct ("OTHER", vst3), standaloneOne ("TAMBRILO", standalone);

    // Subscribing again must not make a second entry.
    sameFormat.subscription.subscribe (&sameFormat.state, "TAMBRILO", vst3, [&sameFormat] { ++sameFormat.refreshes; });

    // A standalone editor does not register, so it can never be notified.
    EXPECT_FALSE (standaloneOne.subscription.isSubscribed());

    // Sets every other matching editor's state to 3 and calls its callback once; the sender's own
    // state is skipped.
    yabUiShortcuts::notifyOthers (&sender.state, "TAMBRILO", vst3, true);

    EXPECT_EQ (sender.refreshes, 0);
    EXPECT_EQ (sender.state.load(), 1u);
    EXPECT_EQ (sameFormat.refreshes, 1);
    EXPECT_EQ (sameFormat.state.load(), 3u);
    EXPECT_EQ (secondSame.refreshes, 1);
    EXPECT_EQ (secondSame.state.load(), 3u);
    EXPECT_EQ (otherFormat.refreshes, 0);
    EXPECT_EQ (otherFormat.state.load(), 1u);
    EXPECT_EQ (otherProduct.refreshes, 0);
    EXPECT_EQ (standaloneOne.refreshes, 0);

    // A false broadcast gives 2 to the others.
    yabUiShortcuts::notifyOthers (&sender.state, "TAMBRILO", vst3, false);
    EXPECT_EQ (sameFormat.refreshes, 2);
    EXPECT_EQ (sameFormat.state.load(), 2u);

    sameFormat.subscription.unsubscribe();
    // A second unsubscribe does nothing.
    sameFormat.subscription.unsubscribe();
    // After unsubscribing, sameFormat keeps its old value and count, while secondSame gets its
    // third refresh.
    yabUiShortcuts::notifyOthers (&sender.state, "TAMBRILO", vst3, true);
    EXPECT_EQ (sameFormat.refreshes, 2);
    EXPECT_EQ (sameFormat.state.load(), 2u);
    EXPECT_EQ (secondSame.refreshes, 3);

    // An editor of the other format tells only its own kind.
    yabUiShortcuts::notifyOthers (&otherFormat.state, "TAMBRILO", aax, false);
    // The AAX editor is the sender and the only AAX subscriber, so nobody is refreshed and the
    // VST3 count stays at 3.
    EXPECT_EQ (otherFormat.refreshes, 0);
    EXPECT_EQ (secondSame.refreshes, 3);
}

TEST (UiShortcutsRegistry, EditorsMayCloseDuringABroadcast)
{
    OpenEditor sender ("TAMBRILO", vst3);
    auto first = std::make_unique<OpenEditor> ("TAMBRILO", vst3);
    auto second = std::make_unique<OpenEditor> ("TAMBRILO", vst3);

    // Whichever runs first closes both editors; the broadcast must skip what is gone.
    int calls = 0;
    // Destroying both editors destroys their subscriptions in the middle of the broadcast.
    auto closeAll = [&]
    {
        ++calls;
        first.reset();
        second.reset();
    };

    // Subscribing again replaces the refresh-counting callback set in the constructor; calls
    // reaching 1 depends on that.
    first->subscription.subscribe (&first->state, "TAMBRILO", vst3, closeAll);
    second->subscription.subscribe (&second->state, "TAMBRILO", vst3, closeAll);

    yabUiShortcuts::notifyOthers (&sender.state, "TAMBRILO", vst3, true);
    // One call shows that the second editor, gone by then, was skipped rather than called.
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (second, nullptr);

    // A subscription destroyed while registered leaves the registry clean.
    {
        OpenEditor shortLived ("TAMBRILO", vst3);
    }
    // shortLived has already unsubscribed as it was destroyed, and no subscribers remain, so
    // nothing runs.
    yabUiShortcuts::notifyOthers (&sender.state, "TAMBRILO", vst3, false);
    EXPECT_EQ (calls, 1);
}
