// Compares the vector tanh and cube root with std::tanh and std::cbrt on every one of the 2^32
// float bit patterns, in both vector widths, with denormals kept and flushed (as on the audio
// thread). Takes a minute or two on four threads; the unit tests cover a dense sample of the same.
//
//     tambrilo_exact_math_check [threads]
//
// Prints one line per configuration and exits non-zero on any mismatch.
#include "processor/ExactMath.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <thread>
#include <vector>

namespace
{
constexpr unsigned flushToZeroAndDenormalsAreZero = 0x8040;

std::uint64_t countAll (ExactMath::Function function, ExactMath::Width width, bool flushDenormals, int threads)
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
                mismatches += ExactMath::countMismatches (function, (std::uint32_t) start, 1, chunk, width);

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
    using Function = ExactMath::Function;
    using Width = ExactMath::Width;

    if (! ExactMath::hasVectorPorts())
    {
        std::printf ("no vector ports in this build: nothing to check\n");
        return 0;
    }

    const auto threads = argc > 1 ? std::max (1, std::atoi (argv[1])) : 4;
    std::printf ("vector ports chosen by the probe: tanh %s, cbrt %s\n",
                 ExactMath::vectorPortMatchesStd (Function::tanh) ? "yes" : "no",
                 ExactMath::vectorPortMatchesStd (Function::cbrt) ? "yes" : "no");

    struct Configuration
    {
        const char* name;
        Width width;
        bool flushDenormals;
    };

    const Configuration configurations[] = {
        { "widest lanes, denormals kept", Width::widest, false },
        { "widest lanes, denormals flushed", Width::widest, true },
        { "four lanes, denormals kept", Width::fourLanes, false },
        { "four lanes, denormals flushed", Width::fourLanes, true },
    };

    std::uint64_t failures = 0;

    for (const auto function : { Function::tanh, Function::cbrt })
    {
        for (const auto& c : configurations)
        {
            const auto began = std::chrono::steady_clock::now();
            const auto mismatches = countAll (function, c.width, c.flushDenormals, threads);
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
            std::printf ("%s, %-32s 4294967296 inputs, %llu mismatches (%.1f s)\n",
                         function == Function::tanh ? "tanh" : "cbrt", c.name, (unsigned long long) mismatches, seconds);
            std::fflush (stdout);
            failures += mismatches;
        }
    }

    return failures == 0 ? 0 : 1;
}
