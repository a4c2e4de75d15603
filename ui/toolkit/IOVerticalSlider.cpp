/*
 * Draws a gain fader from static layout helpers. The same helpers serve paint, hitTest and the
 * look-and-feel's slider layout, so drawing, clicks and drag mapping agree. tick() advances two
 * animations: the hover swell of the thumb, and the readout. The readout moves from Dragging (set
 * on press and drag) to Holding on release. After 1.5 s it moves to ValueFading, where the value
 * fades out, and then to CaptionFading, where the caption fades in, before returning to Idle.
 * Mouse handlers choose normal or Shift-fine drag sensitivity and keep the hover target in step
 * with pointer and drag.
 */
#include "IOVerticalSlider.h"

#include "UiFonts.h"

//==============================================================================
bool IOVerticalSlider::Geometry::hits (int x, int y) const noexcept
{
    // Accepts the 60-pixel column only, extended by the thumb radius above and below the track, so
    // a thumb at either end stays clickable.
    return x >= columnX && x < columnX + columnWidth
        && y >= trackTop - thumbRadius && y < trackTop + trackHeight + thumbRadius;
}

int IOVerticalSlider::thumbRadiusFor (int thumbSize) noexcept
{
    // Example: thumb size 16 gives round(12) + 2 = 14.
    return juce::jmax (2, juce::roundToInt (0.75 * thumbSize) + 2);
}

IOVerticalSlider::Geometry IOVerticalSlider::computeGeometry (int width, int height, int thumbSize) noexcept
{
    Geometry g;
    g.columnX = (width - columnWidth) / 2;
    g.textZoneHeight = juce::jmin (height, textZone);
    g.spaceAbove = height - g.textZoneHeight;
    g.thumbRadius = thumbRadiusFor (thumbSize);
    // Example: width 100, height 400, thumb 16 gives columnX 20, spaceAbove 340, trackTop 30, a
    // bottom reserve of 32 and a track height of 278. Each reserve is clamped to the space left,
    // so the track height never goes negative.
    g.trackTop = juce::jmin (g.spaceAbove, g.thumbRadius + 16);
    const auto bottomReserve = juce::jmin (g.spaceAbove - g.trackTop, juce::jmax (g.thumbRadius, thumbSize) + 16);
    g.trackHeight = g.spaceAbove - g.trackTop - bottomReserve;
    return g;
}

IOVerticalSlider::Thumb IOVerticalSlider::computeThumb (const Geometry& geometry, int thumbSize, double proportion,
                                                        float hoverLevel) noexcept
{
    const auto p = (float) juce::jlimit (0.0, 1.0, proportion);
    const auto trackHeight = (float) geometry.trackHeight;

    Thumb thumb;
    thumb.diameter = 1.5f * (float) thumbSize + 8.0f * hoverLevel;
    thumb.centreX = (float) geometry.columnX + (float) columnWidth / 2.0f;
    // Proportion 0 puts the thumb at the track bottom and 1 at the top. Example with the track
    // above and no hover: p 0.5 gives a diameter of 24, centreY 169 and top 157.
    thumb.centreY = (float) geometry.trackTop + trackHeight - p * trackHeight;
    thumb.top = thumb.centreY - thumb.diameter / 2.0f;
    return thumb;
}

juce::Rectangle<int> IOVerticalSlider::textBox (int width, int height, int thumbSize) noexcept
{
    const auto zone = juce::jmin (height, textZone);
    const auto spaceAbove = height - zone;
    // Example: 100x400 with thumb 16 gives an 80x60 box at (10, 308). When height is below
    // textZone, (zone - textZone)/2 turns negative and lifts the box.
    return { (width - 80) / 2, spaceAbove - 16 + (zone - textZone) / 2 - thumbSize, 80, 60 };
}

juce::String IOVerticalSlider::stripNegativeZero (const juce::String& text)
{
    // Only text starting with "-0" can be a negative zero.
    if (text.length() < 2 || text[0] != '-' || text[1] != '0')
        return text;

    for (auto i = 1; i < text.length(); ++i)
    {
        const auto c = text[i];

        if (c == '.' || c == ',')
            continue;

        // The first character that is not a digit ends the number, so any unit after it is not
        // examined.
        if (! juce::CharacterFunctions::isDigit (c))
            break;

        if (c != '0')
            return text;
    }

    // Every digit was zero, so only the sign is dropped: "-0.00 dB" gives "0.00 dB", while "-0.5"
    // was returned unchanged above.
    return text.substring (1);
}

//==============================================================================
int IOVerticalSlider::IoInteractionLnf::getSliderThumbRadius (juce::Slider& slider)
{
    if (auto* fader = dynamic_cast<IOVerticalSlider*> (&slider))
        return thumbRadiusFor (fader->getThumbSize());

    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

juce::Slider::SliderLayout IOVerticalSlider::IoInteractionLnf::getSliderLayout (juce::Slider& slider)
{
    if (auto* fader = dynamic_cast<IOVerticalSlider*> (&slider))
    {
        juce::Slider::SliderLayout layout;
        // The slider base maps drags onto these bounds, which are the same track that paint draws
        // on.
        layout.sliderBounds = fader->currentGeometry().sliderBounds();
        return layout;
    }

    return juce::LookAndFeel_V4::getSliderLayout (slider);
}

//==============================================================================
IOVerticalSlider::IOVerticalSlider (const juce::String& captionText)
    : caption (captionText)
{
    setLookAndFeel (&interactionLnf);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Set to false, so clicks on the fader do not take keyboard focus.
    setWantsKeyboardFocus (false);
    // Dragging through normalDragPixels (500) covers the whole range; Shift switches to
    // fineDragPixels (4000).
    setMouseDragSensitivity (normalDragPixels);
    // Every drag is relative: a click alone never moves the gain.
    setSliderSnapsToMousePosition (false);
    // The thumb and the readout text both depend on the value.
    onValueChange = [this] { repaint(); };
}

IOVerticalSlider::~IOVerticalSlider()
{
    // The look-and-feel is a member and dies before the slider base lets go of it.
    setLookAndFeel (nullptr);
}

void IOVerticalSlider::setThumbSize()
{
    // Always resets to 16, then lays out again so the slider base picks up the new track bounds.
    thumbSize = 16;
    resized();
    repaint();
}

double IOVerticalSlider::linearProportion (double value, double minimum, double maximum) noexcept
{
    // An empty or reversed range gives 0; the negated comparison also covers NaN bounds.
    if (! (maximum > minimum))
        return 0.0;

    return juce::jlimit (0.0, 1.0, (value - minimum) / (maximum - minimum));
}

juce::String IOVerticalSlider::getDisplayedText()
{
    if (readoutVisible)
        return stripNegativeZero (getTextFromValue (getValue()));

    return caption;
}

//==============================================================================
void IOVerticalSlider::animateHoverTowards (float target)
{
    // A repeat request for the same target does not restart the fade.
    if (juce::exactlyEqual (target, hoverTarget))
        return;

    const auto now = clock.now();
    // Brings hoverLevel up to date first, so the new fade starts from the current swell rather
    // than jumping.
    advanceHover (now);
    hoverFrom = hoverLevel;
    hoverStartMs = now;
    hoverTarget = target;
    hoverAnimating = true;
}

void IOVerticalSlider::setHoverTarget (bool hovered)
{
    animateHoverTowards (hovered && isEnabled() ? 1.0f : 0.0f);
}

void IOVerticalSlider::advanceHover (juce::uint32 nowMs)
{
    if (! hoverAnimating)
        return;

    vornak::ui::advanceHoverFade (nowMs, hoverStartMs, hoverFrom, hoverTarget, hoverLevel, hoverAnimating);
    // Repaints on every call while a hover fade is running.
    repaint();
}

void IOVerticalSlider::tick (juce::uint32 nowMs)
{
    advanceHover (nowMs);

    switch (readoutState)
    {
        case readoutHolding:
            // After 1.5 s of holding, the value starts fading out.
            if (vornak::ui::elapsedMs (nowMs, readoutStartMs) >= readoutHoldMs)
            {
                readoutState = readoutValueFading;
                readoutStartMs = nowMs;
            }
            break;

        case readoutValueFading:
        {
            const auto q = vornak::ui::progress (nowMs, readoutStartMs, fadeMs);
            readoutAlpha = 1.0f - q;

            if (q >= 1.0f)
            {
                // At full fade, getDisplayedText switches to the caption, which then fades back in
                // over fadeMs.
                readoutVisible = false;
                readoutState = readoutCaptionFading;
                readoutStartMs = nowMs;
            }

            repaint();
            break;
        }

        case readoutCaptionFading:
        {
            const auto q = vornak::ui::progress (nowMs, readoutStartMs, fadeMs);
            readoutAlpha = q;
            repaint();

            if (q >= 1.0f)
                readoutState = readoutIdle;

            break;
        }

        default:
            break;
    }
}

void IOVerticalSlider::showReadoutWhileDragging()
{
    // Cuts short any hold or fade in progress, showing the value fully opaque again.
    readoutVisible = true;
    readoutAlpha = 1.0f;
    readoutState = readoutDragging;
    repaint();
}

//==============================================================================
void IOVerticalSlider::mouseEnter (const juce::MouseEvent& event)
{
    juce::Slider::mouseEnter (event);
    setHoverTarget (true);
}

void IOVerticalSlider::mouseExit (const juce::MouseEvent& event)
{
    juce::Slider::mouseExit (event);

    // Leaving mid-drag keeps the swollen thumb until the button comes up.
    if (! dragging)
        animateHoverTowards (0.0f);
}

void IOVerticalSlider::mouseDown (const juce::MouseEvent& event)
{
    dragging = true;
    setHoverTarget (true);
    // Set before the base handles the press, so the drag starts at the right scale.
    setMouseDragSensitivity (event.mods.isShiftDown() ? fineDragPixels : normalDragPixels);
    juce::Slider::mouseDown (event);
    showReadoutWhileDragging();
}

void IOVerticalSlider::mouseDrag (const juce::MouseEvent& event)
{
    // Read again on each drag, so pressing or releasing Shift mid-drag changes the scale at once.
    setMouseDragSensitivity (event.mods.isShiftDown() ? fineDragPixels : normalDragPixels);

    if (isEnabled())
        juce::Slider::mouseDrag (event);

    showReadoutWhileDragging();
}

void IOVerticalSlider::mouseUp (const juce::MouseEvent& event)
{
    juce::Slider::mouseUp (event);
    dragging = false;
    // The swell stays only if the pointer is still over the fader or a child of it.
    setHoverTarget (isMouseOver (true));
    // Starts the 1.5 s hold that tick() counts from.
    readoutState = readoutHolding;
    readoutStartMs = clock.now();
}

bool IOVerticalSlider::hitTest (int x, int y)
{
    // Clicks outside the column and track fall through to whatever lies beneath.
    return currentGeometry().hits (x, y);
}

void IOVerticalSlider::enablementChanged()
{
    repaint();
    juce::Slider::enablementChanged();

    // Disabling mid-drag ends the drag state and shrinks the thumb.
    if (! isEnabled())
    {
        dragging = false;
        animateHoverTowards (0.0f);
    }
}

void IOVerticalSlider::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto geometry = currentGeometry();
    const auto thumb = computeThumb (geometry, thumbSize, getLinearProportion(), hoverLevel);

    const auto shadowWidth = 1.35f * thumb.diameter;
    const auto shadowHeight = 0.45f * thumb.diameter;
    const auto shadowX = thumb.centreX - shadowWidth / 2.0f;
    // The shadow is split at the thumb's centre: a faint half above the thumb and a darker half
    // below it.
    const auto splitY = juce::roundToInt (thumb.centreY);

    auto fillShadow = [&] (juce::Rectangle<int> clip, float top, juce::uint8 topAlpha)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (clip);
        const auto ellipse = juce::Rectangle<float> (shadowX, top, shadowWidth, shadowHeight);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (topAlpha), ellipse.getY(),
                                                           juce::Colours::transparentBlack, ellipse.getBottom()));
        g.fillEllipse (ellipse);
    };

    fillShadow ({ 0, 0, w, splitY }, thumb.top - 0.8f * shadowHeight, 0x0D);
    fillShadow ({ 0, splitY, w, h - splitY }, thumb.top + thumb.diameter - 0.2f * shadowHeight, 0x66);

    g.setColour (juce::Colours::white);
    g.fillEllipse (thumb.centreX - thumb.diameter / 2.0f, thumb.top, thumb.diameter, thumb.diameter);

    // readoutAlpha drives whichever text is shown, the value or the caption.
    const auto alpha = juce::jlimit (0.0f, 1.0f, readoutAlpha);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (255.0f * alpha)));
    g.setFont (juce::Font (UiFonts::bodyFont (18.0f)));
    g.drawText (getDisplayedText(), textBox (w, h, thumbSize), juce::Justification::centred, false);
}
