/*
 * Builds the plugin's parameter layout in three groups and supplies the value ranges and text
 * conversions its parameters use. The HPF and LPF get custom ranges: a 2% off zone at one end of
 * the proportion, then a span that is linear from 10 Hz up to a pivot and exponential from the
 * pivot to 20000 Hz. Off is stored as a value just outside the audible span, 0 Hz for the HPF and
 * 20001 Hz for the LPF. The value-to-text and text-to-value functions round and clamp the same way
 * as the snap functions, so reading back a value's own text gives that value again.
 */
#include "ParameterLayout.h"
#include "ParameterIds.h"

#include <cfloat>
#include <cmath>

namespace TambriloParameters
{
namespace
{
// The range functions work on the float proportions the framework hands them, so their
// boundaries are float too: 0.02f and 0.98f, the normalised 10 Hz and 20000 Hz, must map back
// to those frequencies and not fall into the off zones. Only the powers and logs use double.
constexpr float hpfPivot = 200.0f;
// Each pivot is the frequency reached halfway along the audible part of its proportion. Below it
// the frequency is linear in the proportion, above it exponential.
constexpr float lpfPivot = 2000.0f;
// The share of the proportion given to off: below 0.02 for the HPF and above 0.98 for the LPF.
constexpr float offZone = 0.02f;
constexpr float minCutoff = 10.0f;
constexpr float maxCutoff = 20000.0f;

// std::round rounds halves away from zero, so 9.5 Hz becomes 10 Hz and counts as on, just as
// isHpfOff and isLpfOff decide.
float roundHalfAway (float v) { return std::round (v); }

// Drops n characters from the end; nothing is left when the text is shorter.
juce::String dropLast (const juce::String& t, int n)
{
    // Example: dropLast ("5 dB", 2) is "5 ", and dropLast ("x", 3) is empty because the jmax stops
    // the length going negative.
    return t.substring (0, juce::jmax (0, t.length() - n));
}

juce::String twoDecimals (float value, const char* unit)
{
    auto text = juce::String (value, 2);
    // Values between -0.005 and 0 print as "-0.00"; dropping the sign makes zero read the same
    // from either side.
    if (text == "-0.00")
        text = "0.00";
    return text + unit;
}

// Our cutoff texts print " Hz"; reading that unit back keeps a value's own text round-tripping.
juce::String withoutHertz (juce::String t)
{
    t = t.trim();
    // The test ignores case, so "200HZ" and "200 hz" both give "200".
    if (t.endsWithIgnoreCase ("hz"))
        t = dropLast (t, 2).trim();
    return t;
}

// Above the pivot the frequency is exponential in the proportion c (0.5..1).
float exponentialFrom (float pivot, float c)
{
    // Example with the LPF pivot 2000: c = 0.75 gives 2000 * 10^0.5, about 6325 Hz. With either
    // pivot, c = 1 gives 20000 Hz.
    return (float) (pivot * std::pow ((double) maxCutoff / pivot, (double) ((c - 0.5f) * 2.0f)));
}

// The inverse: 0 at the pivot, 1 at the top cutoff.
double exponentialTo (float pivot, float a)
{
    // Example: exponentialTo (200, 2000) is log 10 / log 100 = 0.5.
    return std::log ((double) a / pivot) / std::log ((double) maxCutoff / pivot);
}

float hpfFrom0To1 (float x)
{
    x = juce::jlimit (0.0f, 1.0f, x);
    if (x < offZone)
        return hpfOffValue;
    // c rescales the rest of the proportion to 0..1. x = 0.02 gives c = 0 (10 Hz), x = 0.51 gives
    // c = 0.5 (200 Hz), and x = 1 gives c = 1 (20000 Hz).
    const auto c = (x - offZone) / (1.0f - offZone);
    if (c <= 0.5f)
        return minCutoff + 2.0f * c * (hpfPivot - minCutoff);
    return exponentialFrom (hpfPivot, c);
}

float hpfTo0To1 (float v)
{
    // The value is rounded first, so this boundary test agrees with hpfSnap and isHpfOff.
    auto a = roundHalfAway (v);
    if (a < minCutoff)
        return 0.0f;
    a = juce::jmin (a, maxCutoff);
    if (a <= hpfPivot)
        return offZone + (a - minCutoff) / juce::jmax (hpfPivot - minCutoff, 0.0001f) * ((1.0f - offZone) * 0.5f);
    const auto t = exponentialTo (hpfPivot, a);
    // t in 0..1 fills the upper half of the on span. The clamp keeps float rounding from leaving
    // 0.02..1.
    return juce::jlimit (offZone, 1.0f, (float) (offZone + (t * 0.5 + 0.5) * (1.0f - offZone)));
}

float hpfSnap (float v)
{
    const auto a = roundHalfAway (v);
    // Anything that rounds below 10 Hz becomes the off value 0, so no value between off and 10 Hz
    // is ever stored.
    return a < minCutoff ? hpfOffValue : juce::jmin (a, maxCutoff);
}

float lpfFrom0To1 (float x)
{
    x = juce::jlimit (0.0f, 1.0f, x);
    // For the LPF the off zone is at the top: any x above 0.98 gives 20001.
    if (x > 1.0f - offZone)
        return lpfOffValue;
    // There is no offset here: x = 0.49 gives c = 0.5 (2000 Hz), and x = 0.98 gives c = 1 (20000
    // Hz).
    const auto c = x / (1.0f - offZone);
    if (c <= 0.5f)
        return minCutoff + 2.0f * c * (lpfPivot - minCutoff);
    return exponentialFrom (lpfPivot, c);
}

float lpfTo0To1 (float v)
{
    auto a = roundHalfAway (v);
    // Only values that round above 20000 are off. Values below 10 Hz are clamped up to 10 Hz, as
    // in lpfSnap.
    if (a > maxCutoff)
        return 1.0f;
    a = juce::jlimit (minCutoff, maxCutoff, a);
    if (a <= lpfPivot)
        return (a - minCutoff) / juce::jmax (lpfPivot - minCutoff, 0.0001f) * ((1.0f - offZone) * 0.5f);
    const auto t = exponentialTo (lpfPivot, a);
    return juce::jlimit (0.0f, 1.0f - offZone, (float) ((t * 0.5 + 0.5) * (1.0f - offZone)));
}

float lpfSnap (float v)
{
    const auto a = roundHalfAway (v);
    return a > maxCutoff ? lpfOffValue : juce::jlimit (minCutoff, maxCutoff, a);
}

juce::ParameterID pid (const char* id) { return { id, 0 }; }

std::unique_ptr<juce::AudioParameterBool> makeBool (const char* id, const char* name)
{
    // Bools default to off and show "On" or "Off".
    return std::make_unique<juce::AudioParameterBool> (
        pid (id), name, false,
        juce::AudioParameterBoolAttributes()
            .withStringFromValueFunction ([] (bool v, int) { return boolToText (v); })
            .withValueFromStringFunction ([] (const juce::String& t) { return textToBool (t); }));
}

std::unique_ptr<juce::AudioParameterFloat> makeGain (const char* id, const char* name)
{
    // A continuous range with no snapping step (interval 0), defaulting to 0 dB.
    return std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, juce::NormalisableRange<float> (-30.0f, 30.0f, 0.0f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes()
            .withLabel ("dB")
            .withStringFromValueFunction ([] (float v, int) { return gainToText (v); })
            .withValueFromStringFunction ([] (const juce::String& t) { return parseNumericText (t); }));
}

std::unique_ptr<juce::AudioParameterFloat> makeKnob (const char* id, const char* name, float start, float end, float def)
{
    // Pedal knobs snap to 0.01 steps and keep the framework's default text conversions.
    return std::make_unique<juce::AudioParameterFloat> (
        pid (id), name, juce::NormalisableRange<float> (start, end, 0.01f, 1.0f), def);
}
} // namespace

// Strips one known unit suffix, then accepts only an optional leading sign, digits and at most one
// point. Any other character, an empty rest or no digit at all gives 0. Examples: "-3.5 dB" gives
// -3.5 and "50%" gives 50, while "1e3" and "1.2.3" give 0.
float parseNumericText (const juce::String& text)
{
    auto t = text.trim();

    // Only one suffix is removed, tested in this order. "ms" and "sec" come before the lone "s",
    // which would otherwise leave "2 m" or "2 se". A '%' anywhere removes just the last character.
    if (t.containsChar ('%'))
        t = dropLast (t, 1).trim();
    else if (t.endsWithIgnoreCase ("db") || t.endsWithIgnoreCase ("ms"))
        t = dropLast (t, 2).trim();
    else if (t.endsWithIgnoreCase ("sec"))
        t = dropLast (t, 3).trim();
    else if (t.endsWithIgnoreCase ("s") || t.endsWithIgnoreCase ("x"))
        t = dropLast (t, 1).trim();

    if (t.isEmpty())
        return 0.0f;

    bool sawDigit = false, sawPoint = false;
    int index = 0;

    // A sign is skipped only as the first character, so "+5" passes and "5-" gives 0.
    for (auto p = t.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto c = p.getAndAdvance();

        if (c >= '0' && c <= '9')
            sawDigit = true;
        else if ((c == '+' || c == '-') && index == 0)
            continue;
        else if (c == '.' && ! sawPoint)
            sawPoint = true;
        else
            return 0.0f;
    }

    if (! sawDigit)
        return 0.0f;

    const auto value = t.getDoubleValue();
    if (! std::isfinite (value))
        return 0.0f;

    // A double beyond float's range has no float value; the parameter ranges clamp it anyway.
    return static_cast<float> (juce::jlimit (-(double) FLT_MAX, (double) FLT_MAX, value));
}

juce::NormalisableRange<float> makeHpfRange()
{
    // The lambdas ignore the start and end they are passed; the piecewise functions above carry
    // the whole mapping. The range spans 0..20000 so that the off value 0 lies inside it.
    juce::NormalisableRange<float> range (
        0.0f, 20000.0f,
        [] (float, float, float x) { return hpfFrom0To1 (x); },
        [] (float, float, float v) { return hpfTo0To1 (v); },
        [] (float, float, float v) { return hpfSnap (v); });
    return range;
}

juce::NormalisableRange<float> makeLpfRange()
{
    // The range ends at 20001 so that the LPF off value lies inside it.
    juce::NormalisableRange<float> range (
        10.0f, 20001.0f,
        [] (float, float, float x) { return lpfFrom0To1 (x); },
        [] (float, float, float v) { return lpfTo0To1 (v); },
        [] (float, float, float v) { return lpfSnap (v); });
    return range;
}

juce::String boolToText (bool value) { return value ? "On" : "Off"; }

bool textToBool (const juce::String& text)
{
    const auto t = text.trim();
    // Only "on" and "true" in any case, and "1", are true. Any other text, such as "yes", gives
    // false.
    return t.equalsIgnoreCase ("on") || t.equalsIgnoreCase ("true") || t == "1";
}

juce::String gainToText (float value) { return twoDecimals (value, " dB"); }
juce::String delayToText (float value) { return twoDecimals (value, " ms"); }

juce::String mixToText (float value)
{
    // The value is clamped and rounded, so 36.6 shows as "37%".
    return juce::String (juce::roundToInt (juce::jlimit (0.0f, 100.0f, value))) + "%";
}

float textToMix (const juce::String& text) { return juce::jlimit (0.0f, 100.0f, parseNumericText (text)); }

juce::String hpfToText (float value)
{
    // The same rounded test as isHpfOff: anything that rounds below 10 Hz shows as "Off".
    if (roundHalfAway (value) < minCutoff)
        return "Off";
    return juce::String (juce::roundToInt (value)) + " Hz";
}

float textToHpf (const juce::String& text)
{
    // "Off" in any case gives the off value. Other text loses its Hz unit, is read, rounded and
    // snapped like hpfSnap, so "5 Hz" is off and "30000" becomes 20000.
    if (text.trim().equalsIgnoreCase ("off"))
        return hpfOffValue;
    const auto n = roundHalfAway (parseNumericText (withoutHertz (text)));
    return n < minCutoff ? hpfOffValue : juce::jmin (n, maxCutoff);
}

juce::String lpfToText (float value)
{
    if (roundHalfAway (value) > maxCutoff)
        return "Off";
    return juce::String (juce::roundToInt (value)) + " Hz";
}

float textToLpf (const juce::String& text)
{
    if (text.trim().equalsIgnoreCase ("off"))
        return lpfOffValue;
    // This mirrors textToHpf: "25000" is off and "5" becomes 10 Hz.
    const auto n = roundHalfAway (parseNumericText (withoutHertz (text)));
    return n > maxCutoff ? lpfOffValue : juce::jlimit (minCutoff, maxCutoff, n);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace ParamIds;
    using Group = juce::AudioProcessorParameterGroup;

    // The three groups add the parameters in the same sequence as ParamIds::all.
    auto general = std::make_unique<Group> ("general", "General", "/",
                                            makeBool (bypassOn, "Bypass"),
                                            makeGain (inputGain, "Input"),
                                            makeGain (outputGain, "Output"));

    auto pedal = std::make_unique<Group> ("pedal", "Pedal", "/",
                                          makeKnob (ts9DriveKnob, "Drive", 0.0f, 10.0f, 5.0f),
                                          makeKnob (ts9ToneKnob, "Tone", 0.0f, 10.0f, 5.0f),
                                          makeKnob (ts9BiteKnob, "Bite", 0.0f, 10.0f, 0.0f),
                                          makeKnob (ts9LevelKnob, "Level", -24.0f, 24.0f, 0.0f));

    // HPF and LPF both default to their off values.
    auto hpf = std::make_unique<juce::AudioParameterFloat> (
        pid (hpfHz), "HPF", makeHpfRange(), hpfOffValue,
        juce::AudioParameterFloatAttributes()
            .withLabel ("Hz")
            .withStringFromValueFunction ([] (float v, int) { return hpfToText (v); })
            .withValueFromStringFunction ([] (const juce::String& t) { return textToHpf (t); }));

    auto lpf = std::make_unique<juce::AudioParameterFloat> (
        pid (lpfHz), "LPF", makeLpfRange(), lpfOffValue,
        juce::AudioParameterFloatAttributes()
            .withLabel ("Hz")
            .withStringFromValueFunction ([] (float v, int) { return lpfToText (v); })
            .withValueFromStringFunction ([] (const juce::String& t) { return textToLpf (t); }));

    // The range is 0..6 ms in 0.01 ms steps.
    auto delay = std::make_unique<juce::AudioParameterFloat> (
        pid (msDelayForPhase), "Delay (ms)", juce::NormalisableRange<float> (0.0f, 6.0f, 0.01f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes()
            .withLabel ("ms")
            .withStringFromValueFunction ([] (float v, int) { return delayToText (v); })
            .withValueFromStringFunction ([] (const juce::String& t) { return parseNumericText (t); }));

    // The range is continuous and the default is 100%.
    auto mix = std::make_unique<juce::AudioParameterFloat> (
        pid (globalMix), "Global Mix", juce::NormalisableRange<float> (0.0f, 100.0f, 0.0f, 1.0f), 100.0f,
        juce::AudioParameterFloatAttributes()
            .withLabel ("%")
            .withStringFromValueFunction ([] (float v, int) { return mixToText (v); })
            .withValueFromStringFunction ([] (const juce::String& t) { return textToMix (t); }));

    // Each choice defaults to index 0: Off, Stereo and Pre Pedal.
    auto advanced = std::make_unique<Group> (
        "advanced", "Advanced", "/",
        std::make_unique<juce::AudioParameterChoice> (pid (limiterButton), "Limiter Mode", juce::StringArray { "Off", "Safe", "Aggro" }, 0),
        std::make_unique<juce::AudioParameterChoice> (pid (channelMode), "Channel Mode (ignored in mono)", juce::StringArray { "Stereo", "Dual Mono" }, 0),
        std::move (hpf),
        std::move (lpf),
        std::make_unique<juce::AudioParameterChoice> (pid (filterButton), "Filters Placement", juce::StringArray { "Pre Pedal", "Post Pedal" }, 0),
        makeBool (wetPolarity, "Phase Flip"),
        std::move (delay),
        std::move (mix));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::move (general), std::move (pedal), std::move (advanced));
    return layout;
}
} // namespace TambriloParameters
