// A counting semaphore with a maximum count: Release past the maximum fails and changes nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class Semaphore {
public:
    // `initialCount` is clamped to [0, maximumCount]; `maximumCount` is at least 1.
    Semaphore(int initialCount, int maximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until the count is above zero, then takes one.
    void Wait();
    // Takes one if the count is above zero; never blocks.
    bool TryWait();
    // Waits at most `timeout` for a count; true when one was taken.
    bool WaitFor(std::chrono::nanoseconds timeout);

    // Adds `count` (at least 1). Fails, leaving the count as it was, when the count would pass the
    // maximum or `count` is not positive.
    bool Release(int count = 1);

    int CurrentCount() const;
    int MaximumCount() const { return maximum_; }

private:
    mutable std::mutex mutex_;
    std::condition_variable available_;
    int count_;
    const int maximum_;
};

}  // namespace platform
