/*
 * Reads and writes the shortcut flag file and keeps a process-wide registry of editor
 * subscriptions. readEnabledFlag accepts only an exact two-byte file, and writeEnabledFlag writes
 * through a temporary and updates the state bits. notifyOthers walks the registry, so every other
 * subscription with the same product and wrapper type takes the new value and runs its callback.
 * Subscriptions join in subscribe and leave in unsubscribe or their destructor.
 */
#include "UiShortcuts.h"

#include "VendorSettingsFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace yabUiShortcuts
{
juce::File getSettingsFile (const juce::String& productName)
{
    // The file is "Rescale-<productName>-Shortcuts" with the suffix pref, in the vendor's folder.
    return vornak::ui::getVendorSettingsFile (vornak::ui::makeVendorSettingsOptions ("Rescale-" + productName + "-Shortcuts", "pref"));
}

bool readEnabledFlag (State& state, const juce::String& productName)
{
    juce::FileInputStream in (getSettingsFile (productName));
    if (! in.openedOk())
        return false;

    char bytes[3] {};
    // Asking for three bytes and requiring exactly two rejects longer files; "1\n\n" reads three
    // and fails. The second byte must be a newline and the first 0 or 1.
    if (in.read (bytes, 3) != 2 || bytes[1] != '\n' || (bytes[0] != '0' && bytes[0] != '1'))
        return false;

    // "1\n" gives state 3 and "0\n" gives 2; on any failure above, the state is left untouched.
    state = fromFileBit | (bytes[0] == '1' ? enabledBit : 0u);
    return true;
}

namespace
{
bool writeFlagFile (const juce::File& file, bool enabled)
{
    // This also succeeds when the folder already exists.
    if (! file.getParentDirectory().createDirectory())
        return false;

    // A partly written temporary never replaces the target; the temporary goes in every case.
    juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        if (! out.openedOk())
            return false;

        // Exactly two bytes, the only form readEnabledFlag accepts.
        if (! out.write (enabled ? "1\n" : "0\n", 2))
            return false;

        // The flush and status check come before the move, so a failed write never replaces the
        // target.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

bool writeEnabledFlag (State& state, const juce::File& file, bool enabled)
{
    const auto written = writeFlagFile (file, enabled);

    // The user's choice holds for this instance either way, but only a value that the
    // file really holds may keep a restored host state from overriding it.
    const auto pinned = written ? fromFileBit : (state.load() & fromFileBit);
    // A failed write with state 0 and enabled true gives 1; from state 2 it gives 3.
    state = pinned | (enabled ? enabledBit : 0u);
    return written;
}

//==============================================================================
Subscription::~Subscription()
{
    unsubscribe();
}

void Subscription::subscribe (State* owner, const juce::String& product, int wrapper, std::function<void()> callback)
{
    // Leaving any earlier registration first keeps one object in the registry at most once.
    unsubscribe();

    if (wrapper == juce::AudioProcessor::wrapperType_Standalone || owner == nullptr)
        return;

    jassert (callback != nullptr);

    ownerState = owner;
    productName = product;
    wrapperType = wrapper;
    onChanged = std::move (callback);
    getRegistry().add (this);
}

void Subscription::unsubscribe()
{
    // A second call, as from the destructor after a manual unsubscribe, does nothing.
    if (ownerState == nullptr)
        return;

    getRegistry().remove (this);
    ownerState = nullptr;
    onChanged = nullptr;
}

juce::ListenerList<Subscription>& getRegistry()
{
    static juce::ListenerList<Subscription> registry;
    return registry;
}

void notifyOthers (State* sender, const juce::String& productName, int wrapperType, bool enabled)
{
    getRegistry().call ([&] (Subscription& s)
    {
        // The sender is matched by State pointer, so every subscription sharing the sender's State
        // is skipped too.
        if (s.ownerState == sender || s.productName != productName || s.wrapperType != wrapperType)
            return;

        *s.ownerState = fromFileBit | (enabled ? enabledBit : 0u);

        // A copy: the callback may close the editor that owns this subscription.
        if (auto callback = s.onChanged)
            callback();
    });
}
} // namespace yabUiShortcuts
