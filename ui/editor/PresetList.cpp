/*
 * Turns a flat list of preset names into the rows of the preset browser. makePresetEntry splits
 * each name into a first folder and a leaf, and classifies it as factory or user. buildPresetRows
 * then lays out the rows: the folders come first with Factory at the top, then the loose presets
 * under a USER header, then three fixed action rows. Loose presets whose leaf matches a factory
 * leaf are left out. The current preset is marked by a case-insensitive match on its full name.
 */
#include "PresetList.h"

#include "processor/PresetManager.h"

#include <algorithm>

// For example, "User/Rhythm/Crunch" gives folder "User" and leaf "Crunch". The name "a//" passes
// the first check but leaves an empty leaf, so it returns false.
bool splitPresetName (const juce::String& name, juce::String& folder, juce::String& leaf)
{
    const auto first = name.indexOfChar ('/');
    // A first slash at index 0 gives no folder. A first slash at the very end gives no leaf.
    if (first <= 0 || first == name.length() - 1)
        return false;

    folder = name.substring (0, first);
    leaf = name.substring (name.lastIndexOfChar ('/') + 1);
    return folder.isNotEmpty() && leaf.isNotEmpty();
}

juce::String presetShortName (const juce::String& name)
{
    juce::String folder, leaf;
    return splitPresetName (name, folder, leaf) ? leaf : name;
}

bool isFactoryPreset (const juce::String& name)
{
    // Backslashes count as separators here. Any name with a folder that does not start with
    // "User/" (in any case) is treated as factory.
    const auto cleaned = name.trim().replaceCharacter ('\\', '/');
    return cleaned.containsChar ('/') && ! cleaned.startsWithIgnoreCase ("User/");
}

bool naturalLess (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b) < 0;
}

bool comparePresetEntries (bool factoryDefaultFirst, const PresetEntry& a, const PresetEntry& b)
{
    // With the flag set, a name equal to defaultPresetName (ignoring case) sorts before every
    // other name. Two default entries fall through to the leaf comparison.
    if (factoryDefaultFirst)
    {
        const auto aIsDefault = a.name.equalsIgnoreCase (defaultPresetName);
        const auto bIsDefault = b.name.equalsIgnoreCase (defaultPresetName);

        if (aIsDefault != bIsDefault)
            return aIsDefault;
    }

    // Lower-casing both leaves makes the natural compare ignore case, so "Lead 2" sorts before
    // "lead 10".
    return a.leafName.toLowerCase().compareNatural (b.leafName.toLowerCase()) < 0;
}

juce::String presetLeafForShadowing (const juce::String& name)
{
    const auto slash = name.lastIndexOfChar ('/');
    // Unlike presetShortName, this needs no folder part. "Crunch" stays "Crunch" and "A/B/Crunch"
    // gives "Crunch". A name ending in "/" is returned whole.
    if (slash < 0 || slash == name.length() - 1)
        return name;

    return name.substring (slash + 1);
}

std::vector<PresetEntry>::iterator dropEntriesShadowedByFactory (std::vector<PresetEntry>::iterator first,
                                                                 std::vector<PresetEntry>::iterator last,
                                                                 const juce::StringArray& factoryLeaves)
{
    // std::remove_if keeps the surviving entries in their order and leaves the tail unspecified,
    // so the caller must erase from the returned iterator to the end. The true argument makes the
    // leaf match ignore case.
    return std::remove_if (first, last, [&] (const PresetEntry& entry)
    {
        return factoryLeaves.contains (presetLeafForShadowing (entry.name), true);
    });
}

PresetEntry makePresetEntry (const juce::String& name)
{
    PresetEntry entry;
    entry.name = name;
    entry.leafName = presetShortName (name);
    entry.isFactory = isFactoryPreset (name);
    return entry;
}

std::vector<PresetListRow> buildPresetRows (const PresetGroups& groups, const juce::String& currentName)
{
    juce::StringArray folderNames;
    for (const auto& [folder, entries] : groups.folders)
        folderNames.add (folder);

    std::sort (folderNames.begin(), folderNames.end(), [] (const juce::String& a, const juce::String& b)
    {
        return a.toLowerCase().compareNatural (b.toLowerCase()) < 0;
    });

    for (int i = 0; i < folderNames.size(); ++i)
    {
        // The move shifts the folders before Factory down by one, so the rest keep their natural
        // order.
        if (folderNames[i].equalsIgnoreCase ("Factory"))
        {
            folderNames.move (i, 0);
            break;
        }
    }

    auto rootEntries = groups.ungrouped;
    // This lookup needs the exact key "Factory". The header search above ignores case.
    if (const auto factory = groups.folders.find ("Factory"); factory != groups.folders.end())
    {
        juce::StringArray factoryLeaves;
        for (const auto& entry : factory->second)
            factoryLeaves.addIfNotAlreadyThere (presetLeafForShadowing (entry.name), true);

        rootEntries.erase (dropEntriesShadowedByFactory (rootEntries.begin(), rootEntries.end(), factoryLeaves),
                           rootEntries.end());
    }

    // Loose presets sort by full name. Entries inside folders keep the order the groups hold.
    std::sort (rootEntries.begin(), rootEntries.end(), [] (const PresetEntry& a, const PresetEntry& b)
    {
        return a.name.toLowerCase().compareNatural (b.name.toLowerCase()) < 0;
    });

    const auto current = currentName.trim();
    auto presetRow = [&current] (const PresetEntry& entry)
    {
        return PresetListRow { PresetListRow::preset, entry.name, entry.leafName, entry.name.equalsIgnoreCase (current) };
    };

    std::vector<PresetListRow> rows;
    // This is only a capacity hint; push_back still grows the vector past 256.
    rows.reserve (256);

    for (const auto& folder : folderNames)
    {
        rows.push_back ({ PresetListRow::folderHeader, folder, folder.toUpperCase(), false });
        // folderNames came from this map's keys, so at() always finds the folder.
        for (const auto& entry : groups.folders.at (folder))
            rows.push_back (presetRow (entry));
    }

    // Shares its key with a "User" folder, so both headers open and close together.
    if (! rootEntries.empty())
    {
        rows.push_back ({ PresetListRow::folderHeader, "User", "USER", false });
        for (const auto& entry : rootEntries)
            rows.push_back (presetRow (entry));
    }

    // These three rows are appended even when there are no presets at all.
    rows.push_back ({ PresetListRow::separator, {}, {}, false });
    rows.push_back ({ PresetListRow::saveAction, {}, {}, false });
    rows.push_back ({ PresetListRow::deleteAction, {}, {}, false });
    return rows;
}
