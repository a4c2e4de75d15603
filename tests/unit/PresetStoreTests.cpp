// The preset store on real files in a temporary HOME: names, listing, saving, loading.
#include "processor/AppDataFolder.h"
#include "processor/GlimorTambriloAudioProcessor.h"
#include "processor/PresetFiles.h"
#include "processor/PresetManager.h"
#include "HangDetection.h"
#include "PresetTestHelpers.h"

#include <gtest/gtest.h>

#include <BinaryData.h>
#include <sys/stat.h>

using namespace testing_support;

namespace
{
struct PresetStore : public ::testing::Test
{
    // Declared first so the temporary HOME exists before root and outside are computed from it,
    // since members are built in declaration order.
    ScopedTempHome home;
    GlimorTambriloAudioProcessor processor;
    // The preset folder under the temporary HOME; tests write files into it and compare resolved
    // files against its children.
    juce::File root = presetFolderIn (home.getFolder());
    // A folder beside the preset folder, used as the target of symbolic links and paths that must
    // never resolve, load or be written through.
    juce::File outside = home.getFolder().getChildFile ("outside");

    // The store is handed pointers to these and sets them while it replaces the state; tests check
    // that both are false again after every load, good or bad.
    std::atomic<bool> loading { false }, suspended { false };
    // Each name the store reports after a successful file load, in order; tests clear it or
    // compare it with a one-element array.
    juce::StringArray reported;
    // Declared after the flags and the list, so the pointers and the captured this refer to
    // members that are already built when the store is constructed.
    PresetManager store { processor.parameters, "TAMBRILO", &loading, &suspended,
                          [this] (const juce::String& name) { reported.add (name); } };

    // Dereferences the lookup without a check, so it is only called with ids the processor
    // defines.
    juce::RangedAudioParameter& param (const char* id) { return *processor.parameters.getParameter (id); }

    // Takes a value in the parameter's real range and converts it to 0..1 before notifying, so set
    // ("ts9DriveKnob", 7.25f) followed by get ("ts9DriveKnob") gives 7.25 back.
    void set (const char* id, float value)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float get (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // The whole parameter tree as XML text; comparing it before and after proves a refused load
    // changed nothing at all, not just the parameter the file named.
    juce::String liveState() { return processor.parameters.copyState().createXml()->toString(); }

    // Returns the file so a test can pass it straight to loadPresetFile.
    juce::File writePreset (const juce::String& relative, const juce::String& text)
    {
        const auto file = root.getChildFile (relative);
        writeText (file, text);
        return file;
    }

    // The embedded Default preset's bytes, fetched under the resource name resourceNameForFile
    // gives for Default.yab; used as a known-good preset body to copy elsewhere.
    static juce::String defaultPresetText()
    {
        // getNamedResource fills size, and exactly that many bytes are decoded as UTF-8.
        int size = 0;
        const auto* data = BinaryData::getNamedResource ("Default_yab", size);
        return juce::String::fromUTF8 (data, size);
    }

    // A minimal preset with one PARAM and the root element and attribute the store writes, so each
    // bad-file case can vary a single thing.
    static juce::String presetWith (const char* id, const char* value)
    {
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAMBRILOParamsV3_RESET filterOffSentinelsVersion=\"1\">\n"
                             "  <PARAM id=\"")
             + id + "\" value=\"" + value + "\"/>\n</TAMBRILOParamsV3_RESET>\n";
    }
};

//==============================================================================
TEST (AppDataFolder, FollowsHomeAndRefusesWhatNamesNoUserFolder)
{
    ScopedTempHome home;
    // With a valid HOME the data folder is its .config child.
    EXPECT_EQ (getUserApplicationDataFolder(), home.getFolder().getChildFile (".config"));

    // An empty value, a relative path, the filesystem root and a folder that does not exist each
    // give an empty File rather than a folder.
    const juce::String refused[] { "", "relative/home", "/", home.getFolder().getChildFile ("missing").getFullPathName() };

    for (const auto& value : refused)
    {
        SCOPED_TRACE ("HOME=\"" + value + "\"");
        // Overrides HOME for this iteration only.
        ScopedHomeValue homeValue (value);
        EXPECT_EQ (getUserApplicationDataFolder(), juce::File());
    }
}

// With HOME set to "/" there is no data folder: the store reports itself unavailable, lists and
// resolves nothing, refuses to save with code 2, and creates no folder under the filesystem root.
TEST (PresetStoreDisabled, WithoutAnApplicationDataFolderNothingIsWritten)
{
    // Records whether the folder already existed, so the final check holds on machines where it
    // does.
    const auto rootConfig = juce::File ("/.config/Vornak");
    const bool existedBefore = rootConfig.exists();

    ScopedHomeValue homeValue ("/");
    GlimorTambriloAudioProcessor processor;
    auto& store = *processor.presetManager;

    EXPECT_FALSE (store.isAvailable());
    // The global install-failed flag is set when the factory presets cannot be installed.
    EXPECT_TRUE (factoryPresetInstallFailed().load());
    EXPECT_TRUE (store.listPresets().isEmpty());
    EXPECT_EQ (store.resolvePresetFile ("Factory/Default"), juce::File());

    // Pre-filled so the test sees the store clear the out-parameter on failure.
    juce::String relative = "unchanged";
    const auto result = store.saveUserPreset ("Anything", relative);
    EXPECT_EQ (result.code, 2);
    EXPECT_EQ (result.message, "Failed to create preset parent directory.");
    EXPECT_TRUE (relative.isEmpty());

    EXPECT_EQ (rootConfig.exists(), existedBefore);

    // The embedded Default still reaches the live state.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("ts9DriveKnob")->load(), 5.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("ts9ToneKnob")->load(), 5.0f);
}

//==============================================================================
TEST (PresetNames, SanitiseTypedNames)
{
    // Each case holds the typed text, the expected cleaned name and the expected error; an empty
    // error means the name was accepted.
    struct Case { juce::String typed, expected, error; };
    const juce::String invalid = "Preset name is invalid.";
    const juce::String reserved = "This preset name can't be used. Please choose another name.";

    // Forbidden characters, tabs and newlines become single spaces, runs collapse, spaces and full
    // stops are trimmed from the ends, and a trailing .yab is dropped in any case; device names
    // are refused even with an extension or a leading zero, as "COM01" shows, while "COM0" and
    // "COM10" pass.
    const Case cases[] {
        { "  My: Preset?.yab  ", "My Preset", {} },
        { "a<b>c", "a b c", {} },
        { "...", {}, invalid },
        { "   ", {}, invalid },
        { " .yab", {}, invalid },
        { "Name. . .", "Name", {} },
        { "a\tb\nc", "a b c", {} },
        { "x//y\\\\z|w", "x y z w", {} },
        { "\"*\"", {}, invalid },
        { "con", {}, reserved },
        { "Lpt3", {}, reserved },
        { "com1.yab", {}, reserved },
        { "COM01", {}, reserved },
        { "console", "console", {} },
        { "COM10", "COM10", {} },
        { "COM0", "COM0", {} },
        { "Preset.YAB", "Preset", {} },
        // 70 characters: cut to 64, then the trailing full stop and space go.
        { juce::String::repeatedString ("x", 62) + ". " + juce::String::repeatedString ("y", 6), juce::String::repeatedString ("x", 62), {} },
        // 64 code points, not bytes.
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 70), juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 64), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("typed: \"" + c.typed + "\"");
        // Starts as "stale" so the check proves the function overwrites the error, and clears it
        // on success.
        juce::String error = "stale";
        EXPECT_EQ (PresetManager::sanitisePresetName (c.typed, error), c.expected);
        EXPECT_EQ (error, c.error);
    }
}

// Each input runs to a million or more characters, and the watchdog fails the test if cleaning
// takes too long.
TEST (PresetNames, LongTypedTextIsCleanedInOnePass)
{
    // Pasted text of any length: a pass per character or per pair of blanks would take hours here.
    const auto blanks = juce::String::repeatedString (" ", 1000000);
    const auto dots = juce::String::repeatedString (".", 1000000);

    struct Case { juce::String typed, expected; };
    // Runs of blanks, dots and forbidden characters each fold into one space and trailing ones are
    // trimmed: "a", a million spaces, "b", then dots and spaces gives "a b"; input made only of
    // dots and blanks gives an empty name with an error.
    const Case cases[] {
        { "a" + blanks + "b" + dots + blanks, "a b" },
        { "a" + juce::String::repeatedString ("?\t", 500000) + "b", "a b" },
        { dots + blanks, {} },
    };

    for (const auto& c : cases)
    {
        juce::String error, cleaned;
        {
            // The watchdog lives only around the call, so only the cleaning is timed.
            const HangWatchdog watchdog ("sanitisePresetName");
            cleaned = PresetManager::sanitisePresetName (c.typed, error);
        }
        EXPECT_EQ (cleaned, c.expected);
        // An error is set exactly when the cleaned name is empty.
        EXPECT_EQ (error.isEmpty(), c.expected.isNotEmpty());
    }
}

TEST (PresetNames, ReservedDeviceNames)
{
    // Names judged reserved, including a suffix after the digit and a space or sign between the
    // letters and the digit.
    for (const auto* name : { "CON", "PRN", "AUX", "NUL", "COM1", "COM9", "LPT1", "LPT9", "COM01", "COM1X", "COM 1", "LPT+3" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (PresetManager::isReservedDeviceName (name));
    }

    // Names that look close but are not reserved; the last holds a digit run far longer than any
    // integer type.
    for (const auto* name : { "COM", "COM0", "COM10", "CONSOLE", "LPT-1", "NULL", "AUX1", "COMX1", "LPT99999999999999999999" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (PresetManager::isReservedDeviceName (name));
    }
}

// Characters other than letters and digits become underscores and a leading digit gains an
// underscore prefix: "9 Lives.yab" gives "_9_Lives_yab"; an empty name stays empty.
TEST (PresetNames, ResourceNameForFile)
{
    EXPECT_EQ (PresetManager::resourceNameForFile ("All At Eleven.yab"), "All_At_Eleven_yab");
    EXPECT_EQ (PresetManager::resourceNameForFile ("Default.yab"), "Default_yab");
    EXPECT_EQ (PresetManager::resourceNameForFile ("9 Lives.yab"), "_9_Lives_yab");
    EXPECT_EQ (PresetManager::resourceNameForFile (""), "");
}

//==============================================================================
TEST_F (PresetStore, ResolvesNamesInsideThePresetFolderOnly)
{
    // Three links: a folder link that leads outside, a file link that leads outside, and a file
    // link to a preset that stays inside the store.
    outside.createDirectory();
    writeText (outside.getChildFile ("x.yab"), defaultPresetText());
    makeSymlink (root.getChildFile ("User/Linked"), outside);
    makeSymlink (root.getChildFile ("User/escape.yab"), outside.getChildFile ("x.yab"));
    makeSymlink (root.getChildFile ("User/inner.yab"), root.getChildFile ("Factory/Default.yab"));

    struct Case { juce::String name, expected; };
    // Accepted names are trimmed, have backslashes read as separators and get .yab appended, and
    // ".." is allowed while the result stays in the folder; empty names, a bare extension,
    // absolute paths, escapes by ".." and links that leave the folder all give an empty File,
    // while "User/inner" links inside and is accepted.
    const Case cases[] {
        { "Factory/Default", "Factory/Default.yab" },
        { "  Factory\\Default.yab ", "Factory/Default.yab" },
        { "User/Sub/Deep", "User/Sub/Deep.yab" },
        { "Factory/../User/x", "User/x.yab" },
        { "Loose", "Loose.yab" },
        { "User/inner", "User/inner.yab" },
        { "", {} },
        { "   ", {} },
        { ".yab", {} },
        { "../outside/x", {} },
        { "User/../../outside/x", {} },
        { "Factory/../../../../../../etc/passwd", {} },
        { outside.getChildFile ("x").getFullPathName(), {} },
        { "/etc/passwd", {} },
        { "User/Linked/x", {} },
        { "User/escape", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("name: \"" + c.name + "\"");
        // An empty expected path means the default-constructed File the store returns on refusal.
        const auto expected = c.expected.isEmpty() ? juce::File() : root.getChildFile (c.expected);
        EXPECT_EQ (store.resolvePresetFile (c.name), expected);
    }
}

TEST_F (PresetStore, BareNamesPreferTheUserFolder)
{
    // With no User file the bare name resolves directly under the preset folder, not into Factory,
    // even though Factory holds a Default.
    EXPECT_EQ (store.resolvePresetFile ("Default"), root.getChildFile ("Default.yab"));

    writeText (root.getChildFile ("User/Default.yab"), defaultPresetText());
    // Once User holds the name, the same bare name resolves there instead.
    EXPECT_EQ (store.resolvePresetFile ("Default"), root.getChildFile ("User/Default.yab"));
}

// Only .yab files under the preset folder, with the extension matched in any case, are listed,
// sorted without regard to case and without the extension; the text file, the name ending in a
// space before the extension, the leftover temporary file and both links leading outside are
// skipped.
TEST_F (PresetStore, ListsEveryPresetThatLoadsAndNothingElse)
{
    const auto preset = defaultPresetText();
    writePreset ("User/b.yab", preset);
    writePreset ("User/A.yab", preset);
    writePreset ("User/Sub/Deep/Deeper.yab", preset);
    writePreset ("Loose.yab", preset);
    writePreset ("User/Upper.YAB", preset);
    writePreset ("User/notes.txt", preset);
    writePreset ("User/trailing .yab", preset);
    // What an interrupted save leaves behind.
    writeText (PresetFiles::temporarySiblingFor (root.getChildFile ("User/Interrupted.yab")), preset);

    outside.createDirectory();
    writeText (outside.getChildFile ("Evil.yab"), preset);
    makeSymlink (root.getChildFile ("User/Linked"), outside);
    makeSymlink (root.getChildFile ("User/escape.yab"), outside.getChildFile ("Evil.yab"));

    const juce::StringArray expected {
        "Factory/All At Eleven", "Factory/Bass Grind", "Factory/Classic Tubescreamer", "Factory/Clicky Kick",
        "Factory/Crunchy Vox", "Factory/Default", "Factory/Drum Rooms Push", "Factory/Overheads Detail",
        "Factory/Snappy Snare", "Factory/Tambril Push",
        "Loose", "User/A", "User/b", "User/Sub/Deep/Deeper", "User/Upper",
    };

    const auto listed = store.listPresets();
    EXPECT_EQ (listed, expected) << listed.joinIntoString (" | ");

    // Each listed name must resolve, load and be reported once under the same name, so listing and
    // resolving agree.
    for (const auto& name : listed)
    {
        SCOPED_TRACE (name);
        reported.clear();
        EXPECT_TRUE (store.loadPresetFile (store.resolvePresetFile (name)));
        EXPECT_EQ (reported, juce::StringArray (name));
    }
}

//==============================================================================
TEST_F (PresetStore, SaveRefusesBadNames)
{
    outside.createDirectory();
    makeSymlink (root.getChildFile ("User/Linked"), outside);

    struct Case { juce::String name, message; };
    // Code 1 marks name errors: empty or blank names, Factory in any case and after trimming, and
    // paths that leave User by ".." or through a link that leads outside.
    const Case cases[] {
        { "", "Preset name cannot be empty." },
        { "   ", "Preset name cannot be empty." },
        { "Factory/Mine", "Cannot save into Factory." },
        { " fACTORY/Mine", "Cannot save into Factory." },
        { "../Mine", "Invalid user preset path." },
        { "../Factory/Default", "Invalid user preset path." },
        { "Sub/../../../Mine", "Invalid user preset path." },
        { "Linked/Mine", "Invalid user preset path." },
    };

    // Snapshot so the test can prove no refusal overwrote the factory file.
    const auto defaultBytes = readBytes (root.getChildFile ("Factory/Default.yab"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("name: \"" + c.name + "\"");
        juce::String relative = "stale";
        const auto result = store.saveUserPreset (c.name, relative);
        EXPECT_EQ (result.code, 1);
        EXPECT_EQ (result.message, c.message);
        EXPECT_TRUE (relative.isEmpty());
    }

    EXPECT_EQ (readBytes (root.getChildFile ("Factory/Default.yab")), defaultBytes);
    EXPECT_FALSE (root.getChildFile ("Mine.yab").exists());
    // Nothing was created through the link.
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PresetStore, SavedFileHasTheExactForm)
{
    juce::String relative;
    // The name is trimmed before use, and the returned relative name is the User path without the
    // extension.
    const auto result = store.saveUserPreset ("  Exact  ", relative);
    ASSERT_EQ (result.code, 0) << result.message;
    EXPECT_TRUE (result.message.isEmpty());
    EXPECT_EQ (relative, "User/Exact");

    // CRLF line endings, a blank line after the declaration, the root carrying the sentinels
    // version attribute, and every PARAM sorted by id with its real-range value printed with one
    // decimal; these are a fresh processor's defaults, bypass included.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<TAMBRILOParamsV3_RESET filterOffSentinelsVersion=\"1\">\r\n"
        "  <PARAM id=\"bypassOn\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"channelMode\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"filterButton\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"globalMix\" value=\"100.0\"/>\r\n"
        "  <PARAM id=\"hpfHz\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"inputGain\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"limiterButton\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"lpfHz\" value=\"20001.0\"/>\r\n"
        "  <PARAM id=\"msDelayForPhase\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"outputGain\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"ts9BiteKnob\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"ts9DriveKnob\" value=\"5.0\"/>\r\n"
        "  <PARAM id=\"ts9LevelKnob\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"ts9ToneKnob\" value=\"5.0\"/>\r\n"
        "  <PARAM id=\"wetPolarity\" value=\"0.0\"/>\r\n"
        "</TAMBRILOParamsV3_RESET>\r\n";

    const auto written = readBytes (root.getChildFile ("User/Exact.yab"));
    EXPECT_EQ (written.toString(), expected);

    // No temporary file is left beside it.
    EXPECT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// The saved file holds bypass on, but loading it keeps the live bypass, which was switched off in
// between.
TEST_F (PresetStore, SaveAndLoadRoundTripKeepsTheLiveBypass)
{
    set ("ts9DriveKnob", 7.25f);
    set ("hpfHz", 120.0f);
    set ("limiterButton", 2.0f);
    set ("bypassOn", 1.0f);

    juce::String relative;
    ASSERT_EQ (store.saveUserPreset ("Round Trip", relative).code, 0);
    EXPECT_EQ (relative, "User/Round Trip");

    set ("ts9DriveKnob", 1.0f);
    set ("hpfHz", 0.0f);
    set ("limiterButton", 0.0f);
    set ("bypassOn", 0.0f);

    // Resolves the relative name save returned, so that form must be accepted by
    // resolvePresetFile.
    ASSERT_TRUE (store.loadPresetFile (store.resolvePresetFile (relative)));
    EXPECT_FLOAT_EQ (get ("ts9DriveKnob"), 7.25f);
    EXPECT_FLOAT_EQ (get ("hpfHz"), 120.0f);
    EXPECT_FLOAT_EQ (get ("limiterButton"), 2.0f);
    EXPECT_FLOAT_EQ (get ("bypassOn"), 0.0f) << "the file's bypass must not apply";
    EXPECT_EQ (reported, juce::StringArray ("User/Round Trip"));

    // Saving over it replaces it.
    set ("ts9DriveKnob", 3.0f);
    // A second save under the same name succeeds and replaces the file, so the load then gives 3
    // rather than 9.
    ASSERT_EQ (store.saveUserPreset ("Round Trip", relative).code, 0);
    set ("ts9DriveKnob", 9.0f);
    ASSERT_TRUE (store.loadPresetFile (store.resolvePresetFile (relative)));
    EXPECT_FLOAT_EQ (get ("ts9DriveKnob"), 3.0f);
}

//==============================================================================
// Failures past the name checks. Each leaves an existing preset byte for byte as it was and no
// temporary file behind.
struct SaveFailure : public PresetStore
{
    // Failures are checked against an existing User/Keep.yab, made in SetUp.
    juce::File user = root.getChildFile ("User");
    juce::File target = user.getChildFile ("Keep.yab");
    juce::MemoryBlock before;

    // Saves Keep with drive at 8, snapshots its bytes, then moves drive to 2, so any save that did
    // go through would change the file and be caught by expectUntouched.
    void SetUp() override
    {
        set ("ts9DriveKnob", 8.0f);
        juce::String relative;
        ASSERT_EQ (store.saveUserPreset ("Keep", relative).code, 0);
        before = readBytes (target);
        set ("ts9DriveKnob", 2.0f);
    }

    // Checks code, message and the cleared out-parameter together, as every failure must.
    void expectFailure (const juce::String& name, int code, const juce::String& message)
    {
        juce::String relative = "stale";
        const auto result = store.saveUserPreset (name, relative);
        EXPECT_EQ (result.code, code);
        EXPECT_EQ (result.message, message);
        EXPECT_TRUE (relative.isEmpty());
    }

    // The existing preset keeps its exact bytes and no file matching *.tmp is left in User.
    void expectUntouched()
    {
        EXPECT_EQ (readBytes (target), before);
        EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
    }
};

TEST_F (SaveFailure, ParentFolderCannotBeCreated)
{
    // A plain file named Sub stands where the parent folder must be made, giving code 2.
    writeText (user.getChildFile ("Sub"), "a file where a folder should be");
    expectFailure ("Sub/New", 2, "Failed to create preset parent directory.");
    expectUntouched();
}

TEST_F (SaveFailure, ReadOnlyPresetFile)
{
    // Privileged users can write read-only files, so privileges are dropped and the test asserts
    // that took effect before expecting code 3.
    ASSERT_TRUE (target.setReadOnly (true));
    ScopedUnprivileged unprivileged;
    ASSERT_TRUE (unprivileged.isEffective());

    expectFailure ("Keep", 3, "Write access denied for preset target.");
    expectUntouched();
}

// The file stays writable while the folder is not, so a new name fails the access check with code
// 3, and an existing writable file passes it but fails with code 4 when the temporary file beside
// it cannot be opened.
TEST_F (SaveFailure, ReadOnlyUserFolder)
{
    ::chmod (target.getFullPathName().toRawUTF8(), 0666);
    ::chmod (user.getFullPathName().toRawUTF8(), 0555);

    {
        // Privileges are dropped only within this scope; the folder's mode is restored after it
        // ends.
        ScopedUnprivileged unprivileged;
        ASSERT_TRUE (unprivileged.isEffective());

        expectFailure ("New", 3, "Write access denied for preset target.");
        // The file itself may be written, but no temporary file can be made beside it.
        expectFailure ("Keep", 4, "Failed to open temporary preset file.");
        expectUntouched();
    }

    ::chmod (user.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (SaveFailure, WriteStopsPartWay)
{
    {
        // Smaller than a preset: the write stops part-way, as on a full disk.
        ScopedFileSizeLimit limit (100);
        // The limit lets the temporary file start but not finish, giving code 5; it is lifted at
        // the end of the scope, before expectUntouched reads the files.
        expectFailure ("Keep", 5, "Failed while writing temporary preset file.");
    }
    expectUntouched();
}

// A folder named Folder.yab blocks the final replace, giving code 6, and the folder keeps its
// content.
TEST_F (SaveFailure, TargetIsAFolder)
{
    writeText (user.getChildFile ("Folder.yab/inside.txt"), "x");
    expectFailure ("Folder", 6, "Failed to replace preset target with temporary file.");
    EXPECT_TRUE (user.getChildFile ("Folder.yab/inside.txt").existsAsFile());
    expectUntouched();
}

//==============================================================================
TEST_F (PresetStore, LoadingReportsTheNameAndBracketsTheReplacement)
{
    // Each change the replacement causes must arrive while both flags are set.
    struct FlagProbe : juce::AudioProcessorValueTreeState::Listener
    {
        FlagProbe (std::atomic<bool>& l, std::atomic<bool>& s) : loading (l), suspended (s) {}
        void parameterChanged (const juce::String&, float) override
        {
            ++calls;
            // Once any call sees a flag cleared, the result stays false for the rest of the load.
            allInsideBracket = allInsideBracket && loading && suspended;
        }
        std::atomic<bool>& loading;
        std::atomic<bool>& suspended;
        int calls = 0;
        bool allInsideBracket = true;
    } probe (loading, suspended);

    // The probe watches only ts9DriveKnob, which All At Eleven sets to 10, so at least one change
    // fires.
    processor.parameters.addParameterListener ("ts9DriveKnob", &probe);

    ASSERT_TRUE (store.loadPresetFile (root.getChildFile ("Factory/All At Eleven.yab")));
    // Removed before the probe goes out of scope.
    processor.parameters.removeParameterListener ("ts9DriveKnob", &probe);

    EXPECT_GT (probe.calls, 0);
    EXPECT_TRUE (probe.allInsideBracket);
    // Both flags are cleared once the load returns.
    EXPECT_FALSE (loading.load());
    EXPECT_FALSE (suspended.load());
    EXPECT_EQ (reported, juce::StringArray ("Factory/All At Eleven"));
    EXPECT_FLOAT_EQ (get ("ts9DriveKnob"), 10.0f);
}

// The root has no sentinels attribute and is still accepted; whitespace around a value is trimmed,
// 40 clamps to 30, 85.6 snaps to 86, parameters the file omits return to their defaults, and the
// file's bypass of 0 is ignored, so the live 1 stays.
TEST_F (PresetStore, LoadingSanitisesAndFillsDefaults)
{
    set ("ts9ToneKnob", 9.0f);
    set ("bypassOn", 1.0f);

    const auto file = writePreset ("User/Partial.yab",
        "<TAMBRILOParamsV3_RESET>\n  <PARAM id=\"inputGain\" value=\" 40 \"/>\n  <PARAM id=\"hpfHz\" value=\"85.6\"/>\n"
        "  <PARAM id=\"bypassOn\" value=\"0\"/>\n</TAMBRILOParamsV3_RESET>");

    ASSERT_TRUE (store.loadPresetFile (file));
    EXPECT_FLOAT_EQ (get ("inputGain"), 30.0f);
    EXPECT_FLOAT_EQ (get ("hpfHz"), 86.0f);
    EXPECT_FLOAT_EQ (get ("bypassOn"), 1.0f);

    auto& tone = param ("ts9ToneKnob");
    EXPECT_FLOAT_EQ (get ("ts9ToneKnob"), tone.convertFrom0to1 (tone.getDefaultValue()));
    EXPECT_EQ (reported, juce::StringArray ("User/Partial"));
}

// Each malformed file is refused whole: the live state is unchanged, no name is reported and both
// flags end cleared.
TEST_F (PresetStore, BadFilesChangeNothing)
{
    set ("ts9DriveKnob", 6.5f);
    set ("bypassOn", 1.0f);
    const auto stateBefore = liveState();

    juce::String huge = presetWith ("ts9DriveKnob", "1.0");
    // Pads an otherwise valid preset with a comment of maxPresetFileBytes characters, so only its
    // size exceeds the limit.
    huge = huge.replace ("</TAMBRILOParamsV3_RESET>",
                         "<!--" + juce::String::repeatedString ("x", (int) PresetFiles::maxPresetFileBytes) + "-->\n</TAMBRILOParamsV3_RESET>");

    // Twenty thousand nested elements that are never closed.
    juce::String deep = "<TAMBRILOParamsV3_RESET>";
    for (int i = 0; i < 20000; ++i)
        deep << "<a>";

    struct Case { const char* what; juce::String text; };
    // The root must match in case, and two PARAMs with the same id and different values refuse the
    // file.
    const Case cases[] {
        { "empty", "" },
        { "not xml", "just some words" },
        { "cut inside an attribute", presetWith ("ts9DriveKnob", "1.0").upToFirstOccurrenceOf ("value=\"1", true, false) },
        { "other root", "<SomethingElse><PARAM id=\"ts9DriveKnob\" value=\"1\"/></SomethingElse>" },
        { "root in other case", "<tambriloparamsv3_reset><PARAM id=\"ts9DriveKnob\" value=\"1\"/></tambriloparamsv3_reset>" },
        { "unknown id", presetWith ("noSuchKnob", "1.0") },
        { "empty id", presetWith ("", "1.0") },
        { "bad number", presetWith ("ts9DriveKnob", "abc") },
        { "overflowing number", presetWith ("ts9DriveKnob", "1e400") },
        { "text inside PARAM", "<TAMBRILOParamsV3_RESET><PARAM id=\"ts9DriveKnob\" value=\"1\">x</PARAM></TAMBRILOParamsV3_RESET>" },
        { "other element", "<TAMBRILOParamsV3_RESET><STATE/><PARAM id=\"ts9DriveKnob\" value=\"1\"/></TAMBRILOParamsV3_RESET>" },
        { "disagreeing duplicates", "<TAMBRILOParamsV3_RESET><PARAM id=\"ts9DriveKnob\" value=\"5\"/><PARAM id=\"ts9DriveKnob\" value=\"6\"/></TAMBRILOParamsV3_RESET>" },
        { "larger than the limit", huge },
        { "nested without end", deep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writePreset ("User/Bad.yab", c.text);
        EXPECT_FALSE (store.loadPresetFile (file));
        EXPECT_EQ (liveState(), stateBefore);
    }

    // A missing file, a folder and an empty File are each refused.
    EXPECT_FALSE (store.loadPresetFile (root.getChildFile ("User/Missing.yab")));
    EXPECT_FALSE (store.loadPresetFile (root.getChildFile ("Factory")));
    EXPECT_FALSE (store.loadPresetFile (juce::File()));

    // A good preset outside the store is not read either.
    writeText (outside.getChildFile ("Good.yab"), defaultPresetText());
    // A file outside the store is refused by the load itself, not only by name resolution.
    EXPECT_FALSE (store.loadPresetFile (outside.getChildFile ("Good.yab")));

    EXPECT_EQ (liveState(), stateBefore);
    EXPECT_TRUE (reported.isEmpty());
    EXPECT_FALSE (loading.load());
    EXPECT_FALSE (suspended.load());
}

// Markup inside element text after the root begins makes the file unreadable; the watchdog fails
// the test if a load takes too long, and the file is never rewritten.
TEST_F (PresetStore, FilesWithMarkupInsideElementTextAreUnreadable)
{
    set ("ts9DriveKnob", 6.5f);
    const auto stateBefore = liveState();
    const auto preset = defaultPresetText();
    const juce::String rootEnd ("</TAMBRILOParamsV3_RESET>");

    struct Case { const char* what; juce::String text; };
    const Case cases[] {
        { "before the first PARAM",     preset.replaceFirstOccurrenceOf ("<PARAM", "text<?pi?>more<PARAM") },
        { "inside a PARAM",             preset.replaceFirstOccurrenceOf ("/>", ">text<?pi?>more</PARAM>") },
        { "before the closing tag",     preset.replace (rootEnd, "text<?pi?>more" + rootEnd) },
        { "on a line of its own",       preset.replaceFirstOccurrenceOf ("<PARAM", "<?pi?>\n  <PARAM") },
        { "unterminated",               preset.replace (rootEnd, "text<?pi " + rootEnd) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = writePreset ("User/Damaged.yab", c.text);
        // Snapshot to prove the failed load left the file untouched.
        const auto bytes = readBytes (file);

        {
            const HangWatchdog watchdog ("loadPresetFile");
            EXPECT_FALSE (store.loadPresetFile (file));
        }

        EXPECT_EQ (liveState(), stateBefore);
        EXPECT_EQ (readBytes (file), bytes) << "the file is left as it was";
        EXPECT_TRUE (reported.isEmpty());
        EXPECT_FALSE (loading.load());
        EXPECT_FALSE (suspended.load());
    }

    // The store still lists the file and still loads its good neighbours.
    EXPECT_TRUE (store.listPresets().contains ("User/Damaged"));
    // Bass Grind is a neighbour in Factory and loads normally.
    EXPECT_TRUE (store.loadPresetFile (root.getChildFile ("Factory/Bass Grind.yab")));

    // Before the root element an instruction is harmless, and the file loads.
    const auto withStylesheet = preset.replaceFirstOccurrenceOf ("?>", "?>\n<?xml-stylesheet href=\"a.css\"?>");
    // Inserted right after the declaration's closing "?>", so it sits before the root element.
    EXPECT_TRUE (store.loadPresetFile (writePreset ("User/Styled.yab", withStylesheet)));
    // The last reported name shows the styled file was loaded and reported.
    EXPECT_EQ (reported.strings.getLast(), "User/Styled");
}

// loadEmbeddedPreset reads a preset from the binary by file name, applies the file's own bypass,
// here turning 1 into 0, and reports nothing through the callback.
TEST_F (PresetStore, EmbeddedPresetsApplyTheirOwnBypassWithoutCallback)
{
    set ("bypassOn", 1.0f);
    set ("ts9DriveKnob", 1.0f);

    EXPECT_TRUE (store.loadEmbeddedPreset ("Default.yab"));
    EXPECT_FLOAT_EQ (get ("bypassOn"), 0.0f);
    EXPECT_FLOAT_EQ (get ("ts9DriveKnob"), 5.0f);
    EXPECT_TRUE (reported.isEmpty());

    EXPECT_TRUE (store.loadEmbeddedPreset ("Bass Grind.yab"));
    // Bass Grind sets lpfHz to 7354.
    EXPECT_FLOAT_EQ (get ("lpfHz"), 7354.0f);

    const auto stateBefore = liveState();
    // An empty name, an unknown name, a resource that is not a preset, and a name differing only
    // in case are all refused without change.
    for (const auto* name : { "", "Nope.yab", "GLIMOR_BG.png", "default.yab" })
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (store.loadEmbeddedPreset (name));
    }
    EXPECT_EQ (liveState(), stateBefore);
}

// The processor's own store is used here, so its load writes the name and baseline into the active
// slot, clears dirty, requests a UI refresh and keeps the live bypass.
TEST_F (PresetStore, ProcessorRecordsTheLoadedPresetForTheActiveSlot)
{
    auto& processorStore = *processor.presetManager;
    set ("bypassOn", 1.0f);
    processor.uiRefreshRequested = false;

    ASSERT_TRUE (processorStore.loadPresetFile (processorStore.resolvePresetFile ("Factory/Bass Grind")));

    juce::String nameA, nameB;
    processor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "Factory/Bass Grind");
    // B still holds the name Factory/Default.
    EXPECT_EQ (nameB, "Factory/Default");
    EXPECT_TRUE (processor.slotHasBaseline[0].load());
    EXPECT_FALSE (processor.slotDirty[0].load());
    EXPECT_TRUE (processor.uiRefreshRequested.load());
    EXPECT_FLOAT_EQ (get ("bypassOn"), 1.0f);

    // Each tracked parameter's baseline equals its normalised 0..1 value, the form getValue
    // returns.
    for (int j = 0; j < ParamIds::numTracked; ++j)
        EXPECT_FLOAT_EQ (processor.slotBaselines[0][j].load(), param (ParamIds::tracked[(size_t) j]).getValue()) << ParamIds::tracked[(size_t) j];

    // The baseline is the loaded preset: moving away from it marks the slot modified.
    set ("ts9DriveKnob", 2.0f);
    // The test waits through pumpUntil for the slot to be marked modified rather than checking
    // right after set.
    EXPECT_TRUE (pumpUntil ([this] { return processor.slotDirty[0].load(); }));

    // With B active, the name and baseline go to B and A keeps its own.
    ASSERT_TRUE (processor.copySlot (0, 1));
    processor.switchToSlotB();
    ASSERT_FALSE (processor.isStateA.load());
    ASSERT_TRUE (processorStore.loadPresetFile (processorStore.resolvePresetFile ("Factory/Crunchy Vox")));
    processor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "Factory/Bass Grind");
    EXPECT_EQ (nameB, "Factory/Crunchy Vox");
    EXPECT_FALSE (processor.slotDirty[1].load());
}

// Moves the preset folder elsewhere and links it back into place, then builds a new manager on the
// link.
TEST_F (PresetStore, PresetFolderMayBeASymbolicLink)
{
    // Presets kept elsewhere (a synced folder) and linked into place.
    const auto elsewhere = home.getFolder().getChildFile ("synced/Presets");
    elsewhere.getParentDirectory().createDirectory();
    ASSERT_TRUE (root.moveFileTo (elsewhere));
    makeSymlink (root, elsewhere);

    // Set first so the test proves the new manager clears it on construction.
    factoryPresetInstallFailed() = true;
    // Null flags and a null callback are accepted.
    PresetManager linked (processor.parameters, "TAMBRILO", nullptr, nullptr, nullptr);
    EXPECT_FALSE (factoryPresetInstallFailed().load());

    juce::String relative;
    ASSERT_EQ (linked.saveUserPreset ("Through Link", relative).code, 0);
    // The saved file appears in the real folder behind the link.
    EXPECT_TRUE (elsewhere.getChildFile ("User/Through Link.yab").existsAsFile());

    const auto listed = linked.listPresets();
    EXPECT_TRUE (listed.contains ("Factory/Default"));
    EXPECT_TRUE (listed.contains ("User/Through Link"));
    EXPECT_TRUE (linked.loadPresetFile (linked.resolvePresetFile ("User/Through Link")));
}
} // namespace
