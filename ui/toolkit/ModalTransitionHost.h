#pragma once

#include "AnimationTime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vornak::ui
{
// A full-size layer over the editor that darkens everything beneath it with a black
// backdrop and fades what it holds in and out. Stacked hosts hand the backdrop on, so only
// one of them draws it at a time and stacking or closing never makes the darkening flash.
// Message thread only.
class ModalTransitionHost : public juce::Component,
                            public juce::Timer
{
public:
    static constexpr double fadeMs = 250.0;
    static constexpr int frameIntervalMs = 16;
    // Opacity of the backdrop at full level.
    static constexpr float backdropOpacity = 0.55f;

    ModalTransitionHost();
    ~ModalTransitionHost() override;

    // What fades: the host's only child at first; dialog contents go in here.
    juce::Component& getContainer() noexcept { return *container; }
    const juce::Component& getContainer() const noexcept { return *container; }

    // Takes the backdrop from every other host among the parent's children that draws it:
    // this host starts from their level and they stop drawing. Call once the host has joined
    // the parent, before startOpen.
    void takeOverBackdrop (juce::Component& parent);

    // Starts the 250 ms fade-in: the container from transparent to opaque, the backdrop
    // from its start level to full.
    void startOpen();

    // Starts the 250 ms fade-out from wherever the fades are; onClosed runs when it ends and
    // may delete the host. A second call while closing drops its callback uncalled. The
    // backdrop goes to the topmost other host still open, which keeps it at the current level.
    void startClose (std::function<void()> onClosed);

    // True once the fade-in has run its full time and the host is not closing: before that
    // the dialog is not taking confirmations from the keyboard.
    bool hasFinishedOpening() const;

    bool isClosing() const noexcept { return closing; }
    bool isDrawingBackdrop() const noexcept { return drawsBackdrop; }
    float getBackdropLevel() const noexcept { return backdropLevel; }
    float getStartBackdrop() const noexcept { return startBackdrop; }

    // Tests hand the host their own clock; it otherwise reads the high-resolution counter.
    void setClock (HiResMillisecondClock::Source source) { clock.setSource (std::move (source)); }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    std::unique_ptr<juce::Component> container;
    std::function<void()> onClosed;
    double animationStartMs = 0.0;
    float closeStartAlpha = 0.0f;
    float startBackdrop = 0.0f;
    float backdropLevel = 0.0f;
    bool closing = false;
    bool drawsBackdrop = true;
    bool opening = false;

    HiResMillisecondClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalTransitionHost)
};
} // namespace vornak::ui
