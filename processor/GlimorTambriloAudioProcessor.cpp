/*
 * Builds the processor: the parameter tree, listeners on every tracked parameter that exists, a
 * preset store that starts from the embedded Default, and two 16 ms timers. Other threads only set
 * atomic flags and poller.pending; the poller then runs handleAsyncUpdate, which consumes each
 * flag with exchange, so any number of requests between runs cause a single refresh. The
 * destructor stops the poller and removes the listeners before the members are destroyed.
 */
#include "GlimorTambriloAudioProcessor.h"

#include "ui/editor/GlimorTambriloAudioProcessorEditor.h"
#include "ui/toolkit/UiFonts.h"
#include "ui/toolkit/YabRescale.h"

namespace
{
// Scales the millisecond counter to seconds, the unit of lastProcessTime and lastMeterDecayTime.
double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }
} // namespace

GlimorTambriloAudioProcessor::GlimorTambriloAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "TAMBRILOParamsV3_RESET", createParameterLayout())
{
    poller.callback = [this] { handleAsyncUpdate(); };

    // A tree made by this version already uses 0 and 20001 as the filters' "off".
    parameters.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);

    // Cached before any parameter work, so the audio thread reads values without looking up ids.
    cacheRawParameterPointers();

    for (int i = 0; i < ParamIds::numTracked; ++i)
    {
        trackedParameterIds[i] = ParamIds::tracked[(size_t) i];
        // Null when the layout lacks the id, and then no listener is added for it.
        trackedParameters[i] = parameters.getParameter (trackedParameterIds[i]);

        if (trackedParameters[i] != nullptr)
            parameters.addParameterListener (trackedParameterIds[i], this);
    }

    presetManager = std::make_unique<PresetManager> (parameters, "TAMBRILO", &stateLoading, &slotTrackingSuspended,
                                                     [this] (const juce::String& name) { onPresetLoaded (name); });

    // A new instance starts from the embedded Default, its bypass included.
    presetManager->loadEmbeddedPreset ("Default.yab");

    // Seeding with the current time keeps the first timer tick from measuring a gap that starts at
    // 0.
    lastProcessTime = lastMeterDecayTime = nowSeconds();

    poller.startTimer (16);
    startTimer (16);
}

GlimorTambriloAudioProcessor::~GlimorTambriloAudioProcessor()
{
    // Stopping the poller and clearing pending first keeps handleAsyncUpdate from running during
    // destruction.
    poller.stopTimer();
    poller.pending = false;

    for (auto& id : trackedParameterIds)
        if (id.isNotEmpty())
            parameters.removeParameterListener (id, this);

    cancelPendingUpdate();
    stopTimer();
}

void GlimorTambriloAudioProcessor::cacheRawParameterPointers()
{
    for (size_t i = 0; i < rawParameterValues.size(); ++i)
        rawParameterValues[i] = parameters.getRawParameterValue (ParamIds::rawOrder[i]);
}

void GlimorTambriloAudioProcessor::onPresetLoaded (const juce::String& name)
{
    const auto slot = getActiveSlot();
    setSlotPresetName (slot, name);
    // The baseline is taken after the load, so later edits count as modifications relative to the
    // loaded preset.
    captureSlotBaseline (slot);
    requestUiRefresh();
}

//==============================================================================
juce::AudioProcessorEditor* GlimorTambriloAudioProcessor::createEditor()
{
    // The host sees the scaling wrapper; it owns the editor and deletes it with itself.
    const juce::Font menuFont (UiFonts::bodyFont (18.0f));
    auto content = std::make_unique<GlimorTambriloAudioProcessorEditor> (*this);
    return new yabRescale::Editor (*this, std::move (content), "TAMBRILO", menuFont);
}

bool GlimorTambriloAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Only mono or stereo, with the input matching the output; mono in with stereo out is
    // rejected.
    if (out.size() != 1 && out.size() != 2)
        return false;

    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void GlimorTambriloAudioProcessor::requestUiRefresh() noexcept
{
    // The flag is set before pending, so the poller run that pending triggers finds it.
    uiRefreshRequested = true;
    poller.pending = true;
}

void GlimorTambriloAudioProcessor::handleAsyncUpdate()
{
    if (parametersChanged.exchange (false))
        refreshSlotModified (getActiveSlot());

    if (uiRefreshRequested.exchange (false))
        sendChangeMessage();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host takes ownership of the returned processor.
    return new GlimorTambriloAudioProcessor();
}
