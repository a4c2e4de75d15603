#include "BareXServer.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // Nothing a test writes may reach the real home folder: the whole run gets a fresh one.
    const auto home = juce::File::createTempFile ("tambrilo-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    testing::InitGoogleTest (&argc, argv);
    testing_support::internWindowManagerAtoms();
    testing_support::tolerateWindowsOfOtherClientsGoing();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }

    home.deleteRecursively();
    return result;
}
