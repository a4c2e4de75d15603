#pragma once

#include "BarButton.h"
#include "ModalMessageLabel.h"
#include "YabGlobalLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the in-window dialogs show: a card with the brand and title on top, a message, and
// one or two buttons, optionally with a one-line name field. Contents know nothing of
// results: whoever shows them wires the buttons and the field's submit.
namespace YabDialog
{
// The dialogs' look: the typeface mapping of the base, a rounded name field with an outline
// only while it has the focus, and no window frame.
class LookAndFeel : public YabGlobalLNF
{
public:
    LookAndFeel() = default;

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&) override {}
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*,
                                     bool) override
    {
    }

    static constexpr float fieldCornerSize = 12.0f;
    static constexpr float focusOutlineThickness = 2.0f;
};

// The base of every dialog content: the card it sits on and the look-and-feel that the
// dialog host takes over from it (the content does not apply it to itself).
class YabModalContent : public juce::Component
{
public:
    YabModalContent();
    ~YabModalContent() override;

    // Whether a plain Return in the dialog means confirm.
    virtual bool confirmsOnReturn() { return true; }
    // Called every 16 ms by the dialog host.
    virtual void tick (juce::uint32 nowMs) { juce::ignoreUnused (nowMs); }

    void paint (juce::Graphics& g) override;

    LookAndFeel lookAndFeel;

    static constexpr float cornerSize = 12.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YabModalContent)
};

// The one-line field of the name dialog. Return runs onReturnPressed when it is set.
class YabDialogTextEditor : public juce::TextEditor
{
public:
    YabDialogTextEditor() = default;

    void returnPressed() override;

    std::function<void()> onReturnPressed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (YabDialogTextEditor)
};

// A titled message with a confirm button and, unless the cancel text is empty, a cancel
// button: questions and message boxes.
class ConfirmContent : public YabModalContent
{
public:
    ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                    const juce::String& cancelText);

    void resized() override;

    juce::Label brandLabel;
    juce::Label titleLabel;
    vornak::ui::ModalMessageLabel messageLabel;
    BarButton confirmButton;
    BarButton cancelButton;

    static constexpr int width = 480;
    static constexpr int minHeight = 180;
    static constexpr int maxHeight = 360;
    // Header, gaps and the button row around the message.
    static constexpr int heightAroundMessage = 112;
    static constexpr int messageWidth = 452;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
};

// A titled message over a one-line text field, with a confirm and a cancel button.
class TextInputContent : public YabModalContent
{
public:
    TextInputContent (const juce::String& title, const juce::String& message, const juce::String& initialText);

    bool confirmsOnReturn() override { return true; }

    // Run when Return is pressed in the field.
    std::function<void()> onSubmit;

    juce::Label brandLabel;
    juce::Label titleLabel;
    vornak::ui::ModalMessageLabel messageLabel;
    YabDialogTextEditor nameField;
    BarButton confirmButton;
    BarButton cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
};

// The name dialog of preset saving: SAVE and CANCEL under the field.
class PresetNameContent : public TextInputContent
{
public:
    PresetNameContent (const juce::String& title, const juce::String& message, const juce::String& initialName);

    void resized() override;

    static constexpr int width = 480;
    static constexpr int height = 192;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameContent)
};

// The width of text set on one line in the font, never shortened, up to the next whole pixel.
int measureTextWidth (const juce::String& text, const juce::Font& font);

// Text and colours shared by the contents.
inline constexpr const char* brandText = "Vornak  |";
inline constexpr juce::uint32 headerTextArgb = 0xFFF2F0E9;
inline constexpr int buttonWidth = 128;
inline constexpr int buttonHeight = 32;
inline constexpr int buttonGap = 20;
} // namespace YabDialog
