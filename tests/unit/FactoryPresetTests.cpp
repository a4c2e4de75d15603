// Installing and updating the factory presets on real files in a temporary HOME.
#include "processor/FactoryPresets.h"
#include "processor/GlimorTambriloAudioProcessor.h"
#include "processor/PresetFiles.h"
#include "processor/PresetManager.h"
#include "HangDetection.h"
#include "PresetTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// The marker text that a successful sync must leave: one relative path per shipped preset, each
// line ending in a newline. There are ten entries, matching the ten files counted in the Factory
// folder.
const juce::String shippedMarker =
    "Factory/All At Eleven.yab\n"
    "Factory/Bass Grind.yab\n"
    "Factory/Classic Tubescreamer.yab\n"
    "Factory/Clicky Kick.yab\n"
    "Factory/Crunchy Vox.yab\n"
    "Factory/Default.yab\n"
    "Factory/Drum Rooms Push.yab\n"
    "Factory/Overheads Detail.yab\n"
    "Factory/Snappy Snare.yab\n"
    "Factory/Tambril Push.yab\n";

// Returns an empty block when the name is not embedded, so the size assertion in
// expectShippedInPlace catches a listed preset that has no data.
juce::MemoryBlock embedded (const juce::String& fileName)
{
    int size = 0;
    const auto* data = findEmbeddedPresetData (fileName, size);
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

// Each test gets its own temporary HOME. The path members are initialised in declaration order
// from home, so home must stay the first member.
struct FactoryPresets : public ::testing::Test
{
    ScopedTempHome home;
    juce::File root = presetFolderIn (home.getFolder());
    juce::File factory = root.getChildFile ("Factory");
    juce::File user = root.getChildFile ("User");
    juce::File marker = root.getChildFile (shippedPresetsMarkerName);

    void sync() { syncShippedFactoryPresets (root, PresetManager::getFactoryPresetList()); }

    // Every listed preset must exist at its relative path with exactly its embedded bytes.
    void expectShippedInPlace()
    {
        for (const auto& entry : PresetManager::getFactoryPresetList())
        {
            SCOPED_TRACE (entry.relativePath);
            const auto bytes = embedded (entry.fileName);
            ASSERT_GT (bytes.getSize(), 0u);
            EXPECT_EQ (readBytes (root.getChildFile (entry.relativePath)), bytes);
        }
    }
};

TEST_F (FactoryPresets, FreshInstanceInstallsEverything)
{
    // The flag is raised first, so finding it lowered afterwards proves the processor's
    // constructor ran the install and it succeeded.
    factoryPresetInstallFailed() = true;
    GlimorTambriloAudioProcessor processor;

    EXPECT_FALSE (factoryPresetInstallFailed().load());
    expectShippedInPlace();
    EXPECT_EQ (readBytes (marker).toString(), shippedMarker);
    EXPECT_TRUE (user.isDirectory());
    // Exactly ten entries: the shipped presets, with no leftover temporary or stray files.
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 10);

    // The new instance holds the embedded Default, and both slots name it.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("ts9DriveKnob")->load(), 5.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("lpfHz")->load(), 20001.0f);
    // Both A and B start named after the embedded Default, and A is the active slot.
    EXPECT_EQ (processor.slotPresetNames[0], "Factory/Default");
    EXPECT_EQ (processor.slotPresetNames[1], "Factory/Default");
    EXPECT_TRUE (processor.isStateA.load());
}

TEST_F (FactoryPresets, RestoresEditedAndMissingPresetsAndLeavesIdenticalOnesAlone)
{
    sync();

    const auto edited = factory.getChildFile ("Bass Grind.yab");
    // The edited content differs from the embedded bytes, and Default is deleted, so the next sync
    // has to rewrite one preset and recreate the other.
    writeText (edited, "<TAMBRILOParamsV3_RESET/>");
    ASSERT_TRUE (factory.getChildFile ("Default.yab").deleteFile());

    const auto identical = factory.getChildFile ("Clicky Kick.yab");
    // An unchanged preset gets an old modification time; if it keeps that time after the sync,
    // identical files were not rewritten.
    const auto longAgo = juce::Time (2001, 0, 1, 12, 0);
    ASSERT_TRUE (identical.setLastModificationTime (longAgo));

    sync();

    EXPECT_FALSE (factoryPresetInstallFailed().load());
    expectShippedInPlace();
    EXPECT_EQ (identical.getLastModificationTime(), longAgo);
}

TEST_F (FactoryPresets, MarkerRemovesOnlyFormerFactoryPresets)
{
    // Former factory presets, a stray and a non-preset file, a directory named like a preset, a
    // preset outside Factory, user presets and a symlink into User.
    writeText (factory.getChildFile ("Old.yab"), "shipped by an earlier build");
    writeText (factory.getChildFile ("Sub/Older.yab"), "shipped by an earlier build");
    writeText (factory.getChildFile ("Stray.yab"), "never listed");
    writeText (factory.getChildFile ("Notes.txt"), "not a preset");
    factory.getChildFile ("Folder.yab").createDirectory();
    writeText (root.getChildFile ("Top.yab"), "directly in the preset folder");
    writeText (user.getChildFile ("Mine.yab"), "a user's own");
    writeText (user.getChildFile ("Sub/Deep.yab"), "a user's own");
    makeSymlink (factory.getChildFile ("Link.yab"), user.getChildFile ("Mine.yab"));

    // The only lines meant to remove anything are Old (with a trailing carriage return) and
    // Sub/Older (with backslashes and a doubled slash). Every other line reaches outside Factory,
    // names a shipped preset, or names a non-.yab file, a directory or a link, and none of those
    // may be deleted.
    writeText (marker, juce::StringArray {
        "Factory/Old.yab\r",
        "\\Factory\\Sub//Older.yab",
        "Factory/Default.yab",
        "User/Mine.yab",
        "user/Mine.yab",
        "./User/Mine.yab",
        "Factory/./../User/Mine.yab",
        "Factory/../User/Sub/Deep.yab",
        "Factory/Sub/../../User/Mine.yab",
        "C:/Factory/Old.yab",
        "Top.yab",
        "Factory/Notes.txt",
        "Factory/Folder.yab",
        "Factory/Link.yab",
        "Factory/",
        "",
    }.joinIntoString ("\n"));

    sync();

    EXPECT_FALSE (factoryPresetInstallFailed().load());
    // These two are gone even though their lines were spelled oddly, so marker lines are
    // normalised before they are used.
    EXPECT_FALSE (factory.getChildFile ("Old.yab").exists());
    EXPECT_FALSE (factory.getChildFile ("Sub/Older.yab").exists());

    // Stray was never listed, Notes.txt is not a preset, Top is outside Factory, and the User
    // files were reached only through dot segments or a case variant. Link.yab is a symlink, and
    // its target must survive as well.
    for (const auto& kept : { factory.getChildFile ("Stray.yab"), factory.getChildFile ("Notes.txt"),
                              root.getChildFile ("Top.yab"), user.getChildFile ("Mine.yab"),
                              user.getChildFile ("Sub/Deep.yab"), factory.getChildFile ("Link.yab") })
    {
        SCOPED_TRACE (kept.getFullPathName());
        EXPECT_TRUE (kept.existsAsFile());
    }

    EXPECT_TRUE (factory.getChildFile ("Folder.yab").isDirectory());
    // Once the old entries are handled, the marker is rewritten to list only the current shipped
    // presets.
    EXPECT_EQ (readBytes (marker).toString(), shippedMarker);
    expectShippedInPlace();
}

// Whatever fails, nothing is deleted, the marker stays as it was, and the flag is raised.
struct FactorySyncFailure : public FactoryPresets
{
    const juce::String previousMarker = "Factory/Old.yab\n";

    // This runs after the fixture's members exist, so the paths are valid. The flag is lowered
    // here, so expectNothingRemoved can prove that the failure raised it.
    void SetUp() override
    {
        writeText (factory.getChildFile ("Old.yab"), "shipped by an earlier build");
        writeText (marker, previousMarker);
        factoryPresetInstallFailed() = false;
    }

    void expectNothingRemoved()
    {
        EXPECT_TRUE (factoryPresetInstallFailed().load());
        EXPECT_TRUE (factory.getChildFile ("Old.yab").existsAsFile());
        EXPECT_EQ (readBytes (marker).toString(), previousMarker);
    }
};

TEST_F (FactorySyncFailure, PresetThatCannotBeWritten)
{
    // A folder where a preset file should be fails for root as well.
    writeText (factory.getChildFile ("Bass Grind.yab/blocker.txt"), "x");
    sync();
    expectNothingRemoved();

    // The others are in place all the same.
    EXPECT_EQ (readBytes (factory.getChildFile ("Default.yab")), embedded ("Default.yab"));
}

TEST_F (FactorySyncFailure, WriteStopsPartWay)
{
    {
        // The limit applies only inside this scope, so the file reads that follow are not cut
        // short.
        ScopedFileSizeLimit limit (100);
        sync();
    }
    expectNothingRemoved();

    // The size limit cut each write short; no truncated preset took a shipped one's place.
    for (const auto& entry : PresetManager::getFactoryPresetList())
        EXPECT_FALSE (root.getChildFile (entry.relativePath).exists()) << entry.relativePath;
}

TEST_F (FactorySyncFailure, ShippedEntryWithoutEmbeddedData)
{
    auto list = PresetManager::getFactoryPresetList();
    // A listed entry with no embedded data has to fail the whole sync, not just be skipped.
    list.push_back ({ "Not Embedded.yab", "Factory/Not Embedded.yab" });
    syncShippedFactoryPresets (root, list);
    expectNothingRemoved();
}

TEST_F (FactorySyncFailure, ShippedPathBreakingTheRule)
{
    // Each path breaks the shipped-path rule tested at the end of this file: it escapes with ..,
    // lies in User, sits directly in the preset folder, carries a drive prefix, or names only a
    // folder.
    for (const auto* path : { "../Escape.yab", "User/Default.yab", "Default.yab", "C:/Default.yab", "Factory/" })
    {
        SCOPED_TRACE (path);
        auto list = PresetManager::getFactoryPresetList();
        list.push_back ({ "Default.yab", path });
        syncShippedFactoryPresets (root, list);
        expectNothingRemoved();
    }

    // Neither the escaping path nor the User path may have produced a file.
    EXPECT_FALSE (home.getFolder().getChildFile (".config/Vornak/TAMBRILO/Escape.yab").exists());
    EXPECT_FALSE (user.getChildFile ("Default.yab").exists());
}

TEST_F (FactorySyncFailure, FactoryFolderLeadsOutThroughALink)
{
    const auto elsewhere = home.getFolder().getChildFile ("elsewhere");
    elsewhere.createDirectory();
    // Factory is replaced by a link to a folder outside the preset folder.
    ASSERT_TRUE (factory.deleteRecursively());
    makeSymlink (factory, elsewhere);

    sync();

    EXPECT_TRUE (factoryPresetInstallFailed().load());
    // Nothing was written through the link.
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (readBytes (marker).toString(), previousMarker);
}

TEST_F (FactoryPresets, PresetFolderThatCannotBeMadeRaisesTheFlag)
{
    // A plain file stands where the preset folder should be, so the folder cannot be created. The
    // check at 445 shows that the file is left in place.
    writeText (root, "a file where the preset folder should be");
    factoryPresetInstallFailed() = false;

    sync();
    EXPECT_TRUE (factoryPresetInstallFailed().load());
    EXPECT_TRUE (root.existsAsFile());

    factoryPresetInstallFailed() = false;
    // An empty File as the root also counts as a failure.
    syncShippedFactoryPresets (juce::File(), PresetManager::getFactoryPresetList());
    EXPECT_TRUE (factoryPresetInstallFailed().load());
}

TEST_F (FactoryPresets, MarkerNeverRemovesAShippedPresetSpelledAnotherWay)
{
    writeText (factory.getChildFile ("Old.yab"), "shipped by an earlier build");
    // Again points back at Factory itself, so paths through it reach the shipped files.
    makeSymlink (factory.getChildFile ("Again"), factory);

    // Every line except Old names a shipped preset through a dot segment, the looping link, or a
    // different letter case. None of them may remove it.
    writeText (marker, juce::StringArray {
        "Factory/./Bass Grind.yab",
        "./Factory/Default.yab",
        "Factory/Again/Clicky Kick.yab",
        "Factory/Again/./Crunchy Vox.yab",
        "factory/snappy snare.yab",
        "Factory/Old.yab",
    }.joinIntoString ("\n"));

    sync();

    EXPECT_FALSE (factoryPresetInstallFailed().load());
    expectShippedInPlace();
    EXPECT_FALSE (factory.getChildFile ("Old.yab").exists());
    EXPECT_EQ (readBytes (marker).toString(), shippedMarker);
}

TEST_F (FactoryPresets, OverlongMarkerLinesAreSkipped)
{
    for (auto* name : { "Old.yab", "Slashes.yab", "Dots.yab" })
        writeText (factory.getChildFile (name), "shipped by an earlier build");

    // Near the marker's size limit: resolving such paths took time growing with the square of
    // their length, hours at this size.
    writeText (marker, juce::StringArray {
        juce::String::repeatedString ("/", 300000) + "Factory/Slashes.yab",
        "Factory/" + juce::String::repeatedString ("./", 300000) + "Dots.yab",
        "Factory/Old.yab",
    }.joinIntoString ("\n"));
    // The marker stays under the file size limit, so only the length of each line can be the
    // reason the long lines are skipped.
    ASSERT_LT (marker.getSize(), PresetFiles::maxPresetFileBytes);

    {
        // The watchdog reports a hang if the sync does not return in time.
        const HangWatchdog watchdog ("syncShippedFactoryPresets");
        sync();
    }

    EXPECT_FALSE (factoryPresetInstallFailed().load());
    EXPECT_FALSE (factory.getChildFile ("Old.yab").exists());
    EXPECT_TRUE (factory.getChildFile ("Slashes.yab").existsAsFile()) << "a line no build writes removes nothing";
    EXPECT_TRUE (factory.getChildFile ("Dots.yab").existsAsFile());
    EXPECT_EQ (readBytes (marker).toString(), shippedMarker);
}

TEST_F (FactoryPresets, OversizedMarkerIsNotRead)
{
    writeText (factory.getChildFile ("Old.yab"), "shipped by an earlier build");
    // A single oversized line makes the file larger than maxPresetFileBytes. The whole marker is
    // then ignored, so even Old stays, yet the marker is still rewritten to the shipped list.
    writeText (marker, "Factory/Old.yab\n" + juce::String::repeatedString ("#", (int) PresetFiles::maxPresetFileBytes));

    sync();

    EXPECT_FALSE (factoryPresetInstallFailed().load());
    EXPECT_TRUE (factory.getChildFile ("Old.yab").existsAsFile());
    EXPECT_EQ (readBytes (marker).toString(), shippedMarker);
}

TEST_F (FactoryPresets, InstallRewritesDefaultAndOnlyMissingOthers)
{
    // Constructing the processor has already used the once-per-process install.
    GlimorTambriloAudioProcessor processor;
    auto& store = *processor.presetManager;

    writeText (factory.getChildFile ("Default.yab"), "edited");
    writeText (factory.getChildFile ("Bass Grind.yab"), "edited");
    ASSERT_TRUE (factory.getChildFile ("Crunchy Vox.yab").deleteFile());

    // Once per process only: the constructor above (or an earlier one) has had its turn.
    store.installEmbeddedPresetsOnce();
    EXPECT_EQ (readBytes (factory.getChildFile ("Default.yab")).toString(), "edited");

    // A full install rewrites Default, recreates the missing Crunchy Vox and keeps the edited Bass
    // Grind.
    store.installEmbeddedPresets();
    EXPECT_EQ (readBytes (factory.getChildFile ("Default.yab")), embedded ("Default.yab"));
    EXPECT_EQ (readBytes (factory.getChildFile ("Bass Grind.yab")).toString(), "edited");
    EXPECT_EQ (readBytes (factory.getChildFile ("Crunchy Vox.yab")), embedded ("Crunchy Vox.yab"));
}

TEST_F (FactoryPresets, FallbackDefaultHoldsTheLiveState)
{
    GlimorTambriloAudioProcessor processor;
    auto* drive = processor.parameters.getParameter ("ts9DriveKnob");
    drive->setValueNotifyingHost (drive->convertTo0to1 (7.0f));

    ASSERT_TRUE (factory.getChildFile ("Default.yab").deleteFile());
    // With Default deleted, the fallback writes the live state, including drive 7, as the Default
    // file.
    processor.presetManager->writeFallbackDefaultPreset();

    ASSERT_TRUE (processor.presetManager->loadPresetFile (factory.getChildFile ("Default.yab")));
    // The drive is moved to 1 and the file is loaded again. Reading 7 afterwards shows the file
    // holds the live state from the moment it was written, not the embedded Default with its drive
    // of 5.
    drive->setValueNotifyingHost (drive->convertTo0to1 (1.0f));
    ASSERT_TRUE (processor.presetManager->loadPresetFile (factory.getChildFile ("Default.yab")));
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("ts9DriveKnob")->load(), 7.0f);
}

TEST (FactoryPresetPaths, NormaliseAndShippedPathRule)
{
    // Normalising trims blanks, turns backslashes into slashes, collapses repeated separators and
    // strips leading ones.
    EXPECT_EQ (normaliseRelativePresetPath ("  \\\\Factory\\\\Sub//x.yab "), "Factory/Sub/x.yab");
    EXPECT_EQ (normaliseRelativePresetPath ("///a"), "a");

    // ./User/x.yab passes the rule while User/x.yab and uSeR/x.yab fail it.
    for (const auto* good : { "Factory/x.yab", "Factory/Sub/x.yab", "Other/x.yab", "./User/x.yab" })
        EXPECT_TRUE (isSafeShippedPath (good)) << good;

    for (const auto* bad : { "", "x.yab", "Factory/", "Factory/../x.yab", "C:/x.yab", "User/x.yab", "uSeR/x.yab" })
        EXPECT_FALSE (isSafeShippedPath (bad)) << bad;
}
} // namespace
