#include "ModalTransitionHost.h"

namespace vornak::ui
{
ModalTransitionHost::ModalTransitionHost()
    : container (std::make_unique<juce::Component>())
{
    setOpaque (false);
    // Nothing under the dialog takes a click; a click does not pull the focus here, but
    // the host can be given it, so keys reach it.
    setInterceptsMouseClicks (true, true);
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (true);

    container->setVisible (true);
    addChildComponent (*container);
    container->setAlpha (0.0f);
}

ModalTransitionHost::~ModalTransitionHost()
{
    stopTimer();
    setLookAndFeel (nullptr);
    container.reset();
}

void ModalTransitionHost::takeOverBackdrop (juce::Component& parent)
{
    // Every host that still draws hands over; normally there is at most one.
    for (auto* child : parent.getChildren())
    {
        auto* other = dynamic_cast<ModalTransitionHost*> (child);

        if (other == nullptr || other == this || ! other->drawsBackdrop)
            continue;

        startBackdrop = other->backdropLevel;
        other->drawsBackdrop = false;
        other->repaint();
    }

    backdropLevel = startBackdrop;
}

void ModalTransitionHost::startOpen()
{
    opening = true;
    animationStartMs = clock.now();
    startTimer (frameIntervalMs);
}

bool ModalTransitionHost::hasFinishedOpening() const
{
    return opening && ! closing && clock.now() - animationStartMs >= fadeMs;
}

void ModalTransitionHost::startClose (std::function<void()> newOnClosed)
{
    if (closing)
        return;

    closing = true;
    onClosed = std::move (newOnClosed);
    closeStartAlpha = container != nullptr ? container->getAlpha() : 0.0f;
    startBackdrop = backdropLevel;

    if (drawsBackdrop)
    {
        if (auto* parent = getParentComponent())
        {
            for (int i = parent->getNumChildComponents(); --i >= 0;)
            {
                auto* other = dynamic_cast<ModalTransitionHost*> (parent->getChildComponent (i));

                if (other == nullptr || other == this || other->closing)
                    continue;

                // A host still fading in rises from here; an open one just keeps this level.
                other->drawsBackdrop = true;
                other->backdropLevel = backdropLevel;
                other->startBackdrop = backdropLevel;
                drawsBackdrop = false;
                other->repaint();
                break;
            }
        }
    }

    if (container != nullptr)
        container->setEnabled (false);

    animationStartMs = clock.now();
    startTimer (frameIntervalMs);
}

void ModalTransitionHost::paint (juce::Graphics& g)
{
    if (! drawsBackdrop)
        return;

    const auto alpha = juce::jlimit (0, 255, juce::roundToInt (backdropLevel * backdropOpacity * 255.0f));
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) alpha));
}

void ModalTransitionHost::timerCallback()
{
    const auto p = juce::jlimit (0.0, 1.0, (clock.now() - animationStartMs) / fadeMs);
    const auto s = smoothstep ((float) p);

    if (container != nullptr)
        container->setAlpha (closing ? (1.0f - s) * closeStartAlpha : s);

    backdropLevel = closing ? (1.0f - s) * startBackdrop : startBackdrop + (1.0f - startBackdrop) * s;
    repaint();

    if (p < 1.0)
        return;

    stopTimer();

    if (closing)
    {
        // The callback may delete this host: nothing of it is touched afterwards.
        auto callback = std::move (onClosed);
        onClosed = nullptr;

        if (callback)
            callback();
    }
}
} // namespace vornak::ui
