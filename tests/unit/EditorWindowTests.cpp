// The editor window: where everything sits, what each control is bound to, how the polled
// buttons, the bypass look and the animations follow the parameters, on an injected clock.
#include "EditorTestHelpers.h"
#include "SnapshotHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_support;

namespace
{
using Editor = GlimorTambriloAudioProcessorEditor;

// The real values of all fifteen parameters.
std::map<juce::String, float> allValues (EditorHarness& h)
{
    // Keyed by parameter id, so the maps taken before and after an action line up entry for entry
    // and can be compared with at(); both are filled from the same ParamIds::all list, so no
    // lookup misses.
    std::map<juce::String, float> values;
    for (auto* id : ParamIds::all)
        values[id] = h.parameterValue (id);
    return values;
}

// Presses at from, moves in ten equal steps and releases at from + by, then lets the message loop
// run so attachments and gesture calls land before the caller reads values.
void drag (EditorHarness& h, juce::Point<float> from, juce::Point<float> by)
{
    auto mouse = h.mouse();
    // A move with no button held puts the pointer over the control first, so the press that
    // follows starts on it.
    mouse.send (from, {}, 500);
    mouse.send (from, leftButton, 5);
    // Each step adds a tenth of by: with by = (0, -60) the pointer climbs 6 px a step, and step 10
    // lands exactly on from + by.
    for (int step = 1; step <= 10; ++step)
        mouse.send (from + by * (float) step / 10.0f, leftButton, 20);
    // Releasing with no buttons ends the drag, which is what closes the host gesture that the
    // binding tests check for balance.
    mouse.send (from + by, {}, 20);
    pumpFor (30);
}

// Returns the child's place in the parent's z-order, or -1 if it is not a direct child; a higher
// index is drawn over a lower one, so an index comparison says which lies in front.
int childIndex (juce::Component& parent, juce::Component& child)
{
    return parent.getIndexOfChildComponent (&child);
}
} // namespace

//==============================================================================
TEST (EditorLayout, EveryControlSitsAtItsFixedPlace)
{
    EditorHarness h;
    auto& e = *h.editor;

    // The window has a fixed size of 512 by 528.
    EXPECT_EQ (e.getWidth(), 512);
    EXPECT_EQ (e.getHeight(), 528);

    // Holds references, so the live components are read; the parent is checked as well because
    // bounds are relative to it.
    struct Case
    {
        const char* name;
        juce::Component& control;
        juce::Component& parent;
        juce::Rectangle<int> bounds;
    };

    // Bounds for controls in a panel are in the panel's own coordinates: the channel mode button
    // at (56, 24) inside the + panel at (256, 72) sits at (312, 96) on the window.
    const Case cases[] = {
        { "drive", e.driveKnob, e, { 160, 112, 80, 80 } },
        { "level", e.levelKnob, e, { 272, 112, 80, 80 } },
        { "tone", e.toneKnob, e, { 160, 224, 80, 80 } },
        { "bite", e.biteKnob, e, { 272, 224, 80, 80 } },
        { "input fader", e.inputFader, e, { 28, 146, 80, 298 } },
        { "output fader", e.outputFader, e, { 404, 146, 80, 298 } },
        { "input meter", e.inputMeter, e, { 64, 176, 8, 176 } },
        { "output meter", e.outputMeter, e, { 440, 176, 8, 176 } },
        { "footswitch", e.bypassButton, e, { 232, 416, 48, 48 } },
        { "LED", e.ledImage, e, { 224, 352, 64, 64 } },
        { "hit area", e.panelToggleHitbox, e, { 16, 0, 128, 64 } },
        { "info panel", e.infoPanel, e, { 8, 72, 240, 288 } },
        { "+ panel", e.advancedPanel, e, { 256, 72, 240, 344 } },
        { "<", e.prevPresetButton, e, { 134, 15, 34, 34 } },
        { "preset name", e.presetNameButton, e, { 168, 15, 176, 34 } },
        { ">", e.nextPresetButton, e, { 344, 15, 34, 34 } },
        { "A", e.slotAButton, e, { 386, 15, 34, 34 } },
        { "B", e.slotBButton, e, { 420, 15, 34, 34 } },
        { "+", e.advancedButton, e, { 462, 15, 34, 34 } },
        { "bypass overlay", e.bypassOverlay, e, { 0, 64, 512, 464 } },
        { "MANUAL", e.manualButton, e.infoPanel, { 56, 152, 128, 32 } },
        { "WEBSITE", e.websiteButton, e.infoPanel, { 56, 192, 128, 32 } },
        { "SHORTCUTS", e.shortcutsButton, e.infoPanel, { 56, 232, 128, 32 } },
        { "channel mode", e.channelModeButton, e.advancedPanel, { 56, 24, 128, 32 } },
        { "limiter", e.limiterModeButton, e.advancedPanel, { 56, 64, 128, 32 } },
        { "polarity", e.phaseButton, e.advancedPanel, { 56, 104, 60, 32 } },
        { "delay", e.delayControl, e.advancedPanel, { 124, 104, 60, 32 } },
        { "filter position", e.filterPositionButton, e.advancedPanel, { 56, 144, 128, 32 } },
        { "hpf knob", e.hpfKnob, e.advancedPanel, { 16, 200, 64, 64 } },
        { "mix knob", e.mixKnob, e.advancedPanel, { 88, 200, 64, 64 } },
        { "lpf knob", e.lpfKnob, e.advancedPanel, { 160, 200, 64, 64 } },
        { "hpf read-out", e.hpfReadout, e.advancedPanel, { 16, 272, 64, 16 } },
        { "mix read-out", e.mixReadout, e.advancedPanel, { 88, 272, 64, 16 } },
        { "lpf read-out", e.lpfReadout, e.advancedPanel, { 160, 272, 64, 16 } },
        { "version", e.versionLabel, e.advancedPanel, { 16, 304, 208, 16 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.control.getParentComponent(), &c.parent);
        EXPECT_EQ (c.control.getBounds(), c.bounds);
    }

    // The meters lie behind their faders; the header chain ends 16 px from the right edge.
    EXPECT_LT (childIndex (e, e.inputMeter), childIndex (e, e.inputFader));
    // The meter strips fall inside their faders (64 to 72 inside 28 to 108 on the input side), so
    // the meter must be the lower child to be drawn beneath.
    EXPECT_LT (childIndex (e, e.outputMeter), childIndex (e, e.outputFader));
    // The + button ends at 462 + 34 = 496, which is 512 - 16.
    EXPECT_EQ (e.advancedButton.getRight(), 496);

    // Fixed z-order: panels over the pedal, the header over the panels, the flashes on top.
    EXPECT_LT (childIndex (e, e.bypassOverlay), childIndex (e, e.infoPanel));
    // Each comparison pins one link of the stacking order; together they run pedal, panels, header
    // buttons, name flash, button flash.
    EXPECT_LT (childIndex (e, e.advancedPanel), childIndex (e, e.prevPresetButton));
    EXPECT_LT (childIndex (e, e.advancedButton), childIndex (e, e.nameFlashOverlay));
    EXPECT_LT (childIndex (e, e.nameFlashOverlay), childIndex (e, e.buttonFlashOverlay));

    // Both panels start closed; no overlay takes clicks.
    EXPECT_FALSE (e.infoPanel.isVisible());
    EXPECT_FALSE (e.advancedPanel.isVisible());
    // Both flags start true, so a component that still took clicks, or a call that wrote neither,
    // fails the check.
    for (auto* overlay : { &e.bypassOverlay, &e.nameFlashOverlay, &e.buttonFlashOverlay })
    {
        bool self = true, children = true;
        overlay->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }

    EXPECT_EQ (e.versionLabel.getText(), "TAMBRILO v1.5.4");
    EXPECT_EQ (e.hpfReadout.getCaption(), "hpf");
    EXPECT_EQ (e.mixReadout.getCaption(), "mix");
    EXPECT_EQ (e.lpfReadout.getCaption(), "lpf");
    // The preset name is padded with one space each side; the modified mark later goes inside that
    // padding.
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
    EXPECT_TRUE (e.slotAButton.isSelected());
    EXPECT_FALSE (e.slotBButton.isSelected());
}

//==============================================================================
// Each control moved as a user moves it, through the window: its own parameter moves, no other
// does, and the host sees balanced gestures.
TEST (EditorBindings, EachControlMovesOnlyItsOwnParameter)
{
    EditorHarness h;
    auto& e = *h.editor;

    // A zero offset marks a button that is clicked rather than dragged.
    struct Case
    {
        const char* id;
        juce::Component& control;
        juce::Point<float> dragBy; // zero: a click
    };

    // Only a change is checked, not its direction, so a drag sign only has to move the value away
    // from where it stands at that point in the run.
    const Case cases[] = {
        { ParamIds::ts9DriveKnob, e.driveKnob, { 0.0f, -60.0f } },
        { ParamIds::ts9LevelKnob, e.levelKnob, { 0.0f, -60.0f } },
        { ParamIds::ts9ToneKnob, e.toneKnob, { 0.0f, 60.0f } },
        { ParamIds::ts9BiteKnob, e.biteKnob, { 0.0f, -60.0f } },
        { ParamIds::inputGain, e.inputFader, { 0.0f, -50.0f } },
        { ParamIds::outputGain, e.outputFader, { 0.0f, 50.0f } },
        { ParamIds::hpfHz, e.hpfKnob, { 0.0f, -60.0f } },
        { ParamIds::globalMix, e.mixKnob, { 0.0f, 60.0f } },
        { ParamIds::lpfHz, e.lpfKnob, { 0.0f, 60.0f } },
        { ParamIds::msDelayForPhase, e.delayControl, { 0.0f, -40.0f } },
        { ParamIds::bypassOn, e.bypassButton, {} },
        { ParamIds::wetPolarity, e.phaseButton, {} },
        { ParamIds::filterButton, e.filterPositionButton, {} },
        { ParamIds::channelMode, e.channelModeButton, {} },
        { ParamIds::limiterButton, e.limiterModeButton, {} },
    };

    // All cases share one editor, so values left by earlier cases stay in place; the before/after
    // comparison is taken fresh for each case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);

        // The "+" panel lies over the right half of the pedal: open only for its own controls.
        const auto inPanel = c.control.getParentComponent() == &e.advancedPanel;
        // The panel is only toggled when its state differs, and the short pump lets the change
        // settle before the pointer is aimed.
        if (inPanel != e.advancedPanel.isVisible())
        {
            e.setAdvancedPanelOpen (inPanel);
            pumpFor (20);
        }

        const auto before = allValues (h);
        // Counts gestures on this parameter alone; a control that wrote its value without
        // beginning a gesture would leave begins at zero.
        GestureCounter gestures (h.parameter (c.id));

        const auto centre = h.centreOf (c.control);
        if (c.dragBy.isOrigin())
            h.mouse().click (centre);
        else
            drag (h, centre, c.dragBy);
        pumpFor (20);

        // Exactly one entry may differ: the control's own parameter must move and every other must
        // stay equal.
        const auto after = allValues (h);
        for (auto* id : ParamIds::all)
        {
            if (juce::String (id) == c.id)
                EXPECT_NE (after.at (id), before.at (id));
            else
                EXPECT_EQ (after.at (id), before.at (id)) << id << " moved too";
        }

        EXPECT_GE (gestures.begins, 1);
        EXPECT_TRUE (gestures.balanced());

        // The footswitch back off, so the bypass layer does not lie over the rest.
        if (juce::String (c.id) == ParamIds::bypassOn)
            h.mouse().click (centre);
    }
}

// The drags overshoot the field's range by far, so the read values show where it clamps.
TEST (EditorBindings, TheDelayFieldStaysWithinZeroToSixMilliseconds)
{
    EditorHarness h;
    auto& e = *h.editor;
    e.setAdvancedPanelOpen (true);
    pumpFor (20);

    // 2000 px upward from any start pins the value at the top of the range.
    drag (h, h.centreOf (e.delayControl), { 0.0f, -2000.0f });
    EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::msDelayForPhase), 6.0f);

    // Twice the distance downward covers the whole span even from the top, ending at zero.
    drag (h, h.centreOf (e.delayControl), { 0.0f, 4000.0f });
    EXPECT_FLOAT_EQ (h.parameterValue (ParamIds::msDelayForPhase), 0.0f);
}

TEST (EditorBindings, ControlsCarryTheirParameterOnlyUnderAax)
{
    // The same editor is built under both wrapper types; only AAX is expected to tag controls and
    // create a gesture shield.
    for (auto type : { juce::AudioProcessor::wrapperType_AAX, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE (type == juce::AudioProcessor::wrapperType_AAX ? "AAX" : "VST3");
        EditorHarness h (type, false);
        auto& e = *h.editor;

        // The fifteen controls bound to the fifteen parameters, each paired with its id.
        const std::pair<juce::Component*, const char*> tagged[] = {
            { &e.driveKnob, ParamIds::ts9DriveKnob }, { &e.levelKnob, ParamIds::ts9LevelKnob },
            { &e.toneKnob, ParamIds::ts9ToneKnob }, { &e.biteKnob, ParamIds::ts9BiteKnob },
            { &e.inputFader, ParamIds::inputGain }, { &e.outputFader, ParamIds::outputGain },
            { &e.hpfKnob, ParamIds::hpfHz }, { &e.lpfKnob, ParamIds::lpfHz }, { &e.mixKnob, ParamIds::globalMix },
            { &e.bypassButton, ParamIds::bypassOn }, { &e.phaseButton, ParamIds::wetPolarity },
            { &e.filterPositionButton, ParamIds::filterButton }, { &e.channelModeButton, ParamIds::channelMode },
            { &e.limiterModeButton, ParamIds::limiterButton }, { &e.delayControl, ParamIds::msDelayForPhase },
        };

        for (const auto& [control, id] : tagged)
        {
            SCOPED_TRACE (id);
            // getVarPointer gives null when the property was never set, which is what the VST3
            // branch expects.
            const auto* tag = control->getProperties().getVarPointer (yabAaxAutomationParameter);
            if (type == juce::AudioProcessor::wrapperType_AAX)
            {
                ASSERT_NE (tag, nullptr);
                // The tag holds the parameter's index as a var, read back as an int.
                EXPECT_EQ ((int) *tag, h.parameter (id).getParameterIndex());
            }
            else
            {
                EXPECT_EQ (tag, nullptr);
            }
        }

        // The shield exists exactly when the wrapper is AAX.
        EXPECT_EQ (e.getGestureShield() != nullptr, type == juce::AudioProcessor::wrapperType_AAX);
    }
}

//==============================================================================
// What the polled buttons show for each parameter state, colours included.
TEST (EditorSync, ButtonsShowTheirParameters)
{
    EditorHarness h (juce::AudioProcessor::wrapperType_Undefined, false);
    auto& e = *h.editor;

    // The buttons contrast their text by themselves: dark on the light fill, white on the dark one.
    const juce::Colour lit (0xFFE6E7E8), unlit (0xFF2D2D2D), white (0xFFFFFFFF), black (0xFF000000),
        pink (0xFFD368AC);

    struct Case
    {
        const char* id;
        float value;
        BarButton& button;
        const char* text;
        juce::Colour fill, textColour;
    };

    // Consecutive cases on the same button use different values, so each case changes the text the
    // button showed before it.
    const Case cases[] = {
        { ParamIds::filterButton, 1.0f, e.filterPositionButton, "FILTERS: POST", lit, black },
        { ParamIds::filterButton, 0.0f, e.filterPositionButton, "FILTERS: PRE", unlit, white },
        { ParamIds::wetPolarity, 1.0f, e.phaseButton, "PH 180", lit, black },
        { ParamIds::wetPolarity, 0.0f, e.phaseButton, "PH 0", unlit, white },
        { ParamIds::limiterButton, 0.0f, e.limiterModeButton, "OFF", unlit, white },
        { ParamIds::limiterButton, 1.0f, e.limiterModeButton, "SAFE", lit, black },
        { ParamIds::limiterButton, 2.0f, e.limiterModeButton, "AGGRO", lit, black },
        { ParamIds::channelMode, 1.0f, e.channelModeButton, "DUAL MONO", lit, black },
        { ParamIds::channelMode, 0.0f, e.channelModeButton, "STEREO", unlit, white },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value));
        // The buttons are polled, so a parameter change shows only after a tick.
        h.setParameter (c.id, c.value);
        h.tick();
        EXPECT_EQ (c.button.getButtonText(), c.text);
        EXPECT_EQ (c.button.getFillColour(), c.fill);
        EXPECT_EQ (c.button.getTextColour(), c.textColour);
    }

    // The shortcut switch lives in the processor's state, bit 0.
    for (auto on : { false, true })
    {
        // The shortcut state is read from the processor rather than a parameter, so the button is
        // refreshed directly.
        h.processor->uiShortcutsState = on ? 1u : 0u;
        e.refreshShortcutsButton();
        EXPECT_EQ (e.shortcutsButton.getToggleState(), on);
        EXPECT_EQ (e.shortcutsButton.getFillColour(), on ? pink : unlit);
        EXPECT_EQ (e.shortcutsButton.getButtonText(), "SHORTCUTS");
    }
}

// The parameter spans -5 to 10 with no step, so values in between reach limiterModeOf unchanged.
TEST (EditorSync, LimiterModeOfAnyParameterIsLimitedToItsThreeModes)
{
    juce::AudioParameterFloat wide ({ "limiterButton", 1 }, "Limiter", -5.0f, 10.0f, 0.0f);
    // Values clamp into 0 to 2 and round to the nearest mode: 7 gives 2, -1 gives 0, 1.4 gives 1
    // and 1.6 gives 2.
    const std::pair<float, int> cases[] = { { 7.0f, 2 }, { -1.0f, 0 }, { 1.4f, 1 }, { 1.6f, 2 }, { 0.0f, 0 }, { 2.0f, 2 } };

    for (const auto& [value, mode] : cases)
    {
        SCOPED_TRACE (value);
        // setValueNotifyingHost takes a normalised value, so the real value is converted through
        // the parameter's range first.
        wide.setValueNotifyingHost (wide.convertTo0to1 (value));
        EXPECT_EQ (limiterModeOf (&wide), mode);
    }

    // A missing parameter reads as mode 0.
    EXPECT_EQ (limiterModeOf (nullptr), 0);
}

TEST (EditorSync, FourLimiterClicksCycleOnceRoundInOneGestureEach)
{
    EditorHarness h;
    auto& e = *h.editor;
    e.setAdvancedPanelOpen (true);
    pumpFor (20);
    // Starting at 0 (OFF), four clicks run SAFE, AGGRO, OFF and back to SAFE.
    h.setParameter (ParamIds::limiterButton, 0.0f);
    h.tick();

    GestureCounter gestures (h.parameter (ParamIds::limiterButton));
    const char* expected[] = { "SAFE", "AGGRO", "OFF", "SAFE" };

    for (int click = 0; click < 4; ++click)
    {
        h.mouse().click (h.centreOf (e.limiterModeButton));
        EXPECT_EQ (e.limiterModeButton.getButtonText(), expected[click]);
        // Each click must open exactly one more gesture: begins counts 1, 2, 3, 4.
        EXPECT_EQ (gestures.begins, click + 1);
    }

    EXPECT_TRUE (gestures.balanced());
}

TEST (EditorSync, AMonoBusTurnsTheChannelButtonIntoALabel)
{
    EditorHarness h;
    auto& e = *h.editor;
    e.setAdvancedPanelOpen (true);
    // Dual mono is set before the bus goes mono, so the later click can show that the label leaves
    // the value alone.
    h.setParameter (ParamIds::channelMode, 1.0f);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The rest depends on the layout change, so a refused layout stops the test.
    ASSERT_TRUE (h.processor->setBusesLayout (mono));
    h.tick();

    EXPECT_EQ (e.channelModeButton.getButtonText(), "MONO");
    EXPECT_EQ (e.channelModeButton.getFillColour(), juce::Colour (0x8C2D2D2D));
    EXPECT_EQ (e.channelModeButton.getTextColour(), juce::Colour (0xFF8E8E8E));

    h.mouse().click (h.centreOf (e.channelModeButton));
    pumpFor (20);
    // In mono the button behaves as a label: the click leaves the value at 1.
    EXPECT_EQ (h.parameterValue (ParamIds::channelMode), 1.0f);

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (h.processor->setBusesLayout (stereo));
    h.tick();
    // Back in stereo the button shows the value kept through the mono spell.
    EXPECT_EQ (e.channelModeButton.getButtonText(), "DUAL MONO");

    h.mouse().click (h.centreOf (e.channelModeButton));
    pumpFor (20);
    EXPECT_EQ (h.parameterValue (ParamIds::channelMode), 0.0f);
    EXPECT_EQ (e.channelModeButton.getButtonText(), "STEREO");
}

//==============================================================================
TEST (EditorSync, BypassDarkensThePedalAndPutsOutTheLed)
{
    EditorHarness h;
    auto& e = *h.editor;

    // The bypass look is polled, so it follows on the tick after the change.
    h.setParameter (ParamIds::bypassOn, 1.0f);
    h.tick();
    EXPECT_FALSE (e.ledImage.isVisible());
    EXPECT_TRUE (e.bypassButton.getToggleState());
    EXPECT_TRUE (e.bypassOverlay.isVisible());
    EXPECT_EQ (e.bypassOverlay.getMode(), EphemeralOverlay::showMode);

    // After 250 on the injected clock the overlay has faded in to within one 8-bit step of 0.72.
    h.run (250);
    EXPECT_NEAR (e.bypassOverlay.getAlpha(), 0.72f, 1.0f / 255.0f);

    const auto bypassed = snapshotOf (*e.getTopLevelComponent());
    writeSnapshot (bypassed, "editor-bypassed");

    h.setParameter (ParamIds::bypassOn, 0.0f);
    h.tick();
    EXPECT_TRUE (e.ledImage.isVisible());
    EXPECT_FALSE (e.bypassButton.getToggleState());
    h.run (300);
    // 300 of clock time is enough for the overlay to fade out and hide.
    EXPECT_FALSE (e.bypassOverlay.isVisible());

    // The footswitch picture shows only while held down.
    EXPECT_TRUE (e.bypassButton.drawOnlyWhenDown);
    // The footswitch must have a pressed picture to draw while held.
    EXPECT_TRUE (e.bypassButton.onImage.isValid());
}

// A host automating from its own thread: the polled buttons follow on the next tick, the
// attached controls as soon as the message loop runs.
TEST (EditorSync, HostChangesReachTheControlsWithinOneTick)
{
    EditorHarness h;
    auto& e = *h.editor;
    h.setParameter (ParamIds::filterButton, 0.0f);
    h.tick();
    ASSERT_EQ (e.filterPositionButton.getButtonText(), "FILTERS: PRE");

    // The writes come from another thread, and the join makes sure all three are done before the
    // message thread looks.
    std::thread host ([&h]
    {
        h.setParameter (ParamIds::filterButton, 1.0f);
        h.setParameter (ParamIds::ts9DriveKnob, 9.0f);
        h.setParameter (ParamIds::msDelayForPhase, 2.5f);
    });
    host.join();

    // One tick suffices for the polled filter button.
    h.tick();
    EXPECT_EQ (e.filterPositionButton.getButtonText(), "FILTERS: POST");

    // The drive knob is attached, so it follows as soon as the message loop runs, without a tick.
    pumpFor (30);
    EXPECT_NEAR (e.driveKnob.getValue(), 9.0, 1.0e-4);

    // The delay field re-reads its value at most every 32 ms while nobody touches it.
    h.tick (40);
    // A 40 ms tick passes the 32 ms limit, so the delay field re-reads and shows 2.5.
    EXPECT_FLOAT_EQ (e.delayControl.getValue(), 2.5f);
}

TEST (EditorSync, TheModifiedMarkFollowsTheActiveSlot)
{
    EditorHarness h;
    auto& e = *h.editor;
    ASSERT_EQ (e.presetNameButton.getButtonText(), " Default ");

    h.setParameter (ParamIds::ts9DriveKnob, 8.0f);
    // The dirty flag is set on the processor's side, so the test waits for it before ticking.
    pumpUntil ([&] { return h.processor->slotDirty[0].load(); });
    h.tick();
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default * ");

    // The baseline is stored normalised; convertFrom0to1 turns it back into the real value
    // setParameter takes, putting drive back where the slot started.
    h.setParameter (ParamIds::ts9DriveKnob, h.parameter (ParamIds::ts9DriveKnob).convertFrom0to1 (
                                                 h.processor->slotBaselines[0][2].load()));
    pumpUntil ([&] { return ! h.processor->slotDirty[0].load(); });
    h.tick();
    // With the value back at its baseline the mark goes away again.
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
}

// The processor may change slots by itself (a host restoring its state while the window is
// open): the editor shows what the processor has.
TEST (EditorSync, TheActiveSlotAlwaysComesFromTheProcessor)
{
    EditorHarness h;
    auto& e = *h.editor;

    juce::MemoryBlock state;
    // The state is taken while slot B is active, then the processor goes back to A, so restoring
    // that state later switches to B.
    h.processor->switchToSlotB();
    h.processor->getStateInformation (state);
    h.processor->switchToSlotA();
    h.tick();
    ASSERT_TRUE (e.slotAButton.isSelected());

    // Restoring state changes the slot without the editor; the next tick is what brings the editor
    // in line.
    h.processor->setStateInformation (state.getData(), (int) state.getSize());
    h.tick();
    EXPECT_EQ (e.activeSlot, 1);
    EXPECT_TRUE (e.slotBButton.isSelected());
    EXPECT_FALSE (e.slotAButton.isSelected());

    // A fresh editor on a processor whose slot B is active starts on B.
    e.setVisible (false);
    h.editor.reset();
    // The new editor reads the processor's active slot when it opens.
    h.openEditor (false);
    EXPECT_EQ (h.editor->activeSlot, 1);
    EXPECT_TRUE (h.editor->slotBButton.isSelected());
}

TEST (EditorSync, AChangeWhileHiddenIsShownWhenTheEditorReturns)
{
    EditorHarness h;
    auto& e = *h.editor;

    // While hidden, the change is recorded as pending but the name is not redrawn.
    e.setVisible (false);
    h.processor->setSlotPresetName (0, "User/Crunch");
    h.processor->requestUiRefresh();
    pumpUntil ([&] { return e.changePending.load(); });
    pumpFor (40);
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");

    // Showing the editor processes the pending change; only the last path segment of "User/Crunch"
    // is displayed.
    e.setVisible (true);
    pumpUntil ([&] { return ! e.changePending.load(); });
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Crunch ");
}

TEST (EditorSync, TwoChangeMessagesGiveOneRefresh)
{
    EditorHarness h;
    auto& e = *h.editor;

    // Both messages arrive before any update runs, so they must collapse into one pending update.
    e.changeListenerCallback (h.processor.get());
    e.changeListenerCallback (h.processor.get());
    // The name is set after the messages and still shown, so the update reads the processor's
    // state when it runs, not when the message came; from "User/Rhythm/Crunch" only "Crunch" is
    // shown.
    h.processor->setSlotPresetName (0, "User/Rhythm/Crunch");
    e.handleAsyncUpdate();
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Crunch ");

    // The second message was folded into the first: nothing is left to do.
    h.processor->setSlotPresetName (0, "User/Other");
    // A second update with nothing pending does not redraw, so the new name stays unseen.
    e.handleAsyncUpdate();
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Crunch ");
}

//==============================================================================
TEST (EditorAnimation, AButtonFlashRisesIn60AndFadesIn260Milliseconds)
{
    EditorHarness h;
    auto& e = *h.editor;
    auto& overlay = e.buttonFlashOverlay;

    // The flash overlay takes the target's parent and bounds, and fades towards the given peak of
    // 0.4.
    e.flashComponent (e.slotAButton, 0.4f);
    EXPECT_EQ (overlay.getParentComponent(), &e);
    EXPECT_EQ (overlay.getBounds(), e.slotAButton.getBounds());
    EXPECT_EQ (overlay.getCornerSize(), 12.0f);

    struct Point
    {
        juce::uint32 atMs;
        float alpha;
    };
    // Linear rise from 0 to 0.4 over 60 ms (0.2 at 30), then linear fall over 260 ms: 0.2 at 60 +
    // 130 = 190 and 0 at 320.
    const Point timeline[] = { { 0, 0.0f }, { 30, 0.2f }, { 60, 0.4f }, { 190, 0.2f }, { 320, 0.0f } };

    // Time is driven by hand on the injected clock, so each sample point is exact.
    const auto start = h.clock.now;
    for (const auto& p : timeline)
    {
        SCOPED_TRACE (p.atMs);
        h.clock.now = start + p.atMs;
        e.advanceAnimations (h.clock.now);
        EXPECT_NEAR (overlay.getAlpha(), p.alpha, 0.02f);
    }

    // Once the fade reaches zero the overlay hides.
    EXPECT_FALSE (overlay.isVisible());

    // A target that is no BarButton gets a radius of 12 on every corner; one inside a panel
    // takes the overlay into that panel.
    e.flashComponent (e.delayControl, 0.5f);
    // A target inside the + panel takes the overlay into that panel, with bounds in panel
    // coordinates.
    EXPECT_EQ (overlay.getParentComponent(), &e.advancedPanel);
    EXPECT_EQ (overlay.getBounds(), e.delayControl.getBounds());
    EXPECT_EQ (overlay.getCornerSize(), 12.0f);
}

TEST (EditorAnimation, TheInactiveSlotFlashesTwice)
{
    EditorHarness h;
    auto& e = *h.editor;

    // With slot A active the flash lands on slot B, repeats twice and peaks at 0.4.
    e.flashSlotButton (-1);
    EXPECT_EQ (e.buttonFlashOverlay.getBounds(), e.slotBButton.getBounds());
    EXPECT_EQ (e.buttonFlashOverlay.getRepeatsLeft(), 2);
    EXPECT_NEAR (e.buttonFlashOverlay.getTargetAlpha(), 0.4f, 1.0e-6f);
}

TEST (EditorAnimation, ShowingTheEditorTicksAtOnceButPollsOnlyAfter16Ms)
{
    EditorHarness h;
    auto& e = *h.editor;

    e.setVisible (false);
    // Hiding the editor stops its timer.
    EXPECT_FALSE (e.isTimerRunning());

    // The processor reports audio while the editor's copy says none, so the moment the poll runs
    // shows in the editor's flag.
    h.processor->audioActive = true;
    e.audioActive = false;
    e.setVisible (true);
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_FALSE (e.audioActive); // the tick on showing skips the poll

    // 10 ms after showing is short of the 16 ms poll interval, so nothing is read yet.
    h.tick (10);
    EXPECT_FALSE (e.audioActive);
    // The extra 6 ms brings the total to 16 and the poll copies the processor's flag.
    h.tick (6);
    EXPECT_TRUE (e.audioActive);
}

//==============================================================================
TEST (EditorLook, WritesAScreenshotOfTheWholeWindow)
{
    EditorHarness h;
    auto& e = *h.editor;
    // The parameter is set, the loop pumped for the attachment and a tick run for the polled
    // parts, so the picture shows drive at 7.
    h.setParameter (ParamIds::ts9DriveKnob, 7.0f);
    pumpFor (30);
    h.tick();

    const auto closed = snapshotOf (e);
    ASSERT_TRUE (writeSnapshot (closed, "editor-window"));

    // The background fills the window; the knobs and faders draw over it.
    EXPECT_GT (brightness (closed.getPixelAt (200, 152)), 0.3f);
    // A point in the bottom-left corner must read dark.
    EXPECT_LT (brightness (closed.getPixelAt (5, 500)), 0.3f);

    e.setAdvancedPanelOpen (true);
    e.toggleInfoPanel();
    // Both panels fade, so the loop is pumped and the clock run past the fades before the second
    // picture.
    pumpFor (300);
    h.run (300);
    writeSnapshot (snapshotOf (e), "editor-panels-open");
}
