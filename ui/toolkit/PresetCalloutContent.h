#pragma once

#include "ModalMessageLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// One row of the preset browser, as the editor builds it.
struct PresetListRow
{
    enum Kind
    {
        folderHeader = 0,
        preset = 1,
        separator = 2,
        saveAction = 3,
        deleteAction = 4
    };

    int kind = folderHeader;
    // Folder header: the folder's key in the expand map (the label when empty).
    // Preset: the full preset name handed to onLoad. Empty for the other kinds.
    juce::String key;
    // The text drawn: the upper-case folder name, or the preset's short name.
    juce::String label;
    // The preset loaded in the active slot.
    bool isCurrent = false;
};

namespace YabDialog
{
// A list box that knows which row the mouse is over. It listens to the mouse events of its
// rows, which the framework otherwise keeps to themselves.
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& name, juce::ListBoxModel* listModel);
    ~HoverListBox() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

    // -1 when no row is under the mouse.
    int getHoverRow() const noexcept { return hoverRow; }

    // For when the rows have moved under a mouse that stood still (a folder folded or opened):
    // the hover goes to whatever row now lies under the mouse's last known position.
    void refreshHoverRow();

private:
    void trackMouse (const juce::MouseEvent& event);
    int rowAtListPosition (juce::Point<int> position) const;
    void setHoverRow (int newRow);
    void watchViewedComponent();

    juce::WeakReference<juce::Component> watchedContent;
    int hoverRow = -1;
    // Screen position of the last move or drag over the rows; cleared when the mouse leaves.
    std::optional<juce::Point<float>> lastMouseScreenPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};

//==============================================================================
// The content of the preset browser's call-out box: presets under folder headers that fold
// open and shut, a separator, and the rows "Save Preset" and "Delete Current Preset". It
// paints its own card and reports the user's choice through the callbacks. Message thread only.
class PresetCalloutContent : public juce::Component,
                             public juce::ListBoxModel
{
public:
    PresetCalloutContent (std::vector<PresetListRow> rows,
                          std::function<void (const juce::String&)> onLoad,
                          std::function<void()> onSave,
                          std::function<void()> onDelete,
                          bool canDelete,
                          std::map<juce::String, bool>* folderExpanded,
                          std::function<void()> onClose);
    ~PresetCalloutContent() override;

    // Where the call-out box belongs; height changes put the box back there.
    void setBoxPosition (juce::Point<int> topLeft);

    // The owner calls this before it dismisses the box (the framework deletes the box some time
    // later): every callback is dropped and the folder map is copied, so nothing that arrives
    // meanwhile, a click or a repaint, reaches the owner.
    void releaseOwner();

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    const std::vector<PresetListRow>& getVisibleRows() const noexcept { return visibleRows; }
    HoverListBox& getListBox() noexcept { return listBox; }
    const vornak::ui::ModalMessageLabel& getWarningLabel() const noexcept { return warningLabel; }
    bool isFolderOpen (const juce::String& folderKey) const;

    static constexpr int rowHeight = 28;
    static constexpr int maxRowsShown = 14;
    static constexpr int inset = 4;

    // 28 per row up to 14 rows, plus the inset above and below.
    static int heightForVisibleRows (int numVisibleRows) noexcept;

    static constexpr const char* factoryWarningText =
        "Some factory presets couldn't be updated. If this continues, contact support.";

private:
    std::map<juce::String, bool>& folderState() noexcept;
    const std::map<juce::String, bool>& folderState() const noexcept;
    static const juce::String& folderKeyOf (const PresetListRow& row) noexcept;
    int findCurrentVisibleRow() const noexcept;

    void rebuildVisibleRows();
    void fitHeightToRows();
    void scrollToRowWithContext (int row);
    void toggleFolder (const juce::String& folderKey);
    void runActionThenClose (std::function<void()> action);

    vornak::ui::ModalMessageLabel warningLabel;
    std::vector<PresetListRow> visibleRows;
    std::vector<PresetListRow> allRows;
    std::map<juce::String, bool>* folderExpanded = nullptr;
    std::map<juce::String, bool> ownFolderState;
    std::function<void (const juce::String&)> onLoad;
    std::function<void()> onSave;
    std::function<void()> onDelete;
    std::function<void()> onClose;
    bool canDelete = false;
    juce::Point<int> boxPosition;
    bool hasBoxPosition = false;
    bool pendingScrollToCurrent = false;
    juce::String lastToggledFolder;
    bool keepToggledFolderInView = false;
    // Set by the first preset, save or delete click: the box goes away asynchronously, and
    // clicks that land on it meanwhile must not act again.
    bool hasActed = false;
    juce::SparseSet<int> selectionWhenActed;
    HoverListBox listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};
} // namespace YabDialog
