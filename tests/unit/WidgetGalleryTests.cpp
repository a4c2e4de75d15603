// Lays out every widget of the interface toolkit in a few states on one dark canvas and
// writes it as widget-gallery.png into the test output folder, for a person to look at.
#include "processor/GlimorTambriloAudioProcessor.h"
#include "ui/toolkit/YabGlobalLNF.h"
#include "ui/toolkit/BarButton.h"
#include "ui/toolkit/CardPainter.h"
#include "ui/toolkit/EphemeralOverlay.h"
#include "ui/toolkit/IOVerticalSlider.h"
#include "ui/toolkit/InfoPanel.h"
#include "ui/toolkit/InteractiveSlider.h"
#include "ui/toolkit/MsDelayForPhaseControl.h"
#include "ui/toolkit/PhatLookAndFeel.h"
#include "ui/toolkit/SimpleVUMeter.h"
#include "ui/toolkit/SmallKnobTextOverlay.h"
#include "ui/toolkit/ToggleImageButton.h"
#include "ui/toolkit/TransparentCalloutLookAndFeel.h"
#include "ui/toolkit/UiFonts.h"
#include "ui/toolkit/VornakPanelToggleHitboxButton.h"
#include "ui/toolkit/VornakWhiteSmallKnobVectorLNF.h"
#include "SnapshotHelpers.h"
#include "WidgetTestHelpers.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// The ends of the vertical gradient that paint spreads over the whole canvas.
const juce::Colour canvasTop { 0xFF16161A };
const juce::Colour canvasBottom { 0xFF0E0E11 };
const juce::Colour sectionTitle { 0xFFD368AC };
const juce::Colour captionColour { 0xFF8C8C94 };
const juce::Colour ruleColour { 0x22FFFFFF };

using ButtonStyleFn = std::function<void (BarButton&)>;

// The editor's accent buttons as its style table sets them.
void accentColours (BarButton& b, juce::uint32 fill, juce::uint32 text)
{
    // Fill and text are ARGB values; the editor style tables below pass them in that form.
    b.setAccentStyle (true);
    b.setCustomColours (juce::Colour (fill), juce::Colour (text));
}

// A 1480×1060 canvas whose constructor builds five areas. Each area adds owned child widgets and
// records section titles, captions, backdrops and wells, which paint draws under the children.
// Animated widgets share one manual clock and are stepped through animationSteps. The test has to
// show the gallery first, then call startHovers, settle and finish before taking the snapshot.
class WidgetGallery : public juce::Component
{
public:
    // Each build call gets its area as {x, y, width, height}. The buttons area also sets specimen,
    // which paint reads.
    explicit WidgetGallery (GlimorTambriloAudioProcessor& p) : processor (p)
    {
        setSize (1480, 1060);
        buildEditorComposition ({ 32, 96, 512, 528 });
        buildKnobs ({ 584, 96, 864, 170 });
        buildFadersAndMeters ({ 584, 300, 864, 330 });
        buildButtons ({ 32, 668, 880, 400 });
        buildPanels ({ 944, 668, 504, 400 });
    }

    // Look-and-feels that are members or shared instances are detached first. The call-out box
    // goes before its content menu in owned, and the attachments go before the sliders they hold.
    // Member destruction alone would destroy owned before callout and attachments.
    ~WidgetGallery() override
    {
        // These point at the shared small-knob look-and-feel, which outlives the gallery.
        for (auto* slider : smallKnobs)
            slider->setLookAndFeel (nullptr);

        editorMock.setLookAndFeel (nullptr);

        if (callout != nullptr)
            callout->setLookAndFeel (nullptr);

        callout.reset();
        attachments.clear();
        owned.clear();
    }

    // Brings every animation to the state the gallery shows.
    void settle()
    {
        // 40 steps of 16 ms give 640 ms of simulated time; no real timer runs, and each step
        // passes the new time to every registered animation.
        for (int i = 0; i < 40; ++i)
        {
            clock.now += 16;
            for (auto& step : animationSteps)
                step (clock.now);
        }
    }

    // Everything drawn here lies under the child widgets, which paint over it.
    void paint (juce::Graphics& g) override
    {
        g.setGradientFill (juce::ColourGradient::vertical (canvasTop, 0.0f, canvasBottom, (float) getHeight()));
        g.fillAll();

        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (UiFonts::jostBlack (30.0f)));
        g.drawText ("TAMBRILO", 32, 26, 300, 34, juce::Justification::centredLeft, false);
        g.setColour (captionColour);
        g.setFont (juce::Font (UiFonts::montserratLight (15.0f)));
        g.drawText ("interface toolkit  /  widget gallery", 190, 28, 400, 32, juce::Justification::centredLeft, false);

        // Pieces of the editor's art behind the widgets that draw over it.
        const auto art = juce::ImageCache::getFromMemory (BinaryData::GLIMOR_BG_png, BinaryData::GLIMOR_BG_pngSize);
        for (const auto& b : backdrops)
        {
            const auto d = b.destination;
            // For example, the source {224, 408, 64, 64} reads {448, 816, 128, 128} from the art.
            const auto src = b.source * 2; // the art is painted at twice the editor's size
            g.drawImage (art, d.getX(), d.getY(), d.getWidth(), d.getHeight(), src.getX(), src.getY(), src.getWidth(),
                         src.getHeight());
            g.setColour (juce::Colour (0x18FFFFFF));
            // A faint outline marks where each piece of art ends.
            g.drawRect (d);
        }

        // The faders draw no track: in the editor the background art holds their slots.
        for (const auto& well : wells)
        {
            g.setColour (juce::Colour (0xFF1E1E22));
            g.fillRoundedRectangle (well.toFloat(), 14.0f);
            g.setColour (juce::Colour (0x14FFFFFF));
            g.drawRoundedRectangle (well.toFloat().reduced (0.5f), 14.0f, 1.0f);
            // A 16-px slot centred in the well, starting 18 px below its top; a 276-px well gives
            // a 176-px slot.
            const auto slot = juce::Rectangle<float> ((float) well.getCentreX() - 8.0f, (float) well.getY() + 18.0f, 16.0f,
                                                      (float) well.getHeight() - 100.0f);
            g.setColour (juce::Colour (0xFF09090B));
            g.fillRoundedRectangle (slot, 8.0f);
        }

        struct Line
        {
            juce::FontOptions font;
            const char* text;
        };

        const Line lines[] = { { UiFonts::montserratBold (15.0f), "Montserrat Bold" },
                               { UiFonts::montserratMedium (15.0f), "Medium" },
                               { UiFonts::montserratLight (15.0f), "Light" } };
        // specimen is set at the end of buildButtons. The Jost line takes its top 28 px and the
        // next 22 px hold the three Montserrat names side by side.
        auto lineArea = specimen;
        g.setColour (juce::Colour (0xFFF2F0E9));
        g.setFont (juce::Font (UiFonts::jostBlack (20.0f)).withExtraKerningFactor (0.06f));
        g.drawText ("JOST BLACK", lineArea.removeFromTop (28), juce::Justification::centredLeft, false);
        auto row = lineArea.removeFromTop (22);
        for (const auto& line : lines)
        {
            const auto font = juce::Font (line.font);
            g.setFont (font);
            // Each name is measured in its own font and given 14 px more, so the next one starts
            // right after it.
            const auto width = juce::roundToInt (juce::GlyphArrangement::getStringWidth (font, line.text)) + 14;
            g.drawText (line.text, row.removeFromLeft (width), juce::Justification::centredLeft, false);
        }

        for (const auto& s : sections)
        {
            g.setColour (sectionTitle);
            g.setFont (juce::Font (UiFonts::montserratBold (12.0f)).withExtraKerningFactor (0.18f));
            // Each title sits 26 px above its area, with a one-pixel rule 8 px above it.
            g.drawText (s.text.toUpperCase(), s.area.getX(), s.area.getY() - 26, s.area.getWidth(), 16,
                        juce::Justification::centredLeft, false);
            g.setColour (ruleColour);
            g.fillRect (s.area.getX(), s.area.getY() - 8, s.area.getWidth(), 1);
        }

        g.setFont (juce::Font (UiFonts::bodyFont (11.0f)));
        for (const auto& c : captions)
        {
            g.setColour (captionColour);
            // At most two lines in the 28-px box made by caption, with a minimum horizontal scale
            // of 1, so text is never squeezed.
            g.drawFittedText (c.text, c.area, juce::Justification::centredTop, 2, 1.0f);
        }
    }

private:
    struct Labelled
    {
        juce::Rectangle<int> area;
        juce::String text;
    };

    // Creates the component, shows it in parent, sets its bounds and hands ownership to owned. The
    // returned reference stays valid while the gallery lives, because growing the vector moves
    // only the unique_ptrs.
    template <typename C, typename... Args>
    C& make (juce::Component& parent, juce::Rectangle<int> bounds, Args&&... args)
    {
        auto component = std::make_unique<C> (std::forward<Args> (args)...);
        auto& ref = *component;
        parent.addAndMakeVisible (ref);
        ref.setBounds (bounds);
        owned.push_back (std::move (component));
        return ref;
    }

    void caption (juce::Rectangle<int> under, const juce::String& text, int width = 0)
    {
        // For example, under {584, 104, 80, 80} with width 110 gives a box at x 569, y 192, 110
        // wide and 28 high.
        const auto w = juce::jmax (width, under.getWidth());
        captions.push_back ({ { under.getCentreX() - w / 2, under.getBottom() + 8, w, 28 }, text });
    }

    void section (juce::Rectangle<int> area, const juce::String& title) { sections.push_back ({ area, title }); }

    static juce::Font body (float height) { return juce::Font (UiFonts::bodyFont (height)); }

    // With a parameter id, an attachment links the knob to the processor's parameter, so it takes
    // that range and value; nullptr leaves it free.
    InteractiveSlider& bigKnob (juce::Component& parent, juce::Rectangle<int> bounds, const char* parameterId)
    {
        auto& knob = make<InteractiveSlider> (parent, bounds);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

        // The attachment is kept in attachments; the destructor clears it before the knob goes.
        if (parameterId != nullptr)
            attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                processor.parameters, parameterId, knob));

        return knob;
    }

    // Recorded in smallKnobs so the destructor can detach the shared look-and-feel.
    InteractiveSlider& smallKnob (juce::Component& parent, juce::Rectangle<int> bounds, const char* parameterId)
    {
        auto& knob = bigKnob (parent, bounds, parameterId);
        knob.setLookAndFeel (&VornakWhiteSmallKnobVectorLNF::getSharedInstance());
        smallKnobs.push_back (&knob);
        return knob;
    }

    SmallKnobTextOverlay& readout (juce::Component& parent, InteractiveSlider& knob, const char* text, int mode,
                                   bool animated = true)
    {
        // Placed 8 px below the knob, as wide as it and 16 px high.
        auto& overlay = make<SmallKnobTextOverlay> (parent, knob.getBounds().withY (knob.getBottom() + 8).withHeight (16));
        overlay.setCaption (text);
        overlay.setDisplayMode (mode);
        overlay.setKnob (&knob);
        if (animated)
            animationSteps.push_back ([&overlay] (juce::uint32 now) { overlay.tick (now); });
        return overlay;
    }

    IOVerticalSlider& fader (juce::Component& parent, juce::Rectangle<int> bounds, const char* text, const char* parameterId)
    {
        auto& f = make<IOVerticalSlider> (parent, bounds, text);
        // Timing comes from the gallery's manual clock, so the fader's animation moves only when
        // settle steps it.
        f.setClock (clock.source());
        f.setThumbSize();
        attachments.push_back (
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, parameterId, f));
        animationSteps.push_back ([&f] (juce::uint32 now) { f.tick (now); });
        return f;
    }

    SimpleVUMeter& meter (juce::Component& parent, juce::Rectangle<int> bounds, float level)
    {
        auto& m = make<SimpleVUMeter> (parent, bounds);
        m.setClock (clock.source());
        // The level is captured by value, so the meter settles at that fixed level; the second
        // source always answers true.
        m.setSources ([level] { return level; }, [] { return true; });
        animationSteps.push_back ([&m] (juce::uint32) { m.tick(); });
        return m;
    }

    BarButton& button (juce::Component& parent, juce::Rectangle<int> bounds, const juce::String& text, float fontHeight,
                       const ButtonStyleFn& style = {})
    {
        // The text is drawn in the body font at the given height, and the style is applied after
        // construction.
        auto& b = make<BarButton> (parent, bounds, text, body (fontHeight));
        b.setClock (clock.source());
        if (style)
            style (b);
        return b;
    }

    void hover (BarButton& b)
    {
        // Only collected here; startHovers animates these once the gallery is showing.
        hovered.push_back (&b);
    }

    MsDelayForPhaseControl& delayField (juce::Component& parent, juce::Rectangle<int> bounds, float ms)
    {
        auto& field = make<MsDelayForPhaseControl> (parent, bounds);
        field.setClock (clock.source());
        // The getter and setter share one float, so whatever the field writes it reads back.
        auto value = std::make_shared<float> (ms);
        field.bind ([value] { return *value; }, [value] (float v) { *value = v; }, {}, {});
        animationSteps.push_back ([&field] (juce::uint32 now) { field.tick (now); });
        return field;
    }

    // Synchronous notification, so an attached parameter takes the value before the next line
    // runs.
    void knobAt (InteractiveSlider& knob, double value) { knob.setValue (value, juce::sendNotificationSync); }

    //==============================================================================
    void buildEditorComposition (juce::Rectangle<int> area)
    {
        section (area, "In the editor");
        // editorMock paints the background art scaled to its bounds; its children use editor
        // coordinates relative to it, and phat is set on it for them.
        addAndMakeVisible (editorMock);
        editorMock.setBounds (area);
        editorMock.setLookAndFeel (&phat);
        auto& e = editorMock;

        // Values are in each parameter's own units, passed to it through the attachment.
        knobAt (bigKnob (e, { 160, 112, 80, 80 }, ParamIds::ts9DriveKnob), 7.2);
        knobAt (bigKnob (e, { 272, 112, 80, 80 }, ParamIds::ts9LevelKnob), 3.0);
        knobAt (bigKnob (e, { 160, 224, 80, 80 }, ParamIds::ts9ToneKnob), 4.4);
        knobAt (bigKnob (e, { 272, 224, 80, 80 }, ParamIds::ts9BiteKnob), 2.5);

        // The meters are added before the faders that cover their x range, so the later faders
        // paint over them.
        meter (e, { 64, 176, 8, 176 }, 0.62f);
        meter (e, { 440, 176, 8, 176 }, 0.81f);
        auto& in = fader (e, { 28, 146, 80, 298 }, "IN", ParamIds::inputGain);
        auto& out = fader (e, { 404, 146, 80, 298 }, "OUT", ParamIds::outputGain);
        in.setValue (-4.5);
        out.setValue (2.5);
        pressAndHold (out); // the output shows its value for a moment after a drag

        auto& led = make<juce::ImageComponent> (e, { 224, 352, 64, 64 });
        led.setImage (juce::ImageCache::getFromMemory (BinaryData::TRB_GLIMOR_OD_LED_png, BinaryData::TRB_GLIMOR_OD_LED_pngSize));

        auto& footswitch = make<ToggleImageButton> (e, { 232, 416, 48, 48 }, "bypassOn");
        // One image serves both states.
        footswitch.onImage = footswitch.offImage = juce::ImageCache::getFromMemory (BinaryData::ZUR_GLIMOR_CMP_TOGGLE_png,
                                                                                   BinaryData::ZUR_GLIMOR_CMP_TOGGLE_pngSize);
        footswitch.drawOnlyWhenDown = true;

        // Returns a style for header buttons; the two flags fill the four corner arguments in the
        // order shown, so neighbouring buttons join into one rounded strip.
        auto headerStyle = [] (bool left, bool right)
        {
            return [=] (BarButton& b)
            {
                b.setLightText (true);
                b.setHoverFill (true);
                b.setCornerSize (12.0f);
                b.setRoundedCorners (left, right, right, left);
            };
        };

        auto& prev = button (e, { 134, 15, 34, 34 }, "<", 18.0f, headerStyle (true, false));
        auto& name = button (e, { 168, 15, 176, 34 }, "Classic Tubescreamer *", 17.0f, headerStyle (false, false));
        // The middle button is square even though its style sets 12.
        name.setCornerSize (0.0f);
        button (e, { 344, 15, 34, 34 }, ">", 18.0f, headerStyle (false, true));
        auto& a = button (e, { 386, 15, 34, 34 }, "A", 18.0f, headerStyle (true, false));
        // A and B keep dark text; A is the selected one.
        a.setLightText (false);
        a.setSelected (true);
        auto& b = button (e, { 420, 15, 34, 34 }, "B", 18.0f, headerStyle (false, true));
        b.setLightText (false);
        auto& plus = button (e, { 462, 15, 34, 34 }, "+", 23.0f, headerStyle (true, true));
        plus.setLightText (false);
        // "+" is shown toggled on.
        plus.setToggleState (true, juce::dontSendNotification);
        hover (prev);

        // A call-out box drawn by the shared transparent look-and-feel: its content paints the card.
        auto& menu = make<StateMenu> (e, { 0, 0, 168, 96 }, *this);
        calloutLookAndFeel = TransparentCalloutLookAndFeel::getSharedInstance();
        // Given a parent, the box adds itself to the editor mock, pointing at the A button.
        callout = std::make_unique<juce::CallOutBox> (menu, a.getBounds(), &e);
        callout->setLookAndFeel (calloutLookAndFeel.get());

        auto& hitbox = make<VornakPanelToggleHitboxButton> (e, { 16, 0, 128, 64 });
        hitbox.setLookAndFeel (&hitboxLnf);
        hitbox.setClock (clock.source());
        // settle animates the hit area towards half hover.
        hitbox.setHoverTarget (0.5f);
        animationSteps.push_back ([&hitbox] (juce::uint32 now) { hitbox.tick (now); });
    }

    void buildAdvancedPanel (InfoPanel& panel)
    {
        // The "+" panel's contents, with coordinates local to the panel.
        button (panel, { 56, 24, 128, 32 }, "STEREO", 15.0f, [] (BarButton& b) { accentColours (b, 0xFF2D2D2D, 0xFFFFFFFF); });
        button (panel, { 56, 64, 128, 32 }, "SAFE", 15.0f, [] (BarButton& b)
                {
                    accentColours (b, 0xFFE6E7E8, 0xFFFFFFFF);
                    b.setAutoContrastText (true);
                });
        button (panel, { 56, 104, 60, 32 }, "PH 0", 15.0f, [] (BarButton& b)
                {
                    accentColours (b, 0xFF2D2D2D, 0xFFFFFFFF);
                    b.setAutoContrastText (true);
                });
        delayField (panel, { 124, 104, 60, 32 }, 1.25f);
        button (panel, { 56, 144, 128, 32 }, "FILTERS: POST", 15.0f, [] (BarButton& b)
                {
                    accentColours (b, 0xFFE6E7E8, 0xFFFFFFFF);
                    b.setAutoContrastText (true);
                });

        // Attached knobs take the parameter's range, so 120 and 72 are in that parameter's units.
        auto& hpf = smallKnob (panel, { 16, 200, 64, 64 }, ParamIds::hpfHz);
        auto& mix = smallKnob (panel, { 88, 200, 64, 64 }, ParamIds::globalMix);
        auto& lpf = smallKnob (panel, { 160, 200, 64, 64 }, ParamIds::lpfHz);
        knobAt (hpf, 120.0);
        knobAt (mix, 72.0);
        readout (panel, hpf, "hpf", 0);
        auto& mixReadout = readout (panel, mix, "mix", 1);
        readout (panel, lpf, "lpf", 0);
        // The mix readout is left in its dragging state.
        mixReadout.beginDrag();

        auto& version = make<juce::Label> (panel, { 16, 304, 208, 16 });
        version.setText ("TAMBRILO v1.5.4", juce::dontSendNotification);
        version.setFont (juce::Font (UiFonts::titleFont (16.0f)));
        version.setColour (juce::Label::textColourId, juce::Colours::white);
        version.setJustificationType (juce::Justification::centred);
    }

    //==============================================================================
    void buildKnobs (juce::Rectangle<int> area)
    {
        section (area, "Knobs");
        // Four knobs 96 px apart at 0, 1/3, 2/3 and 1, captioned "0 %", "33 %", "67 %" and "100 %"
        // after rounding.
        const float positions[] = { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f };
        auto x = area.getX();

        for (auto p : positions)
        {
            juce::Rectangle<int> r { x, area.getY() + 8, 80, 80 };
            auto& knob = bigKnob (*this, r, nullptr);
            knob.setLookAndFeel (&phat);
            knob.setRange (0.0, 1.0);
            knob.setValue (p);
            caption (r, juce::String (juce::roundToInt (p * 100.0f)) + " %");
            x += 96;
        }

        juce::Rectangle<int> whiteArea { x + 8, area.getY() + 8, 80, 80 };
        auto& white = bigKnob (*this, whiteArea, nullptr);
        // Set before the look-and-feel is assigned; the caption names this property.
        white.getProperties().set ("knob_image", "glimor_white");
        white.setLookAndFeel (&phat);
        white.setRange (0.0, 1.0);
        white.setValue (0.6);
        caption (whiteArea, "knob_image glimor_white", 110);

        // The small knobs start 40 px right of the white knob.
        x = whiteArea.getRight() + 40;
        struct Small
        {
            const char* id;
            double value;
            const char* name;
            int mode;
            int state; // 0 caption, 1 dragging, 2 half faded
            const char* label;
        };

        // These knobs are not attached; they borrow each parameter's range and text so that they
        // show real units.
        const Small smalls[] = { { ParamIds::hpfHz, 0.0, "hpf", 0, 0, "caption at rest" },
                                 { ParamIds::lpfHz, 20001.0, "lpf", 0, 1, "dragged to the end" },
                                 { ParamIds::globalMix, 72.0, "mix", 1, 1, "dragged: percent" },
                                 { ParamIds::hpfHz, 240.0, "hpf", 0, 1, "dragged: frequency" } };

        for (const auto& s : smalls)
        {
            juce::Rectangle<int> r { x, area.getY() + 8, 64, 64 };
            auto& knob = smallKnob (*this, r, nullptr);
            // An unknown id gives null, and the knob then keeps its default range.
            if (auto* p = processor.parameters.getParameter (s.id))
            {
                // The conversion lambdas send proportions through the parameter's own mapping, so
                // the knob's travel matches it.
                knob.setNormalisableRange ({ p->getNormalisableRange().start, p->getNormalisableRange().end,
                                             [p] (double, double, double v) { return (double) p->convertFrom0to1 ((float) v); },
                                             [p] (double, double, double v) { return (double) p->convertTo0to1 ((float) v); } });
                knob.textFromValueFunction = [p] (double v) { return p->getText (p->convertTo0to1 ((float) v), 0); };
            }
            // Sets the value silently, since no attachment is listening.
            knob.setValue (s.value, juce::dontSendNotification);

            auto& overlay = readout (*this, knob, s.name, s.mode);
            if (s.state == 1)
                overlay.beginDrag();

            // Moving r down 26 puts the caption at y plus 98, just below the overlay, which ends
            // at y plus 88.
            caption (r.withY (r.getY() + 26), s.label, 84);
            x += 92;
        }
    }

    void pressAndHold (IOVerticalSlider& f)
    {
        const juce::Point<float> at { 40.0f, 100.0f };
        // Press and release at one point in the fader's coordinates leaves it in its state after a
        // drag.
        f.mouseDown (mouseAt (f, at, leftButton, 1, at));
        f.mouseUp (mouseAt (f, at, {}, 1, at));
    }

    IOVerticalSlider& standaloneFader (juce::Rectangle<int> bounds, const char* text, double value)
    {
        // Free of parameters: its range is -30 to 30 and its text comes from the processor's gain
        // formatter.
        auto& f = make<IOVerticalSlider> (*this, bounds, text);
        f.setClock (clock.source());
        f.setThumbSize();
        f.setRange (-30.0, 30.0);
        f.textFromValueFunction = [] (double v) { return TambriloParameters::gainToText ((float) v); };
        f.setValue (value, juce::dontSendNotification);
        animationSteps.push_back ([&f] (juce::uint32 now) { f.tick (now); });
        // The well is 4 px in from the left and 6 px down, 72×276, painted behind the fader.
        wells.push_back ({ bounds.getX() + 4, bounds.getY() + 6, 72, 276 });
        return f;
    }

    void buildFadersAndMeters (juce::Rectangle<int> area)
    {
        section (area, "Faders and meters");
        auto x = area.getX();
        const auto y = area.getY() + 4;

        standaloneFader ({ x, y, 80, 298 }, "IN", -12.0);
        caption ({ x, y + 280, 80, 20 }, "at rest");

        x += 100;
        auto& hoveredFader = standaloneFader ({ x, y, 80, 298 }, "OUT", 0.0);
        // Enters the fader's area to show its hover state.
        hoveredFader.mouseEnter (mouseAt (hoveredFader, { 40.0f, 100.0f }, {}));
        caption ({ x, y + 280, 80, 20 }, "hover", 90);

        x += 100;
        auto& dragged = standaloneFader ({ x, y, 80, 298 }, "OUT", 4.5);
        pressAndHold (dragged);
        caption ({ x, y + 280, 80, 20 }, "value after a drag", 90);

        x += 100;
        auto& stacked = standaloneFader ({ x, y, 80, 298 }, "IN", -0.0001);
        // Added after the fader, so toBehind is needed to keep the fader painting over its meter.
        meter (*this, { x + 36, y + 30, 8, 176 }, 0.66f).toBehind (&stacked);
        pressAndHold (stacked);
        caption ({ x, y + 280, 80, 20 }, "over its meter", 100);

        x += 140;
        // Seven meters 48 px apart, each settled at a fixed level.
        const float levels[] = { 0.0f, 0.12f, 0.3f, 0.55f, 0.8f, 0.92f, 1.0f };
        for (auto level : levels)
        {
            juce::Rectangle<int> r { x, y + 30, 8, 176 };
            meter (*this, r, level);
            caption (r.withWidth (40).withX (x - 16), juce::String (juce::roundToInt (level * 100.0f)) + "%");
            x += 48;
        }

        // After the loop x sits 7 × 48 past the first meter, so this box starts at that meter's
        // caption (16 px left of it) and spans all seven.
        caption ({ x - 7 * 48 - 16, y + 280, 7 * 48, 20 }, "meter ballistics settled at each level", 7 * 48);
    }

    //==============================================================================
    void buildButtons (juce::Rectangle<int> area)
    {
        // Each item 34 wide is a 34×34 button with an 18-px font, any other is 32 high with 15 px.
        // x moves by the wider of the item and 86, plus 14, and rows are 74 px apart.
        section (area, "Buttons");
        const auto top = area.getY() + 4;
        auto x = area.getX();

        struct Item
        {
            const char* text;
            const char* label;
            ButtonStyleFn style;
            bool hover;
            int width;
        };

        // Style for the plain grey buttons: light text, selected and hover fill.
        auto grey = [] (bool light, bool selected, bool hoverFill)
        {
            return [=] (BarButton& b)
            {
                b.setLightText (light);
                b.setSelected (selected);
                b.setHoverFill (hoverFill);
            };
        };

        // Style for the accent buttons; accentHover defaults to off.
        auto accent = [] (juce::uint32 fill, juce::uint32 text, bool contrast, bool accentHover = false)
        {
            return [=] (BarButton& b)
            {
                accentColours (b, fill, text);
                b.setAutoContrastText (contrast);
                b.setAccentHover (accentHover);
            };
        };

        const std::vector<std::vector<Item>> rows = {
            { { "A", "grey", grey (false, false, false), false, 34 },
              { "A", "hover outline", grey (false, false, false), true, 34 },
              { "A", "selected", grey (false, true, true), false, 34 },
              { "<", "hover fill", grey (true, false, true), true, 34 },
              { "Drum Rooms Push", "header name", grey (true, false, true), false, 150 },
              { "B", "disabled", grey (true, true, false), false, 34 } },
            { { "STEREO", "channel: stereo", accent (0xFF2D2D2D, 0xFFFFFFFF, true), false, 128 },
              { "DUAL MONO", "channel: dual mono", accent (0xFFE6E7E8, 0xFF000000, true), false, 128 },
              { "MONO", "channel: mono bus", accent (0x8C2D2D2D, 0xFF8E8E8E, false), false, 128 },
              { "OFF", "limiter off", accent (0xFF2D2D2D, 0xFFFFFFFF, true), false, 128 },
              { "SAFE", "limiter safe", accent (0xFFE6E7E8, 0xFFFFFFFF, true), false, 128 },
              { "AGGRO", "limiter aggro, hover", accent (0xFFE6E7E8, 0xFF2D2D2D, true), true, 128 } },
            { { "PH 0", "polarity 0", accent (0xFF2D2D2D, 0xFFFFFFFF, true), false, 60 },
              { "PH 180", "polarity 180", accent (0xFFE6E7E8, 0xFFFFFFFF, true), false, 60 },
              { "FILTERS: PRE", "filters pre", accent (0xFF2D2D2D, 0xFFFFFFFF, true), false, 128 },
              { "FILTERS: POST", "filters post", accent (0xFFE6E7E8, 0xFFFFFFFF, true), false, 128 },
              { "MANUAL", "link", accent (0xFF2D2D2D, 0xFFFFFFFF, true, true), false, 128 },
              { "WEBSITE", "link, hover", accent (0xFF2D2D2D, 0xFFFFFFFF, true, true), true, 128 } },
            { { "SHORTCUTS", "shortcuts off", accent (0xFF2D2D2D, 0xFFFFFFFF, true, true), false, 128 },
              { "SHORTCUTS", "shortcuts on", accent (0xFFD368AC, 0xFFFFFFFF, true, true), false, 128 },
              { "SHORTCUTS", "on, hover", accent (0xFFD368AC, 0xFFFFFFFF, true, true), true, 128 } },
        };

        auto y = top;
        for (const auto& row : rows)
        {
            x = area.getX();
            for (const auto& item : row)
            {
                juce::Rectangle<int> r { x, y, item.width, item.width == 34 ? 34 : 32 };
                auto& b = button (*this, r, item.text, item.width == 34 ? 18.0f : 15.0f, item.style);
                // Buttons whose text is SHORTCUTS get the role "shortcut".
                if (juce::String (item.text) == "SHORTCUTS")
                    b.getProperties().set ("role", "shortcut");
                // The disabled and selected states hang on the label text, so renaming those
                // labels drops the state.
                if (juce::String (item.label) == "disabled")
                    b.setEnabled (false);
                if (juce::String (item.label) == "selected")
                    b.setToggleState (true, juce::dontSendNotification);
                if (item.hover)
                    hover (b);
                caption (r, item.label, juce::jmax (item.width, 86));
                x += juce::jmax (item.width, 86) + 14;
            }
            y += 74;
        }

        // Beside the shortcut buttons: the footswitch picture while held, and the info-corner
        // hit area at three hover levels.
        y -= 74;
        // x still marks where the last row ended, so these sit right of its three SHORTCUTS
        // buttons.
        x += 6;
        // The source is the editor's footswitch area {232, 416, 48, 48} grown by 8 on each side,
        // so held sits 8 px inside this backdrop as it does in the art.
        backdrops.push_back ({ { x + 11, y - 8, 64, 64 }, { 224, 408, 64, 64 } });
        auto& held = make<ToggleImageButton> (*this, { x + 19, y, 48, 48 }, "bypassOn");
        held.onImage = held.offImage = juce::ImageCache::getFromMemory (BinaryData::ZUR_GLIMOR_CMP_TOGGLE_png,
                                                                         BinaryData::ZUR_GLIMOR_CMP_TOGGLE_pngSize);
        held.drawOnlyWhenDown = true;
        // Held down, so the picture that draws only while down is shown.
        held.setState (juce::Button::buttonDown);
        caption ({ x, y + 8, 86, 48 }, "footswitch held");

        x += 100;
        for (auto level : { 0.0f, 0.5f, 1.0f })
        {
            juce::Rectangle<int> r { x, y - 8, 96, 48 };
            // The same editor region as the hit area in the editor composition, scaled into 96×48.
            backdrops.push_back ({ r, { 16, 0, 128, 64 } });
            auto& hitbox = make<VornakPanelToggleHitboxButton> (*this, r);
            hitbox.setLookAndFeel (&hitboxLnf);
            // Set directly, so no animation is involved.
            hitbox.hoverLevel = level;
                caption (r, "hit area " + juce::String (juce::roundToInt (level * 100.0f)) + "%");
            x += 110;
        }

        // The delay field: zero, zero hovered, a value, a value hovered, dragging.
        y += 86;
        x = area.getX();
        const float values[] = { 0.0f, 0.0f, 1.25f, 3.4f, 2.08f };
        const char* labels[] = { "delay 0 ms", "0 ms, hover", "1.25 ms", "3.40 ms, hover", "dragging" };
        for (int i = 0; i < 5; ++i)
        {
            juce::Rectangle<int> r { x, y, 60, 32 };
            auto& field = delayField (*this, r, values[i]);
            if (i == 1 || i == 3)
                field.mouseEnter (mouseAt (field, { 5.0f, 5.0f }, {}));
            if (i == 4)
                field.mouseDown (mouseAt (field, { 30.0f, 16.0f }));
            caption (r, labels[i], 90);
            x += 104;
        }

        // Takes what is left of the row. With the area at x 32 and 880 wide, the loop ends at x
        // 552, giving x 576 and width 336.
        specimen = { x + 24, y - 14, area.getRight() - x - 24, 64 };
    }

    //==============================================================================
    void buildPanels (juce::Rectangle<int> area)
    {
        section (area, "Panels, cards and overlays");
        auto& plusPanel = make<InfoPanel> (*this, { area.getX(), area.getY() + 4, 240, 344 });
        buildAdvancedPanel (plusPanel);
        caption (plusPanel.getBounds(), "the \"+\" panel");

        const auto right = area.getX() + 264;
        auto& info = make<InfoPanel> (*this, { right, area.getY() + 4, 240, 150 });
        int y = 14;
        // Three buttons 42 px apart, at y 14, 56 and 98.
        for (auto* text : { "MANUAL", "WEBSITE", "SHORTCUTS" })
        {
            auto& b = button (info, { 56, y, 128, 32 }, text, 15.0f, [] (BarButton& bb)
                              {
                                  accentColours (bb, 0xFF2D2D2D, 0xFFFFFFFF);
                                  bb.setAccentHover (true);
                                  bb.setAutoContrastText (true);
                              });
            if (juce::String (text) == "SHORTCUTS")
            {
                b.getProperties().set ("role", "shortcut");
                // Replaces the colours that the style lambda set.
                b.setCustomColours (juce::Colour (0xFFD368AC), juce::Colours::white);
            }
            y += 42;
        }
        caption (info.getBounds(), "info card");

        auto& accentCard = make<AccentCard> (*this, { right, area.getY() + 194, 240, 56 });
        caption (accentCard.getBounds(), "accent card");

        auto& flashTarget = button (*this, { right, area.getY() + 290, 112, 32 }, "B", 18.0f, [] (BarButton& b)
                                    {
                                        b.setHoverFill (true);
                                        b.setLightText (true);
                                    });
        auto& flash = make<EphemeralOverlay> (*this, flashTarget.getBounds());
        flash.setClock (clock.source());
        flash.setFillColour (juce::Colours::white);
        flash.flash (60, 260, 0.4f, 2);
        flash.tick (clock.now + 60); // at its first peak
        caption (flashTarget.getBounds(), "click flash at its peak");

        auto& under = button (*this, { right + 128, area.getY() + 290, 112, 32 }, "AGGRO", 15.0f,
                              [] (BarButton& b) { accentColours (b, 0xFFE6E7E8, 0xFF2D2D2D); });
        // Grown by 4 px on every side, black with square corners, at 0.72 as its caption says.
        auto& bypass = make<EphemeralOverlay> (*this, under.getBounds().expanded (4));
        bypass.setClock (clock.source());
        bypass.setFillColour (juce::Colours::black);
        bypass.setCornerSize (0.0f);
        bypass.show (0.72f);
        // Recorded so that finish can tick it.
        overlays.push_back (&bypass);
        caption (under.getBounds(), "bypass layer (72 %)");
    }

    // The call-out's content. Its buttons are its children but are made through gallery.button, so
    // the gallery's owned list owns them.
    struct StateMenu : juce::Component
    {
        explicit StateMenu (WidgetGallery& gallery)
        {
            for (auto* text : { "Copy state", "Paste state" })
            {
                // Empty bounds here; resized places the buttons.
                auto& b = gallery.button (*this, {}, text, 15.0f, [] (BarButton& bb)
                                          {
                                              accentColours (bb, 0x00000000, 0xFFF2F0E9);
                                              bb.setAccentHover (true);
                                              bb.setTextJustification (juce::Justification::centredLeft);
                                              bb.setTextInset (14);
                                          });
                items.push_back (&b);
            }

            gallery.hover (*items.front());
        }

        void resized() override
        {
            // Two 34-px rows at y 12 and 50, inset 8 px on each side.
            items[0]->setBounds (8, 12, getWidth() - 16, 34);
            items[1]->setBounds (8, 50, getWidth() - 16, 34);
        }

        void paint (juce::Graphics& g) override
        {
            auto style = CardStyle::makeDefault();
            style.cornerSize = 12.0f;
            // Paints the card itself, since the transparent look-and-feel draws no background for
            // the box.
            paintCard (g, getLocalBounds().toFloat(), style);
        }

        std::vector<BarButton*> items;
    };

    struct AccentCard : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            // An accent card in a dark grey with the name at left and a tag at right.
            auto style = CardStyle::makeAccent (juce::Colour (0xFF4C4C4C));
            style.cornerSize = 12.0f;
            paintCard (g, getLocalBounds().toFloat(), style);
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (UiFonts::montserratMedium (14.0f)));
            g.drawText ("Classic Tubescreamer", getLocalBounds().reduced (16, 0), juce::Justification::centredLeft, true);
            g.setColour (juce::Colour (0xFFDC91C2));
            g.setFont (juce::Font (UiFonts::montserratMedium (11.0f)));
            g.drawText ("FACTORY", getLocalBounds().reduced (16, 0), juce::Justification::centredRight, false);
        }
    };

public:
    // Runs after the gallery is on screen: hover animations only run on a showing button.
    void startHovers()
    {
        for (auto* b : hovered)
        {
            b->animateHoverTo (1.0f);
            // The hover timer is called on each settle step instead of by a real timer.
            animationSteps.push_back ([b] (juce::uint32) { b->timerCallback(); });
        }
    }

    void finish()
    {
        // Ticks each overlay at a time 250 ms past the clock's current value, which settle has
        // already moved on.
        for (auto* overlay : overlays)
            overlay->tick (clock.now + 250);
    }

private:
    GlimorTambriloAudioProcessor& processor;
    // The one time source for every animated widget; settle moves it.
    ManualClock clock;
    PhatLookAndFeel phat;
    VornakHitboxLNF hitboxLnf;
    struct EditorBackground : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            const auto image = juce::ImageCache::getFromMemory (BinaryData::GLIMOR_BG_png, BinaryData::GLIMOR_BG_pngSize);
            // fillDestination scales the art to cover the mock's whole area.
            g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
        }
    };

    EditorBackground editorMock;
    // Holding the shared pointer keeps the shared look-and-feel alive for the gallery's lifetime.
    std::shared_ptr<TransparentCalloutLookAndFeel> calloutLookAndFeel;
    std::unique_ptr<juce::CallOutBox> callout;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<std::function<void (juce::uint32)>> animationSteps;
    std::vector<BarButton*> hovered;
    std::vector<InteractiveSlider*> smallKnobs;
    std::vector<EphemeralOverlay*> overlays;
    std::vector<Labelled> captions, sections;
    std::vector<juce::Rectangle<int>> wells;

    struct Backdrop
    {
        // destination is in canvas coordinates; source is in editor coordinates, which paint
        // doubles to read the art.
        juce::Rectangle<int> destination, source;
    };

    std::vector<Backdrop> backdrops;
    juce::Rectangle<int> specimen;
};
} // namespace

TEST (WidgetGallery, WritesEveryWidgetOnOneCanvas)
{
    // Installed first, so every widget resolves its fonts to the embedded faces.
    const YabGlobalLNF::ScopedDefault embeddedFaces;
    GlimorTambriloAudioProcessor processor;
    WidgetGallery gallery (processor);
    // The gallery must be on the desktop and visible before startHovers, and settle must come
    // before finish, as their comments require.
    gallery.addToDesktop (0);
    gallery.setVisible (true);
    gallery.startHovers();
    gallery.settle();
    gallery.finish();

    // Scale 1.0 with children, so the picture has the canvas's 1480×1060 size.
    const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (writeSnapshot (image, "widget-gallery"));
    EXPECT_TRUE (getSnapshotFolder().getChildFile ("widget-gallery.png").existsAsFile());
}
