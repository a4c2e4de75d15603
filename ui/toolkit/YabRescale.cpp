/*
 * Shows a content component of fixed design size at one of the percentages in scaleTable, picking
 * the largest entry at or below the wanted one that fits the display, and asks the host for the
 * matching window size through a callback. A timer then checks what size the host really applied.
 * A request counts only after two ticks in a row, or is dropped after a timeout, and only a
 * confirmed size chosen from the menu is written to the per-product settings file. A corner
 * ResizeButton opens a modal CallOutBox menu of Row buttons that fades in and out. Editor wraps
 * the Surface as the plug-in editor and forwards editor queries and the host context to the
 * content when it is an editor itself.
 */
#include "YabRescale.h"

#include "VendorSettingsFile.h"

namespace yabRescale
{
// Exact match only, by a linear scan of the table.
bool isInTable (int percent) noexcept
{
    return std::find (scaleTable.begin(), scaleTable.end(), percent) != scaleTable.end();
}

// Any value not in the table, including zero or a negative one, falls back to 100.
int percentOrDefault (int percent) noexcept
{
    return isInTable (percent) ? percent : 100;
}

// Integer arithmetic that multiplies before dividing, so only the final result is truncated: 125 %
// of 333 is 41625 / 100 = 416.
ScaledSize scaledSize (int percent, int contentWidth, int contentHeight) noexcept
{
    return { percent * contentWidth / 100, percent * contentHeight / 100 };
}

bool fitsUserArea (int percent, int contentWidth, int contentHeight, juce::Rectangle<int> userArea,
                   double screenScale) noexcept
{
    // The display margins are taken off first and the room is clamped at zero. Both sides are kept
    // multiplied by 100, so the percent never has to be divided.
    const auto roomWidth = (double) juce::jmax (userArea.getWidth() - displayMarginWidth, 0) * 100.0;
    const auto roomHeight = (double) juce::jmax (userArea.getHeight() - displayMarginHeight, 0) * 100.0;

    // For 150 % of an 800 wide content at screen scale 1, the check is 150 * 800 = 120000 <= room
    // * 100, so at least 1200 pixels must be left after the margin.
    return roomWidth >= (double) percent * (double) contentWidth * screenScale
        && roomHeight >= (double) percent * (double) contentHeight * screenScale;
}

int chooseScale (int percent, const std::function<bool (int)>& fits)
{
    // Scans from the last table entry towards the first and returns the first entry that is at or
    // below percent and passes fits.
    for (auto it = scaleTable.rbegin(); it != scaleTable.rend(); ++it)
        if (*it <= percent && fits (*it))
            return *it;

    // When no entry passes, the first entry is returned without a fit check, so a size is always
    // chosen.
    return scaleTable.front();
}

//==============================================================================
std::optional<juce::Rectangle<int>> Environment::userAreaFor (juce::Rectangle<int> screenBounds) const
{
    // An injected area function, when set, replaces the desktop lookup.
    if (userArea)
        return userArea (screenBounds);

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds))
        return display->userArea;

    // No display for the rectangle gives nullopt, which fitsDisplay treats as fitting.
    return std::nullopt;
}

//==============================================================================
void Surface::MenuLook::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&)
{
}

// With no border and an empty background, only the Menu's own fill is drawn.
int Surface::MenuLook::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return 0;
}

//==============================================================================
Surface::ResizeButton::ResizeButton (const Environment& env)
    : juce::Button ("Interface size"),
      environment (env)
{
    setTooltip ("Interface size");
    // Clicking the button leaves keyboard focus where it was.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // Two corner marks with their diagonals, top-left and bottom-right.
    icon.startNewSubPath (4.0f, 10.0f);
    icon.lineTo (4.0f, 4.0f);
    icon.lineTo (10.0f, 4.0f);
    icon.startNewSubPath (4.0f, 4.0f);
    icon.lineTo (10.0f, 10.0f);
    icon.startNewSubPath (20.0f, 14.0f);
    icon.lineTo (20.0f, 20.0f);
    icon.lineTo (14.0f, 20.0f);
    icon.startNewSubPath (20.0f, 20.0f);
    icon.lineTo (14.0f, 14.0f);
}

Surface::ResizeButton::~ResizeButton()
{
    // Stops the hover timer before the members it reads are destroyed.
    stopTimer();
}

void Surface::ResizeButton::setMenuOpen (bool isOpen)
{
    // While the menu is open the hover target stays at 1, even after the mouse leaves.
    menuOpen = isOpen;
    refreshHoverTarget();
    repaint();
}

void Surface::ResizeButton::updateHoverLevel()
{
    // A linear ramp over hoverMs on the high-resolution clock, clamped so that any time past the
    // duration gives exactly hoverTarget.
    const auto e = juce::jlimit (0.0, 1.0, (environment.highResolutionClock.now() - hoverStart) / hoverMs);
    hoverLevel = hoverFrom + (hoverTarget - hoverFrom) * (float) e;
}

void Surface::ResizeButton::refreshHoverTarget()
{
    const auto target = (menuOpen || isMouseOver() || isDown()) ? 1.0f : 0.0f;

    // Repeated enter, exit or state events with the same target neither restart nor reset a
    // running animation.
    if (juce::exactlyEqual (target, hoverTarget))
        return;

    // Samples the level first, so a reversal mid-fade starts from where it is. At 0.5 into a
    // fade-in, an exit fades from 0.5 down to 0.
    updateHoverLevel();
    hoverFrom = hoverLevel;
    hoverTarget = target;
    hoverStart = environment.highResolutionClock.now();
    startTimer (hoverTimerMs);
}

void Surface::ResizeButton::timerCallback()
{
    updateHoverLevel();
    repaint();

    // The last tick has already clamped the level to the target, so stopping here leaves no step
    // short.
    if (environment.highResolutionClock.now() - hoverStart >= hoverMs)
        stopTimer();
}

void Surface::ResizeButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    refreshHoverTarget();
}

void Surface::ResizeButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    refreshHoverTarget();
}

void Surface::ResizeButton::mouseDown (const juce::MouseEvent& e)
{
    // Marks that the press began on this button, for mouseDrag and mouseUp.
    pressedHere = true;
    juce::Button::mouseDown (e);
}

void Surface::ResizeButton::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedHere)
        juce::Button::mouseDrag (e);
}

void Surface::ResizeButton::mouseUp (const juce::MouseEvent& e)
{
    // A release whose press went to the menu (it was modal then) must not click.
    if (pressedHere)
    {
        pressedHere = false;
        juce::Button::mouseUp (e);
    }
    else
    {
        // Restores the over or normal look without firing onClick.
        setState (isMouseOver (true) ? buttonOver : buttonNormal);
    }

    refreshHoverTarget();
}

void Surface::ResizeButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Brings the level up to date, so a repaint from any other cause also shows the current hover.
    updateHoverLevel();

    const auto area = getLocalBounds().toFloat().reduced (6.0f);
    // The icon bounds are grown by half the 1.75 stroke width, so the outer edges of the stroke
    // are not cut off when the icon is fitted to the area.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit (icon.getBounds().expanded (0.875f), area);

    // Alpha is 0.72 at rest and rises to 1.0 at full hover.
    g.setColour (juce::Colours::white.withAlpha (0.72f + 0.28f * hoverLevel));
    g.strokePath (icon, juce::PathStrokeType (1.75f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  transform);
}

//==============================================================================
Surface::Row::Row (int rowPercent, const juce::Font& rowFont, const Environment& env)
    : juce::Button (juce::String (rowPercent) + "%"),
      percent (rowPercent),
      environment (env),
      font (rowFont)
{
}

Surface::Row::~Row()
{
    // Stops the hover timer before the row's members go.
    stopTimer();
}

void Surface::Row::setSelected (bool shouldBeSelected)
{
    // Skips the repaint when the state does not change.
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    repaint();
}

void Surface::Row::setCurves (bool top, bool bottom)
{
    // Only the first row curves its top corners and only the last its bottom ones, so the stacked
    // rows read as one rounded block.
    curvedTop = top;
    curvedBottom = bottom;
    repaint();
}

void Surface::Row::animateHoverTo (float target)
{
    // Always restarts from the current level on the millisecond clock, even when the target is
    // unchanged.
    hoverFrom = hoverLevel;
    hoverTarget = target;
    hoverStart = environment.millisecondClock.now();
    startTimer (hoverTimerMs);
}

void Surface::Row::timerCallback()
{
    const auto p = vornak::ui::progress (environment.millisecondClock.now(), hoverStart, hoverMs);
    hoverLevel = hoverFrom + (hoverTarget - hoverFrom) * p;
    repaint();

    if (p >= 1.0f)
    {
        // Snaps to the exact target at the end, so the rest state holds no rounding left over from
        // the ramp.
        hoverLevel = hoverTarget;
        stopTimer();
    }
}

void Surface::Row::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHoverTo (1.0f);
}

void Surface::Row::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    animateHoverTo (0.0f);
}

void Surface::Row::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();

    // No hover shape is built or drawn at level 0.
    if (hoverLevel > 0.0f)
    {
        juce::Path shape;
        // The flags are top-left, top-right, bottom-left and bottom-right, so a middle row is a
        // plain rectangle.
        shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 12.0f, 12.0f,
                                   curvedTop, curvedTop, curvedBottom, curvedBottom);
        // The hover level becomes the alpha byte: 0.5 gives 128.
        g.setColour (juce::Colour (rowHoverRgb).withAlpha ((juce::uint8) juce::roundToInt (hoverLevel * 255.0f)));
        g.fillPath (shape);
    }

    if (selected)
    {
        g.setColour (juce::Colour (selectedBarArgb));
        // A 2 by 16 bar at x = 10, centred vertically: in a 32 high row it spans y 8 to 24.
        g.fillRect (juce::Rectangle<float> (10.0f, ((float) getHeight() - 16.0f) * 0.5f, 2.0f, 16.0f));
    }

    g.setFont (font);
    g.setColour (juce::Colour (selected ? selectedTextArgb : rowTextArgb));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
void Surface::Menu::paint (juce::Graphics& g)
{
    // An opaque fill behind all rows, including the 4 pixel padding above and below them.
    g.fillAll (juce::Colour (menuFillArgb));
}

//==============================================================================
Surface::MenuBox::MenuBox (Surface& owner, juce::Component& menuContent, juce::Rectangle<int> areaToPointTo,
                           juce::Component* parent)
    : juce::CallOutBox (menuContent, areaToPointTo, parent),
      surface (owner)
{
}

bool Surface::MenuBox::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Escape starts the fade-out close, and the key is consumed.
        surface.requestCloseMenu();
        return true;
    }

    // Other keys are not handled here and go on to other handlers.
    return false;
}

void Surface::MenuBox::inputAttemptWhenModal()
{
    // A click outside the modal menu closes it the same way, with a fade.
    surface.requestCloseMenu();
}

//==============================================================================
Surface::Surface (std::unique_ptr<juce::Component> ownedContent, const juce::String& productName, juce::Font font,
                  std::function<void (int, int)> sizeChosen, Environment env)
    : environment (std::move (env)),
      content (std::move (ownedContent)),
      settingsName ("Rescale-" + productName),
      menuFont (std::move (font)),
      onSizeChosen (std::move (sizeChosen))
{
    // A content component is required. Every later step dereferences it.
    jassert (content != nullptr);

    addAndMakeVisible (*content);
    content->setTopLeftPosition (0, 0);
    // The content's size at this point is taken as its unscaled design size, and all scaled sizes
    // are derived from it.
    contentWidth = content->getWidth();
    contentHeight = content->getHeight();
    // The listener lets componentMovedOrResized pick up later changes to the design size.
    content->addComponentListener (this);

    resizeButton.onClick = [this]
    {
        // Toggles: a menu that is open or fading in closes, and any other state opens it.
        if (menuState == menuFadingIn || menuState == menuOpen)
            requestCloseMenu();
        else
            openMenu();
    };
    addAndMakeVisible (resizeButton);

    juce::PropertiesFile settings (getSettingsFile(), makeSettingsOptions());
    // A missing or out-of-table saved value becomes 100.
    savedPercent = percentOrDefault (settings.getIntValue ("percent", 100));

    // The idle timer runs for the surface's whole life to watch the scale the host applies.
    startTimer (idleTimerMs);
}

Surface::~Surface()
{
    // The timer is stopped first, so no tick runs during teardown.
    stopTimer();
    // The menu box is parented to the content, so it is closed and destroyed before the content
    // goes.
    closeMenu();

    if (content != nullptr)
        content->removeComponentListener (this);

    content.reset();
}

juce::PropertiesFile::Options Surface::makeSettingsOptions() const
{
    return vornak::ui::makeVendorSettingsOptions (settingsName, "settings");
}

juce::File Surface::getSettingsFile() const
{
    return vornak::ui::getVendorSettingsFile (makeSettingsOptions());
}

void Surface::writeSavedPercent (int percent)
{
    juce::PropertiesFile settings (getSettingsFile(), makeSettingsOptions());

    // Leaves the file untouched when it already holds this value.
    if (settings.containsKey ("percent") && settings.getValue ("percent") == juce::String (percent))
        return;

    settings.setValue ("percent", percent);

    // A folder that cannot be written keeps the file as it was; the size stays applied for
    // this window all the same, and the properties file must not try again when it goes.
    if (! settings.saveIfNeeded())
        settings.setNeedsToBeSaved (false);
}

//==============================================================================
bool Surface::fitsDisplay (int percent) const
{
    // An editor that is off screen, or has no native window, counts as fitting, so the requested
    // size is kept.
    if (! isShowing() || getPeer() == nullptr)
        return true;

    const auto screenBounds = getScreenBounds();

    if (screenBounds.isEmpty())
        return true;

    const auto userArea = environment.userAreaFor (screenBounds);

    if (! userArea.has_value())
        return true;

    // The ratio of screen width to logical width picks up any scaling outside this component: 1500
    // over 1000 gives 1.5. A width below 1 uses 1 to avoid a division by zero.
    const auto screenScale = getWidth() < 1 ? 1.0 : (double) screenBounds.getWidth() / (double) getWidth();
    return fitsUserArea (percent, contentWidth, contentHeight, *userArea, screenScale);
}

void Surface::askForSize (int percent)
{
    jassert (onSizeChosen != nullptr);

    if (onSizeChosen != nullptr)
    {
        // Derived from the design size, not from the current bounds.
        const auto size = scaledSize (percent, contentWidth, contentHeight);
        onSizeChosen (size.width, size.height);
    }
}

void Surface::setScalePercent (int percent, bool save)
{
    // Clamps to the table first, then takes the largest size that fits the current display.
    const auto chosen = chooseScale (percentOrDefault (percent), [this] (int s) { return fitsDisplay (s); });

    // The pending state is set before asking, because the size callback may resize this component
    // before it returns.
    pendingPercent = chosen;
    pendingSave = save;
    pendingSeenOnce = false;
    // Marks the start of the request, which the timer uses for requestTimeoutMs.
    pendingSince = environment.millisecondClock.now();
    askForSize (chosen);
}

int Surface::detectAppliedScale() const
{
    auto* parent = getParentComponent();
    auto* grandparent = parent != nullptr ? parent->getParentComponent() : nullptr;

    // Returns 0, meaning no table size, when there is no window or wrapper above the editor.
    if (grandparent == nullptr || getPeer() == nullptr)
        return 0;

    // The host's window is the wrapper's component around the editor; what it holds, seen
    // in the editor's coordinates, is what the host really applied.
    auto applied = parent->getLocalBounds();

    // When the parent is an editor, its grandparent's bounds are mapped into the parent's
    // coordinates.
    if (dynamic_cast<juce::AudioProcessorEditor*> (parent) != nullptr)
        applied = parent->getLocalArea (grandparent, grandparent->getLocalBounds());

    for (const auto s : scaleTable)
    {
        const auto size = scaledSize (s, contentWidth, contentHeight);

        // The host window may be off by one pixel from rounding, but the editor's own size must
        // match exactly. 125 % of 800 by 600 is 1000 by 750, and a window of 1001 by 750 still
        // counts.
        if (std::abs (size.width - applied.getWidth()) <= 1 && std::abs (size.height - applied.getHeight()) <= 1
            && size.width == parent->getWidth() && size.height == parent->getHeight())
            return s;
    }

    return 0;
}

//==============================================================================
void Surface::applyScaling()
{
    // A zero scale has no inverse: nothing is laid out until there is a size.
    if (contentWidth <= 0 || contentHeight <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return;

    // One uniform factor, the smaller ratio, keeps the content undistorted and fully inside: 1000
    // by 750 over 800 by 600 gives 1.25.
    const auto s = juce::jmin ((float) getHeight() / (float) contentHeight, (float) getWidth() / (float) contentWidth);
    const auto transform = juce::AffineTransform::scale (s);

    content->setTransform (transform);
    resizeButton.setTransform (transform);
    // The bounds are in unscaled content coordinates, 36 and 34 pixels in from the bottom-right,
    // so the transform scales the button along with the content.
    resizeButton.setBounds (contentWidth - 36, contentHeight - 34, buttonSize, buttonSize);
}

void Surface::resized()
{
    applyScaling();
}

void Surface::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Puts the menu box back wherever it moves itself.
    if (menuBox != nullptr && &component == menuBox.get())
    {
        positionMenu();
        return;
    }

    if (&component != content.get() || ! wasResized)
        return;

    // Only a change to the design size matters. A resize to the same size is ignored.
    if (content->getWidth() == contentWidth && content->getHeight() == contentHeight)
        return;

    contentWidth = content->getWidth();
    contentHeight = content->getHeight();
    // The menu's rows and position belong to the old size, so it is closed at once.
    closeMenu();
    startTimer (idleTimerMs);

    auto percent = savedPercent;

    // The first nonzero of pending, current and saved is requested again at the new design size.
    for (const auto candidate : { pendingPercent, currentPercent, savedPercent })
    {
        if (candidate != 0)
        {
            percent = candidate;
            break;
        }
    }

    // Passing pendingSave on means a request to save that a resize interrupts is still saved once
    // confirmed.
    setScalePercent (percent, pendingSave);
    applyScaling();
}

void Surface::timerCallback()
{
    // A hidden surface drops the menu at once, without a fade.
    if (menuBox != nullptr && ! isShowing())
    {
        closeMenu();
        startTimer (idleTimerMs);
    }

    if (menuBox != nullptr && (menuState == menuFadingIn || menuState == menuFadingOut))
    {
        // The fade is linear over menuFadeMs, and the value is clamped so the end value is exact.
        const auto e = juce::jlimit (0.0, 1.0, (environment.highResolutionClock.now() - fadeStart) / menuFadeMs);
        const auto alpha = fadeFrom + (fadeTo - fadeFrom) * (float) e;

        // Alpha is set only when its 8-bit value changes, sparing repaints that would look the
        // same.
        if (juce::roundToInt (alpha * 255.0f) != juce::roundToInt (menuBox->getAlpha() * 255.0f))
            menuBox->setAlpha (alpha);

        if (e >= 1.0)
        {
            if (menuState == menuFadingOut)
                closeMenu();
            else
                menuState = menuOpen;

            // The fade has ended, so the timer goes back to the slower idle rate.
            startTimer (idleTimerMs);
        }
    }

    // Something else took the modal state from the open menu.
    if (menuState == menuOpen && menuBox != nullptr && ! menuBox->isCurrentlyModal())
        requestCloseMenu();

    // Host sizes are checked only while the editor is on screen.
    if (! isShowing() || getPeer() == nullptr)
        return;

    const auto applied = detectAppliedScale();

    if (pendingPercent != 0)
    {
        if (applied == pendingPercent)
        {
            // Hosts may show a size for a moment and then resize again: two ticks in a row count.
            if (! pendingSeenOnce)
            {
                pendingSeenOnce = true;
                return;
            }

            // A confirmed size becomes both the current and the saved percent.
            currentPercent = savedPercent = applied;
            pendingPercent = 0;

            // Only requests marked for saving, which come from the menu, reach the file.
            if (pendingSave)
                writeSavedPercent (applied);

            pendingSave = false;
        }
        else
        {
            // A mismatch restarts the two-tick confirmation.
            pendingSeenOnce = false;

            if (vornak::ui::elapsedMs (environment.millisecondClock.now(), pendingSince) < requestTimeoutMs)
                return;

            // After the timeout the request is dropped. A table size the host shows instead is
            // adopted, and the current size is asked for again.
            pendingPercent = 0;
            pendingSave = false;

            if (applied != 0)
                currentPercent = applied;

            if (currentPercent != 0)
                askForSize (currentPercent);
        }
    }
    else if (applied != 0)
    {
        currentPercent = applied; // the host chose a table size itself
    }

    // A current percent of 0 never counts as fitting.
    const auto fits = currentPercent != 0 && fitsDisplay (currentPercent);

    // The smallest size never shrinks. shrunkForDisplay allows one shrink, such as after moving to
    // a smaller display, until the current size fits again.
    if (currentPercent > scaleTable.front() && ! fits && ! shrunkForDisplay)
    {
        shrunkForDisplay = true;
        requestCloseMenu();
        // Not saved: chooseScale gives the largest size at or below the current one that fits, and
        // the timer confirms it as for any request.
        setScalePercent (currentPercent, false);
        return;
    }

    if (fits)
        shrunkForDisplay = false;
}

//==============================================================================
std::vector<int> Surface::offeredScales() const
{
    std::vector<int> scales;

    // Every table size that fits the display is offered.
    for (const auto s : scaleTable)
        if (fitsDisplay (s))
            scales.push_back (s);

    // Offers at least the first table entry, even when nothing fits.
    if (scales.empty())
        scales.push_back (scaleTable.front());

    return scales;
}

bool Surface::menuShows (const std::vector<int>& scales) const
{
    // An existing menu is reused only if it has the same labels in the same order.
    if (menuBox == nullptr || menu == nullptr || menu->rows.size() != scales.size())
        return false;

    for (size_t i = 0; i < scales.size(); ++i)
        if (menu->rows[i]->getButtonText() != juce::String (scales[i]) + "%")
            return false;

    return true;
}

void Surface::buildMenu (const std::vector<int>& scales)
{
    menu = std::make_unique<Menu>();
    // Adds 4 pixels of padding above the first row and below the last.
    menu->setSize (menuWidth, (int) scales.size() * rowHeight + 8);

    for (size_t i = 0; i < scales.size(); ++i)
    {
        const auto scale = scales[i];
        auto row = std::make_unique<Row> (scale, menuFont, environment);
        row->setBounds (0, 4 + rowHeight * (int) i, menuWidth, rowHeight);
        row->setCurves (i == 0, i + 1 == scales.size());
        // Captures a SafePointer and the scale, so a click after the surface is gone does nothing.
        row->onClick = [safeSurface = juce::Component::SafePointer<Surface> (this), scale]
        {
            // Copies: the menu, and this closure with it, may be gone before the call ends.
            const auto surface = safeSurface;
            const auto chosen = scale;

            if (surface != nullptr)
                surface->chooseFromMenu (chosen);
        };
        menu->addAndMakeVisible (*row);
        menu->rows.push_back (std::move (row));
    }

    // Parented to the content, so the menu scales with the content's transform and lives in its
    // coordinates.
    menuBox = std::make_unique<MenuBox> (*this, *menu, resizeButton.getBounds(), content.get());
    menuBox->setLookAndFeel (&menuLook);
    // No arrow, and fully transparent until the fade-in starts.
    menuBox->setArrowSize (0.0f);
    menuBox->setAlpha (0.0f);
    // The listener lets componentMovedOrResized undo any repositioning by the box itself.
    menuBox->addComponentListener (this);
    positionMenu();
}

void Surface::chooseFromMenu (int percent)
{
    // A click that arrives while the menu fades out, or after it closed, does nothing.
    if (menuState != menuFadingIn && menuState != menuOpen)
        return;

    // The SafePointer is checked after closing before any member is used.
    const juce::Component::SafePointer<Surface> self (this);
    requestCloseMenu();

    // The display is checked again, since it may have changed while the menu was open.
    if (self != nullptr && fitsDisplay (percent))
        setScalePercent (percent, true);
}

void Surface::openMenu()
{
    // No menu opens while a size request is still unconfirmed.
    if (pendingPercent != 0)
        return;

    // Another modal component, other than this menu, blocks opening.
    if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && modal != menuBox.get())
        return;

    // A second toggle while the menu is open or fading in does nothing.
    if (menuState == menuFadingIn || menuState == menuOpen)
        return;

    const auto scales = offeredScales();

    // The menu is rebuilt only when the set of offered sizes has changed.
    if (! menuShows (scales))
    {
        closeMenu();
        buildMenu (scales);
    }

    for (auto& row : menu->rows)
    {
        row->setSelected (row->getPercent() == currentPercent);
        // Checked on every open, since a reused menu may be older than the current display.
        row->setEnabled (fitsDisplay (row->getPercent()));
    }

    // Undoes the click block set by requestCloseMenu on a menu that was fading out.
    menuBox->setInterceptsMouseClicks (true, true);
    menuBox->setVisible (true);

    // Entering the modal state also takes keyboard focus, so Escape reaches keyPressed.
    if (! menuBox->isCurrentlyModal (false))
        menuBox->enterModalState (true);

    menuState = menuFadingIn;
    resizeButton.setMenuOpen (true);
    startMenuFade (1.0f);
}

void Surface::positionMenu()
{
    if (menuBox == nullptr)
        return;

    const auto height = menuBox->getHeight();
    // The menu sits left of the button with a 4 pixel gap and its bottom 8 pixels above the
    // content's bottom edge, in content coordinates.
    menuBox->setBounds (resizeButton.getX() - (menuWidth + 4), contentHeight - height - 8, menuWidth, height);
}

void Surface::startMenuFade (float target)
{
    // Starts from the current alpha, so reversing mid-fade has no jump.
    fadeFrom = menuBox != nullptr ? menuBox->getAlpha() : 0.0f;
    fadeTo = target;
    fadeStart = environment.highResolutionClock.now();
    // The timer runs at the faster fade rate until the fade ends.
    startTimer (fadeTimerMs);
}

void Surface::requestCloseMenu()
{
    // Only a menu that is open or fading in can start closing.
    if (menuBox == nullptr || (menuState != menuFadingIn && menuState != menuOpen))
        return;

    menuState = menuFadingOut;
    // A menu that is fading out lets clicks pass through.
    menuBox->setInterceptsMouseClicks (false, false);
    resizeButton.setMenuOpen (false);
    startMenuFade (0.0f);

    // Ended from a message so the click that asked for the close is not handed on.
    juce::MessageManager::callAsync ([safeSurface = juce::Component::SafePointer<Surface> (this), box = juce::Component::SafePointer<MenuBox> (menuBox.get())]
    {
        // The modal state ends only if the same box is still fading out, not if it was reopened,
        // replaced or closed meanwhile.
        if (safeSurface != nullptr && safeSurface->menuState == menuFadingOut && box != nullptr
            && safeSurface->menuBox.get() == box.getComponent())
            box->exitModalState (0);
    });
}

void Surface::closeMenu()
{
    if (menuBox != nullptr)
    {
        // Teardown happens at once, without a fade. The listener and the member look-and-feel are
        // detached before the box is destroyed.
        menuBox->removeComponentListener (this);
        menuBox->setLookAndFeel (nullptr);
        menuBox->exitModalState (0);
        menuBox->setVisible (false);
    }

    menuBox.reset();
    menu.reset();
    // The surface is left fully closed even when there was no box.
    menuState = menuClosed;
    resizeButton.setMenuOpen (false);
}

//==============================================================================
Editor::Editor (juce::AudioProcessor& processorToUse, std::unique_ptr<juce::Component> content,
                const juce::String& productName, juce::Font menuFont, Environment environment)
    : juce::AudioProcessorEditor (processorToUse),
      surface (std::move (content), productName, std::move (menuFont), [this] (int width, int height) { setSize (width, height); },
               std::move (environment))
{
    addAndMakeVisible (surface);
    // The first size comes from the saved percent and is not written back.
    surface.setScalePercent (surface.getSavedPercent(), false);
    // Starts the timer that passes the host context to the content editor.
    startTimer (hostContextTimerMs);
}

Editor::~Editor()
{
    acquire();
    stopTimer();
}

void Editor::resized()
{
    // The surface always fills the editor. Its resized does the scaling.
    surface.setBounds (getLocalBounds());
}

juce::AudioProcessorEditor* Editor::getContentEditor() const
{
    // Null when the content is not an editor itself.
    return dynamic_cast<juce::AudioProcessorEditor*> (surface.getContent());
}

void Editor::setControlHighlight (ParameterControlHighlightInfo info)
{
    if (auto* editor = getContentEditor())
        editor->setControlHighlight (info);
}

int Editor::getControlParameterIndex (juce::Component& component)
{
    if (auto* editor = getContentEditor())
        return editor->getControlParameterIndex (component);

    // -1 when there is no content editor to ask.
    return -1;
}

bool Editor::supportsHostMIDIControllerPresence (bool hostMIDIControllerIsAvailable)
{
    if (auto* editor = getContentEditor())
        return editor->supportsHostMIDIControllerPresence (hostMIDIControllerIsAvailable);

    // Without a content editor, the framework's default answer is used.
    return juce::AudioProcessorEditor::supportsHostMIDIControllerPresence (hostMIDIControllerIsAvailable);
}

void Editor::timerCallback()
{
    // The framework's wrapper only knows this editor; the real one reads the host through it.
    if (auto* editor = getContentEditor())
        editor->setHostContext (getHostContext());
}
} // namespace yabRescale
