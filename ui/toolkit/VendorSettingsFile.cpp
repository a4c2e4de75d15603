/*
 * Resolves where a vendor settings file lives. On Linux and BSD the path is built under the
 * application-data folder from the options' fields; elsewhere PropertiesFile's own default is
 * used. makeVendorSettingsOptions fills the fields that both paths read.
 */
#include "VendorSettingsFile.h"

namespace vornak::ui
{
juce::File getVendorSettingsFile (const juce::PropertiesFile::Options& options)
{
   #if JUCE_LINUX || JUCE_BSD
    // commonToAllUsers picks the shared data folder, and an empty folderName falls back to the
    // application name.
    const auto folder = juce::File::getSpecialLocation (options.commonToAllUsers ? juce::File::commonApplicationDataDirectory
                                                                                 : juce::File::userApplicationDataDirectory)
                            .getChildFile (options.folderName.isNotEmpty() ? options.folderName
                                                                           : options.applicationName);

    // With or without a leading dot the result has one dot: "pref" and ".pref" both give
    // <applicationName>.pref.
    return options.filenameSuffix.startsWithChar ('.')
               ? folder.getChildFile (options.applicationName).withFileExtension (options.filenameSuffix)
               : folder.getChildFile (options.applicationName + "." + options.filenameSuffix);
   #else
    return options.getDefaultFile();
   #endif
}

juce::PropertiesFile::Options makeVendorSettingsOptions (const juce::String& applicationName,
                                                         const juce::String& filenameSuffix)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = filenameSuffix;
    options.folderName = "Vornak";
    // Used only by the framework's default file on macOS.
    options.osxLibrarySubFolder = "Application Support";
    return options;
}
} // namespace vornak::ui
