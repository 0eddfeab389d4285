// Counting semaphore on a mutex and a condition variable.
#include "platform/threads/semaphore.h"

#include <algorithm>

namespace platform {

Semaphore::Semaphore(int initialCount, int maximumCount)
    : count_(std::clamp(initialCount, 0, std::max(1, maximumCount))), maximum_(std::max(1, maximumCount)) {}

void Semaphore::Wait() {
    std::unique_lock lock(mutex_);
    // The predicate is checked again after every wake-up, so a spurious one, or a count already
    // taken by another thread, just resumes the wait.
    available_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool Semaphore::TryWait() {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return false;
    --count_;
    return true;
}

bool Semaphore::WaitFor(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!available_.wait_for(lock, timeout, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

bool Semaphore::Release(int count) {
    {
        std::lock_guard lock(mutex_);
        // Comparing with the remaining room avoids overflow in count_ + count. With a maximum of 3
        // and a count of 2, Release(2) is refused because 2 > 1.
        if (count <= 0 || count > maximum_ - count_) return false;
        count_ += count;
    }
    // One new count can satisfy one waiter; several may satisfy several, so all are woken and
    // those that find none left sleep again.
    if (count == 1)
        available_.notify_one();
    else
        available_.notify_all();
    return true;
}

int Semaphore::CurrentCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

}  // namespace platform
