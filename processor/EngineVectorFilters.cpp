#include "EngineVectorPath.h"

// The vectorised path's recursive filters: one pass over the block before the compressor and one
// after the clipper, each running a whole cascade per sample with left and right in one register.
// Each pass goes segment by segment (EngineBlockValues.h): within one, the state-variable filters
// keep their coefficients and the HPF/LPF section either runs or waits.

#if JUCE_USE_SSE_INTRINSICS
using namespace overdrive::pairs;

template <typename Values>
void OverdriveEngine::VectorPath<Values>::loadBiquad (PairBiquad& q, int pair) const noexcept
{
    q.load (engine.filterPairs[(size_t) pair][0].coefficients->getRawCoefficients(), &engine.biquadState[pair][0][0],
            engine.filterIsIdentity[pair]);
}

// HPF/LPF before the pedal (while placed there), the 80 Hz high-pass and the first bite blend.
template <typename Values>
void OverdriveEngine::VectorPath<Values>::runPreCompressorFilters() noexcept
{
    PairFilterSection section;
    section.load (&engine.svfState[0][0][0], &engine.svfState[1][0][0]);

    PairBiquad hp80, flatA, boostA;
    loadBiquad (hp80, highPass80);
    loadBiquad (flatA, biteFlatA);
    loadBiquad (boostA, biteBoostA);

    const auto bite = values.bite, hpfOn = values.hpfOn, lpfOn = values.lpfOn, weight = values.preWeight;
    float* const pairs = work;

    const auto run = [&] (auto withSection, int start, int end)
    {
        for (int i = start; i < end; ++i)
        {
            auto x = loadPair (pairs + 2 * i);
            if constexpr (decltype (withSection)::value)
                x = section.process (x, pairAt (hpfOn, i), pairAt (lpfOn, i), pairAt (weight, i));

            x = hp80.process (x);
            const auto a = flatA.through (x);
            const auto e = boostA.process (x);
            storePair (pairs + 2 * i, add (a, mul (pairAt (bite, i), sub (e, a))));
        }
    };

    for (int s = 0; s < numSegments; ++s)
    {
        const auto& segment = segments[s];
        if (segment.runPre)
        {
            section.retune (segment);
            run (std::true_type {}, segment.start, segment.end);
        }
        else
        {
            run (std::false_type {}, segment.start, segment.end);
        }
    }

    section.save();
    for (auto* q : { &hp80, &flatA, &boostA })
        q->save();
}

// The pedal's filters after the clipper: 12 Hz high-pass, shelf and peak, the second bite blend,
// the three tone branches, the output low-pass, makeup and Level, the HPF/LPF after the pedal
// (while placed there) and the output gain.
template <typename Values>
void OverdriveEngine::VectorPath<Values>::runPostClipperFilters() noexcept
{
    PairBiquad hp12, shelf, peak, flatB, boostB, flatLow, flatHigh, brightLow, brightHigh, darkLow, darkHigh, lowPass;
    loadBiquad (hp12, highPass12);
    loadBiquad (shelf, lowShelf220);
    loadBiquad (peak, peak850);
    loadBiquad (flatB, biteFlatB);
    loadBiquad (boostB, biteBoostB);
    loadBiquad (flatLow, toneFlatLow);
    loadBiquad (flatHigh, toneFlatHigh);
    loadBiquad (brightLow, toneBrightLow);
    loadBiquad (brightHigh, toneBrightHigh);
    loadBiquad (darkLow, toneDarkLow);
    loadBiquad (darkHigh, toneDarkHigh);
    loadBiquad (lowPass, outputLowPass);

    PairFilterSection section;
    section.load (&engine.svfState[2][0][0], &engine.svfState[3][0][0]);

    // The bright and dark tone branches take the same input: with neither identity, each of their
    // two stages runs as one four-lane filter.
    const auto twinTone = ! (brightLow.identity || brightHigh.identity || darkLow.identity || darkHigh.identity);
    TwinBiquad toneLow, toneHigh;
    if (twinTone)
    {
        const auto coefficientsOf = [this] (int pair) { return engine.filterPairs[(size_t) pair][0].coefficients->getRawCoefficients(); };
        toneLow.load (coefficientsOf (toneBrightLow), coefficientsOf (toneDarkLow),
                      &engine.biquadState[toneBrightLow][0][0], &engine.biquadState[toneDarkLow][0][0]);
        toneHigh.load (coefficientsOf (toneBrightHigh), coefficientsOf (toneDarkHigh),
                       &engine.biquadState[toneBrightHigh][0][0], &engine.biquadState[toneDarkHigh][0][0]);
    }

    const auto bite = values.bite, bright = values.bright, dark = values.dark, makeupLevel = values.makeupLevel,
               outputGain = values.outputGain, hpfOn = values.hpfOn, lpfOn = values.lpfOn, weight = values.postWeight;
    float* const pairs = work;

    const auto run = [&] (auto twin, auto withSection, int start, int end)
    {
        for (int i = start; i < end; ++i)
        {
            auto x = loadPair (pairs + 2 * i);
            x = hp12.process (x);
            x = peak.through (shelf.through (x));

            const auto a = flatB.through (x);
            const auto e = boostB.process (x);
            x = add (a, mul (pairAt (bite, i), sub (e, a)));

            const auto f = flatHigh.through (flatLow.through (x));
            Pair r, k;
            if constexpr (decltype (twin)::value)
            {
                const auto rk = toneHigh.process (toneLow.process (_mm_movelh_ps (x, x)));
                r = rk;
                k = _mm_movehl_ps (rk, rk);
            }
            else
            {
                r = brightHigh.through (brightLow.through (x));
                k = darkHigh.through (darkLow.through (x));
            }
            x = add (add (f, mul (sub (r, f), pairAt (bright, i))), mul (sub (k, f), pairAt (dark, i)));

            x = mul (lowPass.through (x), pairAt (makeupLevel, i));
            if constexpr (decltype (withSection)::value)
                x = section.process (x, pairAt (hpfOn, i), pairAt (lpfOn, i), pairAt (weight, i));

            storePair (pairs + 2 * i, mul (x, pairAt (outputGain, i)));
        }
    };

    for (int s = 0; s < numSegments; ++s)
    {
        const auto& segment = segments[s];
        if (segment.runPost)
            section.retune (segment);

        if (twinTone && segment.runPost)
            run (std::true_type {}, std::true_type {}, segment.start, segment.end);
        else if (twinTone)
            run (std::true_type {}, std::false_type {}, segment.start, segment.end);
        else if (segment.runPost)
            run (std::false_type {}, std::true_type {}, segment.start, segment.end);
        else
            run (std::false_type {}, std::false_type {}, segment.start, segment.end);
    }

    if (twinTone)
    {
        toneLow.save();
        toneHigh.save();
    }
    else
    {
        for (auto* q : { &brightLow, &brightHigh, &darkLow, &darkHigh })
            q->save();
    }

    for (auto* q : { &hp12, &shelf, &peak, &flatB, &boostB, &flatLow, &flatHigh, &lowPass })
        q->save();

    section.save();
}

template void OverdriveEngine::VectorPath<SteadyChainValues>::runPreCompressorFilters() noexcept;
template void OverdriveEngine::VectorPath<RampedChainValues>::runPreCompressorFilters() noexcept;
template void OverdriveEngine::VectorPath<SteadyChainValues>::runPostClipperFilters() noexcept;
template void OverdriveEngine::VectorPath<RampedChainValues>::runPostClipperFilters() noexcept;
#endif
