/*
 * Implements the preset file helpers. It resolves symbolic links for locations that may not exist
 * yet and checks that a file stays within a folder, both as written and as resolved. It also names
 * presets from relative paths and reads whole files up to a size limit. Writes go to a temporary
 * sibling and replace the target only once that copy holds every byte. liesInside builds on
 * realLocationOf, and writeThroughTemporary builds on temporarySiblingFor.
 */
#include "PresetFiles.h"

#include <filesystem>
#include <system_error>

namespace PresetFiles
{
namespace
{
std::filesystem::path toNativePath (const juce::File& file)
{
   #if JUCE_WINDOWS
    // On Windows the path goes through wide characters, elsewhere through UTF-8 bytes;
    // fromNativePath reverses each.
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
   #else
    return std::filesystem::path (file.getFullPathName().toStdString());
   #endif
}

juce::File fromNativePath (const std::filesystem::path& path)
{
   #if JUCE_WINDOWS
    return juce::File (juce::String (path.native().c_str()));
   #else
    return juce::File (juce::String (juce::CharPointer_UTF8 (path.native().c_str())));
   #endif
}
} // namespace

juce::File realLocationOf (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return {};

    // Climb to the deepest part that exists; only that part can hold links.
    auto existing = file;
    juce::StringArray missingParts;

    while (! existing.exists())
    {
        const auto parent = existing.getParentDirectory();
        // A root that does not exist has been reached, so the location cannot be resolved.
        if (parent == existing)
            return {};

        // Example: for /a/b/new/x.yab where only /a/b exists, missingParts becomes [new, x.yab],
        // and both are appended to the resolved /a/b.
        missingParts.insert (0, existing.getFileName());
        existing = parent;
    }

    std::error_code error;
    const auto canonical = std::filesystem::canonical (toNativePath (existing), error);
    if (error)
        return {};

    auto result = fromNativePath (canonical);
    for (const auto& part : missingParts)
        result = result.getChildFile (part);

    return result;
}

bool liesInside (const juce::File& file, const juce::File& folder)
{
    // The written-path check runs first and rejects ".." and absolute names cheaply. The resolved
    // check then catches links that point out of the folder.
    if (file.getFullPathName().isEmpty() || folder.getFullPathName().isEmpty() || ! file.isAChildOf (folder))
        return false;

    const auto realFile = realLocationOf (file);
    const auto realFolder = realLocationOf (folder);

    return realFile.getFullPathName().isNotEmpty()
        && realFolder.getFullPathName().isNotEmpty()
        && realFile.isAChildOf (realFolder);
}

bool hasPresetExtension (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (".yab");
}

juce::String presetNameFromRelativePath (const juce::String& relativePath)
{
    const auto path = relativePath.replaceCharacter ('\\', '/');
    return hasPresetExtension (path) ? path.dropLastCharacters (4) : path;
}

juce::File temporarySiblingFor (const juce::File& target)
{
    // The prefix is "." plus the target's name, "-" and a random hex number.
    // getNonexistentChildFile changes the name if that one is already taken.
    const auto prefix = "." + target.getFileName() + "-"
                      + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());

    return target.getParentDirectory().getNonexistentChildFile (prefix, ".tmp", false);
}

WriteResult writeThroughTemporary (const juce::File& target, const void* data, size_t size, size_t bufferSize)
{
    // The TemporaryFile deletes its file when destroyed unless it has been moved, so every early
    // return leaves no temporary behind.
    juce::TemporaryFile temp (target, temporarySiblingFor (target));

    {
        // The stream lives in its own scope so the file is closed before its size is checked and
        // it is moved.
        juce::FileOutputStream out (temp.getFile(), bufferSize);
        if (! out.openedOk())
            return WriteResult::openFailed;

        const auto wrote = out.write (data, size);
        out.flush();

        if (! wrote || out.getStatus().failed())
            return WriteResult::writeFailed;
    }

    if (temp.getFile().getSize() != (juce::int64) size)
        return WriteResult::writeFailed;

    return temp.overwriteTargetFileWithTemporary() ? WriteResult::written : WriteResult::replaceFailed;
}

bool readWholeFile (const juce::File& file, juce::MemoryBlock& out, juce::int64 maxBytes)
{
    out.reset();

    if (! file.existsAsFile())
        return false;

    const auto size = file.getSize();
    if (size < 0 || size > maxBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // The file may have grown since its size was read.
    in.readIntoMemoryBlock (out, (juce::pointer_sized_int) (maxBytes + 1));
    return (juce::int64) out.getSize() <= maxBytes && in.getStatus().wasOk();
}
} // namespace PresetFiles
