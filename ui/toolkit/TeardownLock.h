#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace vornak::ui
{
// The message-manager lock for this thread, taken only where it is needed: nothing on the
// message thread, on a thread that holds the lock already (the framework's lock taken a
// second time there is never released) or without a message manager.
inline std::unique_ptr<juce::MessageManagerLock> lockMessageManagerIfNeeded()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // The framework counts the message thread as holding the lock.
    if (mm == nullptr || mm->currentThreadHasLockedMessageManager())
        return {};

    return std::make_unique<juce::MessageManagerLock>();
}

// Hosts may delete an editor on a thread other than the message thread. A component class
// that can be deleted that way names this as its first base and calls acquire() first thing
// in its destructor: the message-manager lock is then taken when needed and, since the first
// base goes last, held until every member and every other base has been destroyed too.
class TeardownLock
{
public:
    // True when this thread may touch components: it is the message thread or holds the lock
    // (taken here when it is neither). False without a message manager, or when the lock
    // could not be gained because the message manager is going away.
    bool acquire()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm == nullptr)
            return false;

        lock = lockMessageManagerIfNeeded();

        return mm->currentThreadHasLockedMessageManager();
    }

    bool holdsLock() const noexcept { return lock != nullptr && lock->lockWasGained(); }

protected:
    TeardownLock() = default;
    ~TeardownLock() = default;

private:
    std::unique_ptr<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (TeardownLock)
    JUCE_DECLARE_NON_MOVEABLE (TeardownLock)
};
} // namespace vornak::ui
