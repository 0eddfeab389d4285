// AsyncOperation: the state of work that finishes on the main thread in a later frame (a
// background resource read, a scene load). Callers keep the shared pointer and test `isDone`,
// or a routine waits for it:
//
//   auto request = Resources::LoadBytesAsync("Images/Logo");
//   co_await WaitForOperation{request};
//
// Depends on: core (routines, events).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/routine.h"

namespace platform {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    // 0 at the start, 1 once done.
    float progress() const { return progress_; }

    // Calls `callback` once the operation is done: at once when it already is.
    void OnCompleted(std::function<void()> callback) {
        if (done_) {
            if (callback) callback();
            return;
        }
        completed_.push_back(std::move(callback));
    }

protected:
    void SetProgress(float progress) { progress_ = progress; }
    // Marks the operation done and runs the completion callbacks in the order they were added.
    void Finish() {
        if (done_) return;
        done_ = true;
        progress_ = 1.0f;
        auto callbacks = std::move(completed_);
        completed_.clear();
        for (auto& cb : callbacks) {
            if (cb) cb();
        }
    }

private:
    bool done_ = false;
    float progress_ = 0.0f;
    std::vector<std::function<void()>> completed_;
};

// A routine wait that resumes on the first later frame on which the operation is done
// (at once on the next frame for an empty operation).
struct WaitForOperation : WaitUntil {
    explicit WaitForOperation(std::shared_ptr<AsyncOperation> op)
        : WaitUntil([op = std::move(op)] { return !op || op->isDone(); }) {}
};

}  // namespace platform
