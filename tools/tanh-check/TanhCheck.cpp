// Compares the vector tanh with std::tanh on every one of the 2^32 float bit patterns, in both
// vector widths, with denormals kept and flushed (as on the audio thread). Takes a few minutes;
// the unit tests cover a dense sample of the same.
//
//     tambrilo_tanh_check [threads]
//
// Prints one line per configuration and exits non-zero on any mismatch.
#include "processor/ExactTanh.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned flushToZeroAndDenormalsAreZero = 0x8040;

std::uint64_t countAll (ExactTanh::Width width, bool flushDenormals, int threads)
{
    constexpr std::uint64_t total = 1ull << 32;
    constexpr std::uint64_t chunk = 1ull << 24;
    std::atomic<std::uint64_t> next { 0 }, mismatches { 0 };
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back ([&]
        {
            // The control register is per thread.
            const auto saved = _mm_getcsr();
            _mm_setcsr (flushDenormals ? (saved | flushToZeroAndDenormalsAreZero)
                                       : (saved & ~flushToZeroAndDenormalsAreZero));

            for (auto start = next.fetch_add (chunk); start < total; start = next.fetch_add (chunk))
                mismatches += ExactTanh::countMismatches ((std::uint32_t) start, 1, chunk, width);

            _mm_setcsr (saved);
        });
    }

    for (auto& w : workers)
        w.join();

    return mismatches.load();
}
} // namespace

int main (int argc, char** argv)
{
    if (! ExactTanh::hasVectorPort())
    {
        std::printf ("no vector port in this build: nothing to check\n");
        return 0;
    }

    const auto threads = argc > 1 ? std::max (1, std::atoi (argv[1])) : 4;
    std::printf ("vector port chosen by the probe: %s\n", ExactTanh::vectorPortMatchesStdTanh() ? "yes" : "no");

    struct Configuration
    {
        const char* name;
        ExactTanh::Width width;
        bool flushDenormals;
    };

    const Configuration configurations[] = {
        { "widest lanes, denormals kept", ExactTanh::Width::widest, false },
        { "widest lanes, denormals flushed", ExactTanh::Width::widest, true },
        { "four lanes, denormals kept", ExactTanh::Width::fourLanes, false },
        { "four lanes, denormals flushed", ExactTanh::Width::fourLanes, true },
    };

    std::uint64_t failures = 0;

    for (const auto& c : configurations)
    {
        const auto began = std::chrono::steady_clock::now();
        const auto mismatches = countAll (c.width, c.flushDenormals, threads);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
        std::printf ("%-32s 4294967296 inputs, %llu mismatches (%.1f s)\n", c.name,
                     (unsigned long long) mismatches, seconds);
        std::fflush (stdout);
        failures += mismatches;
    }

    return failures == 0 ? 0 : 1;
}
