#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support
{
// Hang detectors, not timers: the bounds are far beyond any real run (sanitizer builds included),
// so they only ever trip when the work would never return, and then the test fails instead of
// holding up the whole run for good.
inline constexpr std::chrono::seconds hangBound { 60 };

// Runs work on a worker thread. False when it has not returned within the bound; the worker then
// cannot be stopped and is left running, so work must own everything it touches.
inline bool returnsWithin (std::function<void()> work, std::chrono::seconds bound = hangBound)
{
    std::packaged_task<void()> task (std::move (work));
    auto finished = task.get_future();
    std::thread worker (std::move (task));

    if (finished.wait_for (bound) != std::future_status::ready)
    {
        worker.detach();
        return false;
    }

    worker.join();
    return true;
}

// For work that has to stay on this thread (the message thread, a hosted plug-in): while it is in
// scope, a watchdog waits for it; when the bound passes first, the test fails and the process ends,
// since the stuck work still holds the test's objects.
class HangWatchdog
{
public:
    explicit HangWatchdog (std::string whatToWatch, std::chrono::seconds bound = hangBound)
        : what (std::move (whatToWatch)),
          watchdog ([this, bound]
          {
              std::unique_lock lock (mutex);

              if (! finished.wait_for (lock, bound, [this] { return done; }))
              {
                  ADD_FAILURE() << what << " did not return";
                  std::fprintf (stderr, "%s did not return within %d s: ending the test run\n", what.c_str(), (int) bound.count());
                  std::fflush (stdout);
                  std::fflush (stderr);
                  std::_Exit (EXIT_FAILURE);
              }
          })
    {
    }

    ~HangWatchdog()
    {
        {
            const std::lock_guard lock (mutex);
            done = true;
        }

        finished.notify_one();
        watchdog.join();
    }

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog;   // last: starts once everything it uses exists

    HangWatchdog (const HangWatchdog&) = delete;
    HangWatchdog& operator= (const HangWatchdog&) = delete;
};
} // namespace testing_support
