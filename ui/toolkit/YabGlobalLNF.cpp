#include "YabGlobalLNF.h"

#include "TeardownLock.h"
#include "UiFonts.h"

juce::Typeface::Ptr YabGlobalLNF::getTypefaceForFont (const juce::Font& font)
{
    if (auto typeface = UiFonts::matchTypeface (font))
        return typeface;

    return UiFonts::montserratMediumTypeface();
}

//==============================================================================
namespace
{
struct DefaultInstallation
{
    int holders = 0;
    std::unique_ptr<YabGlobalLNF> lookAndFeel;
    juce::WeakReference<juce::LookAndFeel> previous;
};

DefaultInstallation& getDefaultInstallation()
{
    static DefaultInstallation installation;
    return installation;
}

template <typename Fn>
void runLockedToMessageThread (Fn&& fn)
{
    // On a thread that holds the lock already (an editor's destructor on a host's thread) it
    // runs as it is.
    const auto lock = vornak::ui::lockMessageManagerIfNeeded();
    fn();
}
} // namespace

YabGlobalLNF::ScopedDefault::ScopedDefault()
{
    runLockedToMessageThread ([]
    {
        auto& installation = getDefaultInstallation();

        if (installation.holders++ > 0)
            return;

        installation.previous = &juce::LookAndFeel::getDefaultLookAndFeel();
        installation.lookAndFeel = std::make_unique<YabGlobalLNF>();
        juce::LookAndFeel::setDefaultLookAndFeel (installation.lookAndFeel.get());

        // Faces resolved before now sit in the framework's typeface cache under their names.
        juce::Typeface::clearTypefaceCache();
    });
}

YabGlobalLNF::ScopedDefault::~ScopedDefault()
{
    runLockedToMessageThread ([]
    {
        auto& installation = getDefaultInstallation();

        if (--installation.holders > 0)
            return;

        // Someone may have installed a default of their own since; leave theirs in place.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == installation.lookAndFeel.get())
            juce::LookAndFeel::setDefaultLookAndFeel (installation.previous.get());

        installation.lookAndFeel.reset();
        installation.previous = nullptr;
        juce::Typeface::clearTypefaceCache();
    });
}

bool YabGlobalLNF::ScopedDefault::isInstalled()
{
    const auto& installation = getDefaultInstallation();
    return installation.lookAndFeel != nullptr
        && &juce::LookAndFeel::getDefaultLookAndFeel() == installation.lookAndFeel.get();
}
