#pragma once

#include "MessageThreadPoller.h"
#include "OverdriveEngine.h"
#include "ParameterIds.h"
#include "ParameterLayout.h"
#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

class GlimorTambriloAudioProcessor : public juce::AudioProcessor,
                                     public juce::ChangeBroadcaster,
                                     private juce::Timer,
                                     private juce::AsyncUpdater,
                                     public juce::AudioProcessorValueTreeState::Listener
{
public:
    GlimorTambriloAudioProcessor();
    ~GlimorTambriloAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "TAMBRILO"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts and validators refuse a program without a name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Any thread: asks the editor to re-read the slot state.
    void requestUiRefresh() noexcept;

    // Message thread; run by the poller.
    void handleAsyncUpdate() override;

    // Any thread (hosts may automate on the audio thread): atomics only.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    vornak::rt::MessageThreadPoller poller;

    std::atomic<bool> parametersChanged { false };
    std::atomic<juce::uint32> slotModifiedMask[2] { 0, 0 };
    juce::SpinLock slotBlobLock;

    std::array<std::atomic<float>*, ParamIds::numRaw> rawParameterValues {};

    // Written whole by the audio thread, read by the timers and the editor.
    std::atomic<float> inputMeterLevel { 0.0f }, outputMeterLevel { 0.0f };
    std::atomic<float> inputMeterEnvelope { 0.0f }, outputMeterEnvelope { 0.0f };
    std::atomic<double> lastProcessTime { 0.0 }, lastMeterDecayTime { 0.0 };

    juce::MemoryBlock slotBlobs[2];
    std::atomic<bool> isStateA { true };
    bool hasPreparedOnce = false;
    std::atomic<bool> stateLoading { false };

    juce::SpinLock slotNameLock;
    juce::String slotPresetNames[2] { defaultPresetName, defaultPresetName };
    std::atomic<bool> slotDirty[2] { false, false };
    std::atomic<float> slotBaselines[2][ParamIds::numTracked] {};
    std::atomic<bool> slotHasBaseline[2] { false, false };

    juce::String trackedParameterIds[ParamIds::numTracked];
    juce::RangedAudioParameter* trackedParameters[ParamIds::numTracked] {};

    std::atomic<juce::uint32> slotChangeSuppressUntil { 0 };
    std::atomic<juce::uint32> uiShortcutsState { 1 };
    std::atomic<bool> uiRefreshRequested { false };
    std::atomic<bool> slotTrackingSuspended { false };

    std::atomic<bool> audioActive { false };

    //==============================================================================
    // Audio side: preparation, signal chain and meters (ProcessorAudio.cpp).
    // The DSP state; only prepareToPlay and processBlock touch it.
    OverdriveEngine engine;
    // 0 while unprepared; written by prepare/release, read by the audio thread.
    std::atomic<int> preparedBlockSize { 0 };

    // The current parameter values from the raw value atomics, defaults for missing parameters.
    OverdriveParameters readParameters() const noexcept;

    // Meter maths: display position 0..1 for a level in dB, and one block's envelope step.
    static float meterPositionFromDb (float dB) noexcept;
    static void updateMeter (float& envelope, float& level, float peak, float coefficient) noexcept;
    // Per-block decay of a 100 ms envelope; caches its last inputs (audio thread only).
    float meterDecayCoefficient (double sampleRate, int numSamples) noexcept;
    // The 16 ms timer's step, with the time passed in so that it can be driven without waiting.
    void decayMetersWhenIdle (double nowSeconds) noexcept;

    double meterCoefficientSampleRate = 0.0;
    int meterCoefficientBlockSize = -1;
    float meterCoefficient = 1.0f;

    int getActiveSlot() const noexcept { return isStateA.load() ? 0 : 1; }

    //==============================================================================
    // A/B slots (message thread unless noted).
    // The live parameter tree as a slot blob: binary XML without bypass and slot metadata.
    void snapshotLiveState (juce::MemoryBlock& out);
    static void stripSlotTree (juce::ValueTree& tree);
    static void removeParamChildren (juce::ValueTree& tree, const juce::String& id);

    //==============================================================================
    // A/B slots: operations. Slot arguments are clamped (below 0 is A, above 1 is B); failures
    // return false and leave what they had not yet written unchanged.
    struct StateSlot
    {
        juce::MemoryBlock blob;
        juce::String presetName;
        float baseline[ParamIds::numTracked] {};
        juce::uint32 modifiedMask = 0;
        bool dirty = false;
        bool valid = false;
    };

    bool applyStateSlot (const juce::MemoryBlock& blob);
    bool isValidSlotBlob (const juce::MemoryBlock& blob) const;
    bool storeSlotBlob (int slot, const juce::MemoryBlock& blob);
    bool getSlotBlob (int slot, juce::MemoryBlock& out);
    bool getSlotTree (int slot, juce::ValueTree& out);

    void switchToSlotA();
    void switchToSlotB();
    bool resetSlotToDefaults (int slot);
    bool copySlot (int from, int to);

    void setSlotMetadata (int slot, const juce::String& name, bool dirty, bool hasBaseline,
                          const std::vector<float>& baseline);
    void setSlotPresetName (int slot, const juce::String& name);
    void setSlotPresetNames (const juce::String& nameA, const juce::String& nameB);
    void getSlotPresetNames (juce::String& nameA, juce::String& nameB) const;

    void captureSlotBaseline (int slot);
    void ensureSlotBaseline (int slot);
    void refreshSlotModified (int slot);

    // Closes the bracket around a replacement of the live tree: clears stateLoading and
    // slotTrackingSuspended, then asks the editor to refresh.
    void endStateLoad();

    static bool copyParamFromTree (const juce::ValueTree& source, juce::ValueTree& target, const juce::String& id);
    static void setTreeToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters);
    // a and b are normalised; compared at the resolution the user sees.
    static bool parameterValuesEqual (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float a, float b);
    static double quantiseForCompare (const juce::String& id, double value);

    //==============================================================================
    // Preset store (message thread); the editor keeps the pointer.
    std::unique_ptr<PresetManager> presetManager;

private:
    void timerCallback() override;
    void cacheRawParameterPointers();

    //==============================================================================
    // A/B slots and host state: private helpers.
    void beginStateLoad() noexcept;
    juce::ValueTree parseSlotBlob (const juce::MemoryBlock& blob) const;
    void replaceLiveTreeKeepingBypass (juce::ValueTree loaded);
    void switchToSlot (int target);
    void trackParameterChange (const juce::String& parameterID) noexcept;
    StateSlot readStateSlot (const juce::XmlElement& root, int slot);
    juce::String formatSlotBaseline (int slot) const;

    // Told by the preset store which preset file now fills the live state.
    void onPresetLoaded (const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlimorTambriloAudioProcessor)
};
