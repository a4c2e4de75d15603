#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

// Outcome of a preset save: code 0 with an empty message is success, 1 to 7 are failures.
struct PresetResult
{
    int code = 0;
    juce::String message;

    bool wasOk() const noexcept { return code == 0; }
};

// The preset a slot names when it has no name of its own.
inline constexpr const char* defaultPresetName = "Factory/Default";

inline juce::String presetNameOrDefault (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isEmpty() ? juce::String (defaultPresetName) : trimmed;
}

// The named presets on disk: application data / "Vornak" / product / "Presets" with the
// sub-folders "Factory" and "User", shared by every instance. A preset is named by its path below
// the preset folder without the extension ("Factory/Default", "User/My Preset"). Message thread.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& parameters,
                   const juce::String& productName,
                   std::atomic<bool>* stateLoading,
                   std::atomic<bool>* trackingSuspended,
                   std::function<void (const juce::String&)> onPresetLoaded);

    // Relative names of every preset that resolves back to its own file, sorted ignoring case.
    juce::StringArray listPresets() const;

    // The file of a preset name; an empty File when the name leads out of the preset folder.
    juce::File resolvePresetFile (const juce::String& name) const;

    // A typed name made safe as a file name on every system; empty, with a message in error, when
    // nothing usable remains.
    static juce::String sanitisePresetName (const juce::String& typed, juce::String& error);
    static bool isReservedDeviceName (const juce::String& upperCaseName);

    // Saves the live state as User/<name>; relativeName receives the name to load it by.
    PresetResult saveUserPreset (const juce::String& name, juce::String& relativeName);
    PresetResult writePresetFile (const juce::File& target);
    PresetResult preparePresetTarget (const juce::File& target) const;

    // Validates and sanitises the file, then replaces the live state keeping the live bypass, and
    // tells onPresetLoaded the preset's name. A bad file changes nothing.
    bool loadPresetFile (const juce::File& file);

    // A preset carried inside the plug-in, applied with its own bypass and without a callback.
    bool loadEmbeddedPreset (const juce::String& fileName);
    static juce::String resourceNameForFile (const juce::String& fileName);

    //==============================================================================
    // Factory presets.
    static std::vector<FactoryPresetEntry> getFactoryPresetList();

    // Runs installEmbeddedPresets once per process.
    void installEmbeddedPresetsOnce();
    // Writes the embedded presets that are missing, and Default.yab always.
    void installEmbeddedPresets();
    bool writeEmbeddedPreset (const juce::String& fileName, bool force);
    void writeFallbackDefaultPreset();

    // False when the system named no application-data folder: nothing is then read or written.
    bool isAvailable() const noexcept { return presetRoot.getFullPathName().isNotEmpty(); }

    const juce::File& getPresetRoot() const noexcept { return presetRoot; }

    // Read by the editor's delete flow.
    juce::File factoryFolder;
    juce::File userFolder;

private:
    // Validation, exact tree type, sanitising and the slot-only properties removed; an invalid
    // tree when any check fails.
    juce::ValueTree checkedPresetTree (const juce::XmlElement& xml) const;
    void replaceLiveState (const juce::ValueTree& tree);
    juce::File findPresetFile (const juce::File& folder, const juce::String& stem) const;

    juce::AudioProcessorValueTreeState* parameters;
    std::atomic<bool>* stateLoadingFlag;
    std::atomic<bool>* trackingSuspendedFlag;
    std::function<void (const juce::String&)> onPresetLoaded;
    juce::File presetRoot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
