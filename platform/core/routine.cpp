#include "platform/core/routine.h"

#include "platform/core/object_storage.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {

// Keeps every started routine in start order and resumes them at their stages.
class RoutineScheduler : public EngineService {
public:
    explicit RoutineScheduler(Engine& engine) : engine_(engine) {
        hooks_[0] = engine.AddStageHook(Stage::AfterPhysicsStep, [this] { Run(Stage::AfterPhysicsStep); });
        hooks_[1] = engine.AddStageHook(Stage::AfterFrame, [this] { Run(Stage::AfterFrame); });
        hooks_[2] = engine.AddStageHook(Stage::EndOfFrame, [this] { Run(Stage::EndOfFrame); });
    }

    ~RoutineScheduler() override {
        for (auto& s : all_) s->scheduler = nullptr;
    }

    void Add(const std::shared_ptr<RoutineState>& state) {
        state->scheduler = this;
        state->slot = static_cast<std::uint32_t>(all_.size());
        all_.push_back(state);
        waits_.emplace_back();
        Copy(*state);
    }

    static void Resume(const std::shared_ptr<RoutineState>& state);
    // Brings the scheduler's copy of the routine's wait up to date.
    static void Copy(const RoutineState& s) {
        if (!s.scheduler) return;
        s.scheduler->waits_[s.slot] = {s.until, s.frame, s.wait, s.finished, s.running};
    }

private:
    // What a pass reads of a routine, kept side by side for all of them so that a pass over
    // routines still waiting never reads their states.
    struct Wait {
        double until = 0;
        std::int64_t frame = 0;
        WaitKind kind = WaitKind::None;
        bool finished = false;
        bool running = false;
    };

    bool Due(const Wait& w, std::size_t index, Stage stage);
    void Sweep();
    void Run(Stage stage);

    Engine& engine_;
    Engine::HookId hooks_[3]{};
    // Started routines in start order; a finished one is dropped at the start of the next pass.
    std::vector<std::shared_ptr<RoutineState>> all_;
    std::vector<Wait> waits_;  // beside all_, index for index
    int depth_ = 0;
    std::uint64_t sweptAt_ = 0;  // the count of ended routines at the last sweep
    // The real clock, read once per pass and only when a routine waits on it.
    double passRealSeconds_ = 0;
    bool passRealRead_ = false;
};

namespace {

// Counts routines that ended; a scheduler drops finished ones only when it moved since its
// last sweep.
std::uint64_t g_finishedCount = 0;

// Times are sums of frame times; a wait that ends exactly on a frame must not miss it by rounding.
constexpr double kTimeTolerance = 1e-9;

// How many routines (of every engine) wait for a physics step and for the end of the frame: a
// pass of that kind with none waiting has nothing to resume.
std::size_t g_waitingForPhysicsStep = 0;
std::size_t g_waitingForEndOfFrame = 0;

std::size_t* WaitingFor(WaitKind kind) {
    if (kind == WaitKind::PhysicsStep) return &g_waitingForPhysicsStep;
    if (kind == WaitKind::EndOfFrame) return &g_waitingForEndOfFrame;
    return nullptr;
}

void SetWaitKind(RoutineState& state, WaitKind kind) {
    if (std::size_t* count = WaitingFor(state.wait)) --*count;
    state.wait = kind;
    if (std::size_t* count = WaitingFor(kind)) ++*count;
    RoutineScheduler::Copy(state);
}

void Finish(const std::shared_ptr<RoutineState>& state) {
    state->finished = true;
    g_finishedCount++;
    SetWaitKind(*state, WaitKind::None);
    auto waiters = std::move(state->waiters);
    state->waiters.clear();
    if (state->handle) {
        auto h = state->handle;
        state->handle = {};
        h.destroy();
    }
    state->owner = nullptr;
    for (auto& w : waiters) {
        if (auto waiter = w.lock(); waiter && !waiter->finished && waiter->wait == WaitKind::Routine) {
            waiter->child.reset();
            RoutineScheduler::Resume(waiter);
        }
    }
}

}  // namespace

// Frames are destroyed by Finish (or the owning set) while a strong reference is held: a frame
// may hold handles to its own state, so it must never die inside the state's destructor.
RoutineState::~RoutineState() { SetWaitKind(*this, WaitKind::None); }

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log("Routine ended by an unknown exception.");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void detail::SetWait(RoutineState& state, WaitKind kind, double seconds) {
    Engine& engine = Engine::Current();
    SetWaitKind(state, kind);
    state.frame = engine.time().frameCount;
    state.predicate = nullptr;
    state.child.reset();
    if (kind == WaitKind::Seconds) state.until = engine.time().time + seconds;
    if (kind == WaitKind::RealSeconds) state.until = engine.realtimeSinceStartup() + seconds;
    RoutineScheduler::Copy(state);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->finished || state->running || !state->handle) return;
    state->running = true;
    SetWaitKind(*state, WaitKind::None);
    state->handle.resume();
    state->running = false;
    Copy(*state);
    if (state->handle.done() || state->stopRequested) {
        RoutineSet* owner = state->owner;
        Finish(state);
        if (owner) owner->Stop(RoutineHandle(state));
        return;
    }
    if (state->wait == WaitKind::Routine) {
        auto child = state->child;
        if (child && !child->finished) {
            child->waiters.push_back(state);
        }
    }
}

bool RoutineScheduler::Due(const Wait& w, std::size_t index, Stage stage) {
    const auto& t = engine_.time();
    bool laterFrame = t.frameCount > w.frame;
    switch (w.kind) {
        case WaitKind::PhysicsStep: return stage == Stage::AfterPhysicsStep;
        case WaitKind::EndOfFrame: return stage == Stage::EndOfFrame;
        case WaitKind::NextFrame: return stage == Stage::AfterFrame && laterFrame;
        case WaitKind::Seconds: return stage == Stage::AfterFrame && laterFrame && t.time + kTimeTolerance >= w.until;
        case WaitKind::RealSeconds:
            if (stage != Stage::AfterFrame || !laterFrame) return false;
            if (!passRealRead_) {
                passRealSeconds_ = engine_.realtimeSinceStartup();
                passRealRead_ = true;
            }
            return passRealSeconds_ + kTimeTolerance >= w.until;
        case WaitKind::Predicate: {
            if (stage != Stage::AfterFrame || !laterFrame) return false;
            const RoutineState& s = *all_[index];
            return !s.predicate || s.predicate();
        }
        case WaitKind::Routine: {
            if (stage != Stage::AfterFrame) return false;
            const RoutineState& s = *all_[index];
            return !s.child || s.child->finished;
        }
        case WaitKind::None: return false;
    }
    return false;
}

// Drops the finished routines, moving the rest up with their waits.
void RoutineScheduler::Sweep() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < all_.size(); ++i) {
        RoutineState& s = *all_[i];
        if (s.finished) {
            s.scheduler = nullptr;
            continue;
        }
        if (kept != i) {
            all_[kept] = std::move(all_[i]);
            waits_[kept] = waits_[i];
            s.slot = static_cast<std::uint32_t>(kept);
        }
        kept++;
    }
    all_.resize(kept);
    waits_.resize(kept);
}

void RoutineScheduler::Run(Stage stage) {
    if (depth_ == 0 && sweptAt_ != g_finishedCount) {
        sweptAt_ = g_finishedCount;
        Sweep();
    }
    // Routines started during the pass wait for the next one.
    // Physics and end-of-frame passes answer by the wait alone; the frame pass asks Due.
    const WaitKind only = stage == Stage::AfterPhysicsStep ? WaitKind::PhysicsStep
                          : stage == Stage::EndOfFrame     ? WaitKind::EndOfFrame
                                                           : WaitKind::None;
    if (only != WaitKind::None && *WaitingFor(only) == 0) return;
    depth_++;
    passRealRead_ = false;
    const auto& t = engine_.time();
    const std::size_t count = all_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Wait& w = waits_[i];
        if (w.finished || w.running) continue;
        if (only != WaitKind::None) {
            if (w.kind != only) continue;
        } else if (w.kind == WaitKind::Seconds) {
            // The most common wait, answered here as Due would.
            if (t.frameCount <= w.frame || !(t.time + kTimeTolerance >= w.until)) continue;
        } else if (!Due(w, i, stage)) {
            continue;
        }
        std::shared_ptr<RoutineState> keep = all_[i];  // the list may grow while it runs
        Resume(keep);
    }
    depth_--;
}

// ---- RoutineSet

RoutineSet::~RoutineSet() {
    auto routines = std::move(routines_);
    for (auto& s : routines) {
        s->owner = nullptr;
        s->finished = true;
        RoutineScheduler::Copy(*s);
        g_finishedCount++;
        if (s->handle) {
            auto h = s->handle;
            s->handle = {};
            h.destroy();
        }
    }
}

RoutineHandle RoutineSet::Start(Routine routine) {
    auto handle = routine.release();
    if (!handle) return {};
#if defined(__SANITIZE_ADDRESS__)
    auto state = std::make_shared<RoutineState>();
#else
    auto state = std::allocate_shared<RoutineState>(ObjectStorageAllocator<RoutineState>());
#endif
    state->handle = handle;
    state->owner = this;
    handle.promise().state = state.get();
    routines_.push_back(state);
    Engine& engine = Engine::Current();
    engine.Service<RoutineScheduler>().Add(state);
    RoutineHandle result(state);
    RoutineScheduler::Resume(state);
    return result;
}

void RoutineSet::Stop(const RoutineHandle& handle) {
    auto state = handle.state().lock();
    if (!state) return;
    if (state->running) {
        state->stopRequested = true;
        return;
    }
    auto it = std::find(routines_.begin(), routines_.end(), state);
    if (it == routines_.end()) return;
    if (!state->finished) Finish(state);
    // Finish may have resumed waiters that changed the list; search again.
    it = std::find(routines_.begin(), routines_.end(), state);
    if (it != routines_.end()) routines_.erase(it);
}

void RoutineSet::StopAll() {
    auto copy = routines_;
    for (auto& s : copy) Stop(RoutineHandle(s));
}

std::size_t RoutineSet::runningCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                  [](const auto& s) { return !s->finished; }));
}

bool RoutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && !s->finished;
}

void RoutineHandle::Stop() {
    auto s = state_.lock();
    if (!s || s->finished) return;
    if (s->owner) {
        s->owner->Stop(*this);
    } else if (s->running) {
        s->stopRequested = true;
    }
}

RoutineHandle StartRoutine(Component& owner, Routine routine) { return owner.routines().Start(std::move(routine)); }

}  // namespace platform
