#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The store behind "Copy state" and "Paste state": one for the whole process, shared by every
// editor of the module, so a setting can be carried from one instance to another. Its lock is
// held only while the contents are copied in or out.
struct StateClipboard
{
    struct Contents
    {
        juce::MemoryBlock blob;
        juce::String presetName;
        bool dirty = false;
        bool hasBaseline = false;
        std::vector<float> baseline;
    };

    Contents read() const
    {
        const juce::ScopedLock sl (lock);
        return contents;
    }

    void write (Contents newContents)
    {
        const juce::ScopedLock sl (lock);
        contents = std::move (newContents);
    }

private:
    juce::CriticalSection lock;
    Contents contents;
};

StateClipboard& getStateClipboard();
