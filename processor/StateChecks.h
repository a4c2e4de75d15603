#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Checks that every tree from outside (host state, slot blobs, preset files) passes before it may
// replace the live parameter state, plus the one-off migration of the old filter "off" values.
// Message thread only; failures are results, never exceptions.
namespace TambriloState
{
// True when the whole trimmed text is a finite decimal number ("1", "-0.5", "+.5", "5.", "2.5E-3").
bool parseStrictDecimal (const juce::String& text, double& value);

// The XML form of a parameter tree: root tag (any case), PARAM children only, known ids, strict
// numbers, duplicates only when they agree. Changes nothing.
bool validateStateXml (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters);

// Brings a tree in line with the layout: drops unknown, excluded and repeated PARAMs, limits and
// snaps values, appends missing parameters with their defaults. On success tree refers to the
// cleaned copy; on failure it is left as it was.
bool sanitiseParameterTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters,
                            const juce::StringArray& excludedIds);

// Updates the first child with this id, or appends a PARAM for it.
void setParamValueInTree (juce::ValueTree& tree, const juce::String& id, double value);

// Trees saved before 0 and 20001 meant "off" used 10 and 20000; rewrites them once.
void migrateFilterOffSentinels (juce::ValueTree& tree);

//==============================================================================
// XML from outside goes through these instead of the framework's parser directly: they refuse text
// above maxBytes (UTF-8 bytes) before reading it, and anything the recursive parser could be made
// to recurse deeply on (nesting, document type declarations, entity tricks), so hostile data can
// neither exhaust the stack nor make the parser allocate without bound. Processing instructions
// are refused after the prolog: none of our documents has one there, and the parser of some
// framework versions never returns from one inside element text. Repeated attributes are refused
// too: a tree made from them changes meaning when it is written again.
inline constexpr int maxXmlNestingDepth = 4;           // our documents nest two levels deep
inline constexpr size_t maxSlotBlobBytes = 1048576;
inline constexpr size_t maxHostStateBytes = 4194304;

// The structural pre-check alone (no size limit).
bool isXmlSafeToParse (const juce::String& text);

std::unique_ptr<juce::XmlElement> parseXmlSafely (const juce::String& text, size_t maxBytes);

// Bytes as a file holds them: UTF-8 with or without byte-order mark, or UTF-16 with one.
std::unique_ptr<juce::XmlElement> parseXmlSafely (const void* data, size_t numBytes, size_t maxBytes);

// Refuses a file larger than maxBytes without reading it whole.
std::unique_ptr<juce::XmlElement> parseXmlFileSafely (const juce::File& file, size_t maxBytes);

// juce::AudioProcessor::getXmlFromBinary with the same checks; it also never reads past the data
// when the stored length claims more text than there is.
std::unique_ptr<juce::XmlElement> getXmlFromBinarySafely (const void* data, int sizeInBytes, size_t maxBytes);
} // namespace TambriloState

using TambriloState::migrateFilterOffSentinels;
using TambriloState::parseStrictDecimal;
using TambriloState::sanitiseParameterTree;
using TambriloState::setParamValueInTree;
using TambriloState::validateStateXml;
