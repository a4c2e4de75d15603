#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>

// The per-user keyboard-shortcut switch: a two-byte flag file beside the interface-size
// settings, and a registry through which every open editor of the same product and
// plug-in format follows a change at once. Message thread only.
namespace yabUiShortcuts
{
// The processor's uiShortcutsState: bit 0 shortcuts enabled, bit 1 the value comes from
// (or has been written to) the flag file, after which host state no longer overrides it.
using State = std::atomic<juce::uint32>;

constexpr juce::uint32 enabledBit = 1;
constexpr juce::uint32 fromFileBit = 2;

inline bool isEnabled (const State& state) noexcept { return (state.load() & enabledBit) != 0; }

juce::File getSettingsFile (const juce::String& productName);

// Only the exact contents "1\n" and "0\n" count; anything else is as if there were no file.
// Returns true and sets the state to 2 or 3 when the file held a valid flag.
bool readEnabledFlag (State& state, const juce::String& productName);

// Switches bit 0 and writes the flag through a temporary file moved over the target.
// Bit 1 is set only when the file now holds the value; on failure it stays as it was.
bool writeEnabledFlag (State& state, const juce::File& file, bool enabled);

// One open editor's entry in the registry; unregisters itself when destroyed.
class Subscription
{
public:
    Subscription() = default;
    ~Subscription();

    // The Standalone wrapper neither listens nor tells, so nothing is registered for it.
    void subscribe (State* owner, const juce::String& productName, int wrapperType, std::function<void()> onChanged);
    void unsubscribe();

    bool isSubscribed() const noexcept { return ownerState != nullptr; }

    State* ownerState = nullptr;
    juce::String productName;
    int wrapperType = 0;
    std::function<void()> onChanged;

    JUCE_DECLARE_NON_COPYABLE (Subscription)
    JUCE_DECLARE_NON_MOVEABLE (Subscription)
};

juce::ListenerList<Subscription>& getRegistry();

// Tells every other registered editor of the same product and format; the sender is skipped.
void notifyOthers (State* sender, const juce::String& productName, int wrapperType, bool enabled);
} // namespace yabUiShortcuts
