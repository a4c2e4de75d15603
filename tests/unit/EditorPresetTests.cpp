// The editor's presets: the two name functions, the browser rows built from what lies on disk,
// and the flows (save, overwrite, delete, step, load) driven through the window on real files.
#include "EditorTestHelpers.h"
#include "PresetTestHelpers.h"
#include "SnapshotHelpers.h"
#include "StateTestHelpers.h"

#include "processor/FactoryPresets.h"
#include "ui/toolkit/DialogPresentation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace testing_support;

namespace
{
using Editor = GlimorTambriloAudioProcessorEditor;
using YabDialog::PresetCalloutContent;
using Row = PresetListRow;

// One word per row: "[key]" for a folder header, the key of a preset ("*" when current), and
// the kind of the three fixed rows.
std::string describe (const std::vector<Row>& rows)
{
    juce::StringArray words;
    for (const auto& r : rows)
    {
        switch (r.kind)
        {
            case Row::folderHeader: words.add ("[" + r.key + "]"); break;
            case Row::preset: words.add (r.key + (r.isCurrent ? "*" : "")); break;
            case Row::separator: words.add ("---"); break;
            case Row::saveAction: words.add ("save"); break;
            case Row::deleteAction: words.add ("delete"); break;
            default: words.add ("?"); break;
        }
    }
    return words.joinIntoString (" ").toStdString();
}

PresetCalloutContent* contentOf (juce::CallOutBox* box)
{
    return box != nullptr ? dynamic_cast<PresetCalloutContent*> (box->getChildComponent (0)) : nullptr;
}

// Everything a store-built browser is checked against, with a fresh editor per test.
struct PresetEditorFixture : public ::testing::Test
{
    // Members initialise in declaration order, so the harness comes first: every member below
    // reads its editor or its home folder.
    EditorHarness h;
    Editor& e = *h.editor;
    PeerMouse mouse { *h.editor };
    // The preset folder inside the harness's home folder. Every file the tests write or check lies
    // below it, unless a case names a path relative to home instead.
    const juce::File root = presetFolderIn (h.home.getFolder());
    // Read once at construction, before any test deletes files. writePresetFile can therefore
    // still produce presets after useStore has removed Factory/Default.yab from disk.
    const juce::String defaultPresetText = root.getChildFile ("Factory/Default.yab").loadFileAsString();

    // Relative names come without the extension, so "User/Crunch" maps to root/User/Crunch.yab.
    juce::File fileOf (const juce::String& relativeName) const { return root.getChildFile (relativeName + ".yab"); }

    // A loadable preset: the shipped Default with its drive knob turned to drive.
    void writePresetFile (const juce::File& file, float drive = 5.0f)
    {
        // The shipped Default must hold the drive as exactly this attribute text. The assertion
        // stops the helper before it writes a file that would still say 5.0.
        const juce::String shipped ("id=\"ts9DriveKnob\" value=\"5.0\"");
        ASSERT_TRUE (defaultPresetText.contains (shipped));
        // juce::String (drive, 1) formats with one decimal, so 2.0f writes value="2.0" and 9.0f
        // writes value="9.0". The overwrite test searches for that text.
        writeText (file, defaultPresetText.replace (shipped, "id=\"ts9DriveKnob\" value=\"" + juce::String (drive, 1) + "\""));
    }

    void writePreset (const juce::String& relativeFileName, float drive = 5.0f)
    {
        // Takes a relative file name with its extension, so a caller can pick the extension's
        // letter case, as the overwrite test does with ".YAB".
        writePresetFile (root.getChildFile (relativeFileName), drive);
    }

    // Only these presets on disk (relative names, ".yab" added), and the editor's list read again.
    void useStore (const juce::StringArray& names)
    {
        // The recursive search with "*" deletes every file below root, factory ones included.
        // Folders stay, so a store that had a User folder keeps an empty one.
        for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*"))
            f.deleteFile();

        for (const auto& name : names)
            writePreset (name + ".yab");

        // Without the rescan the editor would keep listing what was on disk before.
        e.rescanPresets();
    }

    void setActiveSlotName (const juce::String& name)
    {
        // Both the processor's slot and the editor's own copy are set, so the two agree. The
        // refresh then redraws the name button from the editor's copy.
        h.processor->setSlotPresetName (e.activeSlot, name);
        e.slotPresetNames[e.activeSlot] = name;
        e.refreshPresetDisplay();
    }

    juce::String activeSlotName() const { return e.slotPresetNames[e.activeSlot]; }

    juce::String processorSlotName()
    {
        // Reads the processor's own record for its active slot, apart from the editor's copy, so
        // tests can check that both sides moved.
        return slotPresetName (*h.processor, h.processor->getActiveSlot());
    }

    juce::StringArray listedNames() const
    {
        juce::StringArray names;
        // Names come in the order of the editor's flat list, the one the "<" and ">" buttons walk.
        for (const auto& entry : e.presetEntries)
            names.add (entry.name);
        return names;
    }

    //==============================================================================
    PresetCalloutContent* browser() const { return contentOf (e.presetBrowser.getComponent()); }

    // The name button acts on mouse down, as a user presses it.
    void clickNameButton()
    {
        mouse.click (h.centreOf (e.presetNameButton));
        // The pump lets the click's queued effects run, such as the box being created and shown.
        pumpFor (20);
    }

    PresetCalloutContent* openBrowser()
    {
        clickNameButton();
        return browser();
    }

    static int rowIndex (PresetCalloutContent& content, int kind, const juce::String& label = {})
    {
        // Returns the first visible row of the given kind whose label matches. An empty label
        // matches any row of that kind, and -1 means none was found.
        const auto& rows = content.getVisibleRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == kind && (label.isEmpty() || rows[i].label == label))
                return (int) i;
        return -1;
    }

    juce::Point<float> rowCentre (PresetCalloutContent& content, int index)
    {
        auto& list = content.getListBox();
        // Scrolling first matters for long lists: a row outside the viewport would give a point
        // the click cannot reach.
        list.scrollToEnsureRowIsOnscreen (index);
        // Row bounds are in the list's coordinates. Converting them into the editor's makes the
        // point usable by the mouse, which clicks through the editor's window.
        return e.getLocalArea (&list, list.getRowPosition (index, true)).getCentre().toFloat();
    }

    // A click on a row of the open box, through the window; the box may then go.
    void clickRow (PresetCalloutContent& content, int index, bool settle = true)
    {
        // A -1 from rowIndex fails here instead of clicking a row that does not exist.
        ASSERT_GE (index, 0);
        mouse.click (rowCentre (content, index));
        // With settle false, a caller can click several times before any queued work runs.
        if (settle)
            pumpFor (30);
    }

    void chooseInBrowser (int kind, const juce::String& label = {})
    {
        // Opens the browser with a click on the name button, so the flow matches a user's, then
        // clicks the first row that matches.
        auto* content = openBrowser();
        ASSERT_NE (content, nullptr);
        clickRow (*content, rowIndex (*content, kind, label));
    }

    // Ends the open browser's fade-in now, as its last step would. Left to run, the box could
    // also close itself meanwhile: the framework closes a call-out box whenever another window
    // of the display (a test running beside this one) takes the keyboard.
    void finishFadeIn()
    {
        // cancelAnimation with true moves the box to the final state the fade would have reached.
        if (auto* box = e.presetBrowser.getComponent())
            juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
    }

    //==============================================================================
    // The topmost dialog that is still open: an answered one fades out beneath the next.
    template <typename Content>
    Content* dialog() const
    {
        // Walks from the last overlay added, the topmost. Only the first open host is examined: if
        // its content is not of type Content, the result is nullptr even when an older open host
        // would match.
        for (auto it = e.modalOverlays.rbegin(); it != e.modalOverlays.rend(); ++it)
            if (auto* host = dynamic_cast<YabDialog::EmbeddedDialogHost*> (it->get()); host != nullptr && ! host->isClosing())
                return dynamic_cast<Content*> (host->getContent());
        return nullptr;
    }

    int openDialogs() const
    {
        // Counts only hosts that are not closing, so a dialog fading out after its answer does not
        // count as open.
        int open = 0;
        for (auto& overlay : e.modalOverlays)
            if (auto* host = dynamic_cast<YabDialog::EmbeddedDialogHost*> (overlay.get()); host != nullptr && ! host->isClosing())
                ++open;
        return open;
    }

    void click (juce::Button& button)
    {
        // Like clickRow, it pumps for 30 so the button's response is complete before the test
        // checks.
        mouse.click (h.centreOf (button));
        pumpFor (30);
    }

    // Keys through the window, to the focused name field.
    void type (const juce::String& text)
    {
        // Each character goes as a key press with its upper-case code and the character itself as
        // text. For example, 'c' sends key code 'C' with text 'c'.
        for (auto c : text)
            h.pressKey (juce::KeyPress ((int) juce::CharacterFunctions::toUpperCase (c), {}, c));
    }

    // Answers the name dialog with a name and SAVE.
    void saveAs (const juce::String& name)
    {
        auto* nameDialog = dialog<YabDialog::PresetNameContent>();
        ASSERT_NE (nameDialog, nullptr);

        // The field opens focused. Since then the display server may have moved the keyboard
        // to another window (a test running beside this one) or announced this window's focus
        // late, which hands it to the editor; the user would click the field then.
        auto& field = nameDialog->nameField;
        if (! field.hasKeyboardFocus (false))
        {
            field.grabKeyboardFocus();
            // Selecting all makes the typed name replace the prefilled one, such as "My Preset",
            // instead of being added to it.
            field.selectAll();
        }
        ASSERT_TRUE (field.hasKeyboardFocus (false));

        type (name);
        // Confirms the field got every typed key before SAVE; a lost key would otherwise show up
        // later as a wrong file name.
        ASSERT_EQ (nameDialog->nameField.getText(), name);
        click (nameDialog->confirmButton);
    }

    // Clicks the OK of a message and lets every dialog go.
    void acknowledge()
    {
        // Clicks only when a ConfirmContent is the topmost open dialog. Without one it still waits
        // for every overlay to close.
        if (auto* message = dialog<YabDialog::ConfirmContent>())
            click (message->confirmButton);
        // Waits until the overlay list is empty, fading dialogs included, so the next step starts
        // with no dialog at all.
        EXPECT_TRUE (pumpUntil ([this] { return e.modalOverlays.empty(); }));
    }

    void expectMessage (const juce::String& title, const juce::String& text)
    {
        auto* message = dialog<YabDialog::ConfirmContent>();
        // The title goes into the failure text, so a missing message says which one was expected.
        ASSERT_NE (message, nullptr) << "no message \"" << title << "\"";
        EXPECT_EQ (message->titleLabel.getText(), title);
        EXPECT_EQ (message->messageLabel.getText(), text);
        EXPECT_EQ (message->confirmButton.getButtonText(), "OK");
        // A hidden cancel button is what tells a message from a question; expectQuestion checks it
        // the other way round.
        EXPECT_FALSE (message->cancelButton.isVisible()) << "a message has a single button";
    }

    void expectQuestion (const juce::String& title, const juce::String& text, const juce::String& confirm,
                         const juce::String& cancel)
    {
        auto* question = dialog<YabDialog::ConfirmContent>();
        ASSERT_NE (question, nullptr) << "no question \"" << title << "\"";
        EXPECT_EQ (question->titleLabel.getText(), title);
        EXPECT_EQ (question->messageLabel.getText(), text);
        EXPECT_EQ (question->confirmButton.getButtonText(), confirm);
        EXPECT_EQ (question->cancelButton.getButtonText(), cancel);
        EXPECT_TRUE (question->cancelButton.isVisible());
    }

    // Held for the whole test with false. The screenshot test's own instance with true is what
    // makes the browser's warning label visible.
    ScopedFactoryInstallFailure noInstallWarning { false };
};
} // namespace

//==============================================================================
TEST (EditorPresetNames, SplitPresetNameTakesTheFirstFolderAndTheLastLeaf)
{
    // Each case gives a name, whether it splits, and the expected folder and leaf when it does.
    struct Case
    {
        const char* name;
        bool splits;
        const char* folder;
        const char* leaf;
    };

    // The folder is the text before the first "/" and the leaf the text after the last, so
    // "User/Rhythm/Crunch" gives "User" and "Crunch". An empty folder or leaf refuses the split,
    // as "/Crunch" and "User/Rhythm/" show.
    const Case cases[] = {
        { "Factory/Default", true, "Factory", "Default" },
        { "User/Rhythm/Crunch", true, "User", "Crunch" },
        { "User//Crunch", true, "User", "Crunch" },
        { "a/b", true, "a", "b" },
        { "User/Rhythm/", false, "", "" },
        { "Crunch", false, "", "" },
        { "/Crunch", false, "", "" },
        { "Crunch/", false, "", "" },
        { "/", false, "", "" },
        { "", false, "", "" },
        { "User\\Crunch", false, "", "" }, // only "/" separates
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String folder, leaf;
        // ASSERT stops the loop at the first case that splits wrongly, since its folder and leaf
        // would mean nothing.
        ASSERT_EQ (splitPresetName (c.name, folder, leaf), c.splits);
        // Folder and leaf are compared only when a split is expected; after a refusal their
        // contents are not checked.
        if (c.splits)
        {
            EXPECT_EQ (folder, c.folder);
            EXPECT_EQ (leaf, c.leaf);
        }
    }
}

TEST (EditorPresetNames, EverythingInAFolderOtherThanUserIsAFactoryPreset)
{
    // The cases show the rule. A name is factory when it holds a separator, "/" or "\\", and its
    // first part, trimmed, is not "User" in any letter case. So "Users/Crunch" counts as factory,
    // while a bare "Crunch" does not.
    const std::pair<const char*, bool> cases[] = {
        { "Factory/Default", true },
        { "Factory/Bass Grind", true },
        { "Demo/Crunch", true },
        { "Users/Crunch", true },
        { "/Crunch", true },
        { "Crunch/", true },
        { "Factory\\Bass Grind", true },
        { "User/Rhythm/Crunch", false },
        { "User/Rhythm/", false },
        { "user/x", false },
        { "  User/Crunch  ", false },
        { "User\\Crunch", false },
        { "Crunch", false },
        { "", false },
    };

    for (const auto& [name, factory] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (isFactoryPreset (name), factory);
    }
}

TEST (EditorPresetNames, EachSaveFailureCodeHasItsTitleAndText)
{
    const juce::String cannotUse ("This preset name can't be used. Please choose another name.");
    const juce::String cannotSave ("We couldn't save your preset. Please try again.");

    // Code 1 alone reports an invalid name. Codes 2 to 6 share one title, and code 7 keeps the
    // same text under a title of its own.
    const std::tuple<int, const char*, juce::String> cases[] = {
        { 1, "Invalid Name", cannotUse },      { 2, "Preset not saved", cannotSave }, { 3, "Preset not saved", cannotSave },
        { 4, "Preset not saved", cannotSave }, { 5, "Preset not saved", cannotSave }, { 6, "Preset not saved", cannotSave },
        { 7, "Save Failed", cannotSave },
    };

    for (const auto& [code, title, text] : cases)
    {
        SCOPED_TRACE (code);
        const auto message = presetSaveFailureMessage (code);
        EXPECT_EQ (message.title, title);
        EXPECT_EQ (message.text, text);
    }
}

TEST (EditorPresetNames, TheSaveDialogOffersTheCurrentLeafOrMyPreset)
{
    // An empty or blank name, or the factory Default in any letter case, offers "My Preset".
    // Otherwise the leaf after the last "/", trimmed, is offered, and a bare name is offered as it
    // is.
    const std::pair<const char*, const char*> cases[] = {
        { "Factory/Default", "My Preset" },
        { "factory/DEFAULT", "My Preset" },
        { "", "My Preset" },
        { "   ", "My Preset" },
        { "Factory/Bass Grind", "Bass Grind" },
        { "User/Rhythm/Crunch", "Crunch" },
        { " Loose ", "Loose" },
        { "Default", "Default" },
    };

    for (const auto& [current, initial] : cases)
    {
        SCOPED_TRACE (current);
        EXPECT_EQ (initialSaveName (current), initial);
    }
}

//==============================================================================
// The rows from what lies on disk, and the height the real box gets when the browser opens.
TEST_F (PresetEditorFixture, BrowserRowsAndHeightFollowTheStore)
{
    // rows lists every row built from the store, and visibleRows what the list shows after
    // folding. visibleCount and height are always checked, and noStore runs the case with no
    // preset manager.
    struct Case
    {
        const char* name;
        juce::StringArray files;
        const char* current;
        juce::StringArray folded;
        std::string rows;        // every row handed over; empty: not compared
        std::string visibleRows; // what the list shows; empty: the same as rows
        int visibleCount;
        int height;
        bool noStore = false;
    };

    // Sixteen presets; with [Factory], [User] and the three fixed rows that makes 21 rows, more
    // than the 14 the box shows at once.
    juce::StringArray many { "Factory/Default" };
    for (int i = 1; i <= 15; ++i)
        many.add ("User/P" + juce::String (i));

    // Heights follow rows × 28 + 8, capped at 14 rows: 5 rows give 148, 10 give 288 and 11 give
    // 316, while 21 or 20 rows both give 14 × 28 + 8 = 400. The expected order puts Default first,
    // then a sort that ignores letter case ("all at eleven" before "Bass Grind"). Subfolder
    // presets come before direct ones, Factory comes first and User last, and root presets sit
    // under a second User header.
    const Case cases[] = {
        { "an empty store", {}, "Factory/Default", {}, "[Factory] Factory/Default* --- save delete", {}, 5, 148 },
        { "factory and user presets",
          { "Factory/Default", "Factory/Bass Grind", "Factory/all at eleven", "User/Crunch", "User/bright" },
          "User/Crunch", {},
          "[Factory] Factory/Default Factory/all at eleven Factory/Bass Grind [User] User/bright User/Crunch* --- save delete",
          {}, 10, 288 },
        { "nested folders and a third one",
          { "Factory/Default", "Demo/Solo", "User/Rhythm/Crunch", "User/Rhythm/Chug", "User/Lead" },
          "user/rhythm/crunch", {},
          "[Factory] Factory/Default [Demo] Demo/Solo [User] User/Rhythm/Chug User/Rhythm/Crunch* User/Lead --- save delete",
          {}, 11, 316 },
        { "a Default in the preset root, hidden by the factory one", { "Factory/Default", "Default", "Loose" },
          "Factory/Default", {}, "[Factory] Factory/Default* [User] Loose --- save delete", {}, 7, 204 },
        { "root presets beside a User folder", { "Factory/Default", "User/Crunch", "Loose", "apple" }, "User/Crunch", {},
          "[Factory] Factory/Default [User] User/Crunch* [User] apple Loose --- save delete", {}, 10, 288 },
        { "the User folder folded: both USER headers fold", { "Factory/Default", "User/Crunch", "Loose", "apple" },
          "User/Crunch", { "User" }, "[Factory] Factory/Default [User] User/Crunch* [User] apple Loose --- save delete",
          "[Factory] Factory/Default [User] [User] --- save delete", 7, 204 },
        { "more than fourteen visible rows", many, "Factory/Default", {}, {}, {}, 21, 400 },
        { "fourteen visible rows once a folder is folded", many, "Factory/Default", { "Factory" }, {}, {}, 20, 400 },
        { "no preset store", {}, "Factory/Default", {}, "[User] Factory/Default* --- save delete", {}, 5, 148, true },
    };

    // Kept so the no-store case can null the manager and the loop can put it back for the next
    // case.
    auto* const store = e.presetManager;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All cases share one editor, so each one rewrites the disk, the current name and the fold
        // state before it builds rows.
        useStore (c.files);
        setActiveSlotName (c.current);
        // Clearing first leaves every folder expanded unless the case folds it.
        e.folderExpanded.clear();
        for (const auto& folder : c.folded)
            e.folderExpanded[folder] = false;

        if (c.noStore)
        {
            // With no manager, no entries and the list marked unloaded, the rows come from the
            // current name alone, giving "[User] Factory/Default*".
            e.presetManager = nullptr;
            e.presetEntries.clear();
            e.presetListLoaded = false;
        }

        // Built straight from the grouped entries, without opening the box, so the full row list
        // can be compared even when folding hides rows.
        const auto rows = buildPresetRows (e.groupPresetEntries(), c.current);
        if (! c.rows.empty())
        {
            EXPECT_EQ (describe (rows), c.rows);
        }

        // Header labels are their key in capitals, such as "FACTORY". Preset labels are the leaf
        // after the last "/", such as "Crunch" for "User/Rhythm/Crunch".
        for (const auto& row : rows)
        {
            if (row.kind == Row::folderHeader)
            {
                EXPECT_EQ (row.label, row.key.toUpperCase());
            }
            else if (row.kind == Row::preset)
            {
                EXPECT_EQ (row.label, row.key.fromLastOccurrenceOf ("/", false, false));
            }
        }

        e.openPresetBrowser();
        // A SafePointer turns null if the box is deleted, so the checks below see a box that
        // closed meanwhile as null, not as a dangling pointer.
        const juce::Component::SafePointer<juce::CallOutBox> box (e.presetBrowser.getComponent());
        ASSERT_NE (contentOf (box), nullptr);
        // Checked before any pump: the editor places the box at once at the point it still holds
        // after the fade.
        EXPECT_EQ (box->getPosition(), juce::Point<int> (54, 55)) << "placed at once";

        // The box's own placing after showing and the editor's after it; then the end of the
        // fade-in, which sets the box's bounds once more.
        pumpFor (30);
        finishFadeIn();
        auto* content = contentOf (box);
        ASSERT_NE (content, nullptr);

        EXPECT_EQ ((int) content->getVisibleRows().size(), c.visibleCount);
        if (! c.rows.empty())
        {
            EXPECT_EQ (describe (content->getVisibleRows()), c.visibleRows.empty() ? c.rows : c.visibleRows);
        }
        EXPECT_EQ (content->getHeight(), c.height);
        // The box is a child of the editor, not a desktop window, which is why its bounds are in
        // editor coordinates.
        EXPECT_EQ (box->getParentComponent(), &e);
        // The width stays 406 in every case; only the height follows the rows.
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (54, 55, 406, c.height)) << "under the header";

        e.closePresetBrowser();
        // Waits for both the editor's pointer and the modal state to clear, so the next case opens
        // a fresh box.
        EXPECT_TRUE (pumpUntil ([&] { return e.presetBrowser == nullptr && juce::Component::getCurrentlyModalComponent() == nullptr; }));
        // Restored after every case; only the noStore case changed it.
        e.presetManager = store;
    }

    // Folding by a click in the open box: the new height, still under the header.
    useStore ({ "Factory/Default", "Factory/Bass Grind", "User/Crunch" });
    // Everything expanded, so the FACTORY header is there to click.
    e.folderExpanded.clear();
    auto* content = openBrowser();
    ASSERT_NE (content, nullptr);
    pumpFor (30);
    finishFadeIn();
    // A click on a header folds that folder in place, and the box stays open.
    clickRow (*content, rowIndex (*content, Row::folderHeader, "FACTORY"));
    pumpFor (40);
    ASSERT_NE (e.presetBrowser, nullptr);
    EXPECT_FALSE (e.folderExpanded["Factory"]);
    EXPECT_EQ (describe (content->getVisibleRows()), "[Factory] [User] User/Crunch --- save delete");
    // Six rows remain ([Factory], [User], Crunch, separator, save, delete), so the height is 6 ×
    // 28 + 8 = 176.
    EXPECT_EQ (e.presetBrowser->getBounds(), juce::Rectangle<int> (54, 55, 406, 6 * 28 + 8));
}

// "<" and ">" walk the flat list, where a preset the browser hides is still reachable.
TEST_F (PresetEditorFixture, TheFlatListKeepsWhatTheBrowserHides)
{
    useStore ({ "Factory/Default", "Default", "Loose" });
    // The flat list holds the root "Default" that the browser hides, and sorts it before
    // "Factory/Default".
    EXPECT_EQ (listedNames().joinIntoString ("|"), "Default|Factory/Default|Loose");

    // Factory/Default sits at index 1, so one step back reaches the hidden root preset at index 0.
    e.loadPreset ("Factory/Default");
    click (e.prevPresetButton);
    EXPECT_EQ (activeSlotName(), "Default");
    // The button shows only the leaf, padded with a space on each side.
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
    click (e.prevPresetButton);
    // One more step back from index 0 lands on the last entry.
    EXPECT_EQ (activeSlotName(), "Loose") << "wrapped from the first to the last";
}

//==============================================================================
TEST_F (PresetEditorFixture, SavingCrunchListsItAndLoadsItUnmodified)
{
    // Changing the drive marks slot 0 dirty. The pump waits for the flag, and tick lets the editor
    // redraw the name with its "*".
    h.setParameter (ParamIds::ts9DriveKnob, 8.0f);
    ASSERT_TRUE (pumpUntil ([&] { return h.processor->slotDirty[0].load(); }));
    h.tick();
    ASSERT_EQ (e.presetNameButton.getButtonText(), " Default * ");

    chooseInBrowser (Row::saveAction);
    EXPECT_TRUE (pumpUntil ([&] { return e.presetBrowser == nullptr; })) << "the save row closes the browser";

    auto* nameDialog = dialog<YabDialog::PresetNameContent>();
    ASSERT_NE (nameDialog, nullptr);
    EXPECT_EQ (nameDialog->titleLabel.getText(), "Save Preset");
    EXPECT_EQ (nameDialog->messageLabel.getText(), "Enter a name for the new preset");
    // "My Preset" is offered because the current name is the factory Default.
    EXPECT_EQ (nameDialog->nameField.getText(), "My Preset");

    saveAs ("Crunch");
    // The typed name lands in the User folder, so "Crunch" becomes "User/Crunch".
    EXPECT_TRUE (pumpUntil ([&] { return activeSlotName() == "User/Crunch"; }));

    EXPECT_TRUE (fileOf ("User/Crunch").existsAsFile());
    EXPECT_EQ (processorSlotName(), "User/Crunch");
    EXPECT_TRUE (listedNames().contains ("User/Crunch"));
    EXPECT_TRUE (e.nameFlashOverlay.isVisible()) << "the name flashes";
    // The flash overlay covers exactly the name button.
    EXPECT_EQ (e.nameFlashOverlay.getBounds(), e.presetNameButton.getBounds());
    // The answered name dialog no longer counts as open, though it is still fading out.
    EXPECT_EQ (openDialogs(), 0);

    // Lets the harness run on before the button is read again and the fade of the name dialog is
    // waited out.
    h.run (100);
    // No "*" now, because the saved preset matches the live state.
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Crunch ");
    ASSERT_TRUE (pumpUntil ([&] { return e.modalOverlays.empty(); })) << "the name dialog fades out";
    // Saving keeps the edited value; nothing reloads another preset over it.
    EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::ts9DriveKnob), 8.0f);

    // Listed and current the next time the browser opens.
    auto* content = openBrowser();
    ASSERT_NE (content, nullptr);
    const auto crunch = rowIndex (*content, Row::preset, "Crunch");
    ASSERT_GE (crunch, 0);
    EXPECT_EQ (content->getVisibleRows()[(size_t) crunch].key, "User/Crunch");
    EXPECT_TRUE (content->getVisibleRows()[(size_t) crunch].isCurrent);
}

// The user folder already holds the name, in either letter case of the extension: asked first,
// CANCEL leaves the file's bytes as they were, OVERWRITE rewrites that very file.
TEST_F (PresetEditorFixture, SavingOverAnExistingPresetAsksFirst)
{
    struct Case
    {
        const char* fileName;
        bool overwrite;
    };

    // Each extension case runs once with CANCEL and once with OVERWRITE.
    const Case cases[] = { { "User/Crunch.yab", false }, { "User/Crunch.yab", true },
                           { "User/Crunch.YAB", false }, { "User/Crunch.YAB", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileName) + (c.overwrite ? ", OVERWRITE" : ", CANCEL"));
        // Each case starts from a fresh store, because the previous case may have rewritten the
        // file.
        useStore ({ "Factory/Default" });
        writePreset (c.fileName, 2.0f);
        const auto existing = root.getChildFile (c.fileName);
        // Raw bytes are kept, so CANCEL is shown to leave the file untouched byte for byte.
        const auto before = readBytes (existing);
        // Without the rescan the editor would not know the file written after useStore.
        e.rescanPresets();

        e.loadPreset ("Factory/Default");
        // 9.0 differs from the file's 2.0, so an overwrite can be seen in the file's text.
        h.setParameter (ParamIds::ts9DriveKnob, 9.0f);

        chooseInBrowser (Row::saveAction);
        saveAs ("Crunch");
        expectQuestion ("Overwrite Preset", "\"Crunch\" already exists. Overwrite it?", "OVERWRITE", "CANCEL");
        EXPECT_EQ (readBytes (existing), before) << "nothing written before the answer";

        auto* question = dialog<YabDialog::ConfirmContent>();
        ASSERT_NE (question, nullptr);
        click (c.overwrite ? question->confirmButton : question->cancelButton);
        EXPECT_TRUE (pumpUntil ([&] { return e.modalOverlays.empty(); }));

        // One file in User after either answer: OVERWRITE of "Crunch.YAB" rewrites that file
        // rather than adding "Crunch.yab" next to it.
        EXPECT_EQ (root.getChildFile ("User").findChildFiles (juce::File::findFiles, false).size(), 1)
            << "no second file beside the existing one";

        if (c.overwrite)
        {
            EXPECT_NE (readBytes (existing), before);
            EXPECT_TRUE (existing.loadFileAsString().contains ("id=\"ts9DriveKnob\" value=\"9.0\""));
            EXPECT_EQ (activeSlotName(), "User/Crunch");
        }
        else
        {
            EXPECT_EQ (readBytes (existing), before);
            EXPECT_EQ (activeSlotName(), "Factory/Default");
        }
    }
}

TEST_F (PresetEditorFixture, SaveFailuresShowTheirMessageAndChangeNothing)
{
    // A name that cleans to nothing never reaches the store; one the store refuses (code 1)
    // reads the same.
    chooseInBrowser (Row::saveAction);
    saveAs ("???");
    expectMessage ("Invalid Name", "This preset name can't be used. Please choose another name.");
    acknowledge();

    // Called directly, without the dialog, with a name in the factory folder.
    e.savePresetNamed ("Factory/Sneaky");
    expectMessage ("Invalid Name", "This preset name can't be used. Please choose another name.");
    acknowledge();

    // Neither failure writes a file or changes the slot.
    EXPECT_FALSE (fileOf ("Factory/Sneaky").exists());
    EXPECT_EQ (activeSlotName(), "Factory/Default");
}

//==============================================================================
TEST_F (PresetEditorFixture, DeletingAUserPresetAsksByNameAndLoadsTheDefault)
{
    // Drive 7.0 differs from Default's 5.0, so the reload after the deletion shows in the
    // parameter.
    writePreset ("User/Crunch.yab", 7.0f);
    e.rescanPresets();
    // Choosing the preset in the browser loads it and makes it current.
    chooseInBrowser (Row::preset, "Crunch");
    ASSERT_EQ (activeSlotName(), "User/Crunch");

    // The question names the leaf only, quoted on a line of its own.
    const juce::String question ("Are you sure you want to permanently delete\n\"Crunch\"?");

    // Cancel first: nothing goes.
    chooseInBrowser (Row::deleteAction);
    expectQuestion ("Delete Preset", question, "DELETE", "CANCEL");
    click (dialog<YabDialog::ConfirmContent>()->cancelButton);
    EXPECT_TRUE (pumpUntil ([&] { return e.modalOverlays.empty(); }));
    EXPECT_TRUE (fileOf ("User/Crunch").existsAsFile());
    EXPECT_EQ (activeSlotName(), "User/Crunch");

    chooseInBrowser (Row::deleteAction);
    expectQuestion ("Delete Preset", question, "DELETE", "CANCEL");
    click (dialog<YabDialog::ConfirmContent>()->confirmButton);
    EXPECT_TRUE (pumpUntil ([&] { return e.modalOverlays.empty(); }));

    EXPECT_FALSE (fileOf ("User/Crunch").exists());
    // After the deletion Default is loaded: both slot records name it, the list drops Crunch, and
    // the drive is back at 5.0.
    EXPECT_EQ (activeSlotName(), "Factory/Default");
    EXPECT_EQ (processorSlotName(), "Factory/Default");
    EXPECT_FALSE (listedNames().contains ("User/Crunch"));
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
    EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::ts9DriveKnob), 5.0f);
}

// The answer deletes the preset the question named, whatever the slot holds by then.
TEST_F (PresetEditorFixture, DeleteRemovesThePresetItAskedAbout)
{
    writePreset ("User/Crunch.yab");
    writePreset ("User/Keep.yab");
    e.rescanPresets();
    e.loadPreset ("User/Crunch");

    chooseInBrowser (Row::deleteAction);
    ASSERT_NE (dialog<YabDialog::ConfirmContent>(), nullptr);

    // A host restores a state meanwhile: the slot now names another preset.
    h.processor->setSlotPresetName (0, "User/Keep");
    h.processor->requestUiRefresh();
    ASSERT_TRUE (pumpUntil ([&] { return activeSlotName() == "User/Keep"; }));

    // The question was asked about Crunch. Answering now must still remove Crunch, not Keep, which
    // the slot now names.
    click (dialog<YabDialog::ConfirmContent>()->confirmButton);
    EXPECT_TRUE (pumpUntil ([&] { return e.modalOverlays.empty(); }));

    EXPECT_FALSE (fileOf ("User/Crunch").exists());
    EXPECT_TRUE (fileOf ("User/Keep").existsAsFile());
}

TEST_F (PresetEditorFixture, AFactoryPresetIsNeverDeleted)
{
    e.loadPreset ("Factory/Bass Grind");
    ASSERT_EQ (activeSlotName(), "Factory/Bass Grind");

    // The browser's delete row is disabled: it only closes the browser.
    chooseInBrowser (Row::deleteAction);
    // The disabled row closes the browser without asking anything.
    EXPECT_TRUE (pumpUntil ([&] { return e.presetBrowser == nullptr; }));
    EXPECT_EQ (openDialogs(), 0);

    // Reached all the same (the slot changed while the browser was open): a message, no question.
    e.deleteCurrentPreset();
    // A message rather than a question, so there is nothing to confirm.
    expectMessage ("Delete Preset", "Factory presets cannot be deleted.");
    acknowledge();

    EXPECT_TRUE (fileOf ("Factory/Bass Grind").existsAsFile());
    EXPECT_EQ (activeSlotName(), "Factory/Bass Grind");
}

// What the answer does with the name it was asked about, by where that name leads.
TEST_F (PresetEditorFixture, DeleteOutcomesByWhereTheNameLeads)
{
    struct Case
    {
        const char* name;
        const char* slotName;
        juce::StringArray files; // below the home folder
        bool deleted;
        juce::StringArray remaining;
        juce::StringArray gone;
    };

    // A path below home that leads into the preset folder, so cases can place files both inside
    // and outside it.
    const juce::String presets (".config/Vornak/TAMBRILO/Presets/");
    // Case 1: no file behind "User/Gone" still counts as deleted. Case 2: a name leading out with
    // ".." is refused, and the outside file stays. Cases 3 and 4: a bare name deletes only from
    // the User folder, never the root file.
    const Case cases[] = {
        { "a file already gone counts as deleted", "User/Gone", {}, true, {}, {} },
        { "a name leading out of the preset folder", "User/../../../../../outside", { "outside.yab" }, false,
          { "outside.yab" }, {} },
        { "a bare name whose file lies in the preset root only", "Loose", { presets + "Loose.yab" }, false,
          { presets + "Loose.yab" }, {} },
        { "a bare name with a file in the User folder", "Loose", { presets + "Loose.yab", presets + "User/Loose.yab" },
          true, { presets + "Loose.yab" }, { presets + "User/Loose.yab" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case resets the store to just the Default.
        useStore ({ "Factory/Default" });
        // These are full paths below home, not below root, so a file outside the preset folder can
        // be written.
        for (const auto& f : c.files)
            writePresetFile (h.home.getFolder().getChildFile (f));
        e.rescanPresets();

        setActiveSlotName (c.slotName);
        // Drive 8.0 differs from Default's 5.0. A deletion that loads Default shows 5.0
        // afterwards, while a refusal keeps 8.0.
        h.setParameter (ParamIds::ts9DriveKnob, 8.0f);

        chooseInBrowser (Row::deleteAction);
        auto* question = dialog<YabDialog::ConfirmContent>();
        ASSERT_NE (question, nullptr);
        click (question->confirmButton);

        if (c.deleted)
        {
            EXPECT_TRUE (pumpUntil ([&] { return e.modalOverlays.empty(); })) << "no message";
            EXPECT_EQ (activeSlotName(), "Factory/Default");
            EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::ts9DriveKnob), 5.0f);
        }
        else
        {
            expectMessage ("Delete Preset", "We couldn't delete this preset. Please try again.");
            acknowledge();
            // A refused deletion leaves the slot's name as the case set it, even a name that leads
            // nowhere.
            EXPECT_EQ (activeSlotName(), c.slotName) << "nothing loaded over the slot";
            EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::ts9DriveKnob), 8.0f);
        }

        for (const auto& f : c.remaining)
            EXPECT_TRUE (h.home.getFolder().getChildFile (f).existsAsFile()) << f;
        for (const auto& f : c.gone)
            EXPECT_FALSE (h.home.getFolder().getChildFile (f).exists()) << f;
    }
}

//==============================================================================
TEST_F (PresetEditorFixture, SteppingWrapsAtBothEndsOfTheList)
{
    writePreset ("User/Zed.yab");
    e.rescanPresets();
    // Needs at least three names with "User/Zed" last, so wrapping at either end is visible.
    const auto names = listedNames();
    ASSERT_GE (names.size(), 3);
    ASSERT_EQ (names[names.size() - 1], "User/Zed");

    // Starts at the first entry, so one step back must wrap to the last.
    e.loadPreset (names[0]);

    struct Step
    {
        const char* slotName; // set before the click when not null
        BarButton& button;
        juce::String expected;
    };

    // "User/Nowhere" is in no list. The expectations match treating it as the first entry: next
    // gives names[1], and previous wraps to the last. "user/zed" finds "User/Zed" despite its
    // letter case, so next wraps to names[0].
    const Step steps[] = {
        { nullptr, e.prevPresetButton, names[names.size() - 1] },
        { nullptr, e.nextPresetButton, names[0] },
        { nullptr, e.nextPresetButton, names[1] },
        { "User/Nowhere", e.nextPresetButton, names[1] },
        { "User/Nowhere", e.prevPresetButton, names[names.size() - 1] },
        { "user/zed", e.nextPresetButton, names[0] },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.expected + (s.slotName != nullptr ? juce::String (" from ") + s.slotName : juce::String()));
        if (s.slotName != nullptr)
            setActiveSlotName (s.slotName);

        click (s.button);
        EXPECT_EQ (activeSlotName(), s.expected);
        // Stepping never opens a dialog.
        EXPECT_EQ (openDialogs(), 0);
    }
}

// The instance's bypass is not the preset's: it survives the load, and the host hears of it
// only when it had to be put back.
TEST_F (PresetEditorFixture, BypassSurvivesALoad)
{
    // Records, in order, only the values of the bypass parameter that the processor's listeners
    // are told about.
    struct HostView : juce::AudioProcessorListener
    {
        explicit HostView (int index) : bypassIndex (index) {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == bypassIndex)
                values.push_back (value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int bypassIndex;
        std::vector<float> values;
    };

    // Knocks the bypass off when the preset's drive arrives, as something beside the load might.
    struct BypassKnocker : juce::AudioProcessorParameter::Listener
    {
        explicit BypassKnocker (juce::AudioProcessorParameter& b) : bypass (b) {}
        void parameterValueChanged (int, float) override
        {
            // std::exchange clears armed on the first call, so the bypass is knocked off once, at
            // the first drive change.
            if (std::exchange (armed, false))
                bypass.setValueNotifyingHost (0.0f);
        }
        void parameterGestureChanged (int, bool) override {}
        juce::AudioProcessorParameter& bypass;
        bool armed = true;
    };

    struct Case
    {
        const char* name;
        bool bypassed;
        bool knockedOff;
        std::vector<float> hostSees;
    };

    // Only the knocked-off case reaches the host: 0 from the knock, then 1 when the load puts the
    // bypass back.
    const Case cases[] = {
        { "bypassed", true, false, {} },
        { "not bypassed", false, false, {} },
        { "bypassed, knocked off during the load", true, true, { 0.0f, 1.0f } },
    };

    // Drive 9.0 differs from Default's 5.0, so loading Hot changes the drive and gives the knocker
    // something to react to.
    writePreset ("User/Hot.yab", 9.0f);
    e.rescanPresets();
    auto& bypass = h.parameter (ParamIds::bypassOn);
    auto& drive = h.parameter (ParamIds::ts9DriveKnob);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts on Default with its bypass set, and ticks so that state is settled
        // before the listeners attach.
        e.loadPreset ("Factory/Default");
        bypass.setValueNotifyingHost (c.bypassed ? 1.0f : 0.0f);
        h.tick();

        // The listener is added after the bypass was set, so the starting value is not recorded.
        HostView host (bypass.getParameterIndex());
        h.processor->addListener (&host);
        BypassKnocker knocker (bypass);
        if (c.knockedOff)
            drive.addListener (&knocker);

        chooseInBrowser (Row::preset, "Hot");

        // Both listeners come off before the checks and before they go out of scope at the end of
        // the iteration.
        drive.removeListener (&knocker);
        h.processor->removeListener (&host);

        EXPECT_EQ (activeSlotName(), "User/Hot");
        EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::ts9DriveKnob), 9.0f);
        EXPECT_EQ (bypass.getValue(), c.bypassed ? 1.0f : 0.0f);
        EXPECT_EQ (host.values, c.hostSees);
    }
}

TEST_F (PresetEditorFixture, AFailedLoadLeavesNameAndDisplay)
{
    // Listed because it is a .yab file, though its text holds no preset.
    writeText (fileOf ("User/Broken"), "this is no preset");
    writePreset ("User/Crunch.yab", 3.0f);
    e.rescanPresets();
    ASSERT_TRUE (listedNames().contains ("User/Broken"));

    e.loadPreset ("User/Crunch");
    // Edited after loading, so the button shows the dirty star that the failed load must keep.
    h.setParameter (ParamIds::ts9DriveKnob, 8.0f);
    ASSERT_TRUE (pumpUntil ([&] { return h.processor->slotDirty[0].load(); }));
    h.tick();
    ASSERT_EQ (e.presetNameButton.getButtonText(), " Crunch * ");

    chooseInBrowser (Row::preset, "Broken");
    expectMessage ("Preset not loaded", "We couldn't load this preset. Please try again.");
    EXPECT_TRUE (pumpUntil ([&] { return e.presetBrowser == nullptr; })) << "closed all the same";
    acknowledge();

    // After a tick the name, the star and the edited drive of 8.0 are all unchanged.
    h.tick();
    EXPECT_EQ (activeSlotName(), "User/Crunch");
    EXPECT_EQ (processorSlotName(), "User/Crunch");
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Crunch * ");
    EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::ts9DriveKnob), 8.0f);
}

//==============================================================================
// Opening locks the header's hover; a close by the toggle keeps the browser shut for 220 ms on
// the editor's clock, a close of any other kind does not.
TEST_F (PresetEditorFixture, ToggleClosesAndBlocksReopeningFor220Milliseconds)
{
    // Counts how many of the three header buttons carry a true "menuHoverLock" property.
    auto locked = [this]
    {
        int n = 0;
        for (auto* b : { &e.prevPresetButton, &e.presetNameButton, &e.nextPresetButton })
            n += (bool) b->getProperties()["menuHoverLock"] ? 1 : 0;
        return n;
    };

    ASSERT_NE (openBrowser(), nullptr);
    EXPECT_EQ (locked(), 3);
    for (auto* b : { &e.prevPresetButton, &e.presetNameButton, &e.nextPresetButton })
        EXPECT_EQ (b->getHoverTarget(), 1.0f);

    // The second press on the name closes it (the box lets the click through as it goes).
    h.clock.now += 10;
    // The close happens at clock 10; the 220 ms block counts from here.
    clickNameButton();
    EXPECT_TRUE (pumpUntil ([&] { return e.presetBrowser == nullptr; }));
    EXPECT_EQ (locked(), 0);
    for (auto* b : { &e.prevPresetButton, &e.presetNameButton, &e.nextPresetButton })
    {
        // A button under the real pointer keeps its hover.
        if (! b->getScreenBounds().contains (juce::Desktop::getMousePosition()))
        {
            EXPECT_EQ (b->getHoverTarget(), 0.0f);
        }
    }

    // 219 ms after the toggle-close, one short of the block's end.
    h.clock.now += 219;
    clickNameButton();
    EXPECT_EQ (e.presetBrowser, nullptr) << "inside the block";

    // Exactly 220 ms after the close, the block is over.
    h.clock.now += 1;
    clickNameButton();
    EXPECT_NE (e.presetBrowser, nullptr) << "after the block";

    // The P command toggles the same way.
    e.handleCommandMessage ((int) Editor::EditorCommand::togglePresetBrowser);
    EXPECT_TRUE (pumpUntil ([&] { return e.presetBrowser == nullptr; }));
    e.handleCommandMessage ((int) Editor::EditorCommand::togglePresetBrowser);
    EXPECT_EQ (e.presetBrowser, nullptr);

    // A close by a load blocks nothing.
    h.clock.now += 300;
    // 300 ms on, past the block. The load closes the browser, and reopening right after succeeds.
    chooseInBrowser (Row::preset, "Bass Grind");
    EXPECT_TRUE (pumpUntil ([&] { return e.presetBrowser == nullptr; }));
    EXPECT_NE (openBrowser(), nullptr);
    e.closePresetBrowser();
    EXPECT_TRUE (pumpUntil ([&] { return e.presetBrowser == nullptr; }));

    // A toggle-close long ago (more than half the counter's range) never blocks.
    e.presetBrowserReopenMs = 1000;
    h.clock.now = 1000u + 0x80000010u;
    e.togglePresetBrowser();
    EXPECT_NE (e.presetBrowser, nullptr);
}

// The framework takes the box away later; a second click before then does nothing.
TEST_F (PresetEditorFixture, ABrowserRowActsAtMostOnce)
{
    auto* content = openBrowser();
    ASSERT_NE (content, nullptr);
    const juce::Component::SafePointer<juce::CallOutBox> box (e.presetBrowser.getComponent());

    // Positions are taken before any click, since the list may change or go once a row acts.
    const auto bass = rowCentre (*content, rowIndex (*content, Row::preset, "Bass Grind"));
    const auto clicky = rowCentre (*content, rowIndex (*content, Row::preset, "Clicky Kick"));
    const auto save = rowCentre (*content, rowIndex (*content, Row::saveAction));

    // No pump between the three clicks, so all of them reach the box before it is taken away; only
    // the load of "Bass Grind" acts.
    mouse.click (bass);
    ASSERT_NE (box, nullptr) << "the box is still there for the next clicks";
    mouse.click (clicky);
    mouse.click (save);
    EXPECT_TRUE (pumpUntil ([&] { return box == nullptr; }));

    EXPECT_EQ (activeSlotName(), "Factory/Bass Grind");
    EXPECT_EQ (openDialogs(), 0) << "no save dialog";
}

// Closed with the browser open, on the message thread or on a host's thread: what is left of
// the box refers to nothing of the editor, and goes.
TEST_F (PresetEditorFixture, TheBrowserHoldsNothingOfAClosedEditor)
{
    for (const auto onHostThread : { false, true })
    {
        SCOPED_TRACE (onHostThread ? "closed on a host thread" : "closed on the message thread");
        // The first iteration reset the editor, so the second opens a new one.
        if (h.editor == nullptr)
            h.openEditor();

        // The fixture's e and mouse belong to the editor made at construction, so this test uses a
        // local reference and its own PeerMouse on the current editor.
        auto& editor = *h.editor;
        PeerMouse peerMouse (editor);
        peerMouse.click (h.centreOf (editor.presetNameButton));
        const juce::Component::SafePointer<juce::CallOutBox> box (editor.presetBrowser.getComponent());
        const juce::Component::SafePointer<PresetCalloutContent> content (contentOf (box));
        ASSERT_NE (content, nullptr);
        // Row indexes are taken while the editor still exists, for the calls made after it is
        // gone.
        const auto header = rowIndex (*content, Row::folderHeader);
        const auto bass = rowIndex (*content, Row::preset, "Bass Grind");

        if (onHostThread)
        {
            std::atomic<bool> done { false };
            // Resets the editor on another thread while the main thread keeps pumping messages, so
            // anything the reset waits for on the message thread can run.
            std::thread host ([&]
            {
                h.editor.reset();
                done = true;
            });
            EXPECT_TRUE (pumpUntil ([&] { return done.load(); }, 10000));
            // Joined only after done is seen, so the thread object is not destroyed while still
            // joinable.
            host.join();
        }
        else
        {
            h.editor.reset();
        }

        // Whatever reaches the box before it goes: a fold, a load, a paint.
        if (content != nullptr)
        {
            // Direct calls, not mouse clicks: with the editor gone, they reach the content's own
            // handler.
            content->listBoxItemClicked (header, mouseAt (content->getListBox(), { 20.0f, 10.0f }));
            content->listBoxItemClicked (bass, mouseAt (content->getListBox(), { 20.0f, 10.0f }));
            (void) box->createComponentSnapshot (box->getLocalBounds());
        }

        EXPECT_TRUE (pumpUntil ([&] { return box == nullptr; })) << "the box goes";
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_EQ (processorSlotName(), "Factory/Default") << "nothing loaded";
    }
}

//==============================================================================
TEST_F (PresetEditorFixture, WritesScreenshotsOfTheOpenBrowser)
{
    writePreset ("User/Crunch.yab");
    writePreset ("User/Fat Lead.yab");
    writePreset ("User/Rhythm/Chug.yab");
    e.rescanPresets();

    // Opens the browser and lets the fade, the box's placing and the header's hover finish before
    // anything is measured.
    auto openAndSettle = [this]
    {
        auto* content = openBrowser();
        pumpFor (30);
        finishFadeIn();
        h.clock.now += 300; // the header's hover, on the buttons' own timers
        pumpFor (40);
        return content;
    };

    // Both folders in view, the current preset near the top, the mouse over a user preset.
    auto* content = openAndSettle();
    ASSERT_NE (content, nullptr);
    const auto current = rowIndex (*content, Row::preset, "Default");
    const auto hovered = rowIndex (*content, Row::preset, "Crunch");
    // Index 1: the current Default sits right under the [Factory] header.
    ASSERT_EQ (current, 1);
    ASSERT_GT (hovered, rowIndex (*content, Row::folderHeader, "USER"));
    // Moves the pointer over the Crunch row, so the list records it as the hover row.
    mouse.send (rowCentre (*content, hovered), {}, 20);
    pumpFor (20);
    ASSERT_EQ (content->getListBox().getHoverRow(), hovered);

    const auto shot = snapshotOf (e);
    ASSERT_TRUE (writeSnapshot (shot, "editor-preset-browser"));

    ASSERT_NE (e.presetBrowser, nullptr);
    EXPECT_EQ (e.presetBrowser->getAlpha(), 1.0f);
    EXPECT_EQ (e.presetBrowser->getPosition(), juce::Point<int> (54, 55)) << "6 px under the header after the fade";
    auto& list = content->getListBox();
    // Samples a pixel 40 px in from the row's right edge, at its vertical centre, in the
    // snapshot's editor coordinates.
    const auto pixelInRow = [&] (int row)
    {
        const auto area = e.getLocalArea (&list, list.getRowPosition (row, true));
        return shot.getPixelAt (area.getRight() - 40, area.getCentreY());
    };
    EXPECT_LT (colourDistance (pixelInRow (current), juce::Colour (0xFF1C1C1C)), 12) << "the current row's fill";
    EXPECT_GT (brightness (pixelInRow (hovered)), 0.45f) << "the hover fill";
    // The row after the hovered one serves as a plain row to compare against.
    EXPECT_LT (brightness (pixelInRow (hovered + 1)), brightness (pixelInRow (hovered)) - 0.1f) << "no fill";

    // A user preset current, the list scrolled to it, and the factory-install warning on top.
    e.closePresetBrowser();
    ASSERT_TRUE (pumpUntil ([&] { return e.presetBrowser == nullptr; }));
    // A user preset is current this time, so the reopened list differs from the first shot.
    e.loadPreset ("User/Crunch");
    h.run (400);
    // Held to the end of the test, so the next open shows the warning.
    ScopedFactoryInstallFailure failed (true);
    content = openAndSettle();
    ASSERT_NE (content, nullptr);
    EXPECT_TRUE (content->getWarningLabel().isVisible());
    ASSERT_TRUE (writeSnapshot (snapshotOf (e), "editor-preset-browser-warning"));
}
