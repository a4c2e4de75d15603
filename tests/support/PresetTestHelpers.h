#pragma once

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

#include "processor/FactoryPresets.h"

namespace testing_support
{
// Sets the process-wide "factory presets could not be installed" flag for one test.
class ScopedFactoryInstallFailure
{
public:
    explicit ScopedFactoryInstallFailure (bool failed) : previous (factoryPresetInstallFailed().exchange (failed)) {}
    ~ScopedFactoryInstallFailure() { factoryPresetInstallFailed().store (previous); }

private:
    bool previous;
};


// The preset folder as the store derives it from HOME.
inline juce::File presetFolderIn (const juce::File& home)
{
    return home.getChildFile (".config/Vornak/TAMBRILO/Presets");
}

inline juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

inline void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr)) << file.getFullPathName();
}

inline void makeSymlink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0)
        << link.getFullPathName();
}

// Sets HOME to an arbitrary text (empty, relative, the root) and restores it afterwards.
class ScopedHomeValue
{
public:
    explicit ScopedHomeValue (const juce::String& value)
        : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        setenv ("HOME", value.toRawUTF8(), 1);
    }

    ~ScopedHomeValue() { setenv ("HOME", previous.toRawUTF8(), 1); }

private:
    juce::String previous;
};

// Runs the scope as an ordinary user, so that permission bits count when the tests run as root.
// The saved user id stays root, which is what lets the destructor switch back.
class ScopedUnprivileged
{
public:
    ScopedUnprivileged()
    {
        if (::geteuid() == 0)
            dropped = ::setresuid (65534, 65534, 0) == 0;
    }

    ~ScopedUnprivileged()
    {
        if (dropped)
            (void) ::setresuid (0, 0, 0);
    }

    // False when running as root and the switch failed: the test cannot run then.
    bool isEffective() const { return ::geteuid() != 0; }

private:
    bool dropped = false;
};

// A per-process file-size limit: writes past it fail part-way, as on a full disk or over quota.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);

        auto limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
};
} // namespace testing_support
