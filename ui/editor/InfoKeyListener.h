#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GlimorTambriloAudioProcessorEditor;

// The editor's keyboard shortcuts: single letters and Shift + arrows, turned into editor
// commands. Keys typed into a text field, keys while a dialog is up and keys while the
// shortcuts are switched off are left alone.
class InfoKeyListener : public juce::KeyListener
{
public:
    explicit InfoKeyListener (GlimorTambriloAudioProcessorEditor& editor);

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    // The command a key stands for, or 0: letters in either case, Shift + left or right.
    static int commandForKey (const juce::KeyPress& key);

private:
    juce::Component::SafePointer<GlimorTambriloAudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoKeyListener)
};
