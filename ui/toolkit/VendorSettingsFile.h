#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vornak::ui
{
// The per-user settings files of the vendor (interface size, shortcut flag) all lie in the
// vendor's folder inside the user's application-data folder, beside the preset folders.
// On Windows and macOS this is exactly the framework's PropertiesFile default file. On
// Linux the framework would put the folder straight into the home folder (~/Vornak), so
// there it goes into the application-data folder as well: ~/.config/Vornak/<name>.<suffix>.
juce::File getVendorSettingsFile (const juce::PropertiesFile::Options& options);

// The options of one such file, <applicationName>.<filenameSuffix> in the vendor's folder.
juce::PropertiesFile::Options makeVendorSettingsOptions (const juce::String& applicationName,
                                                         const juce::String& filenameSuffix);
} // namespace vornak::ui
