// Markup inside and around element text, as damaged or hostile files carry it: the framework's
// parser (with our patches) returns on every shape, and our guard refuses what our documents never
// hold before the parser sees it.
#include "HangDetection.h"
#include "processor/StateChecks.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::returnsWithin;

namespace
{
struct Construct
{
    const char* name;
    const char* markup;
    bool guardAcceptsInContent, guardAcceptsInProlog, guardAcceptsInValue;
};

// Where a construct goes: "@" marks the spot.
struct Place
{
    const char* name;
    const char* text;
};

const Construct constructs[] = {
    { "instruction",                          "<?pi?>",                     false, true,  true },
    { "instruction with data",                "<?pi a='1' <b>?>",           false, true,  true },
    { "unterminated instruction",             "<?pi",                       false, false, true },
    { "second declaration",                   "<?xml version='1.0'?>",      false, true,  true },
    { "instruction after a comment",          "<!--c--><?pi?>",             false, true,  true },
    { "instruction after an entity",          " &amp;<?pi?>",               false, true,  true },
    { "comment",                              "<!-- c -->",                 true,  true,  true },
    { "comment holding an instruction",       "<!-- <?pi?> -->",            true,  true,  true },
    { "unterminated comment",                 "<!-- c",                     false, false, true },
    { "CDATA",                                "<![CDATA[<a>]]>",            true,  true,  true },
    { "CDATA holding an instruction",         "<![CDATA[<?pi?>]]>",         true,  true,  true },
    { "unterminated CDATA",                   "<![CDATA[x",                 false, false, true },
    // The parser closes the open element at any closing tag, whatever its name, and stops
    // reading once the root is closed; the checks of the tree decide what is left.
    { "mismatched closing tag",               "</other>",                   true,  true,  true },
    { "closing tag without its end",          "</other",                    true,  true,  true },
    { "bare '<'",                             "<",                          false, false, true },
    { "declaration",                          "<!DOCTYPE r>",               false, false, true },
    { "standard entities",                    "&lt;&amp;&#65;&#x42;",       true,  true,  true },
    { "unknown entity",                       "&e;",                        false, false, false },
    { "entity holding markup",                "&<a><?pi?>b</a>;",           false, false, false },
    { "escape without its end",               "&#x41",                      false, false, false },
};

const Place contentPlaces[] = {
    { "between words",            "<r>text@more</r>" },
    { "at the start of the text", "<r>@more</r>" },
    { "at the end of the text",   "<r>text@</r>" },
    { "after blanks",             "<r>\n  @more</r>" },
    { "between elements",         "<r><a/>@<b/></r>" },
    { "in a slot's text",         "<R a=\"1\"><STATE_A>12.ab@cd</STATE_A><STATE_B/></R>" },
};

const Place prolog { "in the prolog", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>@<r>text</r>" };
const Place value { "in an attribute value", "<r a=\"x@y\"/>" };

// Only the parser sees these: nothing is read after the root, or the text ends inside.
const Place parserOnlyPlaces[] = {
    { "after the root",           "<r/>@" },
    { "at the end of the input",  "<r>text@" },
    { "ending the input",         "@" },
};

juce::String place (const Place& where, const Construct& what)
{
    return juce::String (where.text).replace ("@", what.markup);
}

// Parses on a worker thread; false when the parser did not return.
bool parses (const juce::String& text, bool keepEmptyText, std::unique_ptr<juce::XmlElement>* result = nullptr)
{
    auto parsed = std::make_shared<std::unique_ptr<juce::XmlElement>>();

    const bool returned = returnsWithin ([text, keepEmptyText, parsed]
    {
        juce::XmlDocument document (text);
        document.setEmptyTextElementsIgnored (! keepEmptyText);
        *parsed = document.getDocumentElement();
    });

    if (returned && result != nullptr)
        *result = std::move (*parsed);

    return returned;
}
} // namespace

//==============================================================================
TEST (XmlParser, ReturnsOnEveryShape)
{
    std::vector<Place> places (std::begin (contentPlaces), std::end (contentPlaces));
    places.insert (places.end(), { prolog, value });
    places.insert (places.end(), std::begin (parserOnlyPlaces), std::end (parserOnlyPlaces));

    for (const auto& what : constructs)
    {
        for (const auto& where : places)
        {
            const auto text = place (where, what);
            SCOPED_TRACE (juce::String (what.name) + " " + where.name + ": " + text);

            // Empty text elements kept, a loop that stays in place also grows the tree without bound.
            for (const bool keepEmptyText : { false, true })
                ASSERT_TRUE (parses (text, keepEmptyText)) << "the parser did not return";
        }
    }
}

TEST (XmlParser, SkipsInstructionsAndCommentsInTextOnce)
{
    struct Case { const char* text; const char* expectedText; int expectedChildren; };
    const Case cases[] = {
        { "<r>text<?pi?>more</r>",                     "textmore",  1 },
        { "<r>text<!-- c -->more</r>",                 "textmore",  1 },
        { "<r>a<?p?>b<!--c-->c<?q x?>d</r>",           "abcd",      1 },
        { "<r> <?pi?>x</r>",                           " x",        1 },
        { "<r><?pi?>x<?pi?></r>",                      "x",         1 },
        { "<r><a/><?pi?><b/></r>",                     "",          2 },
        { "<r>a<![CDATA[<?pi?>]]>b</r>",               "a<?pi?>b",  3 },
        { "<r><STATE_A>12.ab<?pi?>cd</STATE_A></r>",   "12.abcd",   1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);

        for (const bool keepEmptyText : { false, true })
        {
            std::unique_ptr<juce::XmlElement> xml;
            ASSERT_TRUE (parses (c.text, keepEmptyText, &xml));
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getAllSubText(), c.expectedText);
            EXPECT_EQ (xml->getNumChildElements(), c.expectedChildren);
        }
    }

    // Unterminated, the instruction is an error, as an unterminated comment is.
    for (auto* text : { "<r>text<?pi</r>", "<r>text<?pi?</r>", "<r>text<!-- c</r>" })
    {
        SCOPED_TRACE (text);
        std::unique_ptr<juce::XmlElement> xml;
        ASSERT_TRUE (parses (text, false, &xml));
        EXPECT_EQ (xml, nullptr);
    }
}

TEST (XmlParser, EntityExpansionComesToAnEnd)
{
    const auto withEntities = [] (const juce::String& declarations, const juce::String& body)
    {
        return "<!DOCTYPE r [" + declarations + "]>" + body;
    };

    // Ten references per level, twelve levels: 10^11 expansions if nothing stops it.
    juce::String laughs ("<!ENTITY a0 \"lol\"> ");
    for (int level = 1; level < 12; ++level)
        laughs << "<!ENTITY a" << level << " \"" << juce::String::repeatedString ("&a" + juce::String (level - 1) + ";", 10) << "\"> ";

    const auto big = "<!ENTITY big \"" + juce::String::repeatedString ("x", 100000) + "\"> ";

    juce::MemoryOutputStream manyDefinitions;
    for (int i = 0; i < 20000; ++i)
        manyDefinitions << "<!ENTITY f" << i << " \"x\"> ";

    struct Case { const char* name; juce::String text; };
    const Case refused[] = {
        { "itself",                  withEntities ("<!ENTITY e \"&e;\">", "<r>&e;</r>") },
        { "itself in a value",       withEntities ("<!ENTITY e \"&e;\">", "<r v=\"&e;\"/>") },
        { "each other",              withEntities ("<!ENTITY a \"&b;\"> <!ENTITY b \"&a;\">", "<r>&a;</r>") },
        { "itself inside markup",    withEntities ("<!ENTITY e \"<x>&e;</x>\">", "<r>&e;</r>") },
        { "reference without ';'",   withEntities ("<!ENTITY e \"ab;c&d\">", "<r>&e;</r>") },
        { "exponential",             withEntities (laughs, "<r>&a11;</r>") },
        { "large and repeated",      withEntities (big, "<r>" + juce::String::repeatedString ("&big;", 1000) + "</r>") },
        { "exponential behind many definitions", withEntities (manyDefinitions.toString() + laughs, "<r>&a11;</r>") },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<juce::XmlElement> xml;
        ASSERT_TRUE (parses (c.text, false, &xml));
        EXPECT_EQ (xml, nullptr);
    }

    // What a document type may rightly do still works: nested entities expand once each, in
    // values and in text, the first definition of a name counts, and markup from an entity
    // becomes elements.
    std::unique_ptr<juce::XmlElement> xml;
    ASSERT_TRUE (parses (withEntities ("<!ENTITY a \"x&amp;y\"> <!ENTITY b \"[&a;]\"> <!ENTITY b \"other\">",
                                       "<r v=\"&b;\">&b;</r>"), false, &xml));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("v"), "[x&y]");
    EXPECT_EQ (xml->getAllSubText(), "[x&y]");

    ASSERT_TRUE (parses (withEntities ("<!ENTITY e \"<x/>\"> ", "<r>&e;&e;</r>"), false, &xml));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 2);
}

TEST (XmlParser, EscapesEndingWithTheInputStayInsideIt)
{
    // Under AddressSanitizer a read past the text's end fails the run.
    for (auto* text : { "<r>&#x", "<r>&#x4", "<r a=\"&#x", "<r a=\"&#x4", "<r>&#", "<r>&#1", "<r>&" })
    {
        SCOPED_TRACE (text);
        std::unique_ptr<juce::XmlElement> xml;
        ASSERT_TRUE (parses (text, false, &xml));
        EXPECT_EQ (xml, nullptr);
    }
}

TEST (XmlParser, AnErrorIsNotClearedByALaterOne)
{
    // A character the parser cannot read inside a tag, then an unknown entity, which it only notes.
    for (auto* text : { "<r><a !/>&e;</r>", "<r><a !/>&#x4g;</r>", "<r><a !/>x</r>" })
    {
        SCOPED_TRACE (text);
        std::unique_ptr<juce::XmlElement> xml;
        ASSERT_TRUE (parses (text, false, &xml));
        EXPECT_EQ (xml, nullptr);
    }
}

//==============================================================================
TEST (OutsideXml, RefusesMarkupOurDocumentsNeverHold)
{
    for (const auto& what : constructs)
    {
        for (const auto& where : contentPlaces)
        {
            SCOPED_TRACE (juce::String (what.name) + " " + where.name);
            EXPECT_EQ (TambriloState::isXmlSafeToParse (place (where, what)), what.guardAcceptsInContent);
        }

        SCOPED_TRACE (what.name);
        EXPECT_EQ (TambriloState::isXmlSafeToParse (place (prolog, what)), what.guardAcceptsInProlog) << prolog.name;
        EXPECT_EQ (TambriloState::isXmlSafeToParse (place (value, what)), what.guardAcceptsInValue) << value.name;
    }

    // What passes here reaches the parser through parseXmlSafely, and nothing else.
    const auto damaged = place (contentPlaces[0], constructs[0]);
    EXPECT_EQ (TambriloState::parseXmlSafely (damaged, 1000), nullptr);
    EXPECT_NE (TambriloState::parseXmlSafely (place (prolog, constructs[0]), 1000), nullptr);
}
