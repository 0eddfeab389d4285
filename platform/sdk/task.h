// Task: the result of an asynchronous SDK request, completed once (succeeded, cancelled or
// faulted) by the service, possibly on another thread, and polled from the main thread.
// `IsCompleted` is true for every ending, as callers test "completed and neither cancelled nor
// faulted". The first completion wins; later ones are ignored.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace platform::sdk {

enum class TaskStatus { Running, Succeeded, Canceled, Faulted };

template <typename T = std::monostate>
class Task {
public:
    Task() : state_(std::make_shared<State>()) {}

    TaskStatus status() const {
        std::lock_guard lock(state_->mutex);
        return state_->status;
    }
    bool IsCompleted() const { return status() != TaskStatus::Running; }
    bool IsCompletedSuccessfully() const { return status() == TaskStatus::Succeeded; }
    bool IsCanceled() const { return status() == TaskStatus::Canceled; }
    bool IsFaulted() const { return status() == TaskStatus::Faulted; }
    // The result of a task that succeeded; a default value otherwise.
    T Result() const {
        std::lock_guard lock(state_->mutex);
        return state_->result.value_or(T{});
    }
    // The fault's message; empty unless faulted.
    std::string Error() const {
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }

    // ---- The service's side (a Task is a handle: copies share one state). Each answers false
    // when the task had already completed.
    bool SetResult(T value = T{}) const { return Finish(TaskStatus::Succeeded, std::move(value), {}); }
    bool SetCanceled() const { return Finish(TaskStatus::Canceled, std::nullopt, {}); }
    bool SetError(std::string message) const { return Finish(TaskStatus::Faulted, std::nullopt, std::move(message)); }

private:
    struct State {
        mutable std::mutex mutex;
        TaskStatus status = TaskStatus::Running;
        std::optional<T> result;
        std::string error;
    };

    bool Finish(TaskStatus status, std::optional<T> value, std::string error) const {
        std::lock_guard lock(state_->mutex);
        if (state_->status != TaskStatus::Running) return false;
        state_->status = status;
        state_->result = std::move(value);
        state_->error = std::move(error);
        return true;
    }

    std::shared_ptr<State> state_;
};

}  // namespace platform::sdk
