// Audio-thread side of the processor: preparation, the signal chain and the meters.
#include "GlimorTambriloAudioProcessor.h"

namespace
{
// Converts the high-resolution millisecond counter to seconds. processBlock stamps lastProcessTime
// and the timer reads it, so both threads measure time on this one clock.
double nowInSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

// The floor of 1e-7 turns a zero envelope into -140 dB instead of minus infinity.
// meterPositionFromDb shows everything at or below -80 dB as 0.
float levelInDb (float envelope) noexcept
{
    return 20.0f * std::log10 (juce::jmax (envelope, 1e-7f));
}

// Stopped transport means no audio; hosts without a play head or a position count as running.
bool isAudioRunning (juce::AudioPlayHead* playHead) noexcept
{
    if (playHead == nullptr)
        return true;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return true;

    return position->getIsPlaying() || position->getIsRecording();
}
} // namespace

//==============================================================================
OverdriveParameters GlimorTambriloAudioProcessor::readParameters() const noexcept
{
    // A field whose raw parameter pointer is null keeps its default from OverdriveParameters. Each
    // value is read on its own with relaxed ordering, so the set is not one atomic snapshot.
    OverdriveParameters v;

    const auto read = [this] (ParamIds::RawIndex index, float& target)
    {
        if (auto* raw = rawParameterValues[(size_t) index])
            target = raw->load (std::memory_order_relaxed);
    };

    read (ParamIds::rawInputGain, v.inputGain);
    read (ParamIds::rawDrive, v.drive);
    read (ParamIds::rawTone, v.tone);
    read (ParamIds::rawLevel, v.level);
    read (ParamIds::rawOutputGain, v.outputGain);
    read (ParamIds::rawBypass, v.bypass);
    read (ParamIds::rawBite, v.bite);
    read (ParamIds::rawLimiter, v.limiter);
    read (ParamIds::rawChannelMode, v.channelMode);
    read (ParamIds::rawFilterPlacement, v.filterPlacement);
    read (ParamIds::rawHpf, v.hpf);
    read (ParamIds::rawLpf, v.lpf);
    read (ParamIds::rawPolarity, v.polarity);
    read (ParamIds::rawDelay, v.delayMs);
    read (ParamIds::rawMix, v.mix);
    return v;
}

//==============================================================================
void GlimorTambriloAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // preparedBlockSize is zeroed before the engine changes and stored only after engine.prepare.
    // Until then, processBlock's acquire load sees 0 and clears the buffer instead of running a
    // half-prepared chain.
    const auto rate = OverdriveEngine::preparedRateFor (sampleRate);
    const auto samplesToPrepare = OverdriveEngine::preparedBlockSizeFor (samplesPerBlock);

    preparedBlockSize = 0;

    // The first prepare gives empty A/B slots the live settings, once in the processor's life.
    if (! hasPreparedOnce)
    {
        // The empty flags are read under slotBlobLock, and the snapshot is built with the lock
        // released. One snapshot then fills every slot that was empty at the check.
        bool empty[2] {};
        {
            const juce::SpinLock::ScopedLockType lock (slotBlobLock);
            empty[0] = slotBlobs[0].isEmpty();
            empty[1] = slotBlobs[1].isEmpty();
        }

        if (empty[0] || empty[1])
        {
            juce::MemoryBlock snapshot;
            snapshotLiveState (snapshot);

            const juce::SpinLock::ScopedLockType lock (slotBlobLock);
            for (int slot = 0; slot < 2; ++slot)
                if (empty[slot])
                    slotBlobs[slot] = snapshot;
        }

        hasPreparedOnce = true;
    }

    inputMeterEnvelope = 0.0f;
    outputMeterEnvelope = 0.0f;
    inputMeterLevel = 0.0f;
    outputMeterLevel = 0.0f;
    // Meters restart from silence. Both timestamps are set to now, so decayMetersWhenIdle sees no
    // idle time straight after a prepare.
    lastProcessTime = lastMeterDecayTime = nowInSeconds();

    engine.prepare (rate, samplesToPrepare, readParameters());

    preparedBlockSize = samplesToPrepare;
}

void GlimorTambriloAudioProcessor::releaseResources()
{
    // With the block size at zero, processBlock outputs silence until the next prepareToPlay. The
    // pending UI poll and async update are dropped as well.
    preparedBlockSize = 0;
    poller.pending = false;
    cancelPendingUpdate();
    uiRefreshRequested = false;
}

//==============================================================================
void GlimorTambriloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto pieceSize = preparedBlockSize.load (std::memory_order_acquire);
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    // pieceSize below 1 means the processor is not prepared, or is being prepared.
    if (pieceSize < 1 || numSamples <= 0 || numChannels <= 0)
    {
        buffer.clear();
        return;
    }

    juce::ScopedNoDenormals noDenormals;

    // Example: with 1000 samples and a piece size of 512, the pieces are 0..511 and 512..999. Each
    // piece recurses once and fits, so recursion never goes deeper. Meters update per piece, and
    // the same MIDI buffer goes to each piece.
    if (numSamples > pieceSize)
    {
        // Pieces refer to the host's channel memory; up to 32 channels need no allocation.
        for (int start = 0; start < numSamples; start += pieceSize)
        {
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start,
                                            juce::jmin (pieceSize, numSamples - start));
            processBlock (piece, midi);
        }
        return;
    }

    // Only the first two channels reach the engine; any further channels are left as the host
    // passed them. Mono input hands the engine a null right pointer.
    const auto channels = juce::jmin (numChannels, 2);
    auto* left = buffer.getWritePointer (0);
    auto* right = channels == 2 ? buffer.getWritePointer (1) : nullptr;

    // The rate the chain was prepared for, so that delay, cutoff limits and meters agree with the
    // filters (the host's reported rate may sit below what a prepare accepts).
    const auto rate = engine.getSampleRate();

    audioActive.store (isAudioRunning (getPlayHead()), std::memory_order_relaxed);

    OverdrivePeaks peaks;
    const auto values = readParameters();

    // Non-finite samples are zeroed. The input peak is the sample scaled by the input gain, so the
    // input meter still follows that control. The output peak is the sample itself.
    if (stateLoading.load (std::memory_order_acquire))
    {
        // While a slot or preset replaces the parameters, audio passes untouched.
        const auto inputGainDb = std::isfinite (values.inputGain) ? values.inputGain : 0.0f;
        const auto gain = juce::Decibels::decibelsToGain (inputGainDb);

        for (int c = 0; c < channels; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            auto& outputPeak = c == 0 ? peaks.left : peaks.right;

            for (int i = 0; i < numSamples; ++i)
            {
                if (! std::isfinite (samples[i]))
                    samples[i] = 0.0f;

                overdrive::keepLargestFinite (peaks.input, gain * samples[i]);
                overdrive::keepLargestFinite (outputPeak, samples[i]);
            }
        }
    }
    else
    {
        engine.process (values, left, right, numSamples, peaks);
    }

    // The meter stage gives the input meter the input peak and the output meter the louder of the
    // two output channel peaks.
    const auto coefficient = meterDecayCoefficient (rate, numSamples);

    auto envelope = inputMeterEnvelope.load (std::memory_order_relaxed);
    auto level = inputMeterLevel.load (std::memory_order_relaxed);
    updateMeter (envelope, level, peaks.input, coefficient);
    inputMeterEnvelope.store (envelope, std::memory_order_relaxed);
    inputMeterLevel.store (level, std::memory_order_relaxed);

    envelope = outputMeterEnvelope.load (std::memory_order_relaxed);
    level = outputMeterLevel.load (std::memory_order_relaxed);
    updateMeter (envelope, level, juce::jmax (peaks.left, peaks.right), coefficient);
    outputMeterEnvelope.store (envelope, std::memory_order_relaxed);
    outputMeterLevel.store (level, std::memory_order_relaxed);

    lastProcessTime.store (nowInSeconds(), std::memory_order_relaxed);
}

//==============================================================================
float GlimorTambriloAudioProcessor::meterPositionFromDb (float dB) noexcept
{
    // The negated comparison also sends NaN to 0. Worked values: -60 dB gives s = 0, so v =
    // 20/56*0.5 ≈ 0.179. At -24 dB lower and upper are both 0.5. 0 dB gives s = 1 and v = 1.
    // Anything above 0 dB is clamped to 0 dB.
    if (! (dB > -80.0f))
        return 0.0f;

    // Two straight lines (-80..-24 dB to 0..0.5, -24..0 dB to 0.5..1) joined by a smoothstep
    // between -30 and -18 dB.
    const auto b = juce::jmin (dB, 0.0f);
    const auto lower = (b + 80.0f) / 56.0f * 0.5f;
    const auto upper = (b + 24.0f) / 24.0f * 0.5f + 0.5f;
    const auto s = juce::jlimit (0.0f, 1.0f, (b + 30.0f) / 12.0f);
    const auto v = lower + (3.0f - 2.0f * s) * s * s * (upper - lower);

    const auto limited = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    // Positions below 0.0005 snap to exactly 0, so a fading meter reaches rest instead of hovering
    // just above it.
    return limited < 0.0005f ? 0.0f : limited;
}

// The attack is instant and the release is exponential, one step per block. Example: envelope 1.0,
// peak 0 and coefficient 0.9 give 0.9. Negative or non-finite peaks count as 0.
void GlimorTambriloAudioProcessor::updateMeter (float& envelope, float& level, float peak, float coefficient) noexcept
{
    if (! std::isfinite (peak) || peak < 0.0f)
        peak = 0.0f;

    if (peak >= envelope)
        envelope = peak;
    else
        envelope = (1.0f - coefficient) * peak + coefficient * envelope;

    level = meterPositionFromDb (levelInDb (envelope));
}

// The coefficient is cached and recomputed only when the rate or block length changes. It decays
// with a 0.1 s time constant. Example: 480 samples at 48000 Hz is 0.01 s, giving exp(-0.1) ≈
// 0.905. An unusable rate or length gives 1, which holds the envelope.
float GlimorTambriloAudioProcessor::meterDecayCoefficient (double sampleRate, int numSamples) noexcept
{
    if (juce::exactlyEqual (sampleRate, meterCoefficientSampleRate) && numSamples == meterCoefficientBlockSize)
        return meterCoefficient;

    const auto seconds = sampleRate > 1.0 ? numSamples / sampleRate : 0.0;
    meterCoefficient = (sampleRate > 1.0 && numSamples > 0 && seconds > 0.0)
                           ? (float) std::exp (-seconds / (double) 0.1f)
                           : 1.0f;
    meterCoefficientSampleRate = sampleRate;
    meterCoefficientBlockSize = numSamples;
    return meterCoefficient;
}

// Called by the timer. After 0.2 s without a processBlock, audioActive is cleared. Under 0.05 s,
// audio is still flowing, so only the decay timestamp moves and decay starts fresh once blocks
// stop. The elapsed time is limited to 0.15 s. Example: a 1/60 s tick gives g = exp(-0.111) ≈
// 0.895. A zero last-decay time assumes one 1/60 s tick.
void GlimorTambriloAudioProcessor::decayMetersWhenIdle (double now) noexcept
{
    const auto idle = now - lastProcessTime.load (std::memory_order_relaxed);

    if (idle >= 0.2)
        audioActive.store (false, std::memory_order_relaxed);

    if (idle < 0.05)
    {
        lastMeterDecayTime.store (now, std::memory_order_relaxed);
        return;
    }

    const auto lastDecay = lastMeterDecayTime.load (std::memory_order_relaxed);
    const auto elapsed = lastDecay > 0.0 ? now - lastDecay : 1.0 / 60.0;
    lastMeterDecayTime.store (now, std::memory_order_relaxed);

    const auto g = (float) std::exp (-juce::jlimit (0.0, 0.15, elapsed) / 0.15);
    const auto inEnvelope = inputMeterEnvelope.load (std::memory_order_relaxed) * g;
    const auto outEnvelope = outputMeterEnvelope.load (std::memory_order_relaxed) * g;

    // Once both envelopes fall below 1e-5, all four meter values are set to exactly zero, ending
    // the decay.
    if (inEnvelope < 1e-5f && outEnvelope < 1e-5f)
    {
        inputMeterEnvelope.store (0.0f, std::memory_order_relaxed);
        outputMeterEnvelope.store (0.0f, std::memory_order_relaxed);
        inputMeterLevel.store (0.0f, std::memory_order_relaxed);
        outputMeterLevel.store (0.0f, std::memory_order_relaxed);
        return;
    }

    inputMeterEnvelope.store (inEnvelope, std::memory_order_relaxed);
    outputMeterEnvelope.store (outEnvelope, std::memory_order_relaxed);
    inputMeterLevel.store (meterPositionFromDb (levelInDb (inEnvelope)), std::memory_order_relaxed);
    outputMeterLevel.store (meterPositionFromDb (levelInDb (outEnvelope)), std::memory_order_relaxed);
}

void GlimorTambriloAudioProcessor::timerCallback()
{
    decayMetersWhenIdle (nowInSeconds());
}
