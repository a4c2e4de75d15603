#include "processor/GlimorTambriloAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

TEST (ProcessorFrame, FreshInstanceHasIdentity)
{
    GlimorTambriloAudioProcessor p;
    EXPECT_EQ (p.getName(), "TAMBRILO");
}
