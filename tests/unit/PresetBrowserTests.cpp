// The preset browser's content: rows and folds, clicks, the box it sits in, hover, the
// factory-install warning, and pictures of it open over the editor.
#include "processor/FactoryPresets.h"
#include "ui/toolkit/BarButton.h"
#include "ui/toolkit/PresetCalloutContent.h"
#include "ui/toolkit/TransparentCalloutLookAndFeel.h"
#include "ui/toolkit/UiFonts.h"
#include "ui/toolkit/YabGlobalLNF.h"
#include "PresetTestHelpers.h"
#include "SnapshotHelpers.h"
#include "TestHelpers.h"
#include "WidgetTestHelpers.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace testing_support;
using YabDialog::PresetCalloutContent;

namespace
{
using Row = PresetListRow;
using FolderMap = std::map<juce::String, bool>;

// Key is the folder name as given and label its upper case, so header ("Factory") prints as
// FACTORY in describe; folder folds are looked up by that key.
Row header (const juce::String& key) { return { Row::folderHeader, key, key.toUpperCase(), false }; }

Row preset (const juce::String& name, bool current = false)
{
    // The key keeps the full path and the label is what follows the last slash, so "Factory/Bass
    // Grind" shows as "Bass Grind"; a name with no slash, like "Crunch", keeps its whole text as
    // label.
    return { Row::preset, name, name.fromLastOccurrenceOf ("/", false, false), current };
}

// Every list the browser gets ends with these three rows, which describe prints as "- save
// delete".
void appendActions (std::vector<Row>& rows)
{
    rows.push_back ({ Row::separator, {}, {}, false });
    rows.push_back ({ Row::saveAction, {}, {}, false });
    rows.push_back ({ Row::deleteAction, {}, {}, false });
}

// Names are the folder, a slash, the folder's first letter and a 1-based number; currentIndex is
// 0-based. For example, ("User", 2, 1) gives USER, User/U1 and User/U2 with U2 current, and -1
// marks none.
void appendFolder (std::vector<Row>& rows, const juce::String& folder, int count, int currentIndex = -1)
{
    rows.push_back (header (folder));
    for (int i = 0; i < count; ++i)
        rows.push_back (preset (folder + "/" + folder.substring (0, 1) + juce::String (i + 1), i == currentIndex));
}

// FACTORY and USER folders of generated presets, then the three fixed rows.
std::vector<Row> twoFolders (int factoryCount, int userCount, int currentFactory = -1, int currentUser = -1)
{
    // Visible indices, all open: FACTORY at 0, its presets at 1..factoryCount, USER right after
    // them, then the user presets and the fixed rows.
    std::vector<Row> rows;
    appendFolder (rows, "Factory", factoryCount, currentFactory);
    appendFolder (rows, "User", userCount, currentUser);
    appendActions (rows);
    return rows;
}

// The rows the editor builds for the shipped presets and two user presets.
std::vector<Row> editorRows (const juce::String& current)
{
    // In this order, with all open, the header is row 0, Default row 1 and Crunchy Vox row 6; USER
    // is row 11, Crunch 12, Fat Lead 13, and save is row 15. The snapshot tests rely on these
    // indices.
    const char* factory[] = { "Default",     "All At Eleven", "Bass Grind",       "Classic Tubescreamer", "Clicky Kick",
                              "Crunchy Vox", "Drum Rooms Push", "Overheads Detail", "Snappy Snare",        "Tambril Push" };
    std::vector<Row> rows { header ("Factory") };
    for (auto* name : factory)
        rows.push_back (preset (juce::String ("Factory/") + name, current == juce::String ("Factory/") + name));

    rows.push_back (header ("User"));
    // Here name is a plain C string, so the current check compares a juce::String with it
    // directly.
    for (auto* name : { "User/Crunch", "User/Fat Lead" })
        rows.push_back (preset (name, current == name));

    appendActions (rows);
    return rows;
}

// One word per visible row: the label, or the kind of a row without one.
std::string describe (const std::vector<Row>& rows)
{
    juce::StringArray words;
    for (const auto& r : rows)
    {
        switch (r.kind)
        {
            case Row::separator: words.add ("-"); break;
            case Row::saveAction: words.add ("save"); break;
            case Row::deleteAction: words.add ("delete"); break;
            default: words.add (r.label); break;
        }
    }
    // Joined with single spaces, so a whole list can be checked against one string.
    return words.joinIntoString (" ").toStdString();
}

int topVisibleRow (PresetCalloutContent& content)
{
    // Integer division rounds down, so a row that is only partly scrolled off still counts as the
    // top one.
    return content.getListBox().getViewport()->getViewPositionY() / PresetCalloutContent::rowHeight;
}

// What the browser's owner sees: every callback call, in order.
struct Recorder
{
    // Entries read like "load Factory/Default", "save", "delete" or "close".
    std::vector<std::string> log;

    // Arguments go in as rows, load, save, delete, canDelete, folder map, close. Each callback
    // captures this, so the Recorder has to outlive the content it makes.
    std::unique_ptr<PresetCalloutContent> make (std::vector<Row> rows, bool canDelete, FolderMap* folders)
    {
        return std::make_unique<PresetCalloutContent> (
            std::move (rows), [this] (const juce::String& name) { log.push_back ("load " + name.toStdString()); },
            [this] { log.push_back ("save"); }, [this] { log.push_back ("delete"); }, canDelete, folders,
            [this] { log.push_back ("close"); });
    }
};

// A click as the framework's list box delivers it: the row is selected first.
void clickRow (PresetCalloutContent& content, int row)
{
    // Out-of-range rows cannot be selected but still reach listBoxItemClicked, so the tests can
    // check how the content treats clicks past either end.
    auto& list = content.getListBox();
    if (juce::isPositiveAndBelow (row, content.getNumRows()))
        list.selectRow (row, true, true);
    // The point, 20 px in and 10 px down, lies inside row 0's area. The row number passed in
    // decides which row the content acts on.
    content.listBoxItemClicked (row, mouseAt (list, { 20.0f, 10.0f }));
}

//==============================================================================
// The editor as far as the browser sees it: its background, the header buttons, and the
// browser's call-out box placed and remembered the way the editor does it.
class EditorStandIn : public juce::Component
{
public:
    EditorStandIn()
    {
        // The editor's size, so the snapshots match its layout.
        setSize (512, 528);

        // Each button is owned by buttons, and the test's manual clock drives it, so hover fades
        // move only when the test advances that clock.
        auto add = [this] (juce::Rectangle<int> bounds, const juce::String& text, float fontHeight, bool left, bool right)
        {
            auto& b = *buttons.emplace_back (std::make_unique<BarButton> (text, juce::Font (UiFonts::bodyFont (fontHeight))));
            b.setClock (clock.source());
            b.setLightText (true);
            b.setHoverFill (true);
            b.setCornerSize (12.0f);
            b.setRoundedCorners (left, right, right, left);
            b.setBounds (bounds);
            addAndMakeVisible (b);
            return &b;
        };

        // The three boxes touch edge to edge (134+34=168, 168+176=344) and form one bar with only
        // its two outer ends rounded. They are kept in hoverLocked so that openBrowser can light
        // them.
        hoverLocked = { add ({ 134, 15, 34, 34 }, "<", 18.0f, true, false),
                        add ({ 168, 15, 176, 34 }, " Default ", 17.0f, false, false),
                        add ({ 344, 15, 34, 34 }, ">", 18.0f, false, true) };
        // The middle button has no rounded corners of its own.
        hoverLocked[1]->setCornerSize (0.0f);

        // The A/B pair has dark text, and A is drawn selected.
        auto* a = add ({ 386, 15, 34, 34 }, "A", 18.0f, true, false);
        a->setLightText (false);
        a->setSelected (true);
        add ({ 420, 15, 34, 34 }, "B", 18.0f, false, true)->setLightText (false);
        add ({ 462, 15, 34, 34 }, "+", 23.0f, true, true)->setLightText (false);
    }

    // The browser is closed first, while the editor is still on the desktop, and only then is the
    // editor taken off.
    ~EditorStandIn() override
    {
        closeBrowser();
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override
    {
        // The background art is stretched over the whole editor, so snapshots show the browser
        // against what the plugin draws.
        const auto art = juce::ImageCache::getFromMemory (BinaryData::GLIMOR_BG_png, BinaryData::GLIMOR_BG_pngSize);
        g.drawImage (art, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    }

    // The name button's text, as the editor shows the active slot's preset.
    void showPresetName (const juce::String& leaf) { hoverLocked[1]->setButtonText (" " + leaf + " "); }

    void putOnScreen()
    {
        // A desktop peer is needed for the call-out box and for PeerMouse to deliver real mouse
        // events.
        addToDesktop (0);
        setVisible (true);
    }

    // Opens the browser under the header as the editor does: content 406 wide, box at (54, 55).
    PresetCalloutContent& openBrowser (std::vector<Row> rows, bool canDelete, bool tellBoxPosition = true)
    {
        // The content works out its own height from its rows and folds. The test keeps that height
        // and fixes the width at 406. content is a SafePointer, so it becomes null once the box
        // deletes the content.
        auto made = recorder.make (std::move (rows), canDelete, &folders);
        const auto height = made->getHeight();
        made->setSize (406, height);
        content = made.get();

        // The box takes ownership of the content. The target is a one-pixel strip under the
        // header, and the box is then given its size and moved to boxPosition explicitly, so it
        // lands at (54, 55) wherever the framework first put it.
        auto& callout = juce::CallOutBox::launchAsynchronously (std::move (made), { 54, 49, 406, 1 }, this);
        callout.setLookAndFeel (look.get());
        callout.setArrowSize (0.0f);
        callout.setSize (406, height);
        callout.setTopLeftPosition (boxPosition);
        box = &callout;

        // With false, the content has only the box's own position to go by; the folding test runs
        // both ways.
        if (tellBoxPosition)
            content->setBoxPosition (callout.getPosition());

        // The three preset buttons stay lit while the browser is open.
        for (auto* b : hoverLocked)
            b->animateHoverTo (1.0f);
        // Moving the clock 300 ms on and calling each timer once completes the hover fade at once,
        // so snapshots show the buttons fully lit.
        clock.now += 300;
        for (auto* b : hoverLocked)
            b->timerCallback();

        return *content;
    }

    void closeBrowser()
    {
        // Safe to call twice: after the box is deleted, the SafePointer is null.
        if (box == nullptr)
            return;

        // The shared look-and-feel is detached before dismissing. pumpUntil then runs the message
        // loop until the box's deferred deletion has happened, so the next open, or the
        // destructor, finds box null.
        box->setLookAndFeel (nullptr);
        box->dismiss();
        pumpUntil ([this] { return box == nullptr; });
    }

    // Centre of a visible row in this component's coordinates, where the row is now.
    juce::Point<float> rowCentre (int row) const
    {
        auto& list = content->getListBox();
        // Passing true for relativeToComponentTopLeft measures the row against the list component,
        // so the current scroll is already applied. A row scrolled out of view gives a point
        // outside the list.
        const auto area = list.getRowPosition (row, true);
        return getLocalPoint (&list, area.getCentre()).toFloat();
    }

    juce::Image snapshot() { return snapshotOf (*this); }

    // The box's top-left sits 6 px below the top of the target strip (49).
    static inline const juce::Point<int> boxPosition { 54, 55 };

    Recorder recorder;
    // The map lives in the editor rather than in the content, so folds survive closing and
    // reopening the browser, as they would in the editor.
    FolderMap folders;
    juce::Component::SafePointer<juce::CallOutBox> box;
    juce::Component::SafePointer<PresetCalloutContent> content;

private:
    ManualClock clock;
    std::shared_ptr<TransparentCalloutLookAndFeel> look = TransparentCalloutLookAndFeel::getSharedInstance();
    std::vector<std::unique_ptr<BarButton>> buttons;
    // Non-owning pointers to the three preset buttons, which are owned by buttons.
    std::vector<BarButton*> hoverLocked;
};

struct BrowserFixture : public ::testing::Test
{
    // Nameless fonts (the warning's) map to the embedded faces only while one of these lives.
    YabGlobalLNF::ScopedDefault fonts;
    // With false, the factory-install warning stays hidden for every test unless a test sets up
    // its own failure.
    ScopedFactoryInstallFailure noWarning { false };
    EditorStandIn editor;
};
} // namespace

//==============================================================================
TEST (PresetBrowserRows, HeightAndVisibleRowsFollowTheFolders)
{
    // height is visible rows × 28 + 8, capped at 14 rows (400). For example, "both folded" shows 5
    // rows, 5 × 28 + 8 = 148, and twenty open presets make 25 rows, which stop at 400.
    struct Case
    {
        const char* name;
        std::vector<Row> rows;
        FolderMap folders;
        std::string visible;
        int height;
    };

    // Presets before the first header belong to no folder, so folding Factory leaves Crunch and
    // Lead in view.
    auto rootThenFolded = [] {
        std::vector<Row> rows { preset ("Crunch"), preset ("Lead") };
        appendFolder (rows, "Factory", 3);
        appendActions (rows);
        return rows;
    }();

    // Both headers have the key "User", so one map entry folds both. Both headers stay visible,
    // and the loose preset under the second one goes too.
    auto twoUserHeaders = [] {
        std::vector<Row> rows;
        appendFolder (rows, "Factory", 2);
        appendFolder (rows, "User", 2);
        rows.push_back ({ Row::folderHeader, "User", "USER", false }); // the root-level group
        rows.push_back (preset ("Loose"));
        appendActions (rows);
        return rows;
    }();

    // An empty key makes the browser fold this header by its label, so the map entry has to be
    // "DEMO".
    auto labelAsKey = [] {
        std::vector<Row> rows { { Row::folderHeader, {}, "DEMO", false }, preset ("Demo/Crunch") };
        appendActions (rows);
        return rows;
    }();

    auto oneFolder = [] (int count) {
        std::vector<Row> rows;
        appendFolder (rows, "Factory", count);
        appendActions (rows);
        return rows;
    };

    // Twenty-five rows, more than the 14 that fit.
    const std::string twentyOpen = "FACTORY F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 USER U1 U2 U3 U4 U5 U6 U7 U8 U9 U10 - save delete";

    const Case cases[] = {
        { "only the default preset", oneFolder (1), {}, "FACTORY F1 - save delete", 5 * 28 + 8 },
        { "twenty presets in two open folders", twoFolders (10, 10), {}, twentyOpen, 14 * 28 + 8 },
        { "exactly fourteen rows", oneFolder (10), {}, "FACTORY F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 - save delete", 400 },
        { "thirteen rows", oneFolder (9), {}, "FACTORY F1 F2 F3 F4 F5 F6 F7 F8 F9 - save delete", 13 * 28 + 8 },
        { "factory folded", twoFolders (10, 10), { { "Factory", false } }, "FACTORY USER U1 U2 U3 U4 U5 U6 U7 U8 U9 U10 - save delete", 400 },
        { "both folded", twoFolders (10, 10), { { "Factory", false }, { "User", false } }, "FACTORY USER - save delete", 148 },
        { "an unknown key counts as open", twoFolders (2, 1), { { "Elsewhere", false } }, "FACTORY F1 F2 USER U1 - save delete", 8 * 28 + 8 },
        { "an entry set to open", twoFolders (2, 1), { { "Factory", true } }, "FACTORY F1 F2 USER U1 - save delete", 232 },
        { "presets before the first header stay", rootThenFolded, { { "Factory", false } }, "Crunch Lead FACTORY - save delete", 6 * 28 + 8 },
        { "two USER headers fold together", twoUserHeaders, { { "User", false } }, "FACTORY F1 F2 USER USER - save delete", 8 * 28 + 8 },
        { "a header without key folds by its label", labelAsKey, { { "DEMO", false } }, "DEMO - save delete", 4 * 28 + 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A copy, since the content writes its headers into the map it is given.
        auto folders = c.folders;
        Recorder owner;
        auto content = owner.make (c.rows, false, &folders);
        content->setSize (406, content->getHeight());

        EXPECT_EQ (describe (content->getVisibleRows()), c.visible);
        // The list model's row count is the number of visible rows, not all rows.
        EXPECT_EQ (content->getNumRows(), (int) content->getVisibleRows().size());
        EXPECT_EQ (content->getHeight(), c.height);
        // The list is inset 4 px top and bottom inside the content.
        EXPECT_EQ (content->getListBox().getHeight(), c.height - 8);
        // Building and sizing alone must not call back the owner.
        EXPECT_TRUE (owner.log.empty());
    }
}

TEST (PresetBrowserRows, FoldingByClickWritesTheOwnersMapAndResizes)
{
    // A key unknown to this list, which must survive untouched.
    FolderMap folders { { "Elsewhere", false } };
    Recorder owner;
    auto content = owner.make (twoFolders (3, 4), true, &folders);
    content->setSize (406, content->getHeight());

    // Every header gets an entry, as open, next to what the map held already.
    EXPECT_EQ (folders, (FolderMap { { "Elsewhere", false }, { "Factory", true }, { "User", true } }));

    // Each step clicks the named header in the rows as they are visible at that moment, so its
    // index changes as folders fold.
    struct Step
    {
        const char* header;
        std::string visible;
        int height;
    };

    const Step steps[] = {
        { "User", "FACTORY F1 F2 F3 USER - save delete", 8 * 28 + 8 },
        { "Factory", "FACTORY USER - save delete", 5 * 28 + 8 },
        { "User", "FACTORY USER U1 U2 U3 U4 - save delete", 9 * 28 + 8 },
        { "Factory", "FACTORY F1 F2 F3 USER U1 U2 U3 U4 - save delete", 12 * 28 + 8 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.header);
        const auto& rows = content->getVisibleRows();
        const auto at = std::find_if (rows.begin(), rows.end(), [&] (const Row& r) { return r.key == step.header; });
        ASSERT_NE (at, rows.end());
        // Taken before the click, so the map entry can be checked against the toggled value.
        const auto wasOpen = content->isFolderOpen (step.header);

        clickRow (*content, (int) std::distance (rows.begin(), at));

        EXPECT_EQ (describe (content->getVisibleRows()), step.visible);
        EXPECT_EQ (content->getHeight(), step.height);
        // The owner's map is written on each toggle, not only when the browser closes.
        EXPECT_EQ (folders[step.header], ! wasOpen);
        // A header click leaves no row selected.
        EXPECT_EQ (content->getListBox().getNumSelectedRows(), 0);
    }

    EXPECT_TRUE (owner.log.empty());

    // The map outlives the content: the next browser opens with the folds as they were left.
    folders["User"] = false;
    auto reopened = owner.make (twoFolders (3, 4), true, &folders);
    EXPECT_EQ (describe (reopened->getVisibleRows()), "FACTORY F1 F2 F3 USER - save delete");

    // Without a map the content keeps its own, for its own lifetime.
    auto own = owner.make (twoFolders (3, 4), true, nullptr);
    clickRow (*own, 0);
    EXPECT_FALSE (own->isFolderOpen ("Factory"));
    EXPECT_EQ (describe (own->getVisibleRows()), "FACTORY USER U1 U2 U3 U4 - save delete");
}

//==============================================================================
TEST (PresetBrowserClicks, EachRowKindDoesItsOwnThing)
{
    // FACTORY, Default (current), Bass Grind, USER, Crunch, separator, save, delete.
    auto rows = [] {
        // Visible indices: FACTORY 0, Default 1 (current), Bass Grind 2, USER 3, Crunch 4,
        // separator 5, save 6, delete 7.
        std::vector<Row> r { header ("Factory"), preset ("Factory/Default", true), preset ("Factory/Bass Grind"),
                             header ("User"), preset ("User/Crunch") };
        appendActions (r);
        return r;
    };

    using Log = std::vector<std::string>;

    struct Case
    {
        const char* name;
        int row;
        bool canDelete;
        Log log;
        // The current preset starts selected at row 1, so "-1" after a header or separator click
        // means those clicks clear it, while clicks past either end leave it at 1.
        int selectedAfter; // -1: none
        bool factoryOpenAfter;
    };

    const Case cases[] = {
        { "folder header", 0, true, {}, -1, false },
        { "separator", 5, true, {}, -1, true },
        { "preset", 4, true, { "load User/Crunch", "close" }, 4, true },
        { "current preset", 1, false, { "load Factory/Default", "close" }, 1, true },
        { "save", 6, false, { "save", "close" }, 6, true },
        { "delete", 7, true, { "delete", "close" }, 7, true },
        { "delete of a factory preset only closes", 7, false, { "close" }, 7, true },
        { "past the end", 8, true, {}, 1, true },
        { "before the start", -1, true, {}, 1, true },
    };

    // A fresh map and content per case, so one case's fold cannot leak into the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FolderMap folders;
        Recorder owner;
        auto content = owner.make (rows(), c.canDelete, &folders);
        content->setSize (406, content->getHeight());

        clickRow (*content, c.row);

        EXPECT_EQ (owner.log, c.log);
        EXPECT_EQ (content->getListBox().getSelectedRow(), c.selectedAfter);
        EXPECT_EQ (content->isFolderOpen ("Factory"), c.factoryOpenAfter);
    }
}

TEST (PresetBrowserClicks, MissingCallbacksAreSkippedAndCloseStillRuns)
{
    struct Case
    {
        int row;
        const char* log;
    };

    // FACTORY, Default, separator, save, delete.
    for (const auto& c : { Case { 1, "close" }, Case { 3, "close" }, Case { 4, "close" } })
    {
        SCOPED_TRACE (c.row);
        std::string log;
        std::vector<Row> rows { header ("Factory"), preset ("Factory/Default") };
        appendActions (rows);
        PresetCalloutContent content (std::move (rows), {}, {}, {}, true, nullptr, [&] { log += "close"; });
        clickRow (content, c.row);
        EXPECT_EQ (log, c.log);
    }

    // Nothing set at all: clicks are harmless.
    std::vector<Row> rows { header ("Factory"), preset ("Factory/Default") };
    appendActions (rows);
    // Passes if no click crashes, header and separator included, with every callback empty.
    PresetCalloutContent bare (std::move (rows), {}, {}, {}, true, nullptr, {});
    for (int row = 0; row < 5; ++row)
        clickRow (bare, row);
}

TEST (PresetBrowserClicks, ACallbackThatDeletesTheContentStopsTheClose)
{
    // Preset, save, delete: each action closes the box there and then.
    for (const int row : { 1, 3, 4 })
    {
        SCOPED_TRACE (row);
        std::vector<std::string> log;
        std::unique_ptr<PresetCalloutContent> content;
        // Resets the unique_ptr that holds the content while the content is inside its own click
        // handler. The test then expects the content to stop there, without calling close or
        // touching its members.
        auto deleteNow = [&] (const char* what) { log.push_back (what); content.reset(); };

        // The header key does not matter here; only the row kinds at 1, 3 and 4 do.
        std::vector<Row> rows { header ("Factory"), preset ("User/Crunch") };
        appendActions (rows);
        content = std::make_unique<PresetCalloutContent> (
            std::move (rows), [&] (const juce::String&) { deleteNow ("load"); }, [&] { deleteNow ("save"); },
            [&] { deleteNow ("delete"); }, true, nullptr, [&] { log.push_back ("close"); });

        clickRow (*content, row);

        // Checks that each of these clicks really did destroy the content.
        ASSERT_EQ (content, nullptr);
        ASSERT_EQ (log.size(), 1u);
        EXPECT_NE (log.front(), "close");
    }
}

// After a preset, save or delete row acts, the box is on its way out, and any further click must
// be ignored.
TEST (PresetBrowserClicks, ARowActsAtMostOnce)
{
    // What comes after the first click, before the box is gone.
    struct Case
    {
        const char* name;
        int firstRow, secondRow;
        std::vector<std::string> log;
    };

    // FACTORY, Default, Bass Grind, separator, save, delete.
    const Case cases[] = {
        { "the same preset again", 1, 1, { "load Factory/Default", "close" } },
        { "another preset", 1, 2, { "load Factory/Default", "close" } },
        { "save after a load", 1, 4, { "load Factory/Default", "close" } },
        { "delete after save", 4, 5, { "save", "close" } },
        { "a folder after delete", 5, 0, { "delete", "close" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FolderMap folders;
        Recorder owner;
        std::vector<Row> rows { header ("Factory"), preset ("Factory/Default"), preset ("Factory/Bass Grind") };
        appendActions (rows);
        auto content = owner.make (std::move (rows), true, &folders);
        content->setSize (406, content->getHeight());

        clickRow (*content, c.firstRow);
        // Recorded after the first click so the late click can be shown not to move the selection.
        const auto selection = content->getListBox().getSelectedRows();
        clickRow (*content, c.secondRow);

        EXPECT_EQ (owner.log, c.log);
        EXPECT_TRUE (content->isFolderOpen ("Factory"));
        EXPECT_EQ (content->getListBox().getSelectedRows(), selection) << "the late click shows nothing either";
    }
}

TEST (PresetBrowserClicks, AfterReleaseNothingReachesTheOwner)
{
    struct Owner
    {
        FolderMap folders;
        std::vector<std::string> log;
    };

    auto owner = std::make_unique<Owner>();
    // The lambdas hold a raw pointer, so once owner is reset any call into them would reach a
    // destroyed object. The later clicks pass only if the released content calls none of them.
    auto* o = owner.get(); // captured plainly, as the editor's own callbacks capture the editor
    std::unique_ptr<PresetCalloutContent> content;

    auto rows = twoFolders (2, 2);
    content = std::make_unique<PresetCalloutContent> (
        std::move (rows), [o] (const juce::String& n) { o->log.push_back (n.toStdString()); }, [o] { o->log.push_back ("save"); },
        [o] { o->log.push_back ("delete"); }, true, &o->folders, [o] { o->log.push_back ("close"); });
    content->setSize (406, content->getHeight());

    // Rows: FACTORY 0, F1 1, F2 2, USER 3.
    clickRow (*content, 3); // fold USER while the owner is there
    ASSERT_FALSE (o->folders["User"]);

    // After release, the content keeps its own copy of the folds and stops writing to the owner's
    // map.
    content->releaseOwner();
    const auto mapAtRelease = o->folders;

    // Folding still works, on the content's own copy.
    EXPECT_FALSE (content->isFolderOpen ("User"));
    clickRow (*content, 0);
    EXPECT_FALSE (content->isFolderOpen ("Factory"));
    EXPECT_EQ (o->folders, mapAtRelease);

    // The owner goes; late clicks and repaints touch nothing of it.
    owner.reset();
    (void) snapshotOf (*content);
    // Row 0 is still FACTORY, so this unfolds it again in the content's copy.
    clickRow (*content, 0);
    EXPECT_TRUE (content->isFolderOpen ("Factory"));
    clickRow (*content, 2); // a preset row, now that FACTORY is open again
    // Size minus two is the save row, the one before delete.
    clickRow (*content, (int) content->getVisibleRows().size() - 2);
}

TEST (PresetBrowserClicks, TheOwnerMayReleaseFromInsideItsCloseCallback)
{
    // The editor's close path releases the content while the content is running the editor's
    // close callback; the callback's captures must outlive that call.
    struct Owner
    {
        std::vector<std::string> log;
    };

    // The close lambda holds the only shared_ptr, and the load lambda only watches it, so the
    // Owner lives exactly as long as the close callback does.
    auto shared = std::make_shared<Owner>();
    std::weak_ptr<Owner> watch = shared;
    // Captured by reference and filled in after construction, because the lambda is built before
    // the content exists.
    PresetCalloutContent* self = nullptr;

    std::vector<Row> rows { header ("Factory"), preset ("Factory/Default") };
    appendActions (rows);
    auto content = std::make_unique<PresetCalloutContent> (
        std::move (rows), [watch] (const juce::String&) { if (auto o = watch.lock()) o->log.push_back ("load"); }, nullptr,
        nullptr, false, nullptr,
        [owner = std::move (shared), &self]
        {
            // Releasing here drops the content's stored callbacks, including the one that is
            // running. The next line therefore relies on the content having called a copy.
            self->releaseOwner();
            owner->log.push_back ("close"); // still alive: the content called a copy
        });
    self = content.get();

    // Row 1 is Default, so the content runs load and then close.
    clickRow (*content, 1);

    // Once the click returns, both the stored callback and the copy are gone, and nothing keeps
    // the Owner alive.
    EXPECT_TRUE (watch.expired()) << "released with the callback";
}

//==============================================================================
TEST (PresetBrowserScroll, OpensWithTheRowAboveTheCurrentOneAtTheTop)
{
    // topRow is the row above the selected one, kept between 0 and the last possible top. For 25
    // rows that last top is 25 − 14 = 11, so U5 at row 16 asks for 15 but gets 11.
    struct Case
    {
        const char* name;
        std::vector<Row> rows;
        FolderMap folders;
        int selected;
        int topRow;
    };

    // FACTORY 0, F1..F10 1-10, USER 11, U1..U10 12-21, fixed rows 22-24: at most row 11 on top.
    const Case cases[] = {
        { "no current preset", twoFolders (10, 10), {}, -1, 0 },
        { "the first preset", twoFolders (10, 10, 0), {}, 1, 0 },
        { "in the middle", twoFolders (10, 10, 5), {}, 6, 5 },
        { "as far as the list scrolls", twoFolders (10, 10, -1, 4), {}, 16, 11 },
        { "the current preset folded away", twoFolders (10, 10, -1, 4), { { "User", false } }, -1, 0 },
        { "a list that does not scroll", twoFolders (3, 3, -1, 2), {}, 7, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto folders = c.folders;
        Recorder owner;
        auto content = owner.make (c.rows, false, &folders);
        content->setSize (406, content->getHeight());

        EXPECT_EQ (content->getListBox().getSelectedRow(), c.selected);
        EXPECT_EQ (topVisibleRow (*content), c.topRow);
    }
}

TEST (PresetBrowserScroll, FoldingTheCurrentFolderAndBackDoesNotJumpToIt)
{
    // FACTORY 0, F1..F10, USER 11, U1..U20 12-31, fixed rows 32-34; the current row is U9 (20).
    FolderMap folders;
    Recorder owner;
    auto content = owner.make (twoFolders (10, 20, -1, 8), false, &folders);
    content->setSize (406, content->getHeight());
    // The row above the current one, as in the previous test.
    ASSERT_EQ (topVisibleRow (*content), 19);

    // Row 11 is the USER header. Folded, 15 rows remain, so the last possible top is 1.
    clickRow (*content, 11);
    EXPECT_EQ (content->getListBox().getNumSelectedRows(), 0) << "nothing stands for the folded current row";
    EXPECT_EQ (topVisibleRow (*content), 1) << "the header goes up as far as the list scrolls";

    // Unfolding brings USER to the top, row 11, rather than scrolling back to U9.
    clickRow (*content, 11);
    EXPECT_EQ (topVisibleRow (*content), 11) << "the header on top, not the current row";
    EXPECT_EQ (content->getListBox().getNumSelectedRows(), 0) << "as after any header click";

    // The current row is highlighted by being current: darker than the row above it.
    const auto image = snapshotOf (*content);
    // Content y for a row with 11 on top is the 4 px inset, 28 px per row, and half a row to reach
    // its middle.
    auto pixelOf = [&] (int row) { return image.getPixelAt (20, 4 + (row - 11) * 28 + 14); };
    EXPECT_LT (brightness (pixelOf (20)), brightness (pixelOf (19)) - 0.1f);
}

//==============================================================================
TEST_F (BrowserFixture, FoldingKeepsTheBoxWhereTheEditorPutIt)
{
    // With the position told by the editor, and with only the box's own position to go by.
    editor.putOnScreen();

    for (const bool told : { true, false })
    {
        SCOPED_TRACE (told ? "box position told" : "box position not told");
        editor.folders.clear();
        // Fifteen rows, capped at 14 visible (400 px), so the box starts full height.
        auto& content = editor.openBrowser (twoFolders (4, 6), true, told);
        ASSERT_EQ (editor.box->getPosition(), EditorStandIn::boxPosition);
        ASSERT_EQ (content.getHeight(), 14 * 28 + 8);

        // FACTORY 0, F1..F4, USER 5, U1..U6 6-11, fixed rows 12-14.
        PeerMouse mouse (editor);
        // Row 5 is the USER header. Six user presets fold away, leaving 9 rows: 9 × 28 + 8 = 260.
        mouse.click (editor.rowCentre (5));
        ASSERT_FALSE (editor.folders["User"]);

        const auto folded = 9 * 28 + 8;
        EXPECT_EQ (content.getHeight(), folded);
        EXPECT_EQ (content.getWidth(), 406);
        // The box keeps its top-left at (54, 55) and shrinks to the content; it does not recentre
        // on the target.
        EXPECT_EQ (editor.box->getBounds(), juce::Rectangle<int> (54, 55, 406, folded));
        EXPECT_EQ (content.getPosition(), juce::Point<int>()) << "the content fills the box";

        // The box re-places itself a moment later too, after whatever moved it meanwhile.
        editor.box->setTopLeftPosition (54, 49);
        EXPECT_TRUE (pumpUntil ([&] { return editor.box->getPosition() == EditorStandIn::boxPosition; }, 500));

        // Folding Factory too leaves FACTORY, USER and the three fixed rows.
        mouse.click (editor.rowCentre (0));
        EXPECT_EQ (editor.box->getBounds(), juce::Rectangle<int> (54, 55, 406, 5 * 28 + 8));
        // Folding never calls the owner.
        EXPECT_TRUE (editor.recorder.log.empty());

        editor.closeBrowser();
    }
}

TEST_F (BrowserFixture, ASecondClickBeforeTheBoxHasGoneDoesNothing)
{
    editor.putOnScreen();
    auto& content = editor.openBrowser (editorRows ("Factory/Default"), false);
    auto box = editor.box;
    // Default is current, so row 1 is selected on opening.
    ASSERT_EQ (content.getListBox().getSelectedRow(), 1);

    // The editor closes the box from onClose; the framework hides it only later.
    editor.recorder.log.clear();
    PeerMouse mouse (editor);
    // Row 6 is Crunchy Vox.
    mouse.click (editor.rowCentre (6));
    ASSERT_EQ (editor.recorder.log, (std::vector<std::string> { "load Factory/Crunchy Vox", "close" }));
    // dismiss only starts the box's asynchronous removal, so the box is still visible for the
    // clicks that follow.
    box->dismiss();

    ASSERT_TRUE (box->isVisible());
    mouse.click (editor.rowCentre (7));
    mouse.doubleClick (editor.rowCentre (6));
    // Neither the click nor the double click adds a log entry.
    EXPECT_EQ (editor.recorder.log.size(), 2u);

    // The count is checked again after the box is gone, in case anything was queued.
    EXPECT_TRUE (pumpUntil ([&] { return box == nullptr || ! box->isShowing(); }));
    EXPECT_EQ (editor.recorder.log.size(), 2u);
}

TEST_F (BrowserFixture, HoverFollowsTheMouseThroughTheWindow)
{
    // FACTORY 0, F1 (current) 1, F2, F3, USER 4, U1, U2, separator 7, save 8, delete 9.
    editor.putOnScreen();
    auto& content = editor.openBrowser (twoFolders (3, 2, 0), false);
    auto& list = content.getListBox();
    PeerMouse mouse (editor);

    const auto rest = editor.snapshot();
    // Inside a row's highlight, left of its text.
    auto rowPixel = [&] (const juce::Image& image, int row)
    {
        // The x is the box's left edge (54), plus the list's 4 px inset, plus 7 px into the row:
        // inside the highlight and left of the text.
        return image.getPixelAt (54 + 4 + 7, juce::roundToInt (editor.rowCentre (row).y));
    };

    struct Case
    {
        const char* name;
        int row;
        bool lights;
    };

    const Case cases[] = {
        { "a preset", 3, true },
        { "save", 8, true },
        { "the disabled delete row", 9, true },
        { "the current preset, dark already", 1, false },
        { "a folder header", 0, false },
        { "the separator", 7, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        mouse.send (editor.rowCentre (c.row), {}, 16);
        EXPECT_EQ (list.getHoverRow(), c.row);

        const auto hovered = editor.snapshot();
        if (c.lights)
        {
            EXPECT_GT (brightness (rowPixel (hovered, c.row)), brightness (rowPixel (rest, c.row)) + 0.1f);
            // The delete row is the last (9), so it checks the row above instead of a row 10 that
            // does not exist.
            EXPECT_EQ (rowPixel (hovered, c.row + 1 == 10 ? c.row - 1 : c.row + 1),
                       rowPixel (rest, c.row + 1 == 10 ? c.row - 1 : c.row + 1)) << "one row at a time";
        }
        else
        {
            // Headers and the separator draw the same whether hovered or not.
            EXPECT_EQ (countDifferentPixels (hovered, rest), 0);
        }
    }

    // Off the box: no hover left.
    mouse.send (editor.rowCentre (3), {}, 16);
    // The box spans x 54 to 460, so x = 20 is outside it.
    mouse.send ({ 20.0f, 500.0f }, {}, 16);
    EXPECT_EQ (list.getHoverRow(), -1);
    EXPECT_EQ (countDifferentPixels (editor.snapshot(), rest), 0);
}

TEST_F (BrowserFixture, AfterAFoldTheHoverIsTheRowUnderTheMouse)
{
    struct Case
    {
        const char* name;
        std::vector<Row> rows;
        FolderMap folders;
        int headerRow;
    };

    const Case cases[] = {
        // USER folded at visual row 11; opened, it moves to the top and U11 comes under the mouse.
        { "unfolding", twoFolders (10, 12), { { "User", false } }, 11 },
        // Scrolled to U4, USER sits on top; folded, the list scrolls back and F1 comes under it.
        { "folding", twoFolders (10, 10, -1, 3), {}, 11 },
    };

    editor.putOnScreen();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.folders = c.folders;
        auto& content = editor.openBrowser (c.rows, true);
        auto& list = content.getListBox();
        PeerMouse mouse (editor);

        const auto pointer = editor.rowCentre (c.headerRow);
        mouse.send (pointer, {}, 16);
        ASSERT_EQ (list.getHoverRow(), c.headerRow);

        // The header folds on the press; the mouse stays where it is.
        mouse.send (pointer, leftButton, 16);
        // The row under a still mouse is its list y plus the scroll, divided by the row height.
        const auto local = list.getLocalPoint (&editor, pointer).toInt();
        const auto under = (local.y + list.getViewport()->getViewPositionY()) / PresetCalloutContent::rowHeight;
        ASSERT_NE (under, c.headerRow) << "the rows must have moved for this case to tell";
        // A preset row is needed, since headers and the separator do not show hover.
        ASSERT_EQ (content.getVisibleRows()[(size_t) under].kind, Row::preset);
        // Hover moves to the row now under the mouse without a mouse move.
        EXPECT_EQ (list.getHoverRow(), under) << "pressed";

        // Release with no buttons held, same point.
        mouse.send (pointer, {}, 40);
        EXPECT_EQ (list.getHoverRow(), under) << "released";

        editor.closeBrowser();
    }
}

//==============================================================================
TEST_F (BrowserFixture, TheFactoryWarningTakesAtMostHalfTheInnerHeight)
{
    // Forces the warning for this test, on top of the fixture's no-failure setting.
    ScopedFactoryInstallFailure failed (true);

    struct Case
    {
        const char* name;
        int width;
        std::vector<Row> rows;
        bool cut;
    };

    const Case cases[] = {
        { "a long list", 406, twoFolders (10, 10), false },
        { "a short list", 406, twoFolders (1, 0), false },
        { "a narrow browser", 110, twoFolders (1, 0), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Recorder owner;
        auto content = owner.make (c.rows, false, nullptr);
        content->setSize (c.width, content->getHeight());

        const auto& label = content->getWarningLabel();
        // Inner area: 4 px inset on every side.
        const auto iw = c.width - 8, ih = content->getHeight() - 8;
        const auto lh = label.getHeight();

        ASSERT_TRUE (label.isVisible());
        EXPECT_EQ (label.getParentComponent(), content.get());
        EXPECT_EQ (label.getText(), PresetCalloutContent::factoryWarningText);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::white);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (4, 4, iw, lh));
        EXPECT_LE (lh, ih / 2);
        // The label is given its ideal height for the inner width but never more than half the
        // inner height.
        EXPECT_EQ (lh, juce::jmin (label.getIdealHeight (iw), ih / 2));
        EXPECT_GT (lh, 20) << "at least a line of text";
        // The list takes what is left below the label.
        EXPECT_EQ (content->getListBox().getBounds(), juce::Rectangle<int> (4, 4 + lh, iw, ih - lh));

        // Cut short, the warning scrolls inside its label.
        EXPECT_EQ (label.getScrollBar().isVisible(), c.cut);
        if (c.cut)
        {
            // getWarningLabel gives a const reference; the cast only lets the test send it a wheel
            // event.
            auto& movable = const_cast<vornak::ui::ModalMessageLabel&> (label);
            // A downward wheel step of 0.125, which the test expects to move the text 17.5 px, or
            // up to the end of the scroll range if that comes first.
            juce::MouseWheelDetails wheel { 0.0f, -0.125f, false, false, false };
            movable.mouseWheelMove (mouseAt (movable, { 10.0f, 10.0f }, {}), wheel);
            EXPECT_DOUBLE_EQ (label.getScrollBar().getCurrentRangeStart(),
                              juce::jmin (17.5, label.getScrollBar().getMaximumRangeLimit() - lh));
        }
    }

    // Without the failure the list has the whole inner area.
    factoryPresetInstallFailed().store (false);
    Recorder owner;
    auto plain = owner.make (twoFolders (3, 3), false, nullptr);
    plain->setSize (406, plain->getHeight());
    EXPECT_FALSE (plain->getWarningLabel().isVisible());
    // 398 is 406 minus the two 4 px insets.
    EXPECT_EQ (plain->getListBox().getBounds(), juce::Rectangle<int> (4, 4, 398, plain->getHeight() - 8));
}

//==============================================================================
TEST_F (BrowserFixture, PicturesOfTheOpenBrowser)
{
    editor.putOnScreen();

    // The shipped presets and two of the user's, Default loaded, the mouse over Crunchy Vox.
    auto& content = editor.openBrowser (editorRows ("Factory/Default"), false);
    PeerMouse mouse (editor);
    // Row 6 is Crunchy Vox.
    mouse.send (editor.rowCentre (6), {}, 16);
    ASSERT_TRUE (writeSnapshot (editor.snapshot(), "preset-browser"));

    // Scrolled to the end, over "Save Preset"; the factory preset cannot be deleted.
    content.getListBox().getViewport()->setViewPosition (0, 10000);
    mouse.send (editor.rowCentre (15), {}, 16);
    // Row 15 is the save row in the editor's list, so the picture shows save hovered.
    ASSERT_EQ (content.getVisibleRows()[15].kind, Row::saveAction);
    ASSERT_TRUE (writeSnapshot (editor.snapshot(), "preset-browser-end"));
    editor.closeBrowser();

    // A user preset loaded, so it can be deleted, and the factory install failed.
    ScopedFactoryInstallFailure failed (true);
    // The name button shows the loaded user preset, as in the editor.
    editor.showPresetName ("Crunch");
    // With a user preset current, canDelete is true, so the delete row is drawn enabled.
    auto& warned = editor.openBrowser (editorRows ("User/Crunch"), true);
    // Hovers the row just below the top visible one, wherever the opening scroll and the shorter
    // list left it.
    mouse.send (editor.rowCentre (topVisibleRow (warned) + 1), {}, 16);
    ASSERT_TRUE (warned.getWarningLabel().isVisible());
    ASSERT_TRUE (writeSnapshot (editor.snapshot(), "preset-browser-warning"));
}
