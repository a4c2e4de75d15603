/*
 * Keeps a preset store in the user's application-data folder, with Factory and User subfolders,
 * and moves the processor's parameter state to and from preset files there. Names from any source
 * are resolved by resolvePresetFile and confined to the store with PresetFiles::liesInside.
 * listPresets only lists names that resolve back to their own file. Saving copies the live state,
 * drops the instance-only properties and writes through a temporary sibling. Loading parses with a
 * size cap, validates and sanitises the tree, then replaces the live state while the two optional
 * flags are raised. Embedded factory presets are written out only by the first instance
 * constructed in the process.
 */
#include "PresetManager.h"

#include "AppDataFolder.h"
#include "ParameterIds.h"
#include "PresetFiles.h"
#include "StateChecks.h"

#include <BinaryData.h>

#include <cwctype>

namespace
{
// These properties of the live state are kept out of preset files: they are removed when writing
// and again when loading.
const juce::Identifier isStateAId { "isStateA" };
const juce::Identifier presetNameId { "presetName" };

std::atomic<bool>& embeddedPresetsInstalled() noexcept
{
    // This flag is shared by every instance in the process.
    static std::atomic<bool> installed { false };
    return installed;
}

bool isInvalidName (const juce::String& s)
{
    // "." and ".." would name the folder itself or its parent rather than a file.
    return s.isEmpty() || s == "." || s == "..";
}

// In one pass: dropping a character at a time copies the rest each time.
juce::String dropTrailingDotsAndSpaces (const juce::String& s)
{
    const auto start = s.getCharPointer();
    auto end = start.findTerminatingNull();

    while (end != start)
    {
        const auto c = *(end - 1);
        if (c != '.' && c != ' ')
            break;
        --end;
    }

    // trim then also drops leading white space. Example: "Take 2. . " becomes "Take 2".
    return juce::String (start, end).trim();
}

// C atoi: leading white space and a sign, then digits until the first other character.
long long leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    // Once value reaches a million it stops growing, so no run of digits overflows. The callers
    // only need to tell 1 to 9 apart from everything else.
    long long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Anything this long is far outside the reserved range already.
        if (value < 1000000)
            value = value * 10 + (*p - '0');
        ++p;
    }

    return negative ? -value : value;
}
} // namespace

// Either flag pointer may be null, and replaceLiveState skips a null one. onLoaded receives the
// store-relative name of each file loadPresetFile loads.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parametersToUse,
                              const juce::String& productName,
                              std::atomic<bool>* stateLoading,
                              std::atomic<bool>* trackingSuspended,
                              std::function<void (const juce::String&)> onLoaded)
    : parameters (&parametersToUse),
      stateLoadingFlag (stateLoading),
      trackingSuspendedFlag (trackingSuspended),
      onPresetLoaded (std::move (onLoaded))
{
    // Without an application-data folder the store stays empty: every save then fails with a
    // result and nothing is written relative to the root or the working directory.
    if (const auto base = getUserApplicationDataFolder(); base.getFullPathName().isNotEmpty())
    {
        // The results of createDirectory are not checked here; the later writes test or create
        // their parent folders themselves.
        presetRoot = base.getChildFile ("Vornak").getChildFile (productName).getChildFile ("Presets");
        presetRoot.createDirectory();

        factoryFolder = presetRoot.getChildFile ("Factory");
        factoryFolder.createDirectory();

        userFolder = presetRoot.getChildFile ("User");
        userFolder.createDirectory();
    }

    // Embedded presets are installed first and the shipped list is synchronised next. Only if no
    // Default.yab exists after both is one written from the current parameter state.
    installEmbeddedPresetsOnce();
    syncShippedFactoryPresets (presetRoot, getFactoryPresetList());

    if (isAvailable() && ! factoryFolder.getChildFile ("Default.yab").existsAsFile())
        writeFallbackDefaultPreset();
}

//==============================================================================
juce::File PresetManager::findPresetFile (const juce::File& folder, const juce::String& stem) const
{
    // stem may include subfolders, as in "User/Sub/Name".
    const auto exact = folder.getChildFile (stem + ".yab");

    // A stem whose ".." climbs out of the store gives no file.
    if (! exact.isAChildOf (presetRoot))
        return {};

    if (exact.existsAsFile())
        return exact;

    // A preset copied in with its extension in other letters (".YAB") is listed by the same name;
    // on a case-sensitive file system it has to be looked for.
    const auto parent = exact.getParentDirectory();
    const auto leaf = exact.getFileNameWithoutExtension();

    if (parent.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findFiles))
        {
            const auto name = entry.getFile().getFileName();

            // Example: for stem "Bass", "Bass.YAB" matches, but "bass.yab" and "Bass2.yab" do not.
            // The leaf is compared with its case, and the length must be the leaf plus four.
            if (name.length() == leaf.length() + 4 && name.startsWith (leaf) && PresetFiles::hasPresetExtension (name))
                return entry.getFile();
        }

    return {};
}

juce::File PresetManager::resolvePresetFile (const juce::String& name) const
{
    if (! isAvailable())
        return {};

    // Example: "Crunchy Vox.yab" becomes "Crunchy Vox", which is searched in User first and then
    // at the root. "Factory/Crunchy Vox" is searched only from the root.
    auto s = name.trim().replaceCharacter ('\\', '/');

    if (s.endsWithIgnoreCase (".yab"))
    {
        const auto at = s.lastIndexOf (".yab");
        if (at >= 0)
            s = s.substring (0, at).trim();
    }

    if (s.isEmpty())
        return {};

    juce::File file;

    if (! s.containsChar ('/'))
    {
        file = findPresetFile (userFolder, s);

        if (file == juce::File())
            file = findPresetFile (presetRoot, s);
    }
    else
    {
        file = findPresetFile (presetRoot, s);
    }

    // When no file exists the name still yields a location under the root; saving writes to that
    // location.
    if (file == juce::File())
        file = presetRoot.getChildFile (s + ".yab");

    // Names come from outside (typed, from host state, from another instance): whatever they
    // say, the file must lie in the preset folder.
    return PresetFiles::liesInside (file, presetRoot) ? file : juce::File();
}

juce::StringArray PresetManager::listPresets() const
{
    juce::StringArray names;

    if (! isAvailable() || ! presetRoot.isDirectory())
        return names;

    // Linked folders are not entered: what they hold would lie outside the preset folder.
    for (const auto& file : presetRoot.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
    {
        if (! PresetFiles::hasPresetExtension (file.getFileName()))
            continue;

        const auto name = PresetFiles::presetNameFromRelativePath (file.getRelativePathFrom (presetRoot));

        // Only names that load this very file: no entry may be listed and then fail.
        if (resolvePresetFile (name) == file)
            names.addIfNotAlreadyThere (name);
    }

    // sort (true) ignores letter case.
    names.sort (true);
    return names;
}

//==============================================================================
juce::String PresetManager::sanitisePresetName (const juce::String& typed, juce::String& error)
{
    // error is cleared on entry and set only when an empty string is returned.
    error = {};
    auto s = typed.trim();

    if (s.endsWithIgnoreCase (".yab"))
        s = s.dropLastCharacters (4);

    {
        // Characters no file system takes become spaces, and runs of spaces one space. In one pass
        // into a stream: the framework's string finds its end again for every character appended.
        const juce::String forbidden ("\"*/:<>?\\|");
        juce::MemoryOutputStream cleaned;
        bool afterSpace = false;

        for (auto p = s.getCharPointer(); ! p.isEmpty();)
        {
            auto c = p.getAndAdvance();
            if (c < 0x20 || forbidden.containsChar (c))
                c = ' ';

            if (c == ' ' && afterSpace)
                continue;

            afterSpace = (c == ' ');
            cleaned.appendUTF8Char (c);
        }

        s = cleaned.toUTF8();
    }

    // Windows drops trailing dots and spaces from file names, so they are removed before the
    // checks.
    s = dropTrailingDotsAndSpaces (s.trim());

    if (isInvalidName (s))
    {
        error = "Preset name is invalid.";
        return {};
    }

    // The check runs on the upper-case form, so "con" and "Com3" are refused.
    if (isReservedDeviceName (s.toUpperCase()))
    {
        error = "This preset name can't be used. Please choose another name.";
        return {};
    }

    // The cut can end on a space or a dot, so the tail is cleaned and the name is checked again.
    if (s.length() > 64)
        s = s.substring (0, 64).trim();

    s = dropTrailingDotsAndSpaces (s);

    if (isInvalidName (s))
    {
        error = "Preset name is invalid.";
        return {};
    }

    return s;
}

bool PresetManager::isReservedDeviceName (const juce::String& upper)
{
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL")
        return true;

    // Examples: "COM1" and "LPT9 MIX" are reserved, since their leading number is 1 or 9. "COM10",
    // "COM0" and a bare "COM" are not.
    if (upper.startsWith ("COM") || upper.startsWith ("LPT"))
    {
        const auto n = leadingInteger (upper.substring (3));
        return n >= 1 && n <= 9;
    }

    return false;
}

//==============================================================================
PresetResult PresetManager::saveUserPreset (const juce::String& name, juce::String& relativeName)
{
    // Codes: 1 for a refused name, 2 for a missing folder, 3 for no write access, 4 to 6 for the
    // write steps and 7 for serialisation. An empty result means success. relativeName is set only
    // on success.
    relativeName = {};
    const auto s = name.trim();

    if (s.isEmpty())
        return { 1, "Preset name cannot be empty." };

    // This test ignores letter case. The User check below also confines the file to the User
    // folder.
    if (s.startsWithIgnoreCase ("Factory/"))
        return { 1, "Cannot save into Factory." };

    if (! isAvailable())
        return { 2, "Failed to create preset parent directory." };

    // The name is not sanitised here. Example: "../Factory/X" resolves to Factory/X.yab, which is
    // not inside User, so it is refused.
    const auto full = "User/" + s;
    const auto file = resolvePresetFile (full);

    if (file.getFullPathName().isEmpty() || ! PresetFiles::liesInside (file, userFolder))
        return { 1, "Invalid user preset path." };

    const auto result = writePresetFile (file);
    if (! result.wasOk())
        return result;

    // A write that reported success but left a missing or empty file still ends as code 6.
    if (file.existsAsFile() && file.getSize() > 0)
    {
        relativeName = full;
        return {};
    }

    return { 6, "We couldn't save your preset. Please try again." };
}

PresetResult PresetManager::preparePresetTarget (const juce::File& target) const
{
    const auto parent = target.getParentDirectory();

    if (target.getFullPathName().isEmpty() || (! parent.isDirectory() && ! parent.createDirectory()))
        return { 2, "Failed to create preset parent directory." };

    // An existing file needs write access itself; a new one needs it on its folder.
    if (! (target.existsAsFile() ? target.hasWriteAccess() : parent.hasWriteAccess()))
        return { 3, "Write access denied for preset target." };

    return {};
}

PresetResult PresetManager::writePresetFile (const juce::File& target)
{
    if (auto r = preparePresetTarget (target); ! r.wasOk())
        return r;

    auto tree = parameters->copyState();
    tree.removeProperty (isStateAId, nullptr);
    tree.removeProperty (presetNameId, nullptr);

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return { 7, "Could not serialise preset state." };

    // The XML text is written as the UTF-8 bytes of a std::string.
    const auto text = xml->toString().toStdString();

    // 32768 is the stream buffer size.
    switch (PresetFiles::writeThroughTemporary (target, text.data(), text.size(), 32768))
    {
        case PresetFiles::WriteResult::written:       return {};
        case PresetFiles::WriteResult::openFailed:    return { 4, "Failed to open temporary preset file." };
        case PresetFiles::WriteResult::writeFailed:   return { 5, "Failed while writing temporary preset file." };
        case PresetFiles::WriteResult::replaceFailed: break;
    }

    return { 6, "Failed to replace preset target with temporary file." };
}

//==============================================================================
juce::ValueTree PresetManager::checkedPresetTree (const juce::XmlElement& xml) const
{
    // Any failed check gives an invalid tree, which callers test with isValid.
    if (! validateStateXml (xml, *parameters))
        return {};

    auto tree = juce::ValueTree::fromXml (xml);

    // The check above ignores the letter case of the tag; the tree type may not.
    if (! tree.isValid() || tree.getType() != parameters->state.getType())
        return {};

    if (! sanitiseParameterTree (tree, *parameters, {}))
        return {};

    tree.removeProperty (isStateAId, nullptr);
    tree.removeProperty (presetNameId, nullptr);
    return tree;
}

void PresetManager::replaceLiveState (const juce::ValueTree& tree)
{
    // Both flags are true exactly while replaceState runs.
    if (stateLoadingFlag != nullptr)
        *stateLoadingFlag = true;
    if (trackingSuspendedFlag != nullptr)
        *trackingSuspendedFlag = true;

    parameters->replaceState (tree);

    if (stateLoadingFlag != nullptr)
        *stateLoadingFlag = false;
    if (trackingSuspendedFlag != nullptr)
        *trackingSuspendedFlag = false;
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    // Only files of the store: the name reported for anything else would point outside it.
    if (! PresetFiles::liesInside (file, presetRoot))
        return false;

    // Parsing is capped at the preset file size limit.
    const auto xml = TambriloState::parseXmlFileSafely (file, (size_t) PresetFiles::maxPresetFileBytes);
    if (xml == nullptr)
        return false;

    auto tree = checkedPresetTree (*xml);
    if (! tree.isValid())
        return false;

    // The bypass belongs to the instance, not to the preset.
    if (auto* bypass = parameters->getParameter (ParamIds::bypassOn))
        setParamValueInTree (tree, ParamIds::bypassOn, bypass->convertFrom0to1 (bypass->getValue()));

    replaceLiveState (tree);

    // The name is store-relative and has no extension, as in "Factory/Bass Grind".
    if (onPresetLoaded)
        onPresetLoaded (PresetFiles::presetNameFromRelativePath (file.getRelativePathFrom (presetRoot)));

    return true;
}

bool PresetManager::loadEmbeddedPreset (const juce::String& fileName)
{
    int size = 0;
    // The resource is looked up under the identifier resourceNameForFile builds from the file
    // name.
    const auto* data = BinaryData::getNamedResource (resourceNameForFile (fileName).toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return false;

    const auto xml = TambriloState::parseXmlSafely (data, (size_t) size, (size_t) PresetFiles::maxPresetFileBytes);
    if (xml == nullptr)
        return false;

    const auto tree = checkedPresetTree (*xml);
    if (! tree.isValid())
        return false;

    // Unlike loadPresetFile, this takes the bypass from the resource and does not call
    // onPresetLoaded.
    replaceLiveState (tree);
    return true;
}

juce::String PresetManager::resourceNameForFile (const juce::String& fileName)
{
    juce::String name;

    for (auto p = fileName.toUTF16(); ! p.isEmpty();)
    {
        // Each UTF-16 unit is tested on its own, and anything that is not a letter or digit
        // becomes '_'.
        const auto c = (wint_t) (p.getAndAdvance() & 0xffff);
        name << (std::iswalnum (c) ? (juce::juce_wchar) c : (juce::juce_wchar) '_');
    }

    // Example: "Bass Grind.yab" gives "Bass_Grind_yab", and "1 Up.yab" gives "_1_Up_yab".
    if (name.isNotEmpty() && std::iswdigit ((wint_t) name[0]))
        name = "_" + name;

    return name;
}

//==============================================================================
std::vector<FactoryPresetEntry> PresetManager::getFactoryPresetList()
{
    // Each entry pairs a file name with its store-relative path.
    return {
        { "All At Eleven.yab",        "Factory/All At Eleven.yab" },
        { "Bass Grind.yab",           "Factory/Bass Grind.yab" },
        { "Classic Tubescreamer.yab", "Factory/Classic Tubescreamer.yab" },
        { "Clicky Kick.yab",          "Factory/Clicky Kick.yab" },
        { "Crunchy Vox.yab",          "Factory/Crunchy Vox.yab" },
        { "Default.yab",              "Factory/Default.yab" },
        { "Drum Rooms Push.yab",      "Factory/Drum Rooms Push.yab" },
        { "Tambril Push.yab",         "Factory/Tambril Push.yab" },
        { "Overheads Detail.yab",     "Factory/Overheads Detail.yab" },
        { "Snappy Snare.yab",         "Factory/Snappy Snare.yab" },
    };
}

void PresetManager::installEmbeddedPresetsOnce()
{
    bool expected = false;
    // compare_exchange_strong lets exactly one caller see false and install, even when instances
    // are constructed on several threads.
    if (embeddedPresetsInstalled().compare_exchange_strong (expected, true))
        installEmbeddedPresets();
}

void PresetManager::installEmbeddedPresets()
{
    if (! isAvailable() || (! factoryFolder.isDirectory() && ! factoryFolder.createDirectory()))
        return;

    // Default.yab is seeded first so it is attempted even if no embedded resource carries that
    // name.
    juce::StringArray names { "Default.yab" };
    bool listHasDefault = false;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // Only the part after the last backslash is kept, so a Windows-style path in the resource
        // list yields a bare file name.
        const auto fileName = juce::String (juce::CharPointer_UTF8 (BinaryData::originalFilenames[i]))
                                  .fromLastOccurrenceOf ("\\", false, false);

        if (! PresetFiles::hasPresetExtension (fileName))
            continue;

        names.addIfNotAlreadyThere (fileName);
        listHasDefault = listHasDefault || fileName.equalsIgnoreCase ("Default.yab");
    }

    // Default.yab is always rewritten from its resource. The others are written only when missing,
    // so an existing file of the same name is kept.
    for (const auto& name : names)
        writeEmbeddedPreset (name, name.equalsIgnoreCase ("Default.yab"));

    if (! listHasDefault)
        writeEmbeddedPreset ("Default.yab", true);
}

bool PresetManager::writeEmbeddedPreset (const juce::String& fileName, bool force)
{
    const auto target = factoryFolder.getChildFile (fileName);

    // Returning true here means the file was already there.
    if (! force && target.existsAsFile())
        return true;

    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceNameForFile (fileName).toRawUTF8(), size);

    // liesInside keeps a resource name with path parts from writing outside the store.
    if (data == nullptr || size <= 0 || ! PresetFiles::liesInside (target, presetRoot))
        return false;

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory())
        return false;

    if (! (target.existsAsFile() ? target.hasWriteAccess() : parent.hasWriteAccess()))
        return false;

    // Success also needs a non-empty target afterwards. 8192 is the stream buffer size.
    return PresetFiles::writeThroughTemporary (target, data, (size_t) size, 8192) == PresetFiles::WriteResult::written
        && target.existsAsFile()
        && target.getSize() > 0;
}

void PresetManager::writeFallbackDefaultPreset()
{
    // Writes the current parameter state rather than a resource; the constructor calls this only
    // when no Default.yab exists.
    if (isAvailable())
        writePresetFile (factoryFolder.getChildFile ("Default.yab"));
}
