// Routines: resumable functions written as C++20 coroutines and owned by a component.
//
//   Routine Blink(Component& self) { for (;;) { co_await WaitForSeconds{0.5}; ... } }
//   RoutineHandle h = StartRoutine(*this, Blink(*this));
//
// - The first step runs inside StartRoutine, up to the first co_await.
// - A routine waits on one of: WaitForSeconds (scaled), WaitForSecondsRealtime, NextFrame,
//   WaitForEndOfFrame, WaitForPhysicsStep, WaitUntil / WaitWhile (asked once per frame), or
//   another routine's handle (resumes at once when that one ends).
// - Order: frame and seconds waits resume after OnFrame, physics waits after each physics step,
//   end-of-frame waits at the end of the frame; within a stage, in the order routines started.
//   A frame or seconds wait never resumes in the frame it began.
// - A stop takes effect now: a suspended routine is destroyed at once; a routine that stops
//   itself (or its owner) ends at its next co_await. Deactivating or destroying the owner's
//   object stops all its routines.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object_storage.h"

namespace platform {

class Component;
class Engine;
class RoutineSet;
struct RoutineState;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_{};
};

enum class WaitKind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, PhysicsStep, Predicate, Routine };

class RoutineScheduler;

struct RoutineState {
    Routine::Handle handle{};
    RoutineSet* owner = nullptr;
    // The scheduler whose list holds a copy of this routine's wait, and its place there.
    RoutineScheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    std::uint64_t sequence = 0;
    bool running = false;   // inside a resume
    bool finished = false;
    bool stopRequested = false;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t frame = 0;
    std::function<bool()> predicate;  // resume when it answers true
    std::shared_ptr<RoutineState> child;
    std::vector<std::weak_ptr<RoutineState>> waiters;  // routines waiting for this one

    ~RoutineState();
};

// Frames take recycled storage, so routines started again and again reuse the memory of those
// that ended.
struct Routine::promise_type : InRecycledStorage {
    RoutineState* state = nullptr;  // the state owns the coroutine frame, so it outlives it

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

// A handle to a started routine; empty once the routine has ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
    bool IsRunning() const;
    void Stop();
    const std::weak_ptr<RoutineState>& state() const { return state_; }

private:
    std::weak_ptr<RoutineState> state_;
};

// The routines of one component. Sets come and go with their components; the set and its list
// take recycled storage.
class RoutineSet : public InRecycledStorage {
public:
    explicit RoutineSet(Component& owner) : owner_(owner) {}
    ~RoutineSet();
    RoutineHandle Start(Routine routine);
    void StopAll();
    void Stop(const RoutineHandle& handle);
    std::size_t runningCount() const;
    Component& owner() const { return owner_; }

private:
    friend class RoutineScheduler;
    friend struct RoutineState;
    Component& owner_;
    std::vector<std::shared_ptr<RoutineState>, ObjectStorageAllocator<std::shared_ptr<RoutineState>>> routines_;
};

RoutineHandle StartRoutine(Component& owner, Routine routine);

// ---- Waits
// Each wait is its own awaiter (no operator co_await conversion), which keeps the temporaries of
// a co_await expression simple.

namespace detail {
void SetWait(RoutineState& state, WaitKind kind, double seconds);
template <typename P>
RoutineState* StateOf(std::coroutine_handle<P> h) {
    return h.promise().state;
}
struct AwaiterBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds : detail::AwaiterBase {
    double seconds = 0;
    explicit WaitForSeconds(double s) : seconds(s) {}
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        if (auto* s = detail::StateOf(h)) detail::SetWait(*s, WaitKind::Seconds, seconds);
    }
};
struct WaitForSecondsRealtime : detail::AwaiterBase {
    double seconds = 0;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        if (auto* s = detail::StateOf(h)) detail::SetWait(*s, WaitKind::RealSeconds, seconds);
    }
};
struct NextFrame : detail::AwaiterBase {
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        if (auto* s = detail::StateOf(h)) detail::SetWait(*s, WaitKind::NextFrame, 0);
    }
};
struct WaitForEndOfFrame : detail::AwaiterBase {
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        if (auto* s = detail::StateOf(h)) detail::SetWait(*s, WaitKind::EndOfFrame, 0);
    }
};
struct WaitForPhysicsStep : detail::AwaiterBase {
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        if (auto* s = detail::StateOf(h)) detail::SetWait(*s, WaitKind::PhysicsStep, 0);
    }
};
// Resumes on the first later frame on which `condition` answers true (asked once per frame).
struct WaitUntil : detail::AwaiterBase {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        if (auto* s = detail::StateOf(h)) {
            detail::SetWait(*s, WaitKind::Predicate, 0);
            s->predicate = condition;
        }
    }
};
// Resumes on the first later frame on which `condition` answers false.
struct WaitWhile : detail::AwaiterBase {
    std::function<bool()> condition;
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        if (auto* s = detail::StateOf(h)) {
            detail::SetWait(*s, WaitKind::Predicate, 0);
            auto c = condition;
            s->predicate = [c] { return !c(); };
        }
    }
};
// Waits for another routine to end: resumes at once when it ends, or after this frame's
// routines when it has already ended.
struct WaitForRoutine : detail::AwaiterBase {
    RoutineHandle other;
    explicit WaitForRoutine(RoutineHandle o) : other(std::move(o)) {}
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h) {
        if (auto* s = detail::StateOf(h)) {
            detail::SetWait(*s, WaitKind::Routine, 0);
            s->child = other.state().lock();
        }
    }
};

}  // namespace platform
