#include "AppDataFolder.h"

#include <cstdlib>

juce::File getUserApplicationDataFolder()
{
   #if ! JUCE_WINDOWS
    // The folder is derived from HOME here. An empty or relative HOME (daemons, sandboxes) would
    // put it at "/.config" or below the working directory, and a home that is the root or does not
    // exist is no user's folder.
    if (const auto* raw = std::getenv ("HOME"))
        if (! juce::String (juce::CharPointer_UTF8 (raw)).startsWithChar ('/'))
            return {};

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (home.getFullPathName().isEmpty() || home.isRoot() || ! home.isDirectory())
        return {};
   #endif

    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    if (folder.getFullPathName().isEmpty() || folder.isRoot())
        return {};

    return folder;
}
