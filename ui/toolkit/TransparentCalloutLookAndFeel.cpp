/*
 * Strips call-out boxes down to their content: no background or arrow is painted and the border is
 * zero. One shared instance is handed out through a weak-pointer cache guarded by a spin lock.
 */
#include "TransparentCalloutLookAndFeel.h"

// Drawing nothing leaves the box fully see-through.
void TransparentCalloutLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&,
                                                              const juce::Path&, juce::Image&)
{
}

int TransparentCalloutLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    // A zero border lets the content reach the box's edges.
    return 0;
}

std::shared_ptr<TransparentCalloutLookAndFeel> TransparentCalloutLookAndFeel::getSharedInstance()
{
    struct Cache
    {
        juce::SpinLock lock;
        std::weak_ptr<TransparentCalloutLookAndFeel> instance;
    };

    static Cache cache;

    // Holding the lock makes the check and the creation one step, so two threads cannot each build
    // an instance.
    const juce::SpinLock::ScopedLockType lock (cache.lock);

    if (auto existing = cache.instance.lock())
        return existing;

    // Not make_shared: the cache's weak pointer must not keep the object's memory alive.
    std::shared_ptr<TransparentCalloutLookAndFeel> created (new TransparentCalloutLookAndFeel());
    cache.instance = created;
    return created;
}
