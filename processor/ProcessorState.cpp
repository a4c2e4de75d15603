// Host state, A/B slots and change tracking.
#include "GlimorTambriloAudioProcessor.h"
#include "StateChecks.h"

#include <cmath>
#include <cstdlib>

namespace
{
using TambriloState::maxHostStateBytes;
using TambriloState::maxSlotBlobBytes;

// These identifiers match the PARAM children of the parameter tree, each holding an id and a
// real-unit value.
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// The root tag of the host state; setStateInformation refuses any other tag, compared ignoring
// case.
constexpr const char* stateTag = "TAMBRILOStateV3_RESET";
// Caps the trimmed base64 text of one slot before any decoding is attempted.
constexpr int maxSlotTextLength = 2097152;

// Folds any slot index into 0..1: for example, 5 becomes 1 and -3 becomes 0.
int clampSlot (int slot) noexcept { return juce::jlimit (0, 1, slot); }

bool isValidBlobSize (size_t size) noexcept { return size >= 1 && size <= maxSlotBlobBytes; }

// C atoi without its undefined overflow: only ever tested against 0.
long readCInteger (const juce::String& text)
{
    // Text with no leading number gives 0 (false), and "1" gives true. An overflowing number
    // saturates to a nonzero value, which also reads as true.
    return std::strtol (text.toRawUTF8(), nullptr, 10);
}

const char* flagText (bool flag) { return flag ? "1" : "0"; }

// The framework's decoder sizes its buffer from the decimal count in front of the full stop
// before it reads a single character, so a damaged or hostile count (negative, gigabytes) must
// be refused first. The count is read the way the decoder reads it.
bool decodeSlotText (const juce::String& text, juce::MemoryBlock& out)
{
    // Only the leading digits form the count. Example: in "12x.abc" the count is 12, and the
    // decoder receives "12.abc", so anything between the digits and the full stop is dropped. The
    // decoded size must equal the count.
    const auto dot = text.indexOfChar ('.');
    if (dot < 0)
        return false;

    size_t count = 0;
    for (auto p = text.getCharPointer(); *p >= '0' && *p <= '9'; ++p)
    {
        count = count * 10 + (size_t) (*p - '0');
        if (count > maxSlotBlobBytes)
            return false;
    }

    // No leading digits, or a count of 0, is refused.
    if (count == 0)
        return false;

    return out.fromBase64Encoding (juce::String (count) + text.substring (dot)) && out.getSize() == count;
}

float limitToUnit (float value) noexcept { return juce::jlimit (0.0f, 1.0f, value); }

// Both normalised values are converted to real units and quantised per parameter before the exact
// comparison, so nearby values that round alike count as equal.
bool valuesEqualFor (const juce::RangedAudioParameter& parameter, const juce::String& id, float a, float b) noexcept
{
    const auto qa = GlimorTambriloAudioProcessor::quantiseForCompare (id, (double) parameter.convertFrom0to1 (a));
    const auto qb = GlimorTambriloAudioProcessor::quantiseForCompare (id, (double) parameter.convertFrom0to1 (b));
    return juce::exactlyEqual (qa, qb);   // false when either is not a number
}
} // namespace

//==============================================================================
void GlimorTambriloAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The active slot is refreshed from the live parameters before writing, so the stored blob of
    // the active slot matches what is heard. The copies are encoded after the lock is released.
    const bool activeIsA = isStateA.load();

    juce::XmlElement root (stateTag);
    root.setAttribute ("isStateA", flagText (activeIsA));

    auto* bypass = parameters.getParameter (ParamIds::bypassOn);
    // Bypass is stored on the root because stripSlotTree removes it from every slot blob.
    root.setAttribute ("globalBypassOn", flagText (bypass != nullptr && bypass->getValue() >= 0.5f));
    root.setAttribute ("uiShortcutsEnabled", flagText ((uiShortcutsState.load() & 1u) != 0));

    juce::MemoryBlock snapshot;
    snapshotLiveState (snapshot);

    juce::MemoryBlock blobA, blobB;
    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        slotBlobs[activeIsA ? 0 : 1] = snapshot;
    }
    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        blobA = slotBlobs[0];
        blobB = slotBlobs[1];
    }

    juce::String nameA, nameB;
    getSlotPresetNames (nameA, nameB);
    root.setAttribute ("slotPresetA", nameA);
    root.setAttribute ("slotPresetB", nameB);
    root.setAttribute ("slotDirtyA", flagText (slotDirty[0].load()));
    root.setAttribute ("slotDirtyB", flagText (slotDirty[1].load()));
    root.setAttribute ("slotHasBaselineA", flagText (slotHasBaseline[0].load()));
    root.setAttribute ("slotHasBaselineB", flagText (slotHasBaseline[1].load()));
    // Baselines are written as normalised values with 9 significant digits, comma-joined.
    // readStateSlot accepts them only with exactly numTracked entries.
    root.setAttribute ("slotBaselineA01", formatSlotBaseline (0));
    root.setAttribute ("slotBaselineB01", formatSlotBaseline (1));

    root.createNewChildElement ("STATE_A")->addTextElement (blobA.toBase64Encoding());
    root.createNewChildElement ("STATE_B")->addTextElement (blobB.toBase64Encoding());

    root.setAttribute ("pluginVersion", TAMBRILO_VERSION_STRING);

    copyXmlToBinary (root, destData);
}

void GlimorTambriloAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Empty, null or oversized data is ignored before any parsing, and the current state stays
    // unchanged.
    if (data == nullptr || sizeInBytes < 1 || (size_t) sizeInBytes > maxHostStateBytes)
        return;

    const auto root = TambriloState::getXmlFromBinarySafely (data, sizeInBytes, maxHostStateBytes);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (stateTag))
        return;

    // Each slot is decoded, validated and cleaned on its own, so one damaged slot does not discard
    // the other.
    auto a = readStateSlot (*root, 0);
    auto b = readStateSlot (*root, 1);

    if (! a.valid && ! b.valid)
        return;

    bool activeIsA = true;

    // A broken slot becomes a copy of the good one, which is then active.
    if (a.valid && b.valid)
    {
        // With both slots valid, a missing isStateA attribute makes A active.
        activeIsA = root->getBoolAttribute ("isStateA", true);
    }
    else if (b.valid)
    {
        a = b;
        activeIsA = false;
    }
    else
    {
        b = a;
    }

    // If the chosen blob cannot be applied, the function returns before touching names, flags,
    // baselines or stored blobs.
    if (! applyStateSlot (activeIsA ? a.blob : b.blob))
        return;

    setSlotPresetNames (a.presetName, b.presetName);

    // The per-user flag file, once read or written, rules the switch (bit 1); it may do so at any moment.
    const auto shortcuts = root->hasAttribute ("uiShortcutsEnabled") ? readCInteger (root->getStringAttribute ("uiShortcutsEnabled")) : 1;
    for (auto current = uiShortcutsState.load(); (current & 2u) == 0;)
        if (uiShortcutsState.compare_exchange_weak (current, shortcuts != 0 ? 1u : 0u))
            break;

    // Every slot ends up with a baseline, because readStateSlot falls back to the slot's own
    // values when the saved baseline is unusable.
    const StateSlot* records[] = { &a, &b };
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto& record = *records[slot];
        for (int j = 0; j < ParamIds::numTracked; ++j)
            slotBaselines[slot][j] = record.baseline[j];
        slotHasBaseline[slot] = true;
        slotModifiedMask[slot] = record.modifiedMask;
        slotDirty[slot] = record.dirty;
    }

    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        slotBlobs[0] = a.blob;
        slotBlobs[1] = b.blob;
    }

    // The active flag is set after the blobs. The mask of the active slot is then recomputed from
    // the live parameters, which can override the dirty flag read from the state.
    isStateA = activeIsA;
    refreshSlotModified (activeIsA ? 0 : 1);
    slotChangeSuppressUntil = 0;

    // Bypass is restored after the slot load, and only when the attribute exists; otherwise the
    // live bypass stays.
    if (root->hasAttribute ("globalBypassOn"))
        if (auto* bypass = parameters.getParameter (ParamIds::bypassOn))
            bypass->setValueNotifyingHost (root->getBoolAttribute ("globalBypassOn", false) ? 1.0f : 0.0f);

    requestUiRefresh();
}

GlimorTambriloAudioProcessor::StateSlot GlimorTambriloAudioProcessor::readStateSlot (const juce::XmlElement& root, int slot)
{
    // record.valid stays false on every early return, so the caller can drop or replace the slot.
    StateSlot record;
    const auto suffix = juce::String (slot == 0 ? "A" : "B");

    const juce::XmlElement* element = nullptr;
    // The first child whose tag matches "STATE_A" or "STATE_B", ignoring case, is used.
    for (auto* child : root.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("STATE_" + suffix))
        {
            element = child;
            break;
        }
    }

    if (element == nullptr)
        return record;

    const auto text = element->getAllSubText().trim();
    if (text.isEmpty() || text.length() > maxSlotTextLength)
        return record;

    if (! decodeSlotText (text, record.blob) || ! isValidBlobSize (record.blob.getSize()))
        return record;

    const auto xml = TambriloState::getXmlFromBinarySafely (record.blob.getData(), (int) record.blob.getSize(), maxSlotBlobBytes);
    if (xml == nullptr || ! validateStateXml (*xml, parameters))
        return record;

    // The decoded tree is migrated and then sanitised; a sanitise failure rejects the slot.
    auto tree = juce::ValueTree::fromXml (*xml);
    migrateFilterOffSentinels (tree);
    if (! sanitiseParameterTree (tree, parameters, { ParamIds::bypassOn }))
        return record;

    stripSlotTree (tree);

    const auto cleaned = tree.createXml();
    if (cleaned == nullptr)
        return record;

    // The blob is replaced by the cleaned tree, so a stored slot never carries slot-only
    // properties. Its size is checked again because rewriting can lengthen it.
    copyXmlToBinary (*cleaned, record.blob);
    if (! isValidBlobSize (record.blob.getSize()))
        return record;

    // A slot without a name attribute is named after the default preset.
    record.presetName = root.hasAttribute ("slotPreset" + suffix) ? root.getStringAttribute ("slotPreset" + suffix)
                                                                   : juce::String (defaultPresetName);
    record.dirty = readCInteger (root.getStringAttribute ("slotDirty" + suffix)) != 0;

    // Exactly 14 strict decimals, or the slot's own values become its baseline.
    const auto baselineText = root.getStringAttribute ("slotBaseline" + suffix + "01");
    // The comma count is checked before tokenising. For example, 13 commas are needed for 14
    // values, so a short or long list fails here.
    bool useSavedBaseline = root.hasAttribute ("slotHasBaseline" + suffix)
                         && readCInteger (root.getStringAttribute ("slotHasBaseline" + suffix)) != 0
                         && baselineText.isNotEmpty()
                         && baselineText.retainCharacters (",").length() == ParamIds::numTracked - 1;

    if (useSavedBaseline)
    {
        juce::StringArray tokens;
        tokens.addTokens (baselineText, ",", "");

        // The loop stops at the first token that is not a strict decimal, and the whole saved
        // baseline is then dropped. Accepted values are clamped to 0..1.
        for (int j = 0; j < ParamIds::numTracked && useSavedBaseline; ++j)
        {
            double value = 0.0;
            useSavedBaseline = parseStrictDecimal (tokens[j], value);
            record.baseline[j] = (float) juce::jlimit (0.0, 1.0, value);
        }
    }

    // Without a usable saved baseline, the slot is compared against itself, so it cannot be dirty.
    if (! useSavedBaseline)
        record.dirty = false;

    // A missing PARAM child counts as 0. The value is snapped to its legal range and normalised.
    // Bit j of the mask is set where the slot's own value differs from the baseline after
    // quantising.
    for (int j = 0; j < ParamIds::numTracked; ++j)
    {
        auto* parameter = trackedParameters[j];
        float own = 0.0f;

        if (parameter != nullptr)
        {
            const auto child = tree.getChildWithProperty (idProperty, trackedParameterIds[j]);
            const auto value = child.isValid() ? (float) (double) child.getProperty (valueProperty) : 0.0f;
            const auto& range = parameter->getNormalisableRange();
            own = range.convertTo0to1 (range.snapToLegalValue (value));
        }

        if (! useSavedBaseline)
            record.baseline[j] = own;

        if (! parameterValuesEqual (parameters, trackedParameterIds[j], own, record.baseline[j]))
            record.modifiedMask |= 1u << j;
    }

    record.valid = true;
    return record;
}

juce::String GlimorTambriloAudioProcessor::formatSlotBaseline (int slot) const
{
    slot = clampSlot (slot);
    juce::StringArray values;

    for (int j = 0; j < ParamIds::numTracked; ++j)
        values.add (juce::String ((double) slotBaselines[slot][j].load(), 9));

    return values.joinIntoString (",");
}

//==============================================================================
void GlimorTambriloAudioProcessor::snapshotLiveState (juce::MemoryBlock& out)
{
    // out is reset first, so a tree that cannot become XML leaves an empty block. isValidBlobSize
    // rejects empty blocks everywhere they are read.
    auto tree = parameters.copyState();
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    stripSlotTree (tree);

    out.reset();
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, out);
}

// stateLoading makes processBlock skip the engine. Both flags make trackParameterChange ignore the
// parameter callbacks fired by the replacement.
void GlimorTambriloAudioProcessor::beginStateLoad() noexcept
{
    stateLoading = true;
    slotTrackingSuspended = true;
}

void GlimorTambriloAudioProcessor::endStateLoad()
{
    stateLoading = false;
    slotTrackingSuspended = false;
    requestUiRefresh();
}

// The tree type must equal the live state's type, so a blob holding any other tree is refused.
juce::ValueTree GlimorTambriloAudioProcessor::parseSlotBlob (const juce::MemoryBlock& blob) const
{
    if (! isValidBlobSize (blob.getSize()))
        return {};

    const auto xml = TambriloState::getXmlFromBinarySafely (blob.getData(), (int) blob.getSize(), maxSlotBlobBytes);
    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || tree.getType() != parameters.state.getType())
        return {};

    return tree;
}

bool GlimorTambriloAudioProcessor::isValidSlotBlob (const juce::MemoryBlock& blob) const
{
    return parseSlotBlob (blob).isValid();
}

// The live bypass PARAM is copied into the loaded tree, so replaceState leaves bypass as it was.
// If the live tree has no such child, the loaded tree ends up without one.
void GlimorTambriloAudioProcessor::replaceLiveTreeKeepingBypass (juce::ValueTree loaded)
{
    const auto live = parameters.copyState();

    migrateFilterOffSentinels (loaded);
    stripSlotTree (loaded);
    copyParamFromTree (live, loaded, ParamIds::bypassOn);

    parameters.replaceState (loaded);
}

// Every path calls endStateLoad, so a rejected blob never leaves the loading flags set.
bool GlimorTambriloAudioProcessor::applyStateSlot (const juce::MemoryBlock& blob)
{
    beginStateLoad();

    auto loaded = parseSlotBlob (blob);
    if (! loaded.isValid())
    {
        endStateLoad();
        return false;
    }

    replaceLiveTreeKeepingBypass (loaded);
    endStateLoad();
    return true;
}

// A blob stored into the active slot is also applied live. For the other slot only the UI is
// refreshed.
bool GlimorTambriloAudioProcessor::storeSlotBlob (int slot, const juce::MemoryBlock& blob)
{
    slot = clampSlot (slot);

    auto tree = parseSlotBlob (blob);
    if (! tree.isValid())
        return false;

    stripSlotTree (tree);

    juce::MemoryBlock stripped;
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, stripped);

    // Writing the tree again can lengthen it (escaped characters); a stored blob stays in bounds.
    if (! isValidBlobSize (stripped.getSize()))
        return false;

    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        slotBlobs[slot] = stripped;
    }

    if (slot == getActiveSlot())
        return applyStateSlot (stripped);

    requestUiRefresh();
    return true;
}

// For the active slot, the stored blob can lag behind the live parameters, so a fresh snapshot is
// returned instead.
bool GlimorTambriloAudioProcessor::getSlotBlob (int slot, juce::MemoryBlock& out)
{
    slot = clampSlot (slot);

    if (slot == getActiveSlot())
    {
        snapshotLiveState (out);
        return parseSlotBlob (out).isValid();
    }

    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        out = slotBlobs[slot];
    }

    return isValidSlotBlob (out);
}

bool GlimorTambriloAudioProcessor::getSlotTree (int slot, juce::ValueTree& out)
{
    out = {};

    juce::MemoryBlock blob;
    if (! getSlotBlob (slot, blob))
        return false;

    auto tree = parseSlotBlob (blob);
    if (! tree.isValid())
        return false;

    stripSlotTree (tree);
    out = tree;
    return true;
}

void GlimorTambriloAudioProcessor::switchToSlotA() { switchToSlot (0); }
void GlimorTambriloAudioProcessor::switchToSlotB() { switchToSlot (1); }

// The outgoing slot is saved from the live state first. The target blob is copied under the lock
// and parsed outside it. If the target is invalid, the outgoing slot stays saved, but the live
// state and the active slot do not change.
void GlimorTambriloAudioProcessor::switchToSlot (int target)
{
    if (getActiveSlot() == target)
        return;

    // Lock order: the snapshot takes the tree's lock while slotBlobLock is held, never the reverse.
    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        snapshotLiveState (slotBlobs[1 - target]);
    }

    juce::MemoryBlock blob;
    {
        const juce::SpinLock::ScopedLockType lock (slotBlobLock);
        blob = slotBlobs[target];
    }

    beginStateLoad();

    auto loaded = parseSlotBlob (blob);
    if (! loaded.isValid())
    {
        endStateLoad();
        return;
    }

    replaceLiveTreeKeepingBypass (loaded);
    endStateLoad();

    // The active flag flips only after a successful load. A slot without a baseline takes the
    // values it now holds, and its mask is recomputed.
    isStateA = (target == 0);
    ensureSlotBaseline (target);
    refreshSlotModified (target);
    slotChangeSuppressUntil = 0;
    requestUiRefresh();
}

// Name and baseline change only after storeSlotBlob succeeds, so a failed reset leaves the slot's
// metadata untouched. The baseline is the parameters' normalised defaults.
bool GlimorTambriloAudioProcessor::resetSlotToDefaults (int slot)
{
    slot = clampSlot (slot);

    auto tree = parameters.copyState();
    setTreeToDefaults (tree, parameters);
    stripSlotTree (tree);

    juce::MemoryBlock blob;
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, blob);

    if (blob.isEmpty())
        return false;

    float defaults[ParamIds::numTracked] {};
    for (int j = 0; j < ParamIds::numTracked; ++j)
        defaults[j] = trackedParameters[j] != nullptr ? limitToUnit (trackedParameters[j]->getDefaultValue()) : 0.0f;

    if (! storeSlotBlob (slot, blob))
        return false;

    setSlotPresetName (slot, defaultPresetName);
    for (int j = 0; j < ParamIds::numTracked; ++j)
        slotBaselines[slot][j] = defaults[j];
    slotHasBaseline[slot] = true;
    slotDirty[slot] = false;
    requestUiRefresh();
    return true;
}

// Copying a slot onto itself succeeds without doing anything. When the source is active, its blob
// is the live snapshot. The source metadata is read before the store.
bool GlimorTambriloAudioProcessor::copySlot (int from, int to)
{
    from = clampSlot (from);
    to = clampSlot (to);

    if (from == to)
        return true;

    juce::MemoryBlock blob;
    if (! getSlotBlob (from, blob))
        return false;

    std::vector<float> baseline;
    for (int j = 0; j < ParamIds::numTracked; ++j)
        baseline.push_back (slotBaselines[from][j].load());

    juce::String names[2];
    getSlotPresetNames (names[0], names[1]);
    const auto name = names[from].trim();
    const bool dirty = slotDirty[from].load();
    const bool hasBaseline = slotHasBaseline[from].load();

    if (! storeSlotBlob (to, blob))
        return false;

    setSlotMetadata (to, name.isEmpty() ? juce::String (defaultPresetName) : name, dirty, hasBaseline, baseline);
    return true;
}

// Baseline entries missing from the vector become 0. A slot can be dirty only when it has a
// baseline.
void GlimorTambriloAudioProcessor::setSlotMetadata (int slot, const juce::String& name, bool dirty, bool hasBaseline,
                                                    const std::vector<float>& baseline)
{
    slot = clampSlot (slot);
    setSlotPresetName (slot, name);

    for (int j = 0; j < ParamIds::numTracked; ++j)
        slotBaselines[slot][j] = (size_t) j < baseline.size() ? limitToUnit (baseline[(size_t) j]) : 0.0f;

    slotHasBaseline[slot] = hasBaseline;
    slotDirty[slot] = hasBaseline && dirty;
    requestUiRefresh();
}

// Names are trimmed, and an empty name becomes the default. Cleaning happens before the spin lock,
// so the lock is held only for the assignment.
void GlimorTambriloAudioProcessor::setSlotPresetName (int slot, const juce::String& name)
{
    const auto cleaned = presetNameOrDefault (name);
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    slotPresetNames[clampSlot (slot)] = cleaned;
}

void GlimorTambriloAudioProcessor::setSlotPresetNames (const juce::String& nameA, const juce::String& nameB)
{
    const auto cleanedA = presetNameOrDefault (nameA);
    const auto cleanedB = presetNameOrDefault (nameB);
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    slotPresetNames[0] = cleanedA;
    slotPresetNames[1] = cleanedB;
}

void GlimorTambriloAudioProcessor::getSlotPresetNames (juce::String& nameA, juce::String& nameB) const
{
    const juce::SpinLock::ScopedLockType lock (slotNameLock);
    nameA = slotPresetNames[0];
    nameB = slotPresetNames[1];
}

// The suppression deadline is only ever raised, never lowered. Example: a counter of 1000 sets it
// to 1200 unless it already lies later. Baselines are the live normalised values clamped to 0..1.
// Suppression is cleared once the baseline is complete.
void GlimorTambriloAudioProcessor::captureSlotBaseline (int slot)
{
    slot = clampSlot (slot);

    // Changes arriving on other threads while the baseline is read are ignored until it is complete.
    const auto deadline = juce::Time::getMillisecondCounter() + 200;
    for (auto current = slotChangeSuppressUntil.load(); current <= deadline;)
        if (slotChangeSuppressUntil.compare_exchange_weak (current, deadline))
            break;

    for (int j = 0; j < ParamIds::numTracked; ++j)
        slotBaselines[slot][j] = trackedParameters[j] != nullptr ? limitToUnit (trackedParameters[j]->getValue()) : 0.0f;

    slotHasBaseline[slot] = true;
    slotModifiedMask[slot] = 0;
    slotDirty[slot] = false;

    slotChangeSuppressUntil = 0;
    requestUiRefresh();
}

void GlimorTambriloAudioProcessor::ensureSlotBaseline (int slot)
{
    if (! slotHasBaseline[clampSlot (slot)].load())
        captureSlotBaseline (slot);
}

// A slot without a baseline is skipped. The UI refresh is requested only when the dirty flag
// actually flips.
void GlimorTambriloAudioProcessor::refreshSlotModified (int slot)
{
    slot = clampSlot (slot);
    if (! slotHasBaseline[slot].load())
        return;

    juce::uint32 bits = 0;
    for (int j = 0; j < ParamIds::numTracked; ++j)
        if (auto* parameter = trackedParameters[j])
            if (! valuesEqualFor (*parameter, trackedParameterIds[j], limitToUnit (parameter->getValue()), slotBaselines[slot][j].load()))
                bits |= 1u << j;

    slotModifiedMask[slot] = bits;
    if (slotDirty[slot].exchange (bits != 0) != (bits != 0))
        requestUiRefresh();
}

//==============================================================================
void GlimorTambriloAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // trackParameterChange updates the active slot's mask for this one parameter, unless tracking
    // is suspended, loading, suppressed, or the parameter is untracked.
    trackParameterChange (parameterID);

    // Always, also when tracking skipped the change: the message thread recomputes the mask in full.
    parametersChanged = true;
    poller.pending = true;
}

void GlimorTambriloAudioProcessor::trackParameterChange (const juce::String& parameterID) noexcept
{
    if (slotTrackingSuspended.load() || stateLoading.load())
        return;

    // Signed difference, so the check survives the millisecond counter wrapping.
    const auto suppressUntil = slotChangeSuppressUntil.load();
    // Example: a deadline of 100 with the counter at 4294967200 gives a difference of 196, which
    // is positive, so the change is still suppressed across the wrap.
    if (suppressUntil != 0 && (juce::int32) (suppressUntil - juce::Time::getMillisecondCounter()) > 0)
        return;

    // Linear search over the tracked ids; an untracked or missing parameter leaves the mask alone.
    int j = 0;
    while (j < ParamIds::numTracked && trackedParameterIds[j] != parameterID)
        ++j;

    if (j == ParamIds::numTracked || trackedParameters[j] == nullptr)
        return;

    const int slot = getActiveSlot();
    if (! slotHasBaseline[slot].load())
        return;

    const bool equal = valuesEqualFor (*trackedParameters[j], parameterID, limitToUnit (trackedParameters[j]->getValue()),
                                       slotBaselines[slot][j].load());
    const auto bit = 1u << j;

    // The compare-exchange loop changes only bit j, so concurrent updates to other bits are not
    // lost.
    auto mask = slotModifiedMask[slot].load();
    juce::uint32 next = 0;
    do
    {
        next = equal ? (mask & ~bit) : (mask | bit);
    } while (! slotModifiedMask[slot].compare_exchange_weak (mask, next));

    if (slotDirty[slot].exchange (next != 0) != (next != 0))
        requestUiRefresh();
}

//==============================================================================
void GlimorTambriloAudioProcessor::stripSlotTree (juce::ValueTree& tree)
{
    // Removes the slot-only properties and every bypass PARAM child.
    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);
    removeParamChildren (tree, ParamIds::bypassOn);
}

void GlimorTambriloAudioProcessor::removeParamChildren (juce::ValueTree& tree, const juce::String& id)
{
    // Iterating from the end means removing a child does not shift the children still to be
    // visited, so duplicates are all removed.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
            tree.removeChild (i, nullptr);
    }
}

// All existing copies in the target go first. Only the first match in the source is appended, and
// without a match the target is left with none and false is returned.
bool GlimorTambriloAudioProcessor::copyParamFromTree (const juce::ValueTree& source, juce::ValueTree& target, const juce::String& id)
{
    removeParamChildren (target, id);

    for (const auto& child : source)
    {
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
        {
            target.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }

    return false;
}

// Recurses into every child at every depth. Each known PARAM gets its default converted to real
// units and snapped to a legal value.
void GlimorTambriloAudioProcessor::setTreeToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (child.hasType (paramType))
        {
            if (auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString()))
            {
                const auto& range = parameter->getNormalisableRange();
                const auto value = range.snapToLegalValue (range.convertFrom0to1 (limitToUnit (parameter->getDefaultValue())));
                child.setProperty (valueProperty, (double) value, nullptr);
            }
        }

        setTreeToDefaults (child, parameters);
    }
}

// For an id with no parameter, an absolute tolerance of 0.000001 on the normalised values decides.
bool GlimorTambriloAudioProcessor::parameterValuesEqual (juce::AudioProcessorValueTreeState& parameters, const juce::String& id,
                                                         float a, float b)
{
    if (auto* parameter = parameters.getParameter (id))
        return valuesEqualFor (*parameter, id, a, b);

    return std::abs (a - b) <= 0.000001f;
}

// Examples: an HPF of 9.4 rounds to 9, so it is off (-1). An HPF of 9.5 rounds away from zero to
// 10, so it is on, and nearbyint gives 10. An LPF of 20000.5 rounds to 20001, so it is off. Any
// other parameter compares at two decimals, so 0.123 becomes 0.12. Every off value compares equal
// as -1.
double GlimorTambriloAudioProcessor::quantiseForCompare (const juce::String& id, double value)
{
    // Halves away from zero decide "off", as the filters themselves do; halves to even otherwise.
    if (id == ParamIds::hpfHz)
        return std::round (value) < 10.0 ? -1.0 : std::nearbyint (value);

    if (id == ParamIds::lpfHz)
        return std::round (value) > 20000.0 ? -1.0 : std::nearbyint (value);

    if (id == ParamIds::globalMix || id == ParamIds::limiterButton || id == ParamIds::filterButton
        || id == ParamIds::wetPolarity || id == ParamIds::channelMode)
        return std::nearbyint (value);

    return std::nearbyint (value * 100.0) / 100.0;
}
