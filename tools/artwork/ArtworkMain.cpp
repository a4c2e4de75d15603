// Draws the plug-in's five images into a folder:
//     tambrilo_artwork <output-folder> [--preview <file.png>]
// The same build writes the same bytes on every run: nothing depends on time,
// randomness comes from fixed seeds, and only the embedded fonts are used.

#include "Painters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include <iostream>

namespace artwork
{
namespace
{
// The canvas is sized in pixels and scaled by geometry::pixelsPerUnit. Painters draw in units, and
// the finished image is returned.
juce::Image render (int widthPx, int heightPx, const std::function<void (Canvas&)>& paint)
{
    Canvas canvas (widthPx, heightPx, geometry::pixelsPerUnit);
    paint (canvas);
    return canvas.getImage();
}

// Centre in units, not pixels. For 128 px, each coordinate is 64 / pixelsPerUnit.
juce::Point<float> centreOf (int widthPx, int heightPx)
{
    return { (float) widthPx / geometry::pixelsPerUnit / 2.0f, (float) heightPx / geometry::pixelsPerUnit / 2.0f };
}

// The PNG is encoded into memory first, so a failed encode never touches the file.
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;

    if (! juce::PNGImageFormat().writeImageToStream (image, bytes))
        return false;

    return file.replaceWithData (bytes.getData(), bytes.getDataSize());
}
} // namespace

// Each of the five images is rendered on its own canvas. The footswitch is drawn with true passed
// to its painter.
ArtworkSet renderArtwork()
{
    ArtworkSet art;
    art.background = render (1024, 1056, [] (Canvas& c) { paintBackground (c); });
    art.led = render (128, 128, [] (Canvas& c) { paintLitLed (c, centreOf (128, 128)); });
    art.footswitch = render (96, 96, [] (Canvas& c) { paintFootswitch (c, centreOf (96, 96), true); });
    art.odKnob = render (160, 160, [] (Canvas& c) { paintOdKnob (c, centreOf (160, 160)); });
    art.whiteKnob = render (128, 128, [] (Canvas& c) { paintWhiteKnob (c, centreOf (128, 128)); });
    return art;
}
} // namespace artwork

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // --preview may appear anywhere. It and its file name are removed, so for "out --preview
    // p.png" only "out" remains.
    const auto previewIndex = args.indexOf ("--preview");
    juce::File previewFile;

    if (previewIndex >= 0)
    {
        // Usage errors exit with 2; failures to create or write files exit with 1.
        if (previewIndex + 1 >= args.size())
        {
            std::cerr << "--preview needs a file name\n";
            return 2;
        }

        // Relative paths are resolved against the working directory.
        previewFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[previewIndex + 1]);
        args.removeRange (previewIndex, 2);
    }

    if (args.size() != 1)
    {
        std::cerr << "usage: tambrilo_artwork <output-folder> [--preview <file.png>]\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // Set up only after the arguments are checked, before any drawing, and kept until main
    // returns.
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto art = artwork::renderArtwork();

    // Written in this order, and each path is printed on stdout once its file is written.
    const std::pair<const char*, const juce::Image*> outputs[] {
        { "GLIMOR_BG.png", &art.background },
        { "TRB_GLIMOR_OD_LED.png", &art.led },
        { "ZUR_GLIMOR_CMP_TOGGLE.png", &art.footswitch },
        { "ZUR_GLIMOR_OD_KNOB.png", &art.odKnob },
        { "GLIMOR_WHITE_KNOB.png", &art.whiteKnob },
    };

    for (const auto& [name, image] : outputs)
    {
        const auto file = folder.getChildFile (name);

        // Stops at the first failed write; files already written stay in place.
        if (! artwork::writePng (*image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << "\n";
    }

    // The preview is written only when --preview was given, from the same rendered set.
    if (previewFile != juce::File() && ! artwork::writePng (artwork::renderPreview (art), previewFile))
    {
        std::cerr << "cannot write " << previewFile.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
