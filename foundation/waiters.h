// Main-thread waiters: how worker threads hand results back to the main thread. A waiter is a
// semaphore of at most one count and an action; a worker releases the semaphore (from any
// thread) and the main thread's once-per-frame Poll runs the action of every released waiter.
// An action never runs inside ReleaseWaiter, and never inside the CreateWaiter call.
// The application object owns the instance it polls; Waiters::Main() is that instance.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/threads/semaphore.h"

// A handle to a waiter: running until its action has run or it was stopped.
class WaiterHandle {
public:
    WaiterHandle() = default;
    bool IsRunning() const;
    // The action will not run (main thread).
    void Stop();

private:
    friend class Waiters;
    struct State {
        bool finished = false;
    };
    explicit WaiterHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class Waiters {
public:
    using Action = std::function<void()>;
    using Semaphore = std::shared_ptr<platform::Semaphore>;

    Waiters() = default;
    Waiters(const Waiters&) = delete;
    Waiters& operator=(const Waiters&) = delete;

    // Main thread. Creates a semaphore (initial count 0, maximum 1) and the waiter that tests it
    // once per Poll; the handle of the waiter goes to `routine` when given.
    Semaphore CreateWaiter(Action action, WaiterHandle* routine = nullptr);

    // Any thread. Releases the semaphore once; a second release of the same waiter fails.
    static bool ReleaseWaiter(const Semaphore& semaphore);

    // Main thread, once per frame: runs, in creation order, the actions of the waiters released
    // before this call. Waiters created by those actions are first tested in the next Poll.
    void Poll();

    // Waiters still waiting.
    std::size_t PendingCount() const { return waiting_.size(); }

    // The application object's waiters.
    static Waiters& Main();

private:
    struct Entry {
        Semaphore semaphore;
        Action action;
        std::shared_ptr<WaiterHandle::State> state;
    };
    std::vector<Entry> waiting_;
    // A poll's working lists: the waiters it tests and the ones it keeps (empty between polls).
    std::vector<Entry> current_, kept_;
    bool polling_ = false;
};
