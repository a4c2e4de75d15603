/*
 * Builds the preset browser shown in a call-out box. HoverListBox finds the row under the mouse by
 * listening to the mouse events of its viewport's content. PresetCalloutContent is both the
 * component and the list model: it keeps every row and derives visibleRows by hiding presets under
 * folded headers. Folder state lives in a map the owner supplies until releaseOwner copies it
 * locally. Each rebuild updates the list, resizes the content and the enclosing CallOutBox,
 * restores or moves the scroll position, reselects the current preset and refreshes the hover. A
 * click toggles a folder, or runs the load, save or delete callback at most once and then onClose.
 */
#include "PresetCalloutContent.h"

#include "CardPainter.h"
#include "UiFonts.h"
#include "processor/FactoryPresets.h"

namespace YabDialog
{
namespace
{
const juce::Colour cardAccent { 0xFF4C4C4C };
const juce::Colour selectedFill { 0xFF1C1C1C };
const juce::Colour hoverFill { 0xD98E8E8E };
const juce::Colour disabledText { 0xFF1C1C1C };
const juce::Colour scrollThumb { 0x80FFFFFF };
const juce::Colour scrollTrack { 0xFF383838 };

// Curved joints and rounded caps, shared by both icons.
juce::PathStrokeType iconStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    // The icon fills a square of side s = min(width, height) centred in the area. Its corner
    // radius is 18% of s capped at 3: for s = 20, 0.18 * 20 = 3.6, so the radius is 3.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto r = juce::jmin (0.18f * s, 3.0f);
    const auto L = area.getX() + (area.getWidth() - s) / 2.0f;
    const auto T = area.getY() + (area.getHeight() - s) / 2.0f;
    const auto R = L + s;
    const auto B = T + s;
    // S is the shoulder line where the tab meets the body. The tab rises from 10% to 75% of the
    // width, up to 18% of the height.
    const auto S = T + 0.33f * s;

    juce::Path p;
    p.startNewSubPath (L + r, S);
    p.lineTo (L + 0.1f * s, S);
    p.lineTo (L + 0.2f * s, T + 0.18f * s);
    p.lineTo (L + 0.65f * s, T + 0.18f * s);
    p.lineTo (L + 0.75f * s, S);
    p.lineTo (R - r, S);
    p.quadraticTo (R, S, R, S + r);
    p.lineTo (R, B - r);
    p.quadraticTo (R, B, R - r, B);
    p.lineTo (L + r, B);
    p.quadraticTo (L, B, L, B - r);
    p.lineTo (L, S + r);
    p.quadraticTo (L, S, L + r, S);

    g.setColour (juce::Colours::white.withAlpha (opacity));
    g.strokePath (p, iconStroke (1.6f));
}

void drawCheckMark (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path p;
    // Three points given as fractions of the area, so the mark scales with whatever box the caller
    // passes.
    p.startNewSubPath (area.getX() + 0.15f * area.getWidth(), area.getY() + 0.55f * area.getHeight());
    p.lineTo (area.getX() + 0.4f * area.getWidth(), area.getY() + 0.8f * area.getHeight());
    p.lineTo (area.getX() + 0.85f * area.getWidth(), area.getY() + 0.2f * area.getHeight());

    g.setColour (juce::Colours::white);
    g.strokePath (p, iconStroke (2.0f));
}
} // namespace

//==============================================================================
HoverListBox::HoverListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : juce::ListBox (name, listModel)
{
    // Watched at construction too, in case the viewport already holds its view.
    watchViewedComponent();
}

HoverListBox::~HoverListBox()
{
    // Through the weak reference, content that is already destroyed yields null and is skipped.
    if (auto* watched = watchedContent.get())
        watched->removeMouseListener (this);
}

void HoverListBox::watchViewedComponent()
{
    auto* listViewport = getViewport();
    auto* view = listViewport != nullptr ? listViewport->getViewedComponent() : nullptr;

    // Same view as before: nothing changes. Otherwise the listener moves from the old view to the
    // new one.
    if (view == watchedContent.get())
        return;

    if (auto* old = watchedContent.get())
        old->removeMouseListener (this);

    // The rows sit inside the viewport's view; their mouse moves reach us only as a listener.
    if (view != nullptr)
        view->addMouseListener (this, true);

    watchedContent = view;
}

void HoverListBox::resized()
{
    juce::ListBox::resized();
    // Re-checked on each resize, so a view the viewport gains or replaces after construction is
    // still watched.
    watchViewedComponent();
}

int HoverListBox::rowAtListPosition (juce::Point<int> position) const
{
    // Points left or right of the list are over no row.
    if (position.x < 0 || position.x >= getWidth())
        return -1;

    auto* listViewport = getViewport();
    // Converts to content coordinates: y 40, scroll offset 56, viewport top 0 and row height 28
    // give (40 + 56 - 0) / 28 = 3.
    const auto row = (position.y + listViewport->getViewPositionY() - listViewport->getY()) / getRowHeight();

    // Space below the last row, or a missing model, gives -1.
    return juce::isPositiveAndBelow (row, getListBoxModel() != nullptr ? getListBoxModel()->getNumRows() : 0) ? row
                                                                                                             : -1;
}

void HoverListBox::setHoverRow (int newRow)
{
    // An unchanged row skips the repaints.
    if (newRow == hoverRow)
        return;

    // Both the old and the new row repaint, so the old highlight clears and the new one appears;
    // -1 on either side means no row.
    const auto oldRow = std::exchange (hoverRow, newRow);

    if (oldRow >= 0)
        repaintRow (oldRow);

    if (newRow >= 0)
        repaintRow (newRow);
}

void HoverListBox::trackMouse (const juce::MouseEvent& event)
{
    // Stored in screen coordinates because events arrive from different row components;
    // refreshHoverRow converts the point back into list coordinates.
    lastMouseScreenPosition = event.eventComponent != nullptr
                                  ? event.eventComponent->localPointToGlobal (event.position)
                                  : event.position;

    // The row is always found in the list box's own coordinates, whichever row sent the event.
    setHoverRow (rowAtListPosition (event.getEventRelativeTo (this).position.toInt()));
}

void HoverListBox::mouseMove (const juce::MouseEvent& event)
{
    trackMouse (event);
}

void HoverListBox::mouseDrag (const juce::MouseEvent& event)
{
    trackMouse (event);
}

// Rows are recycled by index, so after the list has scrolled under a still mouse the framework
// moves it from one row component to another with an exit and an enter, and no move.
void HoverListBox::mouseEnter (const juce::MouseEvent& event)
{
    trackMouse (event);
}

void HoverListBox::mouseExit (const juce::MouseEvent&)
{
    // Clearing the position as well means a later refreshHoverRow cannot bring the hover back.
    lastMouseScreenPosition.reset();
    setHoverRow (-1);
}

void HoverListBox::refreshHoverRow()
{
    if (! lastMouseScreenPosition.has_value())
    {
        setHoverRow (-1);
        return;
    }

    // The list may have shrunk away from under the mouse.
    const auto local = getLocalPoint (nullptr, *lastMouseScreenPosition).toInt();
    // Points outside the list's bounds give no hover even if the arithmetic would find a row.
    setHoverRow (getLocalBounds().contains (local) ? rowAtListPosition (local) : -1);
}

void HoverListBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // As a listener of the rows we see their wheel events too; the viewport already scrolls
    // for trackpad ones.
    if (wheel.isSmooth)
        if (auto* view = watchedContent.get())
            if (event.originalComponent == view || view->isParentOf (event.originalComponent))
                return;

    // Non-smooth wheels, and wheel events from outside the watched view, go to the ListBox's own
    // handling.
    juce::ListBox::mouseWheelMove (event, wheel);
}

//==============================================================================
PresetCalloutContent::PresetCalloutContent (std::vector<PresetListRow> rows,
                                            std::function<void (const juce::String&)> onLoadToUse,
                                            std::function<void()> onSaveToUse,
                                            std::function<void()> onDeleteToUse,
                                            bool canDeleteCurrent,
                                            std::map<juce::String, bool>* folderExpandedToUse,
                                            std::function<void()> onCloseToUse)
    : allRows (std::move (rows)),
      folderExpanded (folderExpandedToUse),
      onLoad (std::move (onLoadToUse)),
      onSave (std::move (onSaveToUse)),
      onDelete (std::move (onDeleteToUse)),
      onClose (std::move (onCloseToUse)),
      canDelete (canDeleteCurrent),
      listBox ("PresetList", this)
{
    // Non-opaque because the rounded card leaves its corners transparent.
    setOpaque (false);
    addAndMakeVisible (listBox);

    listBox.setMultipleSelectionEnabled (false);
    listBox.setRowHeight (rowHeight);
    // Transparent list background and outline let the painted card show through.
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    listBox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, scrollThumb);
    listBox.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, scrollTrack);

    // No family name: the look-and-feel's lookup draws it in the fallback face.
    warningLabel.setFont (juce::Font (juce::FontOptions (14.0f)));
    warningLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    // The text is set now; resized decides whether the label is shown.
    warningLabel.setText (factoryWarningText, juce::dontSendNotification);

    // emplace never overwrites, so a folder already in the owner's map keeps its open or folded
    // state from an earlier browser, and new folders start open.
    auto& state = folderState();
    for (const auto& row : allRows)
        if (row.kind == PresetListRow::folderHeader)
            state.emplace (folderKeyOf (row), true);

    // The rebuild has selected the current row already; the scroll to it waits for the size.
    rebuildVisibleRows();
    // Set only when the current preset is visible, that is when its folder is open.
    pendingScrollToCurrent = findCurrentVisibleRow() >= 0;

    // Lets the content take keyboard focus.
    setWantsKeyboardFocus (true);
}

PresetCalloutContent::~PresetCalloutContent() = default;

void PresetCalloutContent::setBoxPosition (juce::Point<int> topLeft)
{
    boxPosition = topLeft;
    // From now on fitHeightToRows moves the box to this point instead of to wherever the box
    // currently is.
    hasBoxPosition = true;
}

void PresetCalloutContent::releaseOwner()
{
    if (folderExpanded != nullptr)
    {
        // After the copy, later folder toggles write only to the local map and never reach the
        // owner's.
        ownFolderState = *folderExpanded;
        folderExpanded = nullptr;
    }

    // Emptied callbacks are skipped: the load lambda and runActionThenClose test them before
    // calling.
    onLoad = nullptr;
    onSave = nullptr;
    onDelete = nullptr;
    onClose = nullptr;
}

int PresetCalloutContent::heightForVisibleRows (int numVisibleRows) noexcept
{
    // For example, 5 rows give 28 * 5 + 8 = 148, 20 rows are limited to 14 and give 400, and a
    // negative count gives 8.
    return rowHeight * juce::jlimit (0, maxRowsShown, numVisibleRows) + 2 * inset;
}

std::map<juce::String, bool>& PresetCalloutContent::folderState() noexcept
{
    // The owner's map while it is attached, else the local copy.
    return folderExpanded != nullptr ? *folderExpanded : ownFolderState;
}

const std::map<juce::String, bool>& PresetCalloutContent::folderState() const noexcept
{
    return folderExpanded != nullptr ? *folderExpanded : ownFolderState;
}

const juce::String& PresetCalloutContent::folderKeyOf (const PresetListRow& row) noexcept
{
    // Headers with an empty key are keyed by their label.
    return row.key.isNotEmpty() ? row.key : row.label;
}

bool PresetCalloutContent::isFolderOpen (const juce::String& folderKey) const
{
    const auto& state = folderState();
    const auto found = state.find (folderKey);
    // A folder missing from the map counts as open.
    return found == state.end() || found->second;
}

int PresetCalloutContent::findCurrentVisibleRow() const noexcept
{
    // The first visible preset marked current, or -1 when none is visible because its folder is
    // folded or no row is current.
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (visibleRows[i].kind == PresetListRow::preset && visibleRows[i].isCurrent)
            return (int) i;

    return -1;
}

//==============================================================================
void PresetCalloutContent::paint (juce::Graphics& g)
{
    auto style = CardStyle::makeAccent (cardAccent);
    style.cornerSize = 12.0f;
    // The whole component is painted as one accent card with 12 px corners.
    paintCard (g, getLocalBounds().toFloat(), style);
}

void PresetCalloutContent::resized()
{
    // jmax keeps the inner sizes at 0 or more when the component is smaller than twice the inset.
    const auto innerWidth = juce::jmax (0, getWidth() - 2 * inset);
    const auto innerHeight = juce::jmax (0, getHeight() - 2 * inset);
    auto listTop = inset;
    auto listHeight = innerHeight;

    // Checked on each layout; when set, the warning takes the top of the card and the list takes
    // the rest.
    if (factoryPresetInstallFailed().load())
    {
        addAndMakeVisible (warningLabel);

        // A long warning scrolls inside its label rather than pushing the list out.
        const auto labelHeight = juce::jmin (warningLabel.getIdealHeight (innerWidth), innerHeight / 2);
        // For example, with an inner height of 392, an ideal height of 60 is used as is, while an
        // ideal height of 300 is held to 196.
        warningLabel.setBounds (inset, inset, innerWidth, labelHeight);
        listTop = inset + labelHeight;
        listHeight = innerHeight - labelHeight;
    }
    else
    {
        warningLabel.setVisible (false);
    }

    listBox.setBounds (inset, listTop, innerWidth, listHeight);

    // The deferred scroll runs once, at the first layout, when the list has a real size.
    if (pendingScrollToCurrent)
    {
        pendingScrollToCurrent = false;

        if (const auto current = findCurrentVisibleRow(); current >= 0)
        {
            // The arguments select without scrolling and deselect the rest; scrollToRowWithContext
            // does the scrolling.
            listBox.selectRow (current, true, true);
            scrollToRowWithContext (current);
        }
    }
}

int PresetCalloutContent::getNumRows()
{
    return (int) visibleRows.size();
}

void PresetCalloutContent::rebuildVisibleRows()
{
    auto* viewport = listBox.getViewport();
    // The position is taken before updateContent and the resize can move it.
    const auto remembered = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();
    // Consumed here, so only the rebuild right after a toggle keeps the toggled header in view.
    const auto keep = std::exchange (keepToggledFolderInView, false);

    visibleRows.clear();
    // Rows that come before any header count as open.
    bool open = true;

    for (const auto& row : allRows)
    {
        if (row.kind == PresetListRow::folderHeader)
        {
            // Headers are always shown; each one sets whether the presets after it are shown.
            open = isFolderOpen (folderKeyOf (row));
            visibleRows.push_back (row);
        }
        else if (row.kind != PresetListRow::preset || open)
        {
            // Separators and action rows are shown whatever the folds; presets only under an open
            // header.
            visibleRows.push_back (row);
        }
    }

    listBox.updateContent();
    // Done before the view position is restored, so the position is limited by the new list
    // length.
    fitHeightToRows();

    if (viewport != nullptr)
    {
        auto position = remembered;

        if (keep)
        {
            for (size_t i = 0; i < visibleRows.size(); ++i)
            {
                const auto& row = visibleRows[i];

                if (row.kind == PresetListRow::folderHeader && folderKeyOf (row) == lastToggledFolder)
                {
                    // The viewport stops at the end of the list, so the header only gets as
                    // close to the top as the list can scroll.
                    position = { remembered.x, (int) i * rowHeight };
                    break;
                }
            }
        }

        // Without a toggle the old position returns. A visible current preset then overrides it
        // below.
        viewport->setViewPosition (position);
    }

    if (const auto current = findCurrentVisibleRow(); current >= 0)
    {
        // The current preset stays selected across rebuilds; the scroll to it is skipped after a
        // toggle, so the toggled header stays put.
        listBox.selectRow (current, true, true);

        if (! keep)
            scrollToRowWithContext (current);
    }
    else
    {
        // With no current preset visible, nothing stays selected.
        listBox.deselectAllRows();
    }

    // The rows moved, the mouse did not.
    listBox.refreshHoverRow();
    repaint();
}

void PresetCalloutContent::fitHeightToRows()
{
    // Outside a CallOutBox only the content itself is resized.
    const auto h = heightForVisibleRows ((int) visibleRows.size());
    auto* box = findParentComponentOfClass<juce::CallOutBox>();

    if (box == nullptr)
    {
        if (h != getHeight())
            setSize (getWidth(), h);

        return;
    }

    // The box goes to the position given through setBoxPosition, else stays where it is.
    const auto target = hasBoxPosition ? boxPosition : box->getPosition();

    if (h != getHeight())
    {
        setSize (getWidth(), h);
        // The box is given the same size as its content.
        box->setSize (getWidth(), h);
    }

    box->setTopLeftPosition (target);

    // The box re-centres itself on its target after a size change; this puts it back.
    juce::Timer::callAfterDelay (1, [safeBox = juce::Component::SafePointer<juce::CallOutBox> (box), target]
    {
        if (safeBox != nullptr)
            safeBox->setTopLeftPosition (target);
    });
}

void PresetCalloutContent::scrollToRowWithContext (int row)
{
    // Puts the row second from the top: row 5 scrolls to (5 - 1) * 28 = 112 and leaves one row of
    // context above. Row 0 scrolls to 0.
    if (auto* viewport = listBox.getViewport())
        viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (0, row - 1) * rowHeight);
    else
        listBox.scrollToEnsureRowIsOnscreen (row);
}

void PresetCalloutContent::toggleFolder (const juce::String& folderKey)
{
    // operator[] inserts a missing key. A missing key counts as open, so the first toggle folds
    // the folder.
    folderState()[folderKey] = ! isFolderOpen (folderKey);
    lastToggledFolder = folderKey;
    // These two values tell the next rebuild which header to keep in view.
    keepToggledFolderInView = true;
    rebuildVisibleRows();
}

//==============================================================================
void PresetCalloutContent::runActionThenClose (std::function<void()> action)
{
    // Set before the action runs, so any click during the action, or until the box is gone, is
    // turned away. The saved selection is what those clicks restore.
    hasActed = true;
    selectionWhenActed = listBox.getSelectedRows();

    const juce::Component::SafePointer<PresetCalloutContent> safeThis (this);

    // The action is a copy too: it may delete this content, and its callbacks with it.
    if (action)
        action();

    // The action may have closed the box there and then, and this content with it.
    if (safeThis == nullptr)
        return;

    // A copy: the owner may release its callbacks while this one runs.
    if (auto close = onClose)
        close();
}

void PresetCalloutContent::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // Clicks that report a row outside the visible rows are ignored.
    if (! juce::isPositiveAndBelow (row, (int) visibleRows.size()))
        return;

    if (hasActed)
    {
        // The framework has selected the clicked row already; put back what was showing.
        listBox.setSelectedRows (selectionWhenActed, juce::dontSendNotification);
        return;
    }

    switch (visibleRows[(size_t) row].kind)
    {
        case PresetListRow::folderHeader:
            // Headers never stay selected after a toggle.
            toggleFolder (folderKeyOf (visibleRows[(size_t) row]));
            listBox.deselectAllRows();
            break;

        case PresetListRow::separator:
            // Separators are not selectable and never stay selected.
            listBox.deselectAllRows();
            break;

        case PresetListRow::preset:
        {
            listBox.selectRow (row, true, true);
            // The key and onLoad are copied into the lambda, because loading may delete this
            // content and visibleRows with it.
            const auto presetName = visibleRows[(size_t) row].key;
            runActionThenClose ([load = onLoad, presetName]
            {
                if (load)
                    load (presetName);
            });
            break;
        }

        case PresetListRow::saveAction:
            // Passed by value, so the action is a copy of onSave.
            runActionThenClose (onSave);
            break;

        case PresetListRow::deleteAction:
            // A factory preset cannot be deleted: the row only closes the browser.
            runActionThenClose (canDelete ? onDelete : std::function<void()>());
            break;

        default:
            // Any other kind does nothing.
            break;
    }
}

//==============================================================================
void PresetCalloutContent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                             bool rowIsSelected)
{
    // Guards against row numbers outside the visible rows.
    if (! juce::isPositiveAndBelow (rowNumber, (int) visibleRows.size()))
        return;

    const auto& row = visibleRows[(size_t) rowNumber];
    const auto hovered = rowNumber == listBox.getHoverRow();
    const auto w = width;
    const auto h = height;

    std::optional<juce::Colour> highlight;

    // The current preset keeps the selected fill whether or not it is selected; other presets only
    // highlight on hover.
    if (row.kind == PresetListRow::preset)
    {
        if (row.isCurrent)
            highlight = selectedFill;
        else if (hovered)
            highlight = hoverFill;
    }
    else if (row.kind == PresetListRow::saveAction || row.kind == PresetListRow::deleteAction)
    {
        // An action row gets the selected fill only when selected and enabled, so an unavailable
        // delete row shows at most the hover fill.
        if (rowIsSelected && (row.kind == PresetListRow::saveAction || canDelete))
            highlight = selectedFill;
        else if (hovered)
            highlight = hoverFill;
    }

    if (highlight.has_value())
    {
        g.setColour (*highlight);
        // Inset 4 px left and right and 2 px top and bottom, with 12 px corners; jmax avoids
        // negative sizes in tiny rows.
        g.fillRoundedRectangle (juce::Rectangle<int> (4, 2, juce::jmax (0, w - 8), juce::jmax (0, h - 4)).toFloat(),
                                12.0f);
    }

    // Shared text box for presets and actions, with 10 px padding on each side.
    const auto textArea = juce::Rectangle<int> (10, 0, juce::jmax (0, w - 20), h);

    switch (row.kind)
    {
        case PresetListRow::folderHeader:
        {
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (UiFonts::titleFont (18.0f)));
            // The title stops 46 px short of the right edge, leaving room for the icon drawn from
            // w - 30 to w - 10.
            g.drawText (row.label, 10, 0, juce::jmax (0, w - 46), h, juce::Justification::centredLeft, true);
            // The icon is 20 px wide and inset 6 px top and bottom. It is brighter (0.9) when the
            // folder is open than when folded (0.45).
            drawFolderIcon (g, juce::Rectangle<int> (w - 30, 6, 20, juce::jmax (0, h - 12)).toFloat(),
                            isFolderOpen (folderKeyOf (row)) ? 0.9f : 0.45f);
            break;
        }

        case PresetListRow::preset:
        {
            g.setFont (juce::Font (UiFonts::montserratMedium (17.0f)));

            if (row.isCurrent)
            {
                // The check size is capped at 16. At w 200 and h 28 the mark's box is 12x16 at
                // (12, 6), and the name starts at x 26, 164 px wide.
                const auto c = juce::jmin (16, juce::jmax (0, w - 20));
                // Sizes below 5 px wide or 13 px tall collapse the mark to nothing rather than
                // going negative.
                drawCheckMark (g, juce::Rectangle<int> (12, 6, c < 5 ? 0 : c - 4, h < 13 ? 0 : h - 12).toFloat());
                g.setColour (juce::Colours::white);
                g.drawText ("  " + row.label, c + 10, 0, juce::jmax (0, w - 20) - c, h,
                            juce::Justification::centredLeft, true);
            }
            else
            {
                g.setColour (juce::Colours::white);
                // Seven spaces line the name up with the current row's, which follows the check mark.
                g.drawText ("       " + row.label, textArea, juce::Justification::centredLeft, true);
            }

            break;
        }

        case PresetListRow::separator:
            g.setColour (juce::Colours::black);
            // A 1 px line at mid-height, 8 px in from each side.
            g.fillRect (8, h / 2, juce::jmax (0, w - 16), 1);
            break;

        case PresetListRow::saveAction:
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (UiFonts::montserratMedium (17.0f)));
            g.drawText ("Save Preset", textArea, juce::Justification::centredLeft, true);
            break;

        case PresetListRow::deleteAction:
            // The delete row's text is dimmed when the current preset cannot be deleted.
            g.setColour (canDelete ? juce::Colours::white : disabledText);
            g.setFont (juce::Font (UiFonts::montserratMedium (17.0f)));
            g.drawText ("Delete Current Preset", textArea, juce::Justification::centredLeft, true);
            break;

        default:
            break;
    }
}
} // namespace YabDialog
