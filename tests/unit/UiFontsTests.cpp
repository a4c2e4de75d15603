/*
 * Checks that the embedded typefaces load and look different from each other, that the font
 * factories bind the right typeface, fallback flag and height, and that family names and styles
 * map to the embedded faces. The rendering tests compare drawn pixels against text laid out
 * directly in an embedded typeface, so the mapping counts only if the framework uses it. They
 * share process-wide state: the default look-and-feel, the typeface cache and the framework's
 * cache of laid-out text. That is why the tests clear the default, the typeface cache or the
 * laid-out text before drawing again. The callout tests check the shared transparent
 * look-and-feel's lifetime and that a call-out box draws nothing but its content.
 */
#include "ui/toolkit/TransparentCalloutLookAndFeel.h"
#include "ui/toolkit/UiFonts.h"
#include "ui/toolkit/YabGlobalLNF.h"
#include "SnapshotHelpers.h"

#include <gtest/gtest.h>

using testing_support::countDifferentPixels;
using testing_support::writeSnapshot;

namespace
{
// The four embedded faces under test; typefaceOf turns each into the pointer UiFonts hands out.
enum class Face { medium, bold, light, jost };

// The tests compare these pointers with ==, so they count on each UiFonts accessor returning the
// same typeface object on every call.
juce::Typeface::Ptr typefaceOf (Face face)
{
    switch (face)
    {
        case Face::medium: return UiFonts::montserratMediumTypeface();
        case Face::bold:   return UiFonts::montserratBoldTypeface();
        case Face::light:  return UiFonts::montserratLightTypeface();
        case Face::jost:   return UiFonts::jostBlackTypeface();
    }

    // Reached only for a value outside the enum; it gives a null pointer, which the first test
    // would stop on.
    return {};
}

// Lower case, digits and capitals together give every face many glyphs on which to differ.
const char* const sampleText = "Hamburgefonstiv 0123 TAMBRILO";

// Lays the text out afresh every time: Graphics::drawText would reuse a layout made for an
// equal font earlier in the process, typeface and all.
juce::Image renderText (const juce::Font& font, const juce::String& text = sampleText)
{
    // A software image keeps its pixels in memory, so countDifferentPixels reads exactly what was
    // drawn; the white fill gives every pixel an opaque starting value.
    juce::Image image (juce::Image::ARGB, 520, 48, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);

    juce::GlyphArrangement glyphs;
    // Starting at x 6 with the baseline at y 34 leaves room for ascenders above and 14 px for
    // descenders below in the 48-px-high image.
    glyphs.addLineOfText (font, text, 6.0f, 34.0f);
    glyphs.draw (g);
    return image;
}

// The framework keeps the layouts of the last 128 texts drawn through each Graphics text
// call, with the typeface they were laid out in. Drawing enough other texts pushes them out,
// so widgets drawn next resolve their fonts again.
void forgetLaidOutText()
{
    juce::Image scratch (juce::Image::ARGB, 64, 16, true, juce::SoftwareImageType());
    juce::Graphics g (scratch);
    // The font and image barely matter; only the number of distinct texts decides whether older
    // layouts are pushed out.
    g.setFont (juce::FontOptions (6.0f));

    // 200 is more than 128, and each text is new ("evict 0" up to "evict 199"), so every one of
    // the four call kinds fills its cache with these texts.
    for (int i = 0; i < 200; ++i)
    {
        const auto text = "evict " + juce::String (i);
        g.drawText (text, scratch.getBounds(), juce::Justification::left, false);
        g.drawFittedText (text, scratch.getBounds(), juce::Justification::left, 1);
        g.drawSingleLineText (text, 0, 10);
        g.drawMultiLineText (text, 0, 10, 60);
    }
}

// The reference: the typeface is given directly, so no name lookup or look-and-feel mapping is
// involved.
juce::Font embeddedFont (Face face, float height)
{
    return juce::Font (juce::FontOptions (typefaceOf (face)).withHeight (height));
}
} // namespace

//==============================================================================
TEST (UiFonts, EmbeddedTypefacesExistAndDiffer)
{
    const Face faces[] { Face::medium, Face::bold, Face::light, Face::jost };

    // ASSERT stops the test at the first null pointer, before the getName calls below would
    // dereference it.
    for (auto face : faces)
        ASSERT_NE (typefaceOf (face), nullptr);

    EXPECT_EQ (UiFonts::jostBlackTypeface()->getName(), "Jost");
    EXPECT_TRUE (UiFonts::montserratMediumTypeface()->getName().startsWith ("Montserrat"));

    // Each embedded face draws differently from the others.
    for (auto a : faces)
        for (auto b : faces)
            if (a != b)
            {
                // Each ordered pair is checked, so 4 faces give 12 comparisons; every pair must
                // differ in more than 50 pixels at height 28.
                EXPECT_GT (countDifferentPixels (renderText (embeddedFont (a, 28.0f)), renderText (embeddedFont (b, 28.0f))), 50);
            }
}

TEST (UiFonts, FactoriesBindTypefaceAndFallbackByRole)
{
    struct Case
    {
        const char* name;
        // A factory takes a height and returns options that already name the typeface.
        juce::FontOptions (*factory) (float);
        Face face;
        bool fallback;
    };

    // Per the table, bodyFont, titleFont and jostBlack have fallback off, while the three
    // Montserrat factories keep it on.
    const Case cases[] {
        { "bodyFont",         UiFonts::bodyFont,         Face::medium, false },
        { "titleFont",        UiFonts::titleFont,        Face::bold,   false },
        { "montserratMedium", UiFonts::montserratMedium, Face::medium, true },
        { "montserratBold",   UiFonts::montserratBold,   Face::bold,   true },
        { "montserratLight",  UiFonts::montserratLight,  Face::light,  true },
        { "jostBlack",        UiFonts::jostBlack,        Face::jost,   false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fractional height such as 21.5 shows that the factory passes the height through
        // without rounding it.
        const auto options = c.factory (21.5f);
        EXPECT_EQ (options.getTypeface(), typefaceOf (c.face));
        EXPECT_EQ (options.getFallbackEnabled(), c.fallback);
        EXPECT_FLOAT_EQ (options.getHeight(), 21.5f);
        // Building a Font from the options must keep the very same typeface object rather than
        // look it up again by name.
        EXPECT_EQ (juce::Font (options).getTypefacePtr(), typefaceOf (c.face));
    }
}

TEST (UiFonts, MatchTypefaceMapsNamesToEmbeddedFaces)
{
    struct Case
    {
        const char* name;
        int style;
        Face expected;
    };

    // The table expects case-insensitive matching: any name containing "jost" (even "Adjoster
    // Sans") gives Jost, a name containing "light" gives Light whatever the style, plain
    // Montserrat gives Medium and bold gives Bold. Empty, system or placeholder names give Medium
    // even when bold.
    const Case cases[] {
        { "Montserrat",              juce::Font::plain,                     Face::medium },
        { "Montserrat",              juce::Font::bold,                      Face::bold },
        { "montserrat",              juce::Font::bold | juce::Font::italic, Face::bold },
        { "Montserrat Light",        juce::Font::plain,                     Face::light },
        { "Montserrat Light",        juce::Font::bold,                      Face::light },
        { "MONTSERRAT LIGHT ITALIC", juce::Font::italic,                    Face::light },
        { "Jost",                    juce::Font::plain,                     Face::jost },
        { "JOST",                    juce::Font::bold,                      Face::jost },
        { "jost",                    juce::Font::italic,                    Face::jost },
        { "Adjoster Sans",           juce::Font::plain,                     Face::jost },
        { "",                        juce::Font::plain,                     Face::medium },
        { "",                        juce::Font::bold,                      Face::medium },
        { "DejaVu Sans",             juce::Font::bold,                      Face::medium },
        { "<Sans-Serif>",            juce::Font::plain,                     Face::medium },
    };

    // The look-and-feel must answer exactly as matchTypeface does, since the framework asks it
    // when it resolves a font.
    YabGlobalLNF lnf;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " style " + juce::String (c.style));
        // The font carries only a name and style flags, so the embedded face has to come from the
        // mapping.
        const juce::Font font (juce::FontOptions (c.name, 20.0f, c.style));
        EXPECT_EQ (UiFonts::matchTypeface (font), typefaceOf (c.expected));
        EXPECT_EQ (lnf.getTypefaceForFont (font), typefaceOf (c.expected));
    }
}

//==============================================================================
// The mapping only counts if the framework uses it when it draws: text whose font carries
// a name (or none) must come out in the embedded faces, pixel for pixel.
TEST (UiFontsRendering, NamedAndNamelessFontsDrawInEmbeddedFaces)
{
    const juce::Font nameless (juce::FontOptions (28.0f));
    // Drawn before the mapping is installed, so it shows the system's own sans-serif, which the
    // last check compares against.
    const auto systemLook = renderText (nameless);

    // The mapping is installed as the default look-and-feel only for the rest of this scope.
    YabGlobalLNF::ScopedDefault mapping;
    ASSERT_TRUE (YabGlobalLNF::ScopedDefault::isInstalled());

    struct Case
    {
        const char* label;
        juce::FontOptions options;
        Face face;
    };

    const Case cases[] {
        { "nameless",              juce::FontOptions (28.0f),                                        Face::medium },
        { "nameless bold",         juce::FontOptions (28.0f, juce::Font::bold),                      Face::medium },
        { "system family",         juce::FontOptions ("DejaVu Sans", 28.0f, juce::Font::plain),      Face::medium },
        { "Montserrat bold",       juce::FontOptions ("Montserrat", 28.0f, juce::Font::bold),        Face::bold },
        { "Montserrat Light bold", juce::FontOptions ("Montserrat Light", 28.0f, juce::Font::bold),  Face::light },
        { "Jost",                  juce::FontOptions ("Jost", 28.0f, juce::Font::plain),             Face::jost },
        { "jost italic",           juce::FontOptions ("jost", 28.0f, juce::Font::italic),            Face::jost },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto drawn = renderText (juce::Font (c.options));
        // Zero differing pixels: the named font must draw exactly as text laid out in the embedded
        // face.
        EXPECT_EQ (countDifferentPixels (drawn, renderText (embeddedFont (c.face, 28.0f))), 0);
        // The label becomes part of a file name with spaces turned into dashes, for example
        // "font-Montserrat-Light-bold".
        writeSnapshot (drawn, juce::String ("font-") + juce::String (c.label).replaceCharacter (' ', '-'));
    }

    // The system's own sans-serif really is something else, so the comparisons above can fail.
    EXPECT_GT (countDifferentPixels (systemLook, renderText (embeddedFont (Face::medium, 28.0f))), 100);
    writeSnapshot (systemLook, "font-system-sans-without-mapping");
}

TEST (UiFontsRendering, MappingEndsWithItsLastHolder)
{
    const auto medium = renderText (embeddedFont (Face::medium, 24.0f));
    const juce::Font nameless (juce::FontOptions (24.0f));
    // Nameless text drawn with no mapping; after every holder is gone, text must look like this
    // again.
    const auto before = renderText (nameless);

    {
        YabGlobalLNF::ScopedDefault first;
        {
            // This holder ends at once; the mapping has to survive because first still holds it.
            YabGlobalLNF::ScopedDefault second;
        }

        // A font resolved before the mapping came in must not stay cached in the system face.
        EXPECT_TRUE (YabGlobalLNF::ScopedDefault::isInstalled());
        EXPECT_EQ (countDifferentPixels (renderText (juce::Font (juce::FontOptions (24.0f))), medium), 0);
    }

    EXPECT_FALSE (YabGlobalLNF::ScopedDefault::isInstalled());
    // Once the last holder ends, a nameless font resolves to the system face again.
    EXPECT_EQ (countDifferentPixels (renderText (juce::Font (juce::FontOptions (24.0f))), before), 0);
}

TEST (UiFontsRendering, ScopedDefaultLeavesAnotherDefaultInPlace)
{
    juce::LookAndFeel_V4 hostsOwn;
    // A default installed by someone else before the mapping arrives.
    juce::LookAndFeel::setDefaultLookAndFeel (&hostsOwn);

    {
        YabGlobalLNF::ScopedDefault mapping;
        // While the mapping is held, it replaces the other default.
        EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &hostsOwn);
    }

    // When the mapping ends, the earlier default comes back, not the framework's own.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &hostsOwn);
    // Clears the default so that later tests start from the framework's own look-and-feel.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// Widgets of the framework pick their fonts by size only; they too must draw in Montserrat
// Medium, exactly as if the framework had been told to use that face for its sans-serif.
TEST (UiFontsRendering, FrameworkWidgetsDrawInMontserratMedium)
{
    // Builds the panel afresh on each call, so the label and button pick their look-and-feel and
    // fonts from whatever default is current at that moment.
    auto snapshotWidgets = []
    {
        juce::Component panel;
        panel.setSize (360, 110);
        panel.setOpaque (true);

        juce::Label label ({}, "Drive 5.0 dB");
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setBounds (10, 10, 340, 30);
        panel.addAndMakeVisible (label);

        juce::TextButton button ("SHORTCUTS");
        button.setBounds (10, 50, 200, 40);
        panel.addAndMakeVisible (button);

        // Fills the panel opaquely; toBack keeps it behind the label and button, which were added
        // before it.
        struct Backdrop : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1c1c1c)); }
        } backdrop;
        backdrop.setBounds (panel.getLocalBounds());
        panel.addAndMakeVisible (backdrop);
        backdrop.toBack();

        // Scale 1.0 with children included, so the three snapshots have the same size and can be
        // compared pixel by pixel.
        return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    };

    juce::Image reference;
    {
        // A stock look-and-feel told to use Montserrat Medium for its sans-serif gives the
        // expected picture.
        juce::LookAndFeel_V4 forced;
        forced.setDefaultSansSerifTypeface (UiFonts::montserratMediumTypeface());
        juce::LookAndFeel::setDefaultLookAndFeel (&forced);
        reference = snapshotWidgets();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        // Without clearing the default and the typeface cache, the forced face could stay attached
        // to fonts used by the unmapped snapshot.
        juce::Typeface::clearTypefaceCache();
    }

    // Pushes out layouts made in the forced face, so the unmapped widgets resolve their fonts
    // again.
    forgetLaidOutText();
    const auto system = snapshotWidgets();

    YabGlobalLNF::ScopedDefault mapping;
    // Again pushes out the previous snapshot's layouts, this time those made in the system face.
    forgetLaidOutText();
    const auto mapped = snapshotWidgets();

    writeSnapshot (mapped, "font-framework-widgets");
    EXPECT_EQ (countDifferentPixels (mapped, reference), 0);
    // More than 50 differing pixels against the unmapped snapshot shows that the equality above
    // really tells the faces apart.
    EXPECT_GT (countDifferentPixels (mapped, system), 50);
}

//==============================================================================
TEST (TransparentCalloutLookAndFeel, SharedInstanceLivesWhileHeld)
{
    // Both calls return the same object.
    auto first = TransparentCalloutLookAndFeel::getSharedInstance();
    auto second = TransparentCalloutLookAndFeel::getSharedInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first.get(), second.get());
    // A use count of 2 with two local holders means the class itself keeps no strong reference.
    EXPECT_EQ (first.use_count(), 2);

    std::weak_ptr<TransparentCalloutLookAndFeel> watch = first;
    first.reset();
    // One holder is still alive, so the instance survives.
    EXPECT_FALSE (watch.expired());
    second.reset();
    EXPECT_TRUE (watch.expired());

    // With every holder gone, the next call builds a new object; the old weak pointer stays
    // expired and the new one has a single holder.
    auto rebuilt = TransparentCalloutLookAndFeel::getSharedInstance();
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (rebuilt.use_count(), 1);
}

TEST (TransparentCalloutLookAndFeel, CalloutShowsOnlyItsContent)
{
    // Every pixel is compared by exact ARGB value, so these two colours must be opaque and
    // different from each other.
    const auto grey = juce::Colour (0xff808080);
    const auto red = juce::Colour (0xffc01c2c);

    struct Fill : juce::Component
    {
        explicit Fill (juce::Colour c) : colour (c) {}
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour;
    };

    auto look = TransparentCalloutLookAndFeel::getSharedInstance();
    // The area the box points at, inside the 240×200 parent.
    const juce::Rectangle<int> target (110, 150, 20, 20);

    // The framework keeps a gap of at least the arrow size around the content; with no arrow
    // (as the editor's boxes use) the content fills the box to its edge.
    for (const int arrowSize : { 0, 16 })
    {
        SCOPED_TRACE (arrowSize);
        Fill parent (grey), content (red);
        parent.setSize (240, 200);
        content.setSize (80, 50);

        // Given a parent, the box adds itself to it, so a snapshot of the parent includes it.
        juce::CallOutBox box (content, target, &parent);
        box.setLookAndFeel (look.get());
        box.setArrowSize ((float) arrowSize);
        // The arrow size changes after construction, so the position is worked out again with it.
        box.updatePosition (target, parent.getLocalBounds());

        if (arrowSize == 0)
        {
            // Content bounds are relative to the box, so equality means the content sits at (0, 0)
            // and fills the box exactly.
            EXPECT_EQ (box.getLocalBounds(), content.getBounds());
        }

        const auto snapshot = parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
        writeSnapshot (snapshot, "callout-transparent-arrow-" + juce::String (arrowSize));

        // Moves the content rectangle into the parent's coordinates, which the snapshot pixels
        // use.
        const auto area = content.getBounds() + box.getPosition();
        int wrong = 0;
        for (int y = 0; y < snapshot.getHeight(); ++y)
            for (int x = 0; x < snapshot.getWidth(); ++x)
                if (snapshot.getPixelAt (x, y).getARGB() != (area.contains (x, y) ? red : grey).getARGB())
                    ++wrong;

        // No frame, no arrow, no background: the content, and the parent's grey around it.
        EXPECT_EQ (wrong, 0);
        box.setLookAndFeel (nullptr);
    }
}
