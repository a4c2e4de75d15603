// The nineteen resources carried inside the module: names, look-up, preset texts, images and fonts.
#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// One embedded resource as the tests expect it: the identifier BinaryData exposes, the file it was
// made from, and the pointer and byte count that BinaryData declares for that identifier.
struct Resource
{
    const char* name;
    const char* fileName;
    // Taken straight from the BinaryData symbol, so LookUpByName can compare addresses rather than
    // contents.
    const char* data;
    // Byte count from the generated name##Size constant.
    int size;
};

// Stringizes the identifier for the name and pastes Size onto it, so one argument yields both
// BinaryData symbols. A misspelt identifier therefore fails to compile instead of failing at run
// time.
#define TAMBRILO_RESOURCE(name, file) Resource { #name, file, BinaryData::name, BinaryData::name##Size }

// In the order of the generated name lists.
const Resource resources[] = {
    TAMBRILO_RESOURCE (All_At_Eleven_yab, "All At Eleven.yab"),
    TAMBRILO_RESOURCE (Bass_Grind_yab, "Bass Grind.yab"),
    TAMBRILO_RESOURCE (Classic_Tubescreamer_yab, "Classic Tubescreamer.yab"),
    TAMBRILO_RESOURCE (Clicky_Kick_yab, "Clicky Kick.yab"),
    TAMBRILO_RESOURCE (Crunchy_Vox_yab, "Crunchy Vox.yab"),
    TAMBRILO_RESOURCE (Default_yab, "Default.yab"),
    TAMBRILO_RESOURCE (Drum_Rooms_Push_yab, "Drum Rooms Push.yab"),
    TAMBRILO_RESOURCE (Tambril_Push_yab, "Tambril Push.yab"),
    TAMBRILO_RESOURCE (Overheads_Detail_yab, "Overheads Detail.yab"),
    TAMBRILO_RESOURCE (Snappy_Snare_yab, "Snappy Snare.yab"),
    TAMBRILO_RESOURCE (TRB_GLIMOR_OD_LED_png, "TRB_GLIMOR_OD_LED.png"),
    TAMBRILO_RESOURCE (JostBlack_ttf, "JostBlack.ttf"),
    TAMBRILO_RESOURCE (ZUR_GLIMOR_CMP_TOGGLE_png, "ZUR_GLIMOR_CMP_TOGGLE.png"),
    TAMBRILO_RESOURCE (ZUR_GLIMOR_OD_KNOB_png, "ZUR_GLIMOR_OD_KNOB.png"),
    TAMBRILO_RESOURCE (MontserratBold_ttf, "MontserratBold.ttf"),
    TAMBRILO_RESOURCE (MontserratLight_ttf, "MontserratLight.ttf"),
    TAMBRILO_RESOURCE (MontserratMedium_ttf, "MontserratMedium.ttf"),
    TAMBRILO_RESOURCE (GLIMOR_BG_png, "GLIMOR_BG.png"),
    TAMBRILO_RESOURCE (GLIMOR_WHITE_KNOB_png, "GLIMOR_WHITE_KNOB.png"),
};

#undef TAMBRILO_RESOURCE

// Linear search by identifier. An unknown name throws std::invalid_argument, and gtest reports
// that as a failure whose message carries the name.
const Resource& resourceNamed (const std::string& name)
{
    for (const auto& r : resources)
        if (name == r.name)
            return r;
    throw std::invalid_argument ("unknown resource " + name);
}

// Rebuilds the identifier used by the table and by BinaryData from a file name, one character for
// one: ASCII letters and digits stay and every other character becomes an underscore, so "All At
// Eleven.yab" becomes "All_At_Eleven_yab". The c < 128 check sends non-ASCII letters to
// underscores too. No prefix is added for a leading digit, and names that would clash are not told
// apart.
juce::String resourceNameFor (const juce::String& fileName)
{
    juce::String name;
    // Walks the string character by character, so each input character gives exactly one output
    // character and the length never changes.
    for (auto c : fileName)
        name << (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128 ? juce::String::charToString (c) : "_");
    return name;
}

//==============================================================================
// The preset texts, rebuilt from their values: the declaration, an empty line, the root, one
// PARAM per line in ascending order of id, the closing tag and a final line end.
struct PresetValues
{
    const char* fileName;
    // Expected byte count of the embedded file, line ends included.
    int size;
    // True when each line ends in CR LF, false for LF only; Crunchy Vox and Default are the LF
    // rows.
    bool crlf;
    // The values are kept as the exact strings written in the file, so every comparison is textual
    // and no float formatting takes part.
    const char* drive;
    const char* tone;
    const char* bite;
    const char* level;
    const char* limiter;
    const char* channelMode;
    const char* hpf;
    const char* lpf;
};

// One row per .yab file, in table order, with columns in struct order: file name, size, line
// ending, then drive, tone, bite, level, limiter, channel mode, hpf and lpf.
const PresetValues presets[] = {
    { "All At Eleven.yab", 753, true, "10.0", "10.0", "10.0", "-3.790000438690186", "1.0", "0.0", "0.0", "20001.0" },
    { "Bass Grind.yab", 786, true, "6.309999942779541", "5.0", "5.489999771118164", "-4.000000476837158", "1.0", "0.0", "0.0", "7353.8955078125" },
    { "Classic Tubescreamer.yab", 778, true, "1.990000009536743", "6.25", "2.730000019073486", "2.479999303817749", "0.0", "0.0", "0.0", "20001.0" },
    { "Clicky Kick.yab", 777, true, "2.919999837875366", "4.579999923706055", "6.210000038146973", "0.0", "1.0", "0.0", "0.0", "20001.0" },
    { "Crunchy Vox.yab", 795, false, "4.009999752044678", "6.509999752044678", "3.769999980926514", "-3.190000534057617", "2.0", "0.0", "85.28446197509766", "9412.1650390625" },
    { "Default.yab", 716, false, "5.0", "5.0", "0.0", "0.0", "0.0", "0.0", "0.0", "20001.0" },
    { "Drum Rooms Push.yab", 800, true, "3.559999942779541", "2.599999904632568", "0.0", "-3.540000438690186", "1.0", "1.0", "67.11747741699219", "8827.8603515625" },
    { "Tambril Push.yab", 791, true, "1.029999971389771", "4.049999713897705", "2.200000047683716", "3.959999322891235", "0.0", "0.0", "0.0", "20001.0" },
    { "Overheads Detail.yab", 806, true, "1.079999923706055", "5.380000114440918", "1.629999995231628", "-1.440000534057617", "1.0", "0.0", "217.1660919189453", "20001.0" },
    { "Snappy Snare.yab", 813, true, "2.200000047683716", "5.650000095367432", "4.819999694824219", "-3.550000429153442", "1.0", "0.0", "94.44406890869141", "11707.58984375" },
};

// Eight ids take the row's values and seven take fixed ones (globalMix 100.0, the rest 0.0). The
// map compares bytes, so the PARAM lines come out as bypassOn, channelMode, filterButton,
// globalMix, hpfHz, inputGain, limiterButton, lpfHz, msDelayForPhase, outputGain, then the four
// ts9 knobs (Bite, Drive, Level, Tone), then wetPolarity.
std::string expectedPresetText (const PresetValues& p)
{
    const std::map<std::string, std::string> values {
        { "bypassOn", "0.0" }, { "inputGain", "0.0" }, { "outputGain", "0.0" }, { "filterButton", "0.0" },
        { "wetPolarity", "0.0" }, { "msDelayForPhase", "0.0" }, { "globalMix", "100.0" },
        { "ts9DriveKnob", p.drive }, { "ts9ToneKnob", p.tone }, { "ts9BiteKnob", p.bite }, { "ts9LevelKnob", p.level },
        { "limiterButton", p.limiter }, { "channelMode", p.channelMode }, { "hpfHz", p.hpf }, { "lpfHz", p.lpf },
    };

    // The empty string becomes a bare line end once the lines are joined, which gives the blank
    // line after the declaration.
    std::vector<std::string> lines { R"(<?xml version="1.0" encoding="UTF-8"?>)", "",
                                     R"(<TAMBRILOParamsV3_RESET filterOffSentinelsVersion="1">)" };
    for (const auto& [id, value] : values) // std::map walks the ids in ascending order
        lines.push_back ("  <PARAM id=\"" + id + "\" value=\"" + value + "\"/>");
    lines.push_back ("</TAMBRILOParamsV3_RESET>");

    // Every line gets the row's line end, the closing tag included. That makes 19 line ends (3
    // header lines, 15 PARAM lines, 1 closing tag), so a CRLF text is 19 bytes longer than the
    // same values with LF.
    std::string text;
    for (const auto& line : lines)
        text += line + (p.crlf ? "\r\n" : "\n");
    return text;
}

// TAMBRILO_SOURCE_DIR must be defined by the build as the source tree root; the checked-in presets
// are read from resources/presets beneath it.
juce::File presetSourceFolder()
{
    return juce::File (TAMBRILO_SOURCE_DIR).getChildFile ("resources/presets");
}
} // namespace

//==============================================================================
TEST (Resources, NameListsFollowTheFileNames)
{
    // ASSERT stops the test on a count mismatch, because the loop indexes the generated lists and
    // the table with the same i and a shorter list would be read past its end.
    ASSERT_EQ (BinaryData::namedResourceListSize, (int) std::size (resources));

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (resources[i].fileName);
        EXPECT_STREQ (BinaryData::namedResourceList[i], resources[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resources[i].fileName);
        // Checks the naming rule itself: each generated identifier must equal resourceNameFor
        // applied to its original file name.
        EXPECT_EQ (resourceNameFor (BinaryData::originalFilenames[i]), BinaryData::namedResourceList[i]);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resources[i].name), resources[i].fileName);
    }
}

TEST (Resources, LookUpByName)
{
    for (const auto& r : resources)
    {
        SCOPED_TRACE (r.name);
        // The -1 sentinel shows whether getNamedResource actually writes the size.
        int size = -1;
        // A pointer comparison: the lookup must return the very array behind the symbol.
        EXPECT_EQ (BinaryData::getNamedResource (r.name, size), r.data);
        EXPECT_EQ (size, r.size);
        EXPECT_GT (size, 0);
    }

    // Goes from file name to identifier, as a caller holding only the file name would, and checks
    // the size against the preset table.
    for (const auto& p : presets)
    {
        SCOPED_TRACE (p.fileName);
        int size = -1;
        EXPECT_NE (BinaryData::getNamedResource (resourceNameFor (p.fileName).toRawUTF8(), size), nullptr);
        EXPECT_EQ (size, p.size);
    }

    // Near misses: the file name itself, wrong case, empty, a trailing space and null. Each must
    // give nullptr, and size must be set to 0; starting at 12345 proves the zero is written rather
    // than left there.
    for (const char* missing : { "Default.yab", "default_yab", "", "Default_yab ", static_cast<const char*> (nullptr) })
    {
        SCOPED_TRACE (missing != nullptr ? missing : "(null)");
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (missing, size), nullptr);
        EXPECT_EQ (size, 0);
    }
}

TEST (Resources, PresetTextsAreExact)
{
    for (const auto& p : presets)
    {
        SCOPED_TRACE (p.fileName);
        // resourceNamed throws if the derived identifier is missing from the table, which fails
        // the test with that name.
        const auto& r = resourceNamed (resourceNameFor (p.fileName).toStdString());
        // Built from pointer and size, so an embedded NUL or a missing terminator cannot shorten
        // the text.
        const std::string embedded (r.data, (size_t) r.size);

        juce::MemoryBlock source;
        // A missing source file ends the whole test, since ASSERT returns from the test body and
        // not just from this loop pass.
        ASSERT_TRUE (presetSourceFolder().getChildFile (p.fileName).loadFileAsData (source));

        // The embedded bytes must equal the checked-in file, the text rebuilt from the values, and
        // the tabled size, all three.
        EXPECT_EQ (embedded, source.toString().toStdString());
        EXPECT_EQ (embedded, expectedPresetText (p));
        EXPECT_EQ ((int) embedded.size(), p.size);
    }

    // Every shipped preset is embedded, and nothing else lies beside them.
    EXPECT_EQ (presetSourceFolder().getNumberOfChildFiles (juce::File::findFiles, "*"), (int) std::size (presets));
}

TEST (Resources, ImagesAreRgbaPngsOfTheirSize)
{
    // Expected pixel size of each PNG.
    struct Image { const char* name; int width, height; };
    const Image images[] = {
        { "TRB_GLIMOR_OD_LED_png", 128, 128 },
        { "ZUR_GLIMOR_CMP_TOGGLE_png", 96, 96 },
        { "ZUR_GLIMOR_OD_KNOB_png", 160, 160 },
        { "GLIMOR_BG_png", 1024, 1056 },
        { "GLIMOR_WHITE_KNOB_png", 128, 128 },
    };

    for (const auto& expected : images)
    {
        SCOPED_TRACE (expected.name);
        const auto& r = resourceNamed (expected.name);
        // 33 bytes is the 8-byte signature plus a full IHDR chunk (length, type, 13 data bytes,
        // CRC); the reads below go up to byte 25.
        ASSERT_GT (r.size, 33);

        // Signature, then the IHDR chunk: width, height, bit depth 8, colour type 6 (RGBA).
        const auto* bytes = reinterpret_cast<const juce::uint8*> (r.data);
        EXPECT_EQ (std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
        // IHDR data starts at byte 16, after the signature (8 bytes), the chunk length (4) and the
        // chunk type (4); width and height are big-endian 32-bit values.
        EXPECT_EQ ((int) juce::ByteOrder::bigEndianInt (bytes + 16), expected.width);
        EXPECT_EQ ((int) juce::ByteOrder::bigEndianInt (bytes + 20), expected.height);
        EXPECT_EQ (bytes[24], 8);
        EXPECT_EQ (bytes[25], 6);

        // Decodes the whole file, so a valid header on a broken body still fails.
        const auto image = juce::ImageFileFormat::loadFrom (r.data, (size_t) r.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (image.getWidth(), expected.width);
        EXPECT_EQ (image.getHeight(), expected.height);

        // Artwork, not an empty canvas.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        // Stops at the first pixel with nonzero alpha; only a fully transparent image fails.
        bool anyVisible = false;
        for (int y = 0; y < image.getHeight() && ! anyVisible; ++y)
            for (int x = 0; x < image.getWidth() && ! anyVisible; ++x)
                anyVisible = pixels.getPixelColour (x, y).getAlpha() > 0;
        EXPECT_TRUE (anyVisible);
    }
}

TEST (Resources, FontsLoadAsTheirTypefaces)
{
    struct Font { const char* name; const char* family; const char* style; };
    const Font fonts[] = {
        { "MontserratMedium_ttf", "Montserrat", "Medium" },
        { "MontserratBold_ttf", "Montserrat", "Bold" },
        { "MontserratLight_ttf", "Montserrat", "Light" },
        { "JostBlack_ttf", "Jost", "Black" },
    };

    for (const auto& expected : fonts)
    {
        SCOPED_TRACE (expected.name);
        const auto& r = resourceNamed (expected.name);
        // Loaded from the bytes in memory, so the family and style come from the font's own name
        // data, not from the resource name.
        auto typeface = juce::Typeface::createSystemTypefaceFor (r.data, (size_t) r.size);
        // ASSERT because the next lines dereference the pointer.
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), expected.family);
        EXPECT_EQ (typeface->getStyle(), expected.style);
    }
}
