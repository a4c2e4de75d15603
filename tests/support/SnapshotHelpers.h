#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
// Where GUI tests leave their snapshots for a person to look at: the build folder when
// ctest runs them, a temporary folder otherwise.
inline juce::File getSnapshotFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("TAMBRILO_TEST_OUTPUT", {});
    auto folder = fromEnvironment.isNotEmpty()
                      ? juce::File (fromEnvironment)
                      : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tambrilo-test-output");
    folder.createDirectory();
    return folder;
}

inline bool writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto file = getSnapshotFolder().getChildFile (name + ".png");
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Number of pixels whose ARGB values differ; images of different sizes differ everywhere.
inline int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight(), 1);

    int different = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                ++different;

    return different;
}

inline float brightness (juce::Colour c)
{
    return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f;
}
} // namespace testing_support
