#include "PresetList.h"

#include <algorithm>

bool splitPresetName (const juce::String& name, juce::String& folder, juce::String& leaf)
{
    const auto first = name.indexOfChar ('/');
    if (first <= 0 || first == name.length() - 1)
        return false;

    folder = name.substring (0, first);
    leaf = name.substring (name.lastIndexOfChar ('/') + 1);
    return folder.isNotEmpty() && leaf.isNotEmpty();
}

bool isFactoryPreset (const juce::String& name)
{
    const auto cleaned = name.trim().replaceCharacter ('\\', '/');
    return cleaned.containsChar ('/') && ! cleaned.startsWithIgnoreCase ("User/");
}

bool naturalLess (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b) < 0;
}

bool comparePresetEntries (bool factoryDefaultFirst, const PresetEntry& a, const PresetEntry& b)
{
    if (factoryDefaultFirst)
    {
        const auto aIsDefault = a.name.equalsIgnoreCase ("Factory/Default");
        const auto bIsDefault = b.name.equalsIgnoreCase ("Factory/Default");

        if (aIsDefault != bIsDefault)
            return aIsDefault;
    }

    return a.leafName.toLowerCase().compareNatural (b.leafName.toLowerCase()) < 0;
}

juce::String presetLeafForShadowing (const juce::String& name)
{
    const auto slash = name.lastIndexOfChar ('/');
    if (slash < 0 || slash == name.length() - 1)
        return name;

    return name.substring (slash + 1);
}

std::vector<PresetEntry>::iterator dropEntriesShadowedByFactory (std::vector<PresetEntry>::iterator first,
                                                                 std::vector<PresetEntry>::iterator last,
                                                                 const juce::StringArray& factoryLeaves)
{
    return std::remove_if (first, last, [&] (const PresetEntry& entry)
    {
        return factoryLeaves.contains (presetLeafForShadowing (entry.name), true);
    });
}

PresetEntry makePresetEntry (const juce::String& name)
{
    juce::String folder, leaf;
    PresetEntry entry;
    entry.name = name;
    entry.leafName = splitPresetName (name, folder, leaf) ? leaf : name;
    entry.isFactory = isFactoryPreset (name);
    return entry;
}
