#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The store behind "Copy state" and "Paste state": one for the whole process, shared by every
// editor of the module, so a setting can be carried from one instance to another. Its lock is
// held only while fields are copied in or out.
struct StateClipboard
{
    juce::CriticalSection lock;
    juce::MemoryBlock blob;
    juce::String presetName;
    bool dirty = false;
    bool hasBaseline = false;
    std::vector<float> baseline;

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
        return { blob, presetName, dirty, hasBaseline, baseline };
    }

    void write (Contents contents)
    {
        const juce::ScopedLock sl (lock);
        blob = std::move (contents.blob);
        presetName = std::move (contents.presetName);
        dirty = contents.dirty;
        hasBaseline = contents.hasBaseline;
        baseline = std::move (contents.baseline);
    }
};

StateClipboard& getStateClipboard();
