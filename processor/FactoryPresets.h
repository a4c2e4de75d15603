#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

// Keeps the Factory folder of the preset store in step with the presets this build carries.

struct FactoryPresetEntry
{
    juce::String fileName;       // also the key into the embedded resources
    juce::String relativePath;   // below the preset folder, "/" separators
};

// Set by every synchronisation that failed somewhere; the preset browser reports it.
std::atomic<bool>& factoryPresetInstallFailed() noexcept;

// The name of the marker file in the preset folder that lists what the last complete
// synchronisation shipped.
inline constexpr const char* shippedPresetsMarkerName = ".Vornak-shipped-presets-v1.txt";

// Longer marker lines are skipped: no build writes them.
inline constexpr int maxShippedMarkerLineLength = 1024;

// Writes missing or differing shipped presets, removes factory presets that an earlier build
// shipped and this one does not, and rewrites the marker; only a run without any failure deletes
// or rewrites the marker.
void syncShippedFactoryPresets (const juce::File& presetRoot, const std::vector<FactoryPresetEntry>& list);

// Trimmed, "/" separators, no leading "/" and no empty components.
juce::String normaliseRelativePresetPath (const juce::String& path);

// The rule every shipped path and every marker line must pass.
bool isSafeShippedPath (const juce::String& normalisedPath);

// True only when the file holds exactly these bytes.
bool fileHasContent (const juce::File& file, const void* data, size_t size);

// Replaces the file whole through a temporary sibling; true when it then holds exactly size bytes.
bool writeBytesToFile (const juce::File& file, const void* data, size_t size);

// The embedded data of a preset file name: by resource name first, then by original file name
// ignoring case. Null with size 0 when there is none.
const char* findEmbeddedPresetData (const juce::String& fileName, int& size);
