/*
 * Copies the presets embedded in the binary into the preset folder and deletes those that an
 * earlier run listed in the marker file but this build no longer ships. syncShippedFactoryPresets
 * normalises and checks each entry's path, finds its embedded bytes, and writes only files whose
 * content differs, reading each one back to verify it. Deletion of stale Factory files and the
 * marker rewrite happen only after a pass with no missing data and no write failure. Each run ends
 * by storing whether anything failed in the process-wide atomic flag.
 */
#include "FactoryPresets.h"

#include "PresetFiles.h"

#include <BinaryData.h>

#include <cstring>

std::atomic<bool>& factoryPresetInstallFailed() noexcept
{
    // A function-local static, built on the first call and shared by every caller in the process.
    static std::atomic<bool> failed { false };
    return failed;
}

juce::String normaliseRelativePresetPath (const juce::String& path)
{
    // Backslashes become "/" so Windows-style entries compare equal to marker lines; e.g. "
    // \Factory\\Bass.yab " ends as "Factory/Bass.yab".
    auto p = path.trim().replaceCharacter ('\\', '/');

    while (p.startsWithChar ('/'))
        p = p.substring (1);

    // One replace pass can leave doubles, since "a///b" becomes "a//b", so it repeats until none
    // remain.
    while (p.contains ("//"))
        p = p.replace ("//", "/");

    return p;
}

bool isSafeShippedPath (const juce::String& p)
{
    // Requires at least one folder component, so a bare "x.yab" fails; any "..", any colon, a
    // trailing "/" or a path under User/ in any letter case fails too.
    return p.isNotEmpty()
        && p.containsChar ('/')
        && ! p.endsWithChar ('/')
        && ! p.contains ("..")
        && ! p.containsChar (':')
        && ! p.startsWithIgnoreCase ("User/");
}

bool fileHasContent (const juce::File& file, const void* data, size_t size)
{
    // Comparing sizes first avoids reading a file whose length already differs.
    if (data == nullptr || size == 0 || ! file.existsAsFile() || file.getSize() != (juce::int64) size)
        return false;

    juce::MemoryBlock bytes;
    return PresetFiles::readWholeFile (file, bytes, (juce::int64) size)
        && bytes.getSize() == size
        && std::memcmp (bytes.getData(), data, size) == 0;
}

bool writeBytesToFile (const juce::File& file, const void* data, size_t size)
{
    // Empty data is refused, so a zero-byte file is never written.
    if (data == nullptr || size == 0)
        return false;

    const auto parent = file.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory())
        return false;

    if (! parent.hasWriteAccess())
        return false;

    return PresetFiles::writeThroughTemporary (file, data, size, 32768) == PresetFiles::WriteResult::written
        && file.existsAsFile()
        && file.getSize() == (juce::int64) size;
}

const char* findEmbeddedPresetData (const juce::String& fileName, int& size)
{
    size = 0;

    // When fileName is an original file name rather than a resource identifier, this lookup fails
    // and the loop maps it by index to its resource name.
    if (auto* data = BinaryData::getNamedResource (fileName.toRawUTF8(), size))
        return data;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (fileName.equalsIgnoreCase (juce::String (juce::CharPointer_UTF8 (BinaryData::originalFilenames[i]))))
            return BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);

    size = 0;
    return nullptr;
}

void syncShippedFactoryPresets (const juce::File& presetRoot, const std::vector<FactoryPresetEntry>& list)
{
    int missingData = 0, writeFailures = 0, deleteFailures = 0;
    bool markerWritten = false;

    // Early returns leave markerWritten false, so every early exit also sets the failure flag.
    const auto finish = [&]
    {
        factoryPresetInstallFailed() = missingData > 0 || writeFailures > 0 || deleteFailures > 0 || ! markerWritten;
    };

    // Without a preset folder (no application-data folder) nothing may be written anywhere.
    if (presetRoot.getFullPathName().isEmpty())
    {
        ++writeFailures;
        finish();
        return;
    }

    // The result is ignored because the next check tests the folder itself.
    if (! presetRoot.isDirectory())
        presetRoot.createDirectory();

    if (! presetRoot.isDirectory() || ! presetRoot.hasWriteAccess())
    {
        ++writeFailures;
        finish();
        return;
    }

    const auto marker = presetRoot.getChildFile (shippedPresetsMarkerName);
    juce::StringArray previous;

    {
        juce::MemoryBlock bytes;
        // An unreadable or oversized marker leaves previous empty, so no file is deleted on this
        // run.
        if (PresetFiles::readWholeFile (marker, bytes, PresetFiles::maxPresetFileBytes))
            previous.addLines (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
    }

    juce::StringArray shipped;

    for (const auto& entry : list)
    {
        const auto p = normaliseRelativePresetPath (entry.relativePath);

        if (! isSafeShippedPath (p))
        {
            ++writeFailures;
            continue;
        }

        // Recorded before its data and target are checked, so a failing entry is still listed as
        // shipped.
        shipped.addIfNotAlreadyThere (p);

        int size = 0;
        const auto* data = findEmbeddedPresetData (entry.fileName, size);

        if (data == nullptr || size <= 0)
        {
            ++missingData;
            continue;
        }

        const auto target = presetRoot.getChildFile (p);

        // A path that passes the text checks may still resolve outside the root, for example
        // through a link.
        if (! PresetFiles::liesInside (target, presetRoot))
        {
            ++writeFailures;
            continue;
        }

        // Unchanged files are left alone, so a repeated run writes nothing.
        if (fileHasContent (target, data, (size_t) size))
            continue;

        const auto parent = target.getParentDirectory();
        if ((! parent.isDirectory() && ! parent.createDirectory()) || ! parent.hasWriteAccess())
        {
            ++writeFailures;
            continue;
        }

        // Reading the file back after the write confirms the bytes on disk.
        if (PresetFiles::writeThroughTemporary (target, data, (size_t) size, 32768) != PresetFiles::WriteResult::written
            || ! fileHasContent (target, data, (size_t) size))
            ++writeFailures;
    }

    // Any failure keeps the old marker, so its lines are tried again on the next run.
    if (missingData == 0 && writeFailures == 0)
    {
        // The marker is outside data: a line may only ever remove a preset file of the Factory
        // folder, whatever "./", links or letter case it uses to point elsewhere, and never one of
        // the files just shipped, however it spells its path.
        const auto factoryFolder = presetRoot.getChildFile ("Factory");

        // Resolving a path reads the file system, so the shipped files are resolved only once a
        // line gets past the cheaper checks; normally every line is a shipped path and none does.
        juce::Array<juce::File> shippedFiles;
        // Resolves all shipped paths lazily, at most once, on the first line that reaches this
        // check.
        auto isShippedFile = [&] (const juce::File& target)
        {
            if (shippedFiles.isEmpty())
                for (const auto& p : shipped)
                    shippedFiles.add (PresetFiles::realLocationOf (presetRoot.getChildFile (p)));

            return shippedFiles.contains (PresetFiles::realLocationOf (target));
        };

        for (const auto& line : previous)
        {
            // Ours are short. A longer line is damage, and resolving a path takes time that grows
            // with the square of its length.
            if (line.length() > maxShippedMarkerLineLength)
                continue;

            const auto p = normaliseRelativePresetPath (line);

            if (! isSafeShippedPath (p) || shipped.contains (p))
                continue;

            const auto target = presetRoot.getChildFile (p);

            // Only existing preset files inside Factory that no shipped path resolves to are
            // deleted.
            if (! target.existsAsFile()
                || ! PresetFiles::hasPresetExtension (target.getFileName())
                || ! PresetFiles::liesInside (target, factoryFolder)
                || isShippedFile (target))
                continue;

            // A failed delete keeps the old marker, which still lists this file for a later
            // attempt.
            if (! target.deleteFile())
                ++deleteFailures;
        }

        if (deleteFailures == 0)
        {
            // Sorting makes the marker's content independent of the list order.
            shipped.sortNatural();

            auto text = shipped.joinIntoString ("\n");
            if (shipped.size() > 0)
                text << "\n";

            const auto bytes = text.toStdString();
            // With no shipped paths the text is empty and writeBytesToFile refuses size 0, so such
            // a run counts as a write failure.
            markerWritten = writeBytesToFile (marker, bytes.data(), bytes.size());

            if (! markerWritten)
                ++writeFailures;
        }
    }

    finish();
}
