/*
 * Screens parameter state arriving from outside and brings it into line with the live parameter
 * layout. Raw XML first passes a byte-level pre-check (UTF-8 form, entities, comments, CDATA,
 * nesting depth, repeated attributes) and a size limit before the framework parser ever sees it.
 * The parsed element is then checked by validateStateXml, and the resulting tree is normalised by
 * sanitiseParameterTree, which uses setParamValueInTree to fill in missing parameters.
 * migrateFilterOffSentinels rewrites old filter values once per tree and stamps the tree so it
 * never runs again.
 */
#include "StateChecks.h"
#include "ParameterIds.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace TambriloState
{
namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
// Presence of this property on the root marks a tree as already migrated.
const juce::Identifier sentinelsVersionProperty ("filterOffSentinelsVersion");

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// Clamps to the range before snapping, e.g. 50000 on a 20..20000 range becomes 20000 and is then
// snapped to the nearest legal step.
float limitAndSnap (const juce::RangedAudioParameter& parameter, double value)
{
    const auto& range = parameter.getNormalisableRange();
    const auto limited = juce::jlimit ((double) range.start, (double) range.end, value);
    return range.snapToLegalValue ((float) limited);
}

//==============================================================================
// The structural pre-check works on the UTF-8 bytes the framework's parser walks. It accepts only
// what that parser reads the same way a plain byte scan does, so the nesting it counts is the
// nesting the parser will recurse into.
bool isNameByte (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isSpaceByte (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool startsWith (const char* p, const char* prefix) noexcept
{
    return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
}

// The parser advances over a multi-byte character by the length its lead byte announces, without
// looking at the bytes it skips, and decodes overlong forms to plain ASCII. Only well-formed
// sequences keep its view of '<', quotes and the terminating zero equal to ours.
bool isWellFormedUtf8 (const char* text) noexcept
{
    // The terminating zero never counts as a continuation byte, so a sequence cut short at the end
    // fails the check below before the scan could run past the text.
    for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0;)
    {
        const auto lead = *p;

        if (lead < 0x80)
        {
            ++p;
            continue;
        }

        int extra = 0;
        juce::uint32 value = 0;

        // Leads 0x80..0xc1 and above 0xf4 are refused outright: they are continuation bytes,
        // two-byte overlong leads, or would exceed U+10FFFF.
        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; value = lead & 0x1fu; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; value = lead & 0x0fu; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; value = lead & 0x07u; }
        else                                   return false;

        for (int i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (p[i] & 0x3fu);
        }

        // Each sequence length has a smallest code point, so overlong forms are refused, e.g. E0
        // 80 80 decodes to 0, below 0x800.
        const juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (value < smallest[extra] || value > 0x10ffff)
            return false;

        p += extra + 1;
    }

    return true;
}

// Entities the parser resolves on the spot. Any other name it looks up in a document type
// declaration or re-parses as markup, which our documents never need.
bool skipEntity (const char*& p) noexcept
{
    jassert (*p == '&');
    ++p;

    // The parser compares these names ignoring case.
    const auto matches = [&p] (const char* name)
    {
        // A mismatch at the text's terminating zero ends the comparison, so this never reads past
        // the end of the text.
        for (size_t i = 0; name[i] != 0; ++i)
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) p[i]) != (juce::juce_wchar) name[i])
                return false;
        return true;
    };

    for (auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
    {
        if (matches (name))
        {
            p += std::strlen (name);
            return true;
        }
    }

    if (*p != '#')
        return false;

    ++p;
    const bool hex = (*p == 'x' || *p == 'X');
    if (hex)
        ++p;

    juce::uint32 code = 0;
    int numDigits = 0;

    // Digit counts are capped before each accumulation step (7 decimal, 6 hex), so code cannot
    // overflow; e.g. "&#x110000;" has 6 digits but still fails the range test after the loop.
    for (;; ++p, ++numDigits)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p);
        if (digit < 0 || (! hex && digit > 9))
            break;
        if (numDigits >= (hex ? 6 : 7))
            return false;
        code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
    }

    // Refuses "&#;", a missing ';', the code point zero and anything above U+10FFFF.
    if (numDigits == 0 || *p != ';' || code == 0 || code > 0x10ffff)
        return false;

    ++p;
    return true;
}

// Skips to just past the terminator; false when there is none.
bool skipPast (const char*& p, const char* terminator) noexcept
{
    if (auto* end = std::strstr (p, terminator))
    {
        p = end + std::strlen (terminator);
        return true;
    }

    return false;
}
} // namespace

//==============================================================================
bool parseStrictDecimal (const juce::String& text, double& value)
{
    // Only surrounding whitespace is tolerated; the scan below must consume every remaining
    // character.
    const auto t = text.trim();
    auto p = t.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    int numDigits = 0;
    for (; isDigit (*p); ++p)
        ++numDigits;

    // At least one digit is required on either side of the point, so "." alone and "+" alone fail
    // while "5." and ".5" pass.
    if (*p == '.')
        for (++p; isDigit (*p); ++p)
            ++numDigits;

    // Rejects "inf", "nan" and similar words, since they hold no digits here.
    if (numDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;

        int numExponentDigits = 0;
        for (; isDigit (*p); ++p)
            ++numExponentDigits;

        if (numExponentDigits == 0)
            return false;
    }

    // Any trailing character, such as "1.5x", makes the whole text invalid.
    if (! p.isEmpty())
        return false;

    // Text like "1e999" passes the syntax scan but parses to infinity, which is refused here.
    const auto parsed = t.getDoubleValue();
    if (! std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}

bool validateStateXml (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters)
{
    // The root tag must equal the state's type ignoring case, matching how child tags are compared
    // below.
    if (! xml.getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return false;

    struct Seen
    {
        juce::String id;
        double value;
    };

    // Every id must name a parameter, so this holds one entry per parameter at most.
    std::vector<Seen> seen;

    for (auto* child : xml.getChildIterator())
    {
        // Text content is a child without a tag, so it fails here too.
        if (! child->getTagName().equalsIgnoreCase ("PARAM"))
            return false;

        if (child->getNumChildElements() > 0 || ! child->hasAttribute ("id") || ! child->hasAttribute ("value"))
            return false;

        const auto id = child->getStringAttribute ("id");
        if (id.isEmpty() || parameters.getParameter (id) == nullptr)
            return false;

        double value = 0.0;
        if (! parseStrictDecimal (child->getStringAttribute ("value"), value))
            return false;

        // Linear search is enough because ids must name known parameters; a repeat is accepted
        // only when it parses to exactly the same value, e.g. "0.5" and "0.50".
        auto previous = std::find_if (seen.begin(), seen.end(), [&] (const Seen& s) { return s.id == id; });

        if (previous == seen.end())
            seen.push_back ({ id, value });
        else if (! juce::exactlyEqual (previous->value, value))
            return false;
    }

    return true;
}

bool sanitiseParameterTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters,
                            const juce::StringArray& excludedIds)
{
    // All edits happen on a copy so that an early false return leaves the caller's tree untouched.
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return false;

    auto copy = tree.createCopy();
    juce::StringArray kept;

    // The index only advances when a child is kept, because removing a child shifts the next one
    // into position i.
    for (int i = 0; i < copy.getNumChildren();)
    {
        auto child = copy.getChild (i);

        // Children of other types are kept unchanged.
        if (! child.hasType (paramType))
        {
            ++i;
            continue;
        }

        const auto id = child.getProperty (idProperty).toString();
        auto* parameter = parameters.getParameter (id);

        // The first occurrence of an id wins; later repeats are dropped whatever their values.
        if (parameter == nullptr || excludedIds.contains (id) || kept.contains (id))
        {
            copy.removeChild (i, nullptr);
            continue;
        }

        double value = 0.0;
        // A value that is not a strict decimal aborts the whole sanitise rather than dropping just
        // that entry.
        if (! parseStrictDecimal (child.getProperty (valueProperty).toString(), value))
            return false;

        child.setProperty (valueProperty, (double) limitAndSnap (*parameter, value), nullptr);
        kept.add (id);
        ++i;
    }

    // Fills in every ranged parameter that is neither excluded nor already present, using its
    // default converted to real units and snapped.
    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();
        if (excludedIds.contains (id) || kept.contains (id))
            continue;

        const auto& range = ranged->getNormalisableRange();
        const auto value = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getDefaultValue())));
        setParamValueInTree (copy, id, (double) value);
    }

    tree = copy;
    return true;
}

void setParamValueInTree (juce::ValueTree& tree, const juce::String& id, double value)
{
    // The lookup matches on the id property alone, so a child of any type carrying that id is
    // updated.
    auto child = tree.getChildWithProperty (idProperty, id);

    if (! child.isValid())
    {
        child = juce::ValueTree (paramType);
        child.setProperty (idProperty, id, nullptr);
        tree.appendChild (child, nullptr);
    }

    child.setProperty (valueProperty, value, nullptr);
}

void migrateFilterOffSentinels (juce::ValueTree& tree)
{
    // Invalid trees and trees already stamped are left alone, which makes repeated calls harmless.
    if (! tree.isValid() || tree.hasProperty (sentinelsVersionProperty))
        return;

    std::function<void (juce::ValueTree)> visit = [&visit] (juce::ValueTree node)
    {
        if (node.hasType (paramType))
        {
            const auto id = node.getProperty (idProperty).toString();
            // The value is rounded through float so that a stored 20000 read back at float
            // precision still lands within the tolerance below.
            const auto value = (double) (float) (double) node.getProperty (valueProperty);

            if (id == ParamIds::hpfHz && std::abs (value - 10.0) <= 0.0001)
                node.setProperty (valueProperty, 0.0, nullptr);
            else if (id == ParamIds::lpfHz && std::abs (value - 20000.0) <= 0.0001)
                node.setProperty (valueProperty, 20001.0, nullptr);
        }

        // Recurses through every descendant, so PARAM nodes nested at any depth are migrated.
        for (auto child : node)
            visit (child);
    };

    visit (tree);
    // Stamped only after the visit, so a tree is marked as migrated once all its nodes have been
    // rewritten.
    tree.setProperty (sentinelsVersionProperty, 1, nullptr);
}

//==============================================================================
bool isXmlSafeToParse (const juce::String& text)
{
    // The scan works on the String's UTF-8 bytes and ends at their terminating zero.
    const char* p = text.toRawUTF8();

    if (! isWellFormedUtf8 (p))
        return false;

    int depth = 0;

    for (;;)
    {
        const char c = *p;

        // Reaching the end without closing the root is accepted; the parser itself reports
        // incomplete documents.
        if (c == 0)
            return true;

        // Entities in text content get the same checks as those in attribute values.
        if (c == '&')
        {
            if (! skipEntity (p))
                return false;
            continue;
        }

        if (c != '<')
        {
            ++p;
            continue;
        }

        // Comment and CDATA bodies are skipped whole, so a '<' inside them is never read as a tag;
        // an unterminated one is refused.
        if (startsWith (p, "<!--"))
        {
            p += 4;
            if (! skipPast (p, "-->"))
                return false;
            continue;
        }

        if (startsWith (p, "<![CDATA["))
        {
            p += 9;
            if (! skipPast (p, "]]>"))
                return false;
            continue;
        }

        // Document type declarations bring entity definitions that the parser expands.
        if (p[1] == '!')
            return false;

        if (p[1] == '?')
        {
            // Our documents hold one, the XML declaration, before the root element. Inside an
            // element the parser of some framework versions comes back to it forever.
            if (depth > 0)
                return false;

            p += 2;
            if (! skipPast (p, "?>"))
                return false;
            continue;
        }

        if (p[1] == '/')
        {
            // The parser closes the current element at the next '>' whatever the name says, and
            // stops reading once the root element is closed.
            if (depth == 0 || ! skipPast (p, ">") || --depth == 0)
                return true;
            continue;
        }

        ++p;
        // A tag must start with a name byte, so "< a" and "<>" are refused.
        if (! isNameByte (*p))
            return false;

        while (isNameByte (*p))
            ++p;

        // Depth counts open elements, e.g. root, PARAM and one more makes 3, still within the
        // limit of 4.
        if (++depth > maxXmlNestingDepth)
            return false;

        // A repeated attribute reads as its first occurrence in the element but as its last once
        // turned into a tree and written again, so a checked value could silently change.
        std::unordered_set<std::string_view> attributeNames;

        for (;;)
        {
            while (isSpaceByte (*p))
                ++p;

            if (p[0] == '/' && p[1] == '>')
            {
                p += 2;
                // A self-closing element opens and closes at once, so its depth is undone before
                // the next token.
                --depth;
                break;
            }

            if (*p == '>')
            {
                ++p;
                break;
            }

            if (! isNameByte (*p))
                return false;

            const auto* nameStart = p;
            while (isNameByte (*p))
                ++p;

            // The set holds views into the text, which stays alive for the whole scan.
            if (! attributeNames.insert (std::string_view (nameStart, (size_t) (p - nameStart))).second)
                return false;

            while (isSpaceByte (*p))
                ++p;

            // Every attribute needs an explicit quoted value; bare attributes like "<a b>" are
            // refused.
            if (*p++ != '=')
                return false;

            while (isSpaceByte (*p))
                ++p;

            const char quote = *p;
            if (quote != '"' && quote != '\'')
                return false;

            for (++p; *p != quote;)
            {
                // An unclosed quote that reaches the end of the text is refused.
                if (*p == 0)
                    return false;

                if (*p == '&')
                {
                    if (! skipEntity (p))
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            ++p;
        }

        // A root element written as "<root/>" ends the document here.
        if (depth == 0)
            return true;
    }
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text, size_t maxBytes)
{
    // The byte limit is tested before the structural scan, so oversized text is refused without
    // scanning it.
    if (text.getNumBytesAsUTF8() > maxBytes || ! isXmlSafeToParse (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseXmlSafely (const void* data, size_t numBytes, size_t maxBytes)
{
    // The int cap is needed because the String factory below takes an int length.
    if (data == nullptr || numBytes == 0 || numBytes > maxBytes || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    // The byte form goes through the framework's text decoding first, so a byte-order mark or
    // UTF-16 input is converted before the checks run.
    return parseXmlSafely (juce::String::createStringFromData (data, (int) numBytes), maxBytes);
}

std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file, size_t maxBytes)
{
    if (! file.existsAsFile() || file.getSize() <= 0 || (juce::uint64) file.getSize() > (juce::uint64) maxBytes)
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    // The file may grow between the size test and the read: never take more than the limit plus one.
    juce::MemoryBlock data;
    // Reading one byte beyond the limit lets a file that grew after the size test still be refused
    // by the byte limit in parseXmlSafely.
    in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);

    return parseXmlSafely (data.getData(), data.getSize(), maxBytes);
}

std::unique_ptr<juce::XmlElement> getXmlFromBinarySafely (const void* data, int sizeInBytes, size_t maxBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356; // "VC2!"

    // At least one byte of text must follow the eight-byte header of magic number and length.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return {};

    // The text taken is the smaller of the stored length and the bytes actually present, e.g. a
    // stored length of 1000 in a 108-byte block yields 100 bytes.
    const auto numBytes = (size_t) juce::jmin (sizeInBytes - 8, storedLength);
    if (numBytes > maxBytes)
        return {};

    return parseXmlSafely (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, (int) numBytes), maxBytes);
}
} // namespace TambriloState
