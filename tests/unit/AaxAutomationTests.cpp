/*
 * Tests the AAX parameter-gesture support: a hidden shield over the editor takes presses made with
 * Ctrl + Windows key + left button over controls tagged with a parameter index and reports that
 * index to the host instead of moving the control. The live key and button state comes from a
 * FakeLiveInputState, which the shield's hit test reads, while Mouse sends the matching press,
 * drag and release through a real window peer. TestEditor lays out tagged, untagged, disabled,
 * nested, multi-parameter and badly tagged controls at fixed positions, and the cases below hit
 * them by coordinates. The AaxGestures fixture builds an AAX processor and editor for each test.
 * Editors from other wrapper types must have no shield and no tags.
 */
#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/toolkit/AaxAutomation.h"
#include "FakeLiveInputState.h"
#include "SnapshotHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

using testing_support::FakeLiveInputState;
using vornak::ui::LiveInput;

namespace
{
// Builds the processor as the given plug-in wrapper would.
std::unique_ptr<GlimorTambriloAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    // The wrapper type set here only applies to the processor built next; it is reset to undefined
    // straight after so that processors made later, in this test or others, are not tagged as the
    // requested wrapper.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<GlimorTambriloAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

int indexOf (GlimorTambriloAudioProcessor& p, const char* id)
{
    // The host-facing parameter index, which is what tags and getControlParameterIndex are
    // compared against.
    return p.parameters.getParameter (id)->getParameterIndex();
}

// Two halves, two parameters.
struct SplitControl : juce::Component, yabAaxAutomation::ParameterHitTest
{
    SplitControl (int left, int right) : leftIndex (left), rightIndex (right) {}
    // Splits at half the width in local coordinates: at width 200, local x 20 gives the left index
    // and x 180 the right one, which is what the editor points 40 and 200 hit once the 20-pixel
    // offset is taken off.
    int parameterIndexAt (juce::Point<int> p) override { return p.x < getWidth() / 2 ? leftIndex : rightIndex; }
    int leftIndex, rightIndex;
};

struct TestEditor : yabAaxAutomation::Editor
{
    explicit TestEditor (GlimorTambriloAudioProcessor& p)
        : Editor (p), split (indexOf (p, ParamIds::ts9ToneKnob), indexOf (p, ParamIds::ts9BiteKnob))
    {
        // Every slider runs from 0 to 10, starts at 0 and has no text box, so a plain left click
        // near the right end of a 200-pixel track jumps it above 5, while a click the shield takes
        // leaves it at exactly 0.
        for (auto* s : { &drive, &disabledLevel, &nestedMix, &badNegative, &badBeyond, &untagged })
        {
            s->setSliderStyle (juce::Slider::LinearHorizontal);
            s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            s->setRange (0.0, 10.0);
            s->setValue (0.0, juce::dontSendNotification);
        }

        auto& state = p.parameters;
        yabAaxAutomation::assignParameter (drive, state, ParamIds::ts9DriveKnob);
        yabAaxAutomation::assignParameter (disabledLevel, state, ParamIds::ts9LevelKnob);
        yabAaxAutomation::assignParameter (nestedMix, state, ParamIds::globalMix);
        yabAaxAutomation::assignParameter (delayField, state, ParamIds::msDelayForPhase);
        // These two get raw tags that assignParameter would not produce: a negative index and one
        // the tests treat as beyond the parameter count. The shield still takes presses over them
        // but reports -1.
        badNegative.getProperties().set (yabAaxAutomationParameter, -2);
        badBeyond.getProperties().set (yabAaxAutomationParameter, 15);
        // The disabled slider is tagged as well, so that the test shows tags on disabled controls
        // being ignored.
        disabledLevel.setEnabled (false);
        disabledPanel.setEnabled (false);

        drive.setBounds (20, 20, 200, 30);
        disabledLevel.setBounds (20, 60, 200, 30);
        delayField.setBounds (20, 100, 200, 30);
        split.setBounds (20, 140, 200, 30);
        badNegative.setBounds (20, 180, 200, 30);
        badBeyond.setBounds (20, 220, 200, 30);
        untagged.setBounds (20, 260, 200, 30);
        disabledPanel.setBounds (240, 20, 200, 80);
        // nestedMix is positioned inside disabledPanel, so at editor coordinates it spans 250 to
        // 430 across and 30 to 60 down, and the point (300, 35) lands on it.
        nestedMix.setBounds (10, 10, 180, 30);

        // Eight children in all. nestedMix belongs to the panel, so without a shield the editor
        // itself has exactly eight children.
        for (auto* c : std::initializer_list<juce::Component*> { &drive, &disabledLevel, &delayField, &split, &badNegative,
                                                                 &badBeyond, &untagged, &disabledPanel })
            addAndMakeVisible (c);

        disabledPanel.addAndMakeVisible (nestedMix);
        setSize (460, 300);
    }

    juce::Slider drive, disabledLevel, nestedMix, badNegative, badBeyond, untagged;
    juce::TextEditor delayField;
    SplitControl split;
    juce::Component disabledPanel;
};

// The gesture press: left button with Ctrl and the Windows key, which is mode 1, or mode 2 with
// alt as well, according to the mode table.
LiveInput gesture (bool alt = false)
{
    LiveInput in;
    in.leftButton = true;
    in.ctrl = true;
    in.windowsKey = true;
    in.alt = alt;
    return in;
}

// Sends a press, a drag and a release through the window's peer, as the system would.
struct Mouse
{
    explicit Mouse (juce::Component& window) : peer (window.getPeer()) {}

    void event (juce::Point<int> p, juce::ModifierKeys mods)
    {
        // Every event moves the peer's clock by 500 ms, including the press after its own move and
        // the release after the press.
        time += 500; // far enough apart never to count as a double click
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    // Moves there with the buttons up, then presses with the live state given.
    void press (FakeLiveInputState& live, juce::Point<int> p, const LiveInput& held, juce::ModifierKeys buttons)
    {
        // The first event is a move with all buttons up in the live state too, so the pointer
        // arrives over p before anything is pressed. The hit test rejects a gesture while the left
        // button is up.
        live.state = held;
        live.state.leftButton = live.state.rightButton = live.state.middleButton = false;
        event (p, buttons.withoutMouseButtons());
        // Only now does the live state show the held buttons and keys, so the hit test made for
        // the press sees the full gesture.
        live.state = held;
        event (p, buttons);
    }

    void release (FakeLiveInputState& live, juce::Point<int> p, juce::ModifierKeys buttons)
    {
        // The keys in the live state stay as they were and only the buttons are cleared, matching
        // the button-up event sent next.
        live.state.leftButton = live.state.rightButton = live.state.middleButton = false;
        event (p, buttons.withoutMouseButtons());
    }

    juce::ComponentPeer* peer;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Ctrl is in the event modifiers, but the Windows key and the mode reach the shield only through
// the fake live state.
const juce::ModifierKeys leftWithCtrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys leftOnly { juce::ModifierKeys::leftButtonModifier };

class AaxGestures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test in this fixture runs with the AAX wrapper, the only one for which
        // getGestureShield is checked to be non-null.
        processor = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
        editor = std::make_unique<TestEditor> (*processor);
        editor->setVisible (true); // as a host shows it; hidden components are never hit
        shield = editor->getGestureShield();
        ASSERT_NE (shield, nullptr);
    }

    void TearDown() override
    {
        // The editor is released first because it was built from the processor.
        editor.reset();
        processor.reset();
    }

    void show()
    {
        // A desktop peer is needed only by the tests that send real mouse events through Mouse.
        editor->addToDesktop (0);
        ASSERT_NE (editor->getPeer(), nullptr);
    }

    FakeLiveInputState input;
    std::unique_ptr<GlimorTambriloAudioProcessor> processor;
    std::unique_ptr<TestEditor> editor;
    yabAaxAutomation::Editor::GestureShield* shield = nullptr;
};
} // namespace

//==============================================================================
TEST (AaxGestureModifiers, ModeTable)
{
    struct Case
    {
        const char* label;
        LiveInput input;
        int mode;
    };

    // Starts from an empty LiveInput, lets the lambda switch on the listed fields, and returns the
    // result.
    auto with = [] (auto setter) { LiveInput in; setter (in); return in; };

    const Case cases[] {
        { "nothing",              LiveInput {},                                                             0 },
        { "ctrl + win",           with ([] (auto& i) { i.ctrl = i.windowsKey = true; }),                  1 },
        { "ctrl + win + left",    with ([] (auto& i) { i.ctrl = i.windowsKey = i.leftButton = true; }),   1 },
        { "ctrl + win + alt",     with ([] (auto& i) { i.ctrl = i.windowsKey = i.alt = true; }),          2 },
        { "ctrl + win + shift",   with ([] (auto& i) { i.ctrl = i.windowsKey = i.shift = true; }),        0 },
        { "all three + shift",    with ([] (auto& i) { i.ctrl = i.windowsKey = i.alt = i.shift = true; }), 0 },
        { "ctrl + win + right",   with ([] (auto& i) { i.ctrl = i.windowsKey = i.rightButton = true; }),  0 },
        { "ctrl + win + middle",  with ([] (auto& i) { i.ctrl = i.windowsKey = i.middleButton = true; }), 0 },
        { "ctrl only",            with ([] (auto& i) { i.ctrl = true; }),                                  0 },
        { "win only",             with ([] (auto& i) { i.windowsKey = true; }),                            0 },
        { "ctrl + alt",           with ([] (auto& i) { i.ctrl = i.alt = true; }),                          0 },
        { "win + alt",            with ([] (auto& i) { i.windowsKey = i.alt = true; }),                    0 },
    };

    FakeLiveInputState fake;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Both forms are checked: the one taking an explicit state, and the one with no argument,
        // which reads the installed fake and so has to agree once the fake holds the same input.
        EXPECT_EQ (yabAaxAutomation::getGestureModifierMode (c.input), c.mode);
        fake.state = c.input;
        EXPECT_EQ (yabAaxAutomation::getGestureModifierMode(), c.mode);
    }
}

TEST (AaxGestureModifiers, SystemStateHasNoWindowsKey)
{
    // This platform cannot report the Windows key, so the system source never yields a gesture.
    const vornak::ui::SystemLiveInputState system;
    EXPECT_FALSE (system.read().windowsKey);
    // The accessor returns one shared object each time, not a fresh source per call.
    EXPECT_EQ (&vornak::ui::getLiveInputState(), &vornak::ui::getLiveInputState());
    EXPECT_EQ (yabAaxAutomation::getGestureModifierMode(), 0);

    {
        FakeLiveInputState fake;
        EXPECT_EQ (&vornak::ui::getLiveInputState(), &fake);
    }

    // Once the fake's scope ends, the accessor falls back to the system source again.
    EXPECT_NE (dynamic_cast<vornak::ui::SystemLiveInputState*> (&vornak::ui::getLiveInputState()), nullptr);
}

//==============================================================================
TEST (AaxGesturesOutsideAax, NothingIsActive)
{
    for (auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Undefined,
                       juce::AudioProcessor::wrapperType_Standalone })
    {
        SCOPED_TRACE ((int) type);
        auto processor = makeProcessor (type);
        TestEditor editor (*processor);

        EXPECT_EQ (editor.getGestureShield(), nullptr);
        // With no shield, the eight laid-out children are all there is.
        EXPECT_EQ (editor.getNumChildComponents(), 8);
        EXPECT_FALSE (editor.drive.getProperties().contains (yabAaxAutomationParameter));

        EXPECT_EQ (editor.getControlParameterIndex (editor.drive), -1);
        EXPECT_EQ (editor.getControlParameterIndex (editor), -1);

        // assignParameter leaves whatever is there.
        juce::Component tagged;
        tagged.getProperties().set (yabAaxAutomationParameter, 7);
        yabAaxAutomation::assignParameter (tagged, processor->parameters, ParamIds::ts9DriveKnob);
        EXPECT_EQ ((int) tagged.getProperties()[yabAaxAutomationParameter], 7);
    }
}

TEST (AaxGesturesOutsideAax, GestureClickUnderVst3MovesTheControl)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    TestEditor editor (*processor);
    FakeLiveInputState input;

    editor.setVisible (true);
    editor.addToDesktop (0);
    Mouse mouse (editor);
    // With no shield under VST3, the gesture press reaches the slider itself. Local x 170 of 200
    // on a 0 to 10 range moves it above 5.
    mouse.press (input, { 190, 35 }, gesture(), leftWithCtrl);
    mouse.release (input, { 190, 35 }, leftWithCtrl);

    EXPECT_GT (editor.drive.getValue(), 5.0);
    EXPECT_EQ (editor.getControlParameterIndex (editor.drive), -1);
}

//==============================================================================
TEST_F (AaxGestures, TaggingAndShieldLayout)
{
    EXPECT_EQ ((int) editor->drive.getProperties()[yabAaxAutomationParameter], indexOf (*processor, ParamIds::ts9DriveKnob));
    EXPECT_EQ ((int) editor->delayField.getProperties()[yabAaxAutomationParameter], indexOf (*processor, ParamIds::msDelayForPhase));
    EXPECT_FALSE (editor->untagged.getProperties().contains (yabAaxAutomationParameter));

    // Re-tagging replaces; an unknown id removes the tag.
    yabAaxAutomation::assignParameter (editor->untagged, processor->parameters, ParamIds::outputGain);
    EXPECT_EQ ((int) editor->untagged.getProperties()[yabAaxAutomationParameter], indexOf (*processor, ParamIds::outputGain));
    yabAaxAutomation::assignParameter (editor->untagged, processor->parameters, "noSuchParameter");
    EXPECT_FALSE (editor->untagged.getProperties().contains (yabAaxAutomationParameter));

    // The shield covers the editor, follows its size and stays on top of later children.
    EXPECT_EQ (shield->getBounds(), editor->getLocalBounds());
    // The shield has to stay the last child, on top, even after later additions, or children added
    // after it would take the presses first.
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), shield);
    EXPECT_FALSE (shield->getWantsKeyboardFocus());
    EXPECT_FALSE (shield->getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (shield->isAccessible());

    editor->setSize (500, 320);
    EXPECT_EQ (shield->getBounds(), juce::Rectangle<int> (0, 0, 500, 320));

    juce::Label late;
    editor->addAndMakeVisible (late);
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), shield);
    editor->removeChildComponent (&late);

    // It paints nothing.
    const auto snapshot = editor->createComponentSnapshot ({ 300, 200, 100, 80 }, true, 1.0f);
    EXPECT_EQ (snapshot.getPixelAt (50, 40).getAlpha(), 0);
}

TEST_F (AaxGestures, HitTestClaimsOnlyGesturePressesOverTaggedControls)
{
    const auto driveIndex = indexOf (*processor, ParamIds::ts9DriveKnob);

    struct Case
    {
        const char* label;
        juce::Point<int> point;
        LiveInput input;
        bool taken;
        // A taken press over a bad tag still yields true with -1, which shows the shield claiming
        // the press while having no valid parameter to report.
        int index; // from findParameterAt when taken
    };

    auto without = [] (auto setter) { auto in = gesture(); setter (in); return in; };

    const Case cases[] {
        { "tagged control",           { 100, 35 },  gesture(),                                           true,  driveIndex },
        { "with alt too",             { 100, 35 },  gesture (true),                                      true,  driveIndex },
        { "plain click",              { 100, 35 },  without ([] (auto& i) { i.ctrl = i.windowsKey = false; }), false, -1 },
        { "ctrl only",                { 100, 35 },  without ([] (auto& i) { i.windowsKey = false; }),    false, -1 },
        { "left button up",           { 100, 35 },  without ([] (auto& i) { i.leftButton = false; }),    false, -1 },
        { "shift held",               { 100, 35 },  without ([] (auto& i) { i.shift = true; }),          false, -1 },
        { "right button too",         { 100, 35 },  without ([] (auto& i) { i.rightButton = true; }),    false, -1 },
        { "text field",               { 100, 115 }, gesture(),                                           false, -1 },
        { "disabled control",         { 100, 75 },  gesture(),                                           false, -1 },
        { "inside disabled panel",    { 300, 35 },  gesture(),                                           false, -1 },
        { "untagged control",         { 100, 275 }, gesture(),                                           false, -1 },
        { "empty editor area",        { 300, 200 }, gesture(),                                           false, -1 },
        { "multi-parameter left",     { 40, 155 },  gesture(),                                           true,  indexOf (*processor, ParamIds::ts9ToneKnob) },
        { "multi-parameter right",    { 200, 155 }, gesture(),                                           true,  indexOf (*processor, ParamIds::ts9BiteKnob) },
        { "negative tag",             { 100, 195 }, gesture(),                                           true,  -1 },
        { "tag beyond the count",     { 100, 235 }, gesture(),                                           true,  -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        input.state = c.input;
        EXPECT_EQ (shield->hitTest (c.point.x, c.point.y), c.taken);

        if (c.taken)
        {
            // findParameterAt is consulted only for taken points, since for the others the press
            // is left to the control beneath.
            EXPECT_EQ (shield->findParameterAt (c.point), std::make_pair (true, c.index));
        }

        // The editor's own hit search agrees: the shield or the control beneath.
        auto* hit = editor->getComponentAt (c.point);
        // Ties the shield's hitTest to the framework's own lookup, so that a claimed point routes
        // the real click to the shield and any other point routes it to the control.
        EXPECT_EQ (hit == shield, c.taken);
    }
}

TEST_F (AaxGestures, NotTakenWhileADialogIsUp)
{
    juce::Component dialog;
    dialog.setBounds (300, 200, 100, 60);
    editor->addAndMakeVisible (dialog);
    input.state = gesture();
    ASSERT_TRUE (shield->hitTest (100, 35));

    // A modal component elsewhere in the editor is enough to stop the shield claiming presses, and
    // leaving the modal state brings the claim back.
    dialog.enterModalState (false);
    EXPECT_FALSE (shield->hitTest (100, 35));
    dialog.exitModalState (0);
    EXPECT_TRUE (shield->hitTest (100, 35));
}

TEST_F (AaxGestures, GestureClickGoesToTheShieldAndReportsTheParameter)
{
    show();
    Mouse mouse (*editor);
    const auto driveIndex = indexOf (*processor, ParamIds::ts9DriveKnob);

    // Ctrl + Windows key + left click on the drive control: the host learns its parameter
    // for the press, the drag and the release, and the control does not move.
    mouse.press (input, { 190, 35 }, gesture(), leftWithCtrl);
    EXPECT_EQ (editor->getControlParameterIndex (*shield), driveIndex);
    EXPECT_EQ (editor->getControlParameterIndex (editor->drive), -1);

    // Releasing the keys mid-press changes nothing, because the report is fixed when the press
    // begins, not re-read on the drag or the release.
    input.state.ctrl = input.state.windowsKey = false; // keys let go mid-press: still the same press
    mouse.event ({ 150, 38 }, leftWithCtrl);
    EXPECT_EQ (editor->getControlParameterIndex (*shield), driveIndex);
    mouse.release (input, { 150, 38 }, leftWithCtrl);
    EXPECT_EQ (editor->getControlParameterIndex (*shield), driveIndex);
    EXPECT_DOUBLE_EQ (editor->drive.getValue(), 0.0);

    // A plain click moves the control.
    LiveInput plain;
    plain.leftButton = true;
    // With no Ctrl or Windows key in the live state, hitTest fails, the slider takes the click and
    // jumps above 5, and the slider reports no parameter because the host index only comes from
    // the shield.
    mouse.press (input, { 190, 35 }, plain, leftOnly);
    mouse.release (input, { 190, 35 }, leftOnly);
    EXPECT_GT (editor->drive.getValue(), 5.0);
    EXPECT_EQ (editor->getControlParameterIndex (editor->drive), -1);

    // The next gesture press over an invalid tag reports -1 although the shield takes it.
    mouse.press (input, { 100, 195 }, gesture(), leftWithCtrl);
    EXPECT_EQ (editor->getControlParameterIndex (*shield), -1);
    mouse.release (input, { 100, 195 }, leftWithCtrl);
    EXPECT_DOUBLE_EQ (editor->badNegative.getValue(), 0.0);

    // And over the text field the gesture keys change nothing: the field takes the press.
    mouse.press (input, { 100, 115 }, gesture(), leftWithCtrl);
    // Either focus or a held mouse button shows that the text field took the press, despite the
    // gesture keys and the field's valid tag.
    EXPECT_TRUE (editor->delayField.hasKeyboardFocus (true) || editor->delayField.isMouseButtonDown (true));
    mouse.release (input, { 100, 115 }, leftWithCtrl);
}

TEST_F (AaxGestures, ShieldPressWithOtherButtonsReportsNothing)
{
    show();
    Mouse mouse (*editor);

    // The shield only reports plain left presses, and re-checks the keys at the press.
    const juce::ModifierKeys leftAndRight { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier
                                            | juce::ModifierKeys::ctrlModifier };
    // The live state still shows only the left button, so the hit test passes and the shield takes
    // the press, which is why the drive slider stays at 0. The right button in the event is what
    // makes it report -1.
    mouse.press (input, { 190, 35 }, gesture(), leftAndRight);
    EXPECT_EQ (editor->getControlParameterIndex (*shield), -1);
    mouse.release (input, { 190, 35 }, leftAndRight);
    EXPECT_DOUBLE_EQ (editor->drive.getValue(), 0.0);
}
