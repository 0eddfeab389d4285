// Main-thread waiters: a list of (semaphore, action) pairs tested without blocking once per frame.
#include "foundation/waiters.h"

#include <exception>
#include <string>

#include "platform/core/log.h"

bool WaiterHandle::IsRunning() const { return state_ && !state_->finished; }

void WaiterHandle::Stop() {
    if (state_) state_->finished = true;
}

Waiters::Semaphore Waiters::CreateWaiter(Action action, WaiterHandle* routine) {
    auto semaphore = std::make_shared<platform::Semaphore>(0, 1);
    auto state = std::make_shared<WaiterHandle::State>();
    if (routine) *routine = WaiterHandle(state);
    waiting_.push_back({semaphore, std::move(action), std::move(state)});
    return semaphore;
}

bool Waiters::ReleaseWaiter(const Semaphore& semaphore) { return semaphore && semaphore->Release(); }

void Waiters::Poll() {
    if (polling_) return;  // an action that polls again would run actions out of order
    if (waiting_.empty()) return;  // nothing to wait on: the pass below would change nothing
    polling_ = true;
    // The lists keep their storage from poll to poll; both are emptied again below.
    current_.swap(waiting_);
    kept_.reserve(current_.size());
    for (Entry& entry : current_) {
        if (entry.state->finished) continue;  // stopped
        if (!entry.semaphore->TryWait()) {
            kept_.push_back(std::move(entry));
            continue;
        }
        entry.state->finished = true;
        try {
            if (entry.action) entry.action();
        } catch (const std::exception& e) {
            platform::Log(std::string("Waiters: a waiter's action threw: ") + e.what());
        } catch (...) {
            platform::Log("Waiters: a waiter's action threw an unknown exception");
        }
    }
    // Waiters created during this poll were appended to waiting_; keep creation order.
    kept_.insert(kept_.end(), std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
    waiting_.swap(kept_);
    kept_.clear();
    current_.clear();
    polling_ = false;
}

Waiters& Waiters::Main() {
    static Waiters waiters;
    return waiters;
}
