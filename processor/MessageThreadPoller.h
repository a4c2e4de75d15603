#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace vornak::rt
{
// Carries work flagged on any thread (the audio thread included) to the message
// thread: setting the flag is one atomic store, and the timer does the rest.
class MessageThreadPoller : public juce::Timer
{
public:
    std::function<void()> callback;
    std::atomic<bool> pending { false };

    void timerCallback() override
    {
        if (pending.exchange (false))
            callback();
    }
};
} // namespace vornak::rt
