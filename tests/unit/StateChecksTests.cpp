/*
 * Tests the TambriloState checks that every outside state passes through. The checks cover strict
 * decimal parsing, validation of a parameter tree's XML, sanitising (clamping, snapping,
 * de-duplication and appended defaults), single-value updates, the one-time filter-off migration,
 * and size- and depth-guarded XML parsing. The fixture builds a real processor so its
 * AudioProcessorValueTreeState supplies the known ids, ranges, steps and defaults. The factory
 * preset test runs the chain in order: guarded parse, validate, convert to a ValueTree, then
 * sanitise.
 */
#include "processor/GlimorTambriloAudioProcessor.h"
#include "processor/StateChecks.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace TambriloState;

struct StateChecks : public ::testing::Test
{
    GlimorTambriloAudioProcessor processor;
    // A reference to the processor's own state, so setting a parameter through it changes the live
    // value the sanitiser must ignore.
    juce::AudioProcessorValueTreeState& parameters = processor.parameters;

    static juce::ValueTree treeFromXml (const juce::String& text)
    {
        auto xml = juce::parseXML (text);
        // A parse failure yields an invalid ValueTree, which the sanitiser is expected to refuse.
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    static juce::String paramTree (const juce::String& children, const juce::String& tag = "TAMBRILOParamsV3_RESET")
    {
        // The default tag is the one validation accepts, and the version attribute marks the tree
        // as already migrated, so migration leaves its filter values alone.
        return "<" + tag + " filterOffSentinelsVersion=\"1\">" + children + "</" + tag + ">";
    }

    static double valueOf (const juce::ValueTree& tree, const juce::String& id)
    {
        // A missing id or value yields NaN, which fails every equality check instead of matching a
        // stray default.
        return (double) tree.getChildWithProperty ("id", id).getProperty ("value", std::nan (""));
    }

    static juce::StringArray idsOf (const juce::ValueTree& tree)
    {
        // Every child is listed in order, non-PARAM ones included, with an empty string for a
        // child without an id.
        juce::StringArray ids;
        for (auto child : tree)
            ids.add (child.getProperty ("id").toString());
        return ids;
    }
};

// Raw bytes, invalid UTF-8 included, exactly as they would arrive from a file or a host.
juce::String raw (const char* bytes)
{
    // The explicit length passes each byte up to the first zero to fromUTF8 unchanged, invalid
    // sequences included.
    return juce::String::fromUTF8 (bytes, (int) std::strlen (bytes));
}

int depthOf (const juce::XmlElement& e)
{
    // Text elements are skipped, and a lone element has depth 1; for example, <a><b/></a> gives 2.
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, depthOf (*child));
    return deepest + 1;
}
} // namespace

//==============================================================================
TEST (StrictDecimal, AcceptsPlainDecimalNumbersOnly)
{
    struct Case { const char* text; bool ok; double value; };
    // Accepted forms are an optional sign, digits with an optional point, an optional exponent,
    // and surrounding whitespace. Hex, commas, inf, nan, inner spaces, units and overflow such as
    // 1e400 are refused. Underflow is accepted as zero, keeping its sign.
    const Case cases[] = {
        { "1", true, 1.0 },         { "-0.5", true, -0.5 },     { "+.5", true, 0.5 },
        { "5.", true, 5.0 },        { "1e5", true, 1.0e5 },     { "2.5E-3", true, 2.5e-3 },
        { " 7 ", true, 7.0 },       { "\t-12.25\n", true, -12.25 }, { "0", true, 0.0 },
        { "1e+2", true, 100.0 },    { "20001.0", true, 20001.0 },
        { ".", false, 0 },          { "e5", false, 0 },         { "1e", false, 0 },
        { "1e+", false, 0 },        { "0x10", false, 0 },       { "1,5", false, 0 },
        { "inf", false, 0 },        { "nan", false, 0 },        { "1 2", false, 0 },
        { "1e400", false, 0 },      { "", false, 0 },           { "   ", false, 0 },
        { "+", false, 0 },          { "--1", false, 0 },        { "1.2.3", false, 0 },
        { "5dB", false, 0 },        { "-", false, 0 },          { "1e5.5", false, 0 },
        // Exponents too long for an int: infinite or zero, never wrapped round to a small one.
        { "1e4294967297", false, 0 }, { "1e99999999999999999999", false, 0 },
        { "1e-4294967297", true, 0.0 }, { "-2.5e-99999999999", true, -0.0 },
        { "1e000000000000000000002", true, 100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // This marker shows whether a refused parse wrote to the output.
        double value = -999.0;
        EXPECT_EQ (parseStrictDecimal (c.text, value), c.ok);

        if (c.ok)
            EXPECT_DOUBLE_EQ (value, c.value);
        else
            EXPECT_EQ (value, -999.0) << "a refused text must leave the value alone";
    }
}

//==============================================================================
TEST_F (StateChecks, ValidatesTheXmlFormOfAParameterTree)
{
    struct Case { const char* name; juce::String xml; bool valid; };
    // Root and PARAM tags are matched without regard to case, but ids must match a known parameter
    // exactly. A value must parse strictly yet may lie out of range. Duplicate ids pass only when
    // their numbers agree, as 5 and 5.0 do.
    const Case cases[] = {
        { "full tree", paramTree ("<PARAM id=\"ts9DriveKnob\" value=\"5.0\"/><PARAM id=\"bypassOn\" value=\"1\"/>"), true },
        { "no children", paramTree (""), true },
        { "root in lower case", paramTree ("<PARAM id=\"inputGain\" value=\"1\"/>", "tambriloparamsv3_reset"), true },
        { "param in lower case", paramTree ("<param id=\"inputGain\" value=\"1\"/>"), true },
        { "other root", paramTree ("<PARAM id=\"inputGain\" value=\"1\"/>", "TAMBRILOStateV3_RESET"), false },
        { "text inside a PARAM", paramTree ("<PARAM id=\"inputGain\" value=\"1\">x</PARAM>"), false },
        { "child inside a PARAM", paramTree ("<PARAM id=\"inputGain\" value=\"1\"><X/></PARAM>"), false },
        { "text beside the PARAMs", paramTree ("hello<PARAM id=\"inputGain\" value=\"1\"/>"), false },
        { "STATE beside the PARAMs", paramTree ("<PARAM id=\"inputGain\" value=\"1\"/><STATE/>"), false },
        { "no value", paramTree ("<PARAM id=\"inputGain\"/>"), false },
        { "no id", paramTree ("<PARAM value=\"1\"/>"), false },
        { "empty id", paramTree ("<PARAM id=\"\" value=\"1\"/>"), false },
        { "unknown id", paramTree ("<PARAM id=\"warpDrive\" value=\"1\"/>"), false },
        { "id in other case", paramTree ("<PARAM id=\"INPUTGAIN\" value=\"1\"/>"), false },
        { "value abc", paramTree ("<PARAM id=\"inputGain\" value=\"abc\"/>"), false },
        { "value 1e400", paramTree ("<PARAM id=\"inputGain\" value=\"1e400\"/>"), false },
        { "out of range is still valid", paramTree ("<PARAM id=\"inputGain\" value=\"400\"/>"), true },
        { "duplicates that agree", paramTree ("<PARAM id=\"ts9DriveKnob\" value=\"5\"/><PARAM id=\"ts9DriveKnob\" value=\"5.0\"/>"), true },
        { "duplicates that disagree", paramTree ("<PARAM id=\"ts9DriveKnob\" value=\"5\"/><PARAM id=\"ts9DriveKnob\" value=\"6\"/>"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto xml = juce::parseXML (c.xml);
        ASSERT_NE (xml, nullptr);
        const auto before = xml->toString();
        EXPECT_EQ (validateStateXml (*xml, parameters), c.valid);
        // Validation must leave the element unchanged, so its text is compared with the copy taken
        // before the call.
        EXPECT_EQ (xml->toString(), before);
    }
}

TEST_F (StateChecks, SanitisingLimitsAndSnapsEveryValue)
{
    struct Case { const char* id; const char* in; double out; };
    // Each value is clamped to its range and snapped to its step: hpfHz 5 becomes 0 and 85.6
    // becomes 86, lpfHz 25000 becomes 20001, limiterButton 7 becomes 2, and channelMode 0.6 rounds
    // to 1.
    const Case cases[] = {
        { ParamIds::inputGain, "40", 30.0 },          { ParamIds::inputGain, "-40", -30.0 },
        { ParamIds::hpfHz, "5", 0.0 },                { ParamIds::hpfHz, "85.6", 86.0 },
        { ParamIds::lpfHz, "25000", 20001.0 },        { ParamIds::lpfHz, "20000.4", 20000.0 },
        { ParamIds::ts9DriveKnob, "5.554", 5.55 }, { ParamIds::limiterButton, "7", 2.0 },
        { ParamIds::limiterButton, "-3", 0.0 },       { ParamIds::channelMode, "0.6", 1.0 },
        { ParamIds::wetPolarity, "0.4", 0.0 },        { ParamIds::globalMix, "99.6", 99.6 },
        { ParamIds::msDelayForPhase, "1e3", 6.0 },    { ParamIds::ts9LevelKnob, " -24 ", -24.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.in);
        auto tree = treeFromXml (paramTree ("<PARAM id=\"" + juce::String (c.id) + "\" value=\"" + c.in + "\"/>"));
        ASSERT_TRUE (sanitiseParameterTree (tree, parameters, {}));
        EXPECT_FLOAT_EQ ((float) valueOf (tree, c.id), (float) c.out);
        // The stored value becomes a double even though it arrived as text.
        EXPECT_TRUE (tree.getChildWithProperty ("id", c.id).getProperty ("value").isDouble());
    }
}

TEST_F (StateChecks, SanitisingKeepsTheFirstOfEachIdAndAppendsMissingDefaultsInHostOrder)
{
    // Defaults come from the layout, never from what the processor holds right now.
    parameters.getParameter (ParamIds::ts9ToneKnob)->setValueNotifyingHost (0.9f);

    // The sanitiser returns true despite a duplicate, an unknown id and a non-PARAM child with a
    // bad value. The second ts9DriveKnob, warpDrive and the excluded bypassOn are removed. The
    // OTHER child stays at index 1, and no inputGain PARAM is appended.
    auto tree = treeFromXml ("<TAMBRILOParamsV3_RESET filterOffSentinelsVersion=\"1\" extra=\"kept\">"
                             "<PARAM id=\"ts9DriveKnob\" value=\"7\"/>"
                             "<OTHER id=\"inputGain\" value=\"abc\"/>"
                             "<PARAM id=\"warpDrive\" value=\"abc\"/>"
                             "<PARAM id=\"ts9DriveKnob\" value=\"8\"/>"
                             "<PARAM id=\"bypassOn\" value=\"1\"/>"
                             "</TAMBRILOParamsV3_RESET>");

    // The exclusion list removes bypassOn and also keeps it from being appended as a missing
    // default.
    ASSERT_TRUE (sanitiseParameterTree (tree, parameters, { ParamIds::bypassOn }));

    // Root attributes, the migration marker included, survive sanitising untouched.
    EXPECT_EQ (tree.getProperty ("extra").toString(), "kept");
    EXPECT_EQ ((int) tree.getProperty ("filterOffSentinelsVersion"), 1);
    EXPECT_EQ (valueOf (tree, ParamIds::ts9DriveKnob), 7.0);

    // The OTHER child stays where it was; the missing parameters follow in host order (bypass excluded).
    juce::StringArray expected { ParamIds::ts9DriveKnob, ParamIds::inputGain };
    for (auto* id : ParamIds::all)
        if (juce::String (id) != ParamIds::bypassOn && juce::String (id) != ParamIds::ts9DriveKnob
            && juce::String (id) != ParamIds::inputGain)
            expected.add (id);
    EXPECT_EQ (idsOf (tree), expected);
    EXPECT_EQ (tree.getChild (1).getType().toString(), "OTHER");

    // ts9ToneKnob gets its layout default of 5.0, not the 0.9 normalised value set on the
    // processor above.
    EXPECT_EQ (valueOf (tree, ParamIds::ts9ToneKnob), 5.0);
    EXPECT_EQ (valueOf (tree, ParamIds::lpfHz), 20001.0);
    EXPECT_EQ (valueOf (tree, ParamIds::globalMix), 100.0);

    // Without exclusions a missing bypass is appended with its default.
    auto empty = treeFromXml (paramTree (""));
    ASSERT_TRUE (sanitiseParameterTree (empty, parameters, {}));
    // An empty tree is filled with all 15 parameters in host order, with bypassOn first at its
    // default of 0.
    EXPECT_EQ (idsOf (empty).size(), 15);
    EXPECT_EQ (idsOf (empty)[0], ParamIds::bypassOn);
    EXPECT_EQ (valueOf (empty, ParamIds::bypassOn), 0.0);
}

TEST_F (StateChecks, SanitisingFailsWithoutTouchingTheTree)
{
    // Cases: a value that does not parse, a root in lower case (which validation accepts but the
    // sanitiser refuses), a foreign root, and a PARAM without a value.
    const juce::String cases[] = {
        paramTree ("<PARAM id=\"inputGain\" value=\"1\"/><PARAM id=\"ts9DriveKnob\" value=\"abc\"/>"),
        paramTree ("<PARAM id=\"inputGain\" value=\"1\"/>", "tambriloparamsv3_reset"),
        paramTree ("<PARAM id=\"inputGain\" value=\"1\"/>", "Other"),
        paramTree ("<PARAM id=\"inputGain\"/>"),
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text);
        auto tree = treeFromXml (text);
        // ValueTree copies share one object, so equality shows the variable still refers to the
        // same tree, and the XML text shows its contents are unchanged.
        const auto original = tree;
        const auto before = tree.toXmlString();

        EXPECT_FALSE (sanitiseParameterTree (tree, parameters, {}));
        EXPECT_EQ (tree, original);
        EXPECT_EQ (tree.toXmlString(), before);
    }

    juce::ValueTree invalid;
    // A default-constructed, invalid tree is refused as well.
    EXPECT_FALSE (sanitiseParameterTree (invalid, parameters, {}));
}

TEST_F (StateChecks, SetParamValueUpdatesOrAppends)
{
    auto tree = treeFromXml (paramTree ("<PARAM id=\"inputGain\" value=\"1\"/>"));

    // An existing id is updated in place, and a new id is appended as a PARAM child, giving two
    // children.
    setParamValueInTree (tree, ParamIds::inputGain, 2.5);
    setParamValueInTree (tree, ParamIds::globalMix, 50.0);

    EXPECT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (valueOf (tree, ParamIds::inputGain), 2.5);
    EXPECT_EQ (tree.getChild (1).getType().toString(), "PARAM");
    EXPECT_EQ (valueOf (tree, ParamIds::globalMix), 50.0);
}

TEST_F (StateChecks, MigratesOldFilterOffValuesOnceAndOnlyWithinTolerance)
{
    struct Case { const char* name; juce::String root; const char* hpf; const char* lpf; double hpfOut; double lpfOut; };
    // Without the marker, hpf within tolerance of 10 becomes 0 and lpf within tolerance of 20000
    // becomes 20001. Values such as 10.001 and 19999.99 fall outside the tolerance and stay. Any
    // marker, even 0, skips the migration.
    const Case cases[] = {
        { "old off values", "<T>", "10.00005", "20000", 0.0, 20001.0 },
        { "exactly the old values", "<T>", "10", "20000.0", 0.0, 20001.0 },
        { "outside the tolerance", "<T>", "10.001", "19999.99", 10.001, 19999.99 },
        { "already migrated", "<T filterOffSentinelsVersion=\"1\">", "10", "20000", 10.0, 20000.0 },
        { "marked with any value", "<T filterOffSentinelsVersion=\"0\">", "10", "20000", 10.0, 20000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto tree = treeFromXml (c.root + "<PARAM id=\"hpfHz\" value=\"" + c.hpf + "\"/>"
                                 "<G><PARAM id=\"lpfHz\" value=\"" + c.lpf + "\"/></G></T>");
        const bool hadMark = tree.hasProperty ("filterOffSentinelsVersion");

        migrateFilterOffSentinels (tree);

        EXPECT_NEAR ((double) tree.getChildWithProperty ("id", "hpfHz").getProperty ("value"), c.hpfOut, 1.0e-9);
        // The lpf parameter sits inside G, so the migration must reach nested children.
        EXPECT_NEAR ((double) tree.getChild (1).getChild (0).getProperty ("value"), c.lpfOut, 1.0e-9);
        EXPECT_TRUE (tree.hasProperty ("filterOffSentinelsVersion"));
        if (! hadMark)
        {
            // An unmarked tree gets marker 1 after migration; a tree that already had a mark is
            // only checked to still have one.
            EXPECT_EQ (tree.getProperty ("filterOffSentinelsVersion"), juce::var (1));
        }

        // A second run changes nothing: 0 and 20001 are now the off values.
        const auto once = tree.toXmlString();
        migrateFilterOffSentinels (tree);
        EXPECT_EQ (tree.toXmlString(), once);
    }
}

TEST_F (StateChecks, EveryFactoryPresetPassesTheChecks)
{
    int numPresets = 0;

    // Only resources whose original name ends in .yab count as presets.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String file (BinaryData::getNamedResourceOriginalFilename (BinaryData::namedResourceList[i]));
        if (! file.endsWith (".yab"))
            continue;

        SCOPED_TRACE (file);
        ++numPresets;

        int size = 0;
        auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        // Presets go through the same size-capped parse as slot blobs.
        auto xml = parseXmlSafely (data, (size_t) size, maxSlotBlobBytes);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (validateStateXml (*xml, parameters));

        auto tree = juce::ValueTree::fromXml (*xml);
        // A preset root must have the live state's type, the root the sanitiser accepts.
        EXPECT_EQ (tree.getType(), parameters.state.getType());
        // A deep copy, because the sanitiser edits the shared tree in place.
        const auto before = tree.createCopy();
        ASSERT_TRUE (sanitiseParameterTree (tree, parameters, {}));

        // Every parameter is there once; snapping moves a shipped value by less than one step.
        EXPECT_EQ (tree.getNumChildren(), 15);
        for (auto child : before)
            EXPECT_NEAR (valueOf (tree, child["id"].toString()), (double) child["value"], 0.5) << child["id"].toString();
    }

    // Exactly ten shipped presets must be found, so a lost resource also fails the test.
    EXPECT_EQ (numPresets, 10);
}

//==============================================================================
TEST (OutsideXml, RefusesWhatTheParserCouldRecurseOn)
{
    auto nested = [] (int depth, const juce::String& open, const juce::String& close)
    {
        // Example: nested (2, "<a>", "</a>") gives <a><a></a></a>.
        return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
    };

    struct Case { const char* name; juce::String text; bool safe; };
    // Four nested levels pass and five are refused. Empty or closed elements do not add depth, and
    // nothing after the root is read. Comments, CDATA and prolog instructions are skipped, but an
    // instruction inside the root, a DOCTYPE or another declaration is refused. Only standard and
    // in-range numeric entities pass. Malformed tags, attributes without a quoted value, repeated
    // attributes on one element and malformed UTF-8 are refused, and an empty string is accepted.
    const Case cases[] = {
        { "our host state shape", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <R a=\"1\"><STATE_A>12.abc+</STATE_A><STATE_B/></R>", true },
        { "four levels", nested (4, "<a>", "</a>"), true },
        { "five levels", nested (5, "<a>", "</a>"), false },
        { "deep nesting", nested (100000, "<a>", "</a>"), false },
        { "empty elements do not nest", "<r>" + nested (50, "<a/>", "") + "</r>", true },
        { "close tags end levels", "<r>" + nested (50, "<a></a>", "") + "</r>", true },
        { "'/>' inside a value", nested (5, "<a x=\"/>\">", "</a>"), false },
        { "'>' inside a value", "<a x='>'><b/></a>", true },
        { "markup after the root is never read", "<r/>" + nested (10, "<a>", "</a>"), true },
        { "comments", "<!-- <a><a><a><a><a> --><r><!-- x --></r>", true },
        { "CDATA", "<r><![CDATA[<a><a><a><a><a>]]></r>", true },
        { "processing instruction in the prolog", "<?pi <a><a><a><a><a> ?><r/>", true },
        { "processing instruction inside the root", "<r><?pi <a><a><a><a><a> ?></r>", false },
        { "unterminated comment", "<r><!-- x", false },
        { "document type", "<!DOCTYPE r [<!ENTITY e \"<a><a>\">]><r>&e;</r>", false },
        { "other declaration", "<r><!ELEMENT x></r>", false },
        { "standard entities", "<r a=\"&amp;&lt;&GT;&quot;&apos;&#60;&#x3C;\">&amp;&#169;</r>", true },
        { "unknown entity", "<r>&e;</r>", false },
        { "entity name holding markup", "<r>&<a><a><a><a><a>;</r>", false },
        { "entity in a value", "<r a=\"&x;\"/>", false },
        { "numeric entity zero", "<r>&#0;</r>", false },
        { "numeric entity too large", "<r>&#x110000;</r>", false },
        { "numeric entity unterminated", "<r a=\"&#x41\"/>", false },
        { "gap after '<'", "< r/>", false },
        { "stray quote in a tag", "<r><a \"<b><b><b><b><b>\"/></r>", false },
        { "attribute without value", "<r a/>", false },
        { "repeated attribute", "<r><PARAM id=\"lpfHz\" value=\"1\" id=\"inputGain\"/></r>", false },
        { "same name in two elements", "<r id=\"1\"><a id=\"2\"/></r>", true },
        { "unquoted value", "<r a=1/>", false },
        { "unterminated value", "<r a=\"1/>", false },
        { "text and UTF-8 letters", raw ("<r a=\"\xc3\xa9\">\xe2\x82\xac</r>"), true },
        { "overlong '<'", raw ("<r>\xc0\xbc" "a></r>"), false },
        { "truncated sequence", raw ("<r>\xe2\x82</r>"), false },
        { "lead byte eating a quote", raw ("<r a=\"\xf1\"/><a><a><a><a><a>\"/>"), false },
        { "name in another script", raw ("<r\xc3\xa9/>"), false },
        { "close without open", "</a><a/>", true },
        { "empty", "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (isXmlSafeToParse (c.text), c.safe);

        // Whatever passes parses no deeper than the limit.
        auto xml = c.safe ? juce::parseXML (c.text) : nullptr;
        if (xml != nullptr)
        {
            // Whatever passes the scan and parses must nest no deeper than maxXmlNestingDepth.
            EXPECT_LE (depthOf (*xml), maxXmlNestingDepth);
        }
    }
}

TEST (OutsideXml, RefusesTextAboveTheLimitBeforeParsing)
{
    const juce::String doc ("<r a=\"1\"/>");
    // The document is 10 bytes, so a limit equal to its size passes and one byte less fails.
    const auto size = (size_t) doc.getNumBytesAsUTF8();

    EXPECT_NE (parseXmlSafely (doc, size), nullptr);
    EXPECT_EQ (parseXmlSafely (doc, size - 1), nullptr);
    EXPECT_NE (parseXmlSafely (doc.toRawUTF8(), size, size), nullptr);
    EXPECT_EQ (parseXmlSafely (doc.toRawUTF8(), size, size - 1), nullptr);
    // A null pointer with zero length returns no element.
    EXPECT_EQ (parseXmlSafely (nullptr, 0, size), nullptr);

    // UTF-16 with a byte-order mark reads like UTF-8.
    juce::MemoryOutputStream utf16;
    // The buffer is a mark followed by each character as 16 bits, 22 bytes in all, well under the
    // 1000-byte limit.
    utf16.writeShort ((short) 0xfeff);
    for (auto c : doc)
        utf16.writeShort ((short) c);
    auto fromUtf16 = parseXmlSafely (utf16.getData(), utf16.getDataSize(), 1000);
    ASSERT_NE (fromUtf16, nullptr);
    EXPECT_EQ (fromUtf16->getIntAttribute ("a"), 1);

    const auto file = juce::File::createTempFile ("xml");
    // Three mark bytes plus the 10-byte document make 13 bytes, so a limit of 100 passes, 5 fails,
    // and a missing file returns null.
    juce::MemoryBlock withMark ("\xef\xbb\xbf", 3);
    withMark.append (doc.toRawUTF8(), size);
    ASSERT_TRUE (file.replaceWithData (withMark.getData(), withMark.getSize()));
    EXPECT_NE (parseXmlFileSafely (file, 100), nullptr);
    EXPECT_EQ (parseXmlFileSafely (file, 5), nullptr);
    EXPECT_EQ (parseXmlFileSafely (file.getSiblingFile ("missing.xml"), 100), nullptr);
    file.deleteFile();
}

TEST (OutsideXml, BinaryWrapperIsReadWithinItsBytes)
{
    juce::XmlElement root ("ROOT");
    root.setAttribute ("a", "b");
    juce::MemoryBlock block;
    // copyXmlToBinary writes JUCE's wrapper: a header, a stored length, then the text.
    juce::AudioProcessor::copyXmlToBinary (root, block);

    auto xml = getXmlFromBinarySafely (block.getData(), (int) block.getSize(), maxSlotBlobBytes);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->isEquivalentTo (&root, false));

    // A limit below the block size, null data, and only 8 bytes (the header alone) are each
    // refused.
    EXPECT_EQ (getXmlFromBinarySafely (block.getData(), (int) block.getSize(), block.getSize() - 10), nullptr);
    EXPECT_EQ (getXmlFromBinarySafely (nullptr, 100, maxSlotBlobBytes), nullptr);
    EXPECT_EQ (getXmlFromBinarySafely (block.getData(), 8, maxSlotBlobBytes), nullptr);

    // A stored length larger than the data reads only what is there: here the text lacks its zero
    // byte and ends inside a multi-byte character.
    juce::MemoryBlock cut (block.getData(), block.getSize() - 3);
    cut.append ("\xe2", 1);
    auto* bytes = static_cast<juce::uint8*> (cut.getData());
    // These bytes overwrite the stored length with a value far beyond the data.
    bytes[4] = bytes[5] = bytes[6] = 0xff;
    bytes[7] = 0x7f;
    // A vector sized exactly to the bytes, so the data ends where its allocation ends.
    const std::vector<char> exact (cut.begin(), cut.end());
    EXPECT_EQ (getXmlFromBinarySafely (exact.data(), (int) exact.size(), maxSlotBlobBytes), nullptr);

    // Not the wrapper.
    juce::MemoryBlock other (block);
    // Changing the first byte breaks the wrapper's header, so the block is refused.
    static_cast<char*> (other.getData())[0] = 'X';
    EXPECT_EQ (getXmlFromBinarySafely (other.getData(), (int) other.getSize(), maxSlotBlobBytes), nullptr);
}
