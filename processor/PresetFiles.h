#pragma once

#include <juce_core/juce_core.h>

// File helpers shared by the preset store and the factory-preset installation.
namespace PresetFiles
{
// No preset or marker file above this size is read: ours are under 1 KiB.
inline constexpr juce::int64 maxPresetFileBytes = 1 << 20;

// The file with every symbolic link on its existing part resolved; the part that does not exist
// yet is appended as it is. Empty when the location cannot be resolved.
juce::File realLocationOf (const juce::File& file);

// True when file lies below folder both as written and after resolving symbolic links, so neither
// "..", an absolute path nor a link can lead a name from outside out of the folder.
bool liesInside (const juce::File& file, const juce::File& folder);

// "User/Sub/Name.yab" -> "User/Sub/Name": "/" separators, the extension dropped in any letter case.
juce::String presetNameFromRelativePath (const juce::String& relativePath);

// Whether the name ends with the preset extension in any letter case.
bool hasPresetExtension (const juce::String& fileName);

// A fresh hidden sibling for writing target through. Its name does not end with the preset
// extension, so one left behind by a crash is never listed as a preset.
juce::File temporarySiblingFor (const juce::File& target);

enum class WriteResult
{
    written,
    openFailed,
    writeFailed,
    replaceFailed
};

// Writes the bytes to a temporary sibling and moves it over target. The temporary file is checked
// to hold every byte before the move (the framework's stream does not report short writes, as
// with a full disk or a file-size limit), so a failure at any step leaves target as it was.
WriteResult writeThroughTemporary (const juce::File& target, const void* data, size_t size, size_t bufferSize);

// The whole file when it exists and holds at most maxBytes; false otherwise.
bool readWholeFile (const juce::File& file, juce::MemoryBlock& out, juce::int64 maxBytes);
} // namespace PresetFiles
