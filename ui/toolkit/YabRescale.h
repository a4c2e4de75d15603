#pragma once

#include "AnimationTime.h"
#include "TeardownLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The editor at 75, 100, 150 or 200 percent. The host receives a yabRescale::Editor; its
// Surface owns the real editor, scales it with a component transform, offers the sizes in a
// corner menu, asks the host for the matching window size and remembers a size per user
// only once the host has really applied it. Message thread only (teardown aside).
namespace yabRescale
{
inline constexpr std::array<int, 4> scaleTable { 75, 100, 150, 200 };

// Room the host's own window frame and the taskbar take around the editor.
inline constexpr int displayMarginWidth = 32;
inline constexpr int displayMarginHeight = 72;

struct ScaledSize
{
    int width = 0, height = 0;

    bool operator== (const ScaledSize&) const = default;
};

bool isInTable (int percent) noexcept;

// A stored or requested percent that is not in the table counts as 100.
int percentOrDefault (int percent) noexcept;

// The content's unscaled size at a scale, with integer division.
ScaledSize scaledSize (int percent, int contentWidth, int contentHeight) noexcept;

// Whether the scaled content leaves the margins free in a display's user area; screenScale
// is how many screen pixels one pixel of the editor takes.
bool fitsUserArea (int percent, int contentWidth, int contentHeight, juce::Rectangle<int> userArea,
                   double screenScale) noexcept;

// The largest table scale not above percent that fits, or 75 when none does.
int chooseScale (int percent, const std::function<bool (int)>& fits);

//==============================================================================
// What the wrapper asks of the world: the user area of the display that holds a window and
// the time. Empty functions mean the framework's own (juce::Desktop's displays, the
// millisecond counter and its high-resolution form); tests hand in their own.
struct Environment
{
    using UserAreaSource = std::function<std::optional<juce::Rectangle<int>> (juce::Rectangle<int> screenBounds)>;

    UserAreaSource userArea;
    vornak::ui::MillisecondClock millisecondClock;
    vornak::ui::HiResMillisecondClock highResolutionClock;

    // Nothing when no display holds the bounds.
    std::optional<juce::Rectangle<int>> userAreaFor (juce::Rectangle<int> screenBounds) const;
};

//==============================================================================
class Surface : public juce::Component,
                public juce::Timer,
                public juce::ComponentListener
{
public:
    enum MenuState
    {
        menuClosed = 0,
        menuFadingIn = 1,
        menuOpen = 2,
        menuFadingOut = 3
    };

    static constexpr int idleTimerMs = 200;
    static constexpr int fadeTimerMs = 16;
    static constexpr double menuFadeMs = 250.0;
    static constexpr juce::uint32 requestTimeoutMs = 1500;
    static constexpr int buttonSize = 28;
    static constexpr int menuWidth = 80;
    static constexpr int rowHeight = 32;

    static constexpr juce::uint32 menuFillArgb = 0xFF383838;
    static constexpr juce::uint32 rowHoverRgb = 0x4C4C4C;
    static constexpr juce::uint32 selectedBarArgb = 0xFFD366AC;
    static constexpr juce::uint32 selectedTextArgb = 0xFFF2F0E9;
    static constexpr juce::uint32 rowTextArgb = 0xFFA0A0A0;

    //==========================================================================
    class MenuLook : public juce::LookAndFeel_V4
    {
    public:
        void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
        int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
    };

    //==========================================================================
    class ResizeButton : public juce::Button,
                         public juce::Timer
    {
    public:
        static constexpr double hoverMs = 250.0;
        static constexpr int hoverTimerMs = 16;

        explicit ResizeButton (const Environment& environment);
        ~ResizeButton() override;

        // The Surface says whether its menu is open; the button stays lit while it is.
        void setMenuOpen (bool isOpen);
        bool isMenuOpen() const noexcept { return menuOpen; }

        float getHoverLevel() const noexcept { return hoverLevel; }
        float getHoverTarget() const noexcept { return hoverTarget; }
        const juce::Path& getIcon() const noexcept { return icon; }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        void timerCallback() override;

    private:
        void refreshHoverTarget();
        void updateHoverLevel();

        const Environment& environment;
        juce::Path icon;
        bool pressedHere = false;
        bool menuOpen = false;
        float hoverLevel = 0.0f, hoverFrom = 0.0f, hoverTarget = 0.0f;
        double hoverStart = 0.0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizeButton)
    };

    //==========================================================================
    class Row : public juce::Button,
                public juce::Timer
    {
    public:
        static constexpr float hoverMs = 250.0f;
        static constexpr int hoverTimerMs = 16;

        Row (int percent, const juce::Font& font, const Environment& environment);
        ~Row() override;

        int getPercent() const noexcept { return percent; }

        void setSelected (bool shouldBeSelected);
        bool isSelected() const noexcept { return selected; }
        void setCurves (bool top, bool bottom);
        bool hasCurvedTop() const noexcept { return curvedTop; }
        bool hasCurvedBottom() const noexcept { return curvedBottom; }
        float getHoverLevel() const noexcept { return hoverLevel; }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        void timerCallback() override;

    private:
        void animateHoverTo (float target);

        const int percent;
        const Environment& environment;
        bool selected = false;
        bool curvedTop = false, curvedBottom = false;
        juce::Font font;
        float hoverLevel = 0.0f, hoverFrom = 0.0f, hoverTarget = 0.0f;
        juce::uint32 hoverStart = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
    };

    //==========================================================================
    class Menu : public juce::Component
    {
    public:
        std::vector<std::unique_ptr<Row>> rows;

        void paint (juce::Graphics&) override;
    };

    //==========================================================================
    class MenuBox : public juce::CallOutBox
    {
    public:
        MenuBox (Surface& owner, juce::Component& menu, juce::Rectangle<int> areaToPointTo, juce::Component* parent);

        bool keyPressed (const juce::KeyPress&) override;
        void inputAttemptWhenModal() override;

    private:
        Surface& surface;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBox)
    };

    //==========================================================================
    // onSizeChosen asks the owner to take a new size (the scaled content's).
    Surface (std::unique_ptr<juce::Component> content, const juce::String& productName, juce::Font menuFont,
             std::function<void (int width, int height)> onSizeChosen, Environment environment = {});
    ~Surface() override;

    juce::PropertiesFile::Options makeSettingsOptions() const;
    juce::File getSettingsFile() const;

    bool fitsDisplay (int percent) const;
    void setScalePercent (int percent, bool save);
    int detectAppliedScale() const;

    void openMenu();
    void closeMenu();
    void requestCloseMenu();
    void startMenuFade (float target);
    void positionMenu();

    juce::Component* getContent() const noexcept { return content.get(); }
    ResizeButton& getResizeButton() noexcept { return resizeButton; }
    Menu* getMenu() const noexcept { return menu.get(); }
    MenuBox* getMenuBox() const noexcept { return menuBox.get(); }
    int getMenuState() const noexcept { return menuState; }
    int getSavedPercent() const noexcept { return savedPercent; }
    int getCurrentPercent() const noexcept { return currentPercent; }
    int getPendingPercent() const noexcept { return pendingPercent; }
    bool isPendingSave() const noexcept { return pendingSave; }
    bool isShrunkForDisplay() const noexcept { return shrunkForDisplay; }

    void resized() override;
    void timerCallback() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

private:
    void applyScaling();
    void askForSize (int percent);
    void writeSavedPercent (int percent);
    std::vector<int> offeredScales() const;
    bool menuShows (const std::vector<int>& scales) const;
    void buildMenu (const std::vector<int>& scales);
    void chooseFromMenu (int percent);

    const Environment environment;
    MenuLook menuLook;
    std::unique_ptr<juce::Component> content;
    juce::String settingsName;
    juce::Font menuFont;
    std::function<void (int, int)> onSizeChosen;
    ResizeButton resizeButton { environment };
    int menuState = menuClosed;
    float fadeFrom = 0.0f, fadeTo = 0.0f;
    double fadeStart = 0.0;
    std::unique_ptr<Menu> menu;
    std::unique_ptr<MenuBox> menuBox;
    int savedPercent = 100;
    int currentPercent = 0;
    int pendingPercent = 0;
    int contentWidth = 0, contentHeight = 0;
    bool pendingSave = false;
    bool pendingSeenOnce = false;
    bool shrunkForDisplay = false;
    juce::uint32 pendingSince = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Surface)
};

//==============================================================================
// What the host sees. The teardown lock comes first so that a host deleting the editor off
// the message thread holds the message-manager lock until the surface, its menu and the
// real editor are all gone.
class Editor : public vornak::ui::TeardownLock,
               public juce::AudioProcessorEditor,
               public juce::Timer
{
public:
    static constexpr int hostContextTimerMs = 200;

    Editor (juce::AudioProcessor& processor, std::unique_ptr<juce::Component> content, const juce::String& productName,
            juce::Font menuFont, Environment environment = {});
    ~Editor() override;

    Surface& getSurface() noexcept { return surface; }

    void resized() override;
    void setControlHighlight (ParameterControlHighlightInfo) override;
    int getControlParameterIndex (juce::Component&) override;
    bool supportsHostMIDIControllerPresence (bool hostMIDIControllerIsAvailable) override;
    void timerCallback() override;

private:
    juce::AudioProcessorEditor* getContentEditor() const;

    Surface surface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace yabRescale
