/*
 * Drives the caption-to-value crossfade of the knob overlay. beginDrag shows the value at full
 * opacity, updateText refreshes it only while dragging, and endDrag starts the hold. tick then
 * moves holding to fadingOut and fadingOut to idle. valueAlpha is the one value paint reads: the
 * caption is drawn at 1 − valueAlpha and the value at valueAlpha.
 */
#include "SmallKnobTextOverlay.h"

#include "AnimationTime.h"
#include "UiFonts.h"

SmallKnobTextOverlay::SmallKnobTextOverlay()
{
    setOpaque (false);
    // Neither the overlay nor any child takes clicks, so drags reach whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

void SmallKnobTextOverlay::setKnob (juce::Slider* newKnob)
{
    knob = newKnob;
    repaint();
}

void SmallKnobTextOverlay::setCaption (const juce::String& newCaption)
{
    caption = newCaption;
    repaint();
}

void SmallKnobTextOverlay::setDisplayMode (int newMode)
{
    displayMode = newMode;
    repaint();
}

void SmallKnobTextOverlay::beginDrag()
{
    state = dragging;
    valueAlpha = 1.0f;
    // The text is captured at drag start so the first paint already shows the value.
    valueText = formatText();
    repaint();
}

void SmallKnobTextOverlay::updateText()
{
    // Outside a drag the captured text stays frozen, so value changes during the hold or fade
    // don't alter the text that is fading out.
    if (state != dragging)
        return;

    valueText = formatText();
    repaint();
}

void SmallKnobTextOverlay::endDrag (juce::uint32 nowMs)
{
    // An endDrag without a preceding beginDrag, or a second one, is ignored and cannot start a
    // hold from idle.
    if (state != dragging)
        return;

    holdStartMs = nowMs;
    state = holding;
    valueText = formatText();
    valueAlpha = 1.0f;
    repaint();
}

void SmallKnobTextOverlay::tick (juce::uint32 nowMs)
{
    if (state == holding)
    {
        // Until holdMs (1500 ms) has passed since endDrag, nothing changes and no repaint is
        // issued.
        if (vornak::ui::elapsedMs (nowMs, holdStartMs) < holdMs)
            return;

        // A late first tick starts the fade here rather than skipping part of it.
        fadeFromAlpha = valueAlpha;
        state = fadingOut;
        fadeStartMs = nowMs;
    }

    if (state == fadingOut)
    {
        const auto p = vornak::ui::progress (nowMs, fadeStartMs, fadeMs);
        // With p at 0.5 and fadeFromAlpha 1, valueAlpha is 0.5.
        valueAlpha = fadeFromAlpha * (1.0f - p);

        // At the end alpha snaps to exactly 0 and the state returns to idle, so later ticks do
        // nothing.
        if (p >= 1.0f)
        {
            state = idle;
            valueAlpha = 0.0f;
        }

        repaint();
    }
}

juce::String SmallKnobTextOverlay::formatText() const
{
    auto* slider = knob.getComponent();

    if (slider == nullptr)
        return {};

    const auto v = slider->getValue();

    // Mode 1 rounds to a whole percentage, so 42.6 becomes "43%".
    if (displayMode == 1)
        return juce::String (juce::roundToInt (v)) + "%";

    // The slider's own formatter wins. Its trimmed text "off" in any case becomes "OFF", text
    // already ending in hz is kept, and otherwise "hz" is appended, so "440" gives "440hz".
    if (slider->textFromValueFunction != nullptr)
    {
        const auto text = slider->textFromValueFunction (v).trim();

        if (text.equalsIgnoreCase ("off"))
            return "OFF";

        if (text.endsWithIgnoreCase ("hz"))
            return text;

        return text + "hz";
    }

    return juce::String (juce::roundToInt (v)) + "hz";
}

void SmallKnobTextOverlay::paint (juce::Graphics& g)
{
    UiFonts::preloadTypefaces();
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (UiFonts::bodyFont (16.0f)));

    // The two opacities always sum to 1, so at valueAlpha 0.3 the caption shows at 0.7 and the
    // value at 0.3.
    const auto captionOpacity = juce::jlimit (0.0f, 1.0f, 1.0f - valueAlpha);
    const auto valueOpacity = juce::jlimit (0.0f, 1.0f, valueAlpha);
    const auto area = getLocalBounds();

    if (captionOpacity > 0.001f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (captionOpacity);
        g.drawText (caption, area, juce::Justification::centred, false);
    }

    if (valueOpacity > 0.001f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (valueOpacity);
        // An empty captured text falls back to formatting the knob's current value.
        g.drawText (valueText.isNotEmpty() ? valueText : formatText(), area, juce::Justification::centred, false);
    }
}

void SmallKnobTextOverlay::resetToCaption()
{
    // This also ends a drag in progress, so updateText and endDrag do nothing until the next
    // beginDrag.
    state = idle;
    valueAlpha = 0.0f;
    repaint();
}
