#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornak::ui
{
// The mouse buttons and modifier keys held at this moment, read from the system rather
// than from the event being handled.
struct LiveInput
{
    bool leftButton = false;
    bool rightButton = false;
    bool middleButton = false;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool windowsKey = false;
    bool returnKey = false;
};

// Where the live state comes from: the system, or a stand-in under test.
class LiveInputState
{
public:
    virtual ~LiveInputState() = default;
    virtual LiveInput read() const = 0;
};

// The framework's realtime modifier query. It has no flag for the Windows key, so that key
// always reads as up here.
class SystemLiveInputState final : public LiveInputState
{
public:
    LiveInput read() const override;
};

// The source in use: the system's, unless a scoped override is in place. Message thread only.
LiveInputState& getLiveInputState();

// Puts another source in place for its lifetime (tests drive gestures through this).
class ScopedLiveInputStateOverride
{
public:
    explicit ScopedLiveInputStateOverride (LiveInputState& replacement);
    ~ScopedLiveInputStateOverride();

private:
    LiveInputState* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedLiveInputStateOverride)
    JUCE_DECLARE_NON_MOVEABLE (ScopedLiveInputStateOverride)
};
} // namespace vornak::ui
