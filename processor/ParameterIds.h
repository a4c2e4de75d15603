#pragma once

#include <array>

// Parameter ids: stored in host projects and preset files, so never rename them.
namespace ParamIds
{
inline constexpr const char* bypassOn        = "bypassOn";
inline constexpr const char* inputGain       = "inputGain";
inline constexpr const char* outputGain      = "outputGain";
inline constexpr const char* ts9DriveKnob    = "ts9DriveKnob";
inline constexpr const char* ts9ToneKnob     = "ts9ToneKnob";
inline constexpr const char* ts9BiteKnob     = "ts9BiteKnob";
inline constexpr const char* ts9LevelKnob    = "ts9LevelKnob";
inline constexpr const char* limiterButton   = "limiterButton";
inline constexpr const char* channelMode     = "channelMode";
inline constexpr const char* hpfHz           = "hpfHz";
inline constexpr const char* lpfHz           = "lpfHz";
inline constexpr const char* filterButton    = "filterButton";
inline constexpr const char* wetPolarity     = "wetPolarity";
inline constexpr const char* msDelayForPhase = "msDelayForPhase";
inline constexpr const char* globalMix       = "globalMix";

// Host order.
inline constexpr std::array<const char*, 15> all {
    bypassOn, inputGain, outputGain, ts9DriveKnob, ts9ToneKnob, ts9BiteKnob, ts9LevelKnob,
    limiterButton, channelMode, hpfHz, lpfHz, filterButton, wetPolarity, msDelayForPhase, globalMix
};

// Order of the audio thread's raw value pointers.
enum RawIndex
{
    rawInputGain, rawDrive, rawTone, rawLevel, rawOutputGain, rawBypass, rawBite, rawLimiter,
    rawChannelMode, rawFilterPlacement, rawHpf, rawLpf, rawPolarity, rawDelay, rawMix, numRaw
};

inline constexpr std::array<const char*, numRaw> rawOrder {
    inputGain, ts9DriveKnob, ts9ToneKnob, ts9LevelKnob, outputGain, bypassOn, ts9BiteKnob,
    limiterButton, channelMode, filterButton, hpfHz, lpfHz, wetPolarity, msDelayForPhase, globalMix
};

// Parameters whose changes mark an A/B slot as modified; the index is the bit of the mask.
inline constexpr int numTracked = 14;
inline constexpr std::array<const char*, numTracked> tracked {
    inputGain, outputGain, ts9DriveKnob, ts9LevelKnob, ts9ToneKnob, ts9BiteKnob, limiterButton,
    filterButton, hpfHz, lpfHz, wetPolarity, msDelayForPhase, globalMix, channelMode
};
} // namespace ParamIds
