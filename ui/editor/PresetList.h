#pragma once

#include "ui/toolkit/PresetCalloutContent.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// One preset of the editor's list: its name as the store lists it ("Factory/Default",
// "User/Rhythm/Crunch", or a bare name for a file lying directly in the preset folder).
struct PresetEntry
{
    juce::String name;
    juce::String leafName;
    bool isFactory = false;
};

// The list grouped by the first folder of each name. The map's own order is not the order the
// browser shows.
struct PresetGroups
{
    std::map<juce::String, std::vector<PresetEntry>> folders;
    std::vector<PresetEntry> ungrouped;
};

// Folder = the text before the first "/", leaf = the text after the last one; false when the
// name has no usable folder part or leaf.
bool splitPresetName (const juce::String& name, juce::String& folder, juce::String& leaf);

// The short name shown for a preset: the leaf of a name in a folder, or the whole name.
juce::String presetShortName (const juce::String& name);

// Anything in a folder other than User counts as shipped with the plug-in.
bool isFactoryPreset (const juce::String& name);

// Order inside a folder: by leaf, naturally and ignoring case; "Factory/Default" first when asked.
bool comparePresetEntries (bool factoryDefaultFirst, const PresetEntry& a, const PresetEntry& b);

// Text after the last "/", or the whole name when it has none or ends with one.
juce::String presetLeafForShadowing (const juce::String& name);

// Moves the entries whose leaf is not among factoryLeaves (ignoring case) to the front, in
// order; returns the new end.
std::vector<PresetEntry>::iterator dropEntriesShadowedByFactory (std::vector<PresetEntry>::iterator first,
                                                                 std::vector<PresetEntry>::iterator last,
                                                                 const juce::StringArray& factoryLeaves);

// The entry for a name as the store lists it.
PresetEntry makePresetEntry (const juce::String& name);

// Natural order of two strings, ignoring case.
bool naturalLess (const juce::String& a, const juce::String& b);

// The browser's rows for grouped presets: each folder (Factory first, the rest in natural
// order) under its upper-case header, then the presets lying directly in the preset folder
// under "USER" (those a factory preset of the same name hides are left out), then the
// separator and the save and delete rows. The current row is the active slot's preset.
std::vector<PresetListRow> buildPresetRows (const PresetGroups& groups, const juce::String& currentName);

// The dialog that reports a failed save: its title and text by the store's result code.
struct PresetFlowMessage
{
    juce::String title;
    juce::String text;
};

PresetFlowMessage presetSaveFailureMessage (int code);

// The name the save dialog offers: the current preset's own name, or "My Preset" for the
// Default preset and for a slot without a name.
juce::String initialSaveName (const juce::String& currentPresetName);
