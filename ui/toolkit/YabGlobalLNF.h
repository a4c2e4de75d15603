#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base look-and-feel of the plug-in: its one job is to map fonts that carry only a
// name to the embedded typefaces. The dialog and call-out look-and-feels derive from it.
class YabGlobalLNF : public juce::LookAndFeel_V4
{
public:
    YabGlobalLNF() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    // The framework resolves a font without a typeface through the *default* look-and-feel
    // only, whatever look-and-feel the drawing component uses. While at least one of these
    // lives, a YabGlobalLNF is that default, so every framework-drawn text uses the embedded
    // faces; the last one to go restores the previous default. Meant for the message thread
    // (other threads take the message manager lock).
    class ScopedDefault
    {
    public:
        ScopedDefault();
        ~ScopedDefault();

        // True while a YabGlobalLNF installed by a ScopedDefault is the default look-and-feel.
        static bool isInstalled();

        JUCE_DECLARE_NON_COPYABLE (ScopedDefault)
        JUCE_DECLARE_NON_MOVEABLE (ScopedDefault)
    };
};
