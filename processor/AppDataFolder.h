#pragma once

#include <juce_core/juce_core.h>

// The per-user application-data folder (%APPDATA% on Windows, ~/Library on macOS, ~/.config on
// Linux). Returns an empty File when the system cannot name one, or names the file-system root:
// callers must then write nothing.
juce::File getUserApplicationDataFolder();
