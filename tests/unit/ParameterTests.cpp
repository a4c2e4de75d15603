// The parameters as a host sees them: order, groups, ranges, defaults and the texts both ways.
#include "processor/GlimorTambriloAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <stdexcept>

namespace
{
// Chooses which JUCE parameter class a row's parameter must be.
enum class Kind { boolean, real, choice };

// One row per host parameter. start, end and interval are compared with its NormalisableRange,
// where interval 0 means continuous. defaultValue is in real units, not normalised.
struct Layout
{
    const char* id;
    const char* name;
    const char* groupId;
    const char* groupName;
    Kind kind;
    float start, end, interval;
    float defaultValue;
    const char* label;
    const char* choices; // "|"-separated
};

// Host order.
const Layout layoutTable[] = {
    { "bypassOn",        "Bypass",                         "general",  "General",  Kind::boolean, 0, 1, 1, 0, "", "" },
    { "inputGain",       "Input",                          "general",  "General",  Kind::real, -30, 30, 0, 0, "dB", "" },
    { "outputGain",      "Output",                         "general",  "General",  Kind::real, -30, 30, 0, 0, "dB", "" },
    { "ts9DriveKnob",    "Drive",                          "pedal",    "Pedal",    Kind::real, 0, 10, 0.01f, 5, "", "" },
    { "ts9ToneKnob",     "Tone",                           "pedal",    "Pedal",    Kind::real, 0, 10, 0.01f, 5, "", "" },
    { "ts9BiteKnob",     "Bite",                           "pedal",    "Pedal",    Kind::real, 0, 10, 0.01f, 0, "", "" },
    { "ts9LevelKnob",    "Level",                          "pedal",    "Pedal",    Kind::real, -24, 24, 0.01f, 0, "", "" },
    { "limiterButton",   "Limiter Mode",                   "advanced", "Advanced", Kind::choice, 0, 2, 1, 0, "", "Off|Safe|Aggro" },
    { "channelMode",     "Channel Mode (ignored in mono)", "advanced", "Advanced", Kind::choice, 0, 1, 1, 0, "", "Stereo|Dual Mono" },
    { "hpfHz",           "HPF",                            "advanced", "Advanced", Kind::real, 0, 20000, 0, 0, "Hz", "" },
    { "lpfHz",           "LPF",                            "advanced", "Advanced", Kind::real, 10, 20001, 0, 20001, "Hz", "" },
    { "filterButton",    "Filters Placement",              "advanced", "Advanced", Kind::choice, 0, 1, 1, 0, "", "Pre Pedal|Post Pedal" },
    { "wetPolarity",     "Phase Flip",                     "advanced", "Advanced", Kind::boolean, 0, 1, 1, 0, "", "" },
    { "msDelayForPhase", "Delay (ms)",                     "advanced", "Advanced", Kind::real, 0, 6, 0.01f, 0, "ms", "" },
    { "globalMix",       "Global Mix",                     "advanced", "Advanced", Kind::real, 0, 100, 0, 100, "%", "" },
};

// A single processor is built for the whole suite in SetUpTestSuite and shared by every test. The
// tests only read and convert values; none of them sets one.
class Parameters : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<GlimorTambriloAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    // Throws rather than returning null, so a mistyped id ends the test with a message; gtest
    // reports the exception as a failure.
    static juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = processor->parameters.getParameter (id);
        if (p == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *p;
    }

    // What a host gets back for a real value: the text of its normalised form.
    static juce::String textOf (const char* id, float value)
    {
        auto& p = param (id);
        return p.getText (p.convertTo0to1 (value), 0);
    }

    // What a typed text becomes, as a real value.
    static float valueOf (const char* id, const juce::String& text)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    static inline std::unique_ptr<GlimorTambriloAudioProcessor> processor;
};
} // namespace

TEST_F (Parameters, HostOrderGroupsRangesAndDefaults)
{
    const auto& params = processor->getParameters();
    // The counts must match so that the loop visits every parameter, and the table's order is
    // checked as host order.
    ASSERT_EQ (params.size(), (int) std::size (layoutTable));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = layoutTable[i];
        SCOPED_TRACE (expected.id);

        // getParameters holds base-class pointers; the cast also proves each one is ranged.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getVersionHint(), 0);
        EXPECT_EQ (p->getName (128), expected.name);
        EXPECT_EQ (p->getLabel(), expected.label);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        // Each parameter must belong to exactly one group.
        const auto groups = processor->getParameterTree().getGroupsForParameter (p);
        ASSERT_EQ (groups.size(), 1);
        EXPECT_EQ (groups[0]->getID(), expected.groupId);
        EXPECT_EQ (groups[0]->getName(), expected.groupName);
        EXPECT_EQ (groups[0]->getSeparator(), "/");

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start);
        EXPECT_FLOAT_EQ (range.end, expected.end);
        EXPECT_FLOAT_EQ (range.interval, expected.interval);
        // Skew is 1 for every parameter, including the cutoffs, so their curved mapping (see
        // CutoffNormalisation) comes from the range's own conversion functions, not from skew.
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // The default is stored normalised, so it is converted back before comparing with the real
        // value in the table.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), expected.defaultValue);

        switch (expected.kind)
        {
            case Kind::boolean:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
                break;
            case Kind::real:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                break;
            case Kind::choice:
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
                ASSERT_NE (choice, nullptr);
                // Empty quote characters make "|" the only thing that splits the string.
                EXPECT_EQ (choice->choices, juce::StringArray::fromTokens (expected.choices, "|", ""));
                break;
        }
    }

    juce::StringArray topGroups;
    // false keeps this to the top-level groups, listed in tree order.
    for (auto* group : processor->getParameterTree().getSubgroups (false))
        topGroups.add (group->getID() + "=" + group->getName());
    EXPECT_EQ (topGroups, juce::StringArray ({ "general=General", "pedal=Pedal", "advanced=Advanced" }));
}

TEST_F (Parameters, ValueToText)
{
    struct Case { const char* id; float value; const char* text; };
    // The cutoff texts round to whole hertz. An hpf value below 9.5 reads as Off and 9.5 as 10 Hz;
    // an lpf value from 20000.5 up reads as Off.
    const Case cases[] = {
        { "bypassOn", 1, "On" },
        { "bypassOn", 0, "Off" },
        { "wetPolarity", 1, "On" },
        { "inputGain", -3.5f, "-3.50 dB" },
        { "inputGain", -0.004f, "0.00 dB" },
        { "inputGain", 12, "12.00 dB" },
        { "outputGain", -30, "-30.00 dB" },
        { "ts9DriveKnob", 5, "5.00" },
        { "ts9LevelKnob", -3.79f, "-3.79" },
        { "ts9ToneKnob", 10, "10.00" },
        { "limiterButton", 0, "Off" },
        { "limiterButton", 2, "Aggro" },
        { "channelMode", 1, "Dual Mono" },
        { "filterButton", 1, "Post Pedal" },
        { "hpfHz", 0, "Off" },
        { "hpfHz", 9.4f, "Off" },
        { "hpfHz", 9.5f, "10 Hz" },
        { "hpfHz", 80, "80 Hz" },
        { "hpfHz", 20000, "20000 Hz" },
        { "lpfHz", 20001, "Off" },
        { "lpfHz", 20000.5f, "Off" },
        { "lpfHz", 20000.4f, "20000 Hz" },
        { "lpfHz", 10, "10 Hz" },
        { "msDelayForPhase", 0, "0.00 ms" },
        { "msDelayForPhase", 1.25f, "1.25 ms" },
        { "globalMix", 100, "100%" },
        { "globalMix", 37.2f, "37%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        // Going through convertTo0to1 gives the text a host would show after storing the value in
        // normalised form.
        EXPECT_EQ (textOf (c.id, c.value), c.text);
    }

    // The mix rounds halves to the even neighbour.
    EXPECT_EQ (TambriloParameters::mixToText (36.5f), "36%");
    // 37.5 has two whole neighbours and goes to 38, the even one; 36.5 goes to 36 for the same
    // reason.
    EXPECT_EQ (TambriloParameters::mixToText (37.5f), "38%");
    // Out-of-range mixes are clamped before rounding, so 140 shows as 100%.
    EXPECT_EQ (TambriloParameters::mixToText (140.0f), "100%");
}

TEST_F (Parameters, TextToValue)
{
    struct Case { const char* id; const char* text; float value; };
    // Only true, 1 and on (any case, trimmed) set a boolean; any other text, such as yes, gives 0.
    // Unparsable text reads as 0 and is then clamped or snapped into the range: lpf "abc" gives
    // 10, hpf "5" snaps to off.
    const Case cases[] = {
        { "bypassOn", " TRUE ", 1 },
        { "bypassOn", "1", 1 },
        { "bypassOn", "on", 1 },
        { "bypassOn", "yes", 0 },
        { "bypassOn", "0", 0 },
        { "wetPolarity", "On", 1 },
        { "inputGain", "12.5 dB", 12.5f },
        { "inputGain", "-3dB", -3 },
        { "inputGain", "45", 30 },
        { "inputGain", "abc", 0 },
        { "outputGain", "-40 dB", -30 },
        { "ts9DriveKnob", "7.25", 7.25f },
        { "ts9DriveKnob", "12", 10 },
        { "limiterButton", "Safe", 1 },
        { "channelMode", "Dual Mono", 1 },
        { "filterButton", "Post Pedal", 1 },
        { "msDelayForPhase", "2.5 ms", 2.5f },
        { "msDelayForPhase", "10", 6 },
        { "globalMix", "150", 100 },
        { "globalMix", " -5 % ", 0 },
        { "globalMix", "40 %", 40 },
        { "globalMix", "abc", 0 },
        { "hpfHz", "off", 0 },
        { "hpfHz", "OFF ", 0 },
        { "hpfHz", "5", 0 },
        { "hpfHz", "9.5", 10 },
        { "hpfHz", "85.6", 86 },
        { "hpfHz", "30000", 20000 },
        { "hpfHz", "abc", 0 },
        { "hpfHz", "5 kHz", 0 },
        // A cutoff's own text reads back as that cutoff.
        { "hpfHz", "80 Hz", 80 },
        { "hpfHz", "80hz", 80 },
        { "lpfHz", "off", 20001 },
        { "lpfHz", "5", 10 },
        { "lpfHz", "25000", 20001 },
        { "lpfHz", "20000.4", 20000 },
        { "lpfHz", "20000.5", 20001 },
        { "lpfHz", "abc", 10 },
        { "lpfHz", "80 Hz", 80 },
        { "lpfHz", "20000 Hz", 20000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.text + "\"");
        // Some texts pass through the normalised form, so the check allows a small float error.
        EXPECT_NEAR (valueOf (c.id, c.text), c.value, 1.0e-4f);
    }
}

// A host that shows a value's text and later types it back must land on the same value.
TEST_F (Parameters, EveryTextReadsBackToItself)
{
    // The points include both ends and the area near the cutoffs' pivots, where snapping to off
    // and to whole hertz happens.
    const float points[] = { 0.0f, 0.01f, 0.02f, 0.25f, 0.49f, 0.5f, 0.51f, 0.75f, 0.98f, 0.99f, 1.0f };

    for (const auto& row : layoutTable)
    {
        auto& p = param (row.id);
        for (auto x : points)
        {
            const auto text = p.getText (x, 0);
            SCOPED_TRACE (juce::String (row.id) + " " + text);
            // The text is compared, not the value, because many normalised points give the same
            // text; the text must stay the same after one round trip.
            EXPECT_EQ (p.getText (p.getValueForText (text), 0), text);
        }
    }
}

TEST_F (Parameters, CutoffNormalisation)
{
    // Some mappings hold in one direction only. hpf 0.0199 still gives 0 Hz because 10 Hz starts
    // at 0.02, and 9.4 Hz snaps to off, whose normalised form is 0.
    enum Way { both, fromNormalisedOnly, toNormalisedOnly };
    struct Case { const char* id; float normalised; float hz; Way way; };
    const Case cases[] = {
        { "hpfHz", 0.0f, 0, both },
        { "hpfHz", 0.0199f, 0, fromNormalisedOnly },
        { "hpfHz", 0.0f, 9.4f, toNormalisedOnly },
        { "hpfHz", 0.02f, 10, both },
        { "hpfHz", 0.51f, 200, both },
        { "hpfHz", 1.0f, 20000, both },
        { "lpfHz", 0.0f, 10, both },
        { "lpfHz", 0.49f, 2000, both },
        { "lpfHz", 0.98f, 20000, both },
        { "lpfHz", 0.981f, 20001, fromNormalisedOnly },
        { "lpfHz", 1.0f, 20001, both },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.normalised) + " <-> " + juce::String (c.hz));
        if (c.way != toNormalisedOnly)
        {
            EXPECT_EQ (param (c.id).convertFrom0to1 (c.normalised), c.hz);
        }
        if (c.way != fromNormalisedOnly)
        {
            EXPECT_FLOAT_EQ (param (c.id).convertTo0to1 (c.hz), c.normalised);
        }
    }

    // Linear below the pivot, exponential above it: halfway up each side.
    EXPECT_NEAR (param ("hpfHz").getNormalisableRange().convertFrom0to1 (0.02f + 0.245f), 105.0f, 1.0e-3f);
    // hpf maps 0.51 to 200 Hz and 1.0 to 20000; halfway, at 0.755, an exponential curve gives the
    // geometric mean, sqrt(200 × 20000) = 2000.
    EXPECT_NEAR (param ("hpfHz").getNormalisableRange().convertFrom0to1 (0.755f), 2000.0f, 1.0e-2f);
    // lpf is linear from 10 Hz at 0 to 2000 Hz at 0.49, so 0.245 gives (10 + 2000) / 2 = 1005.
    EXPECT_NEAR (param ("lpfHz").getNormalisableRange().convertFrom0to1 (0.245f), 1005.0f, 1.0e-3f);
    // From 2000 Hz at 0.49 to 20000 Hz at 0.98 the curve is exponential; 0.735 gives sqrt(2000 ×
    // 20000) ≈ 6324.555.
    EXPECT_NEAR (param ("lpfHz").getNormalisableRange().convertFrom0to1 (0.735f), 6324.555f, 1.0e-2f);
}

// Every legal cutoff (off, or a whole number of hertz) survives the host's normalised form,
// and the normalised form rises with the frequency.
TEST_F (Parameters, EveryLegalCutoffSurvivesNormalisation)
{
    struct Cutoff { const char* id; float off; bool offAtBottom; };
    for (const auto& c : { Cutoff { "hpfHz", 0, true }, Cutoff { "lpfHz", 20001, false } })
    {
        SCOPED_TRACE (c.id);
        auto& p = param (c.id);

        // The legal values in ascending order: hpf's off value 0 comes first and lpf's off value
        // 20001 comes last, which the rising check needs.
        std::vector<float> legal;
        if (c.offAtBottom)
            legal.push_back (c.off);
        for (int hz = 10; hz <= 20000; ++hz)
            legal.push_back ((float) hz);
        if (! c.offAtBottom)
            legal.push_back (c.off);

        float previous = -1.0f;
        int failures = 0;
        for (auto v : legal)
        {
            const auto x = p.convertTo0to1 (v);
            // Each value must come back exactly and map strictly above the one before; reporting
            // stops after the sixth failure.
            if (! juce::exactlyEqual (p.convertFrom0to1 (x), v) || x <= previous)
            {
                ADD_FAILURE() << v << " Hz -> " << x << " -> " << p.convertFrom0to1 (x);
                if (++failures > 5)
                    break;
            }
            previous = x;
        }

        // Between legal values the range snaps to whole hertz and to the off value.
        const auto& range = p.getNormalisableRange();
        // Snapping rounds to whole hertz, so 85.5 becomes 86.
        EXPECT_EQ (range.snapToLegalValue (85.5f), 86.0f);
        EXPECT_EQ (range.snapToLegalValue (-5.0f), c.offAtBottom ? c.off : 10.0f);
        EXPECT_EQ (range.snapToLegalValue (30000.0f), c.offAtBottom ? 20000.0f : c.off);
        // Values between off and the nearest whole-hertz limit snap to off: 9.4 for hpf, 20000.6
        // for lpf.
        EXPECT_EQ (range.snapToLegalValue (c.offAtBottom ? 9.4f : 20000.6f), c.off);
    }
}

// A signed decimal with at most one trailing unit from a small set is accepted. Exponents,
// repeated or trailing signs, a second point, Hz and kHz all give 0, so the cutoff parameters must
// strip Hz themselves.
TEST (ParseNumericText, ReadsNumbersWithOneUnit)
{
    // A 1 followed by 400 zeros, far past any floating range, which must read as 0.
    const juce::String overflowing = "1" + juce::String::repeatedString ("0", 400);

    struct Case { juce::String text; float value; };
    const Case cases[] = {
        { "12.5 dB", 12.5f },
        { "-3dB", -3 },
        { " 40 % ", 40 },
        { "50%", 50 },
        { "0.5 sec", 0.5f },
        { "2x", 2 },
        { "1.5X", 1.5f },
        { "3 MS", 3 },
        { "2 s", 2 },
        { "+7", 7 },
        { ".5", 0.5f },
        { "7.", 7 },
        { "1e3", 0 },
        { "--1", 0 },
        { "1-", 0 },
        { "1.2.3", 0 },
        { "abc", 0 },
        { "5 kHz", 0 },
        { "80 Hz", 0 },
        { "-", 0 },
        { "", 0 },
        { "   ", 0 },
        { "dB", 0 },
        { "%", 0 },
        { "5%0", 0 },     // "%" drops the last character, wherever the sign is
        { "12 dBs", 0 },  // only one unit is stripped
        { overflowing, 0 },
    };

    for (const auto& c : cases)
    {
        // Only the first 20 characters are traced, so the 401-character case stays readable.
        SCOPED_TRACE ("\"" + c.text.substring (0, 20) + "\"");
        EXPECT_FLOAT_EQ (parseNumericText (c.text), c.value);
    }

    // Beyond float's range the value stays finite; the parameter ranges limit it.
    EXPECT_FLOAT_EQ (parseNumericText ("1" + juce::String::repeatedString ("0", 39)), FLT_MAX);
}
