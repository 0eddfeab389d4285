// A fixed pool of worker threads that run submitted tasks in submission order (several at once).
// Workers only do file and network work; their results reach the main thread through waiters.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class WorkerPool {
public:
    using Task = std::function<void()>;

    // Starts `threadCount` workers (at least one).
    explicit WorkerPool(unsigned threadCount);
    // Finishes every queued task, then joins the workers.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues a task; false (and the task is not run) once the pool is shutting down. A task that
    // throws is logged and the worker goes on.
    bool Submit(Task task);

    // Blocks until no task is queued or running. Tasks may submit further tasks; those are waited
    // for as well. Called from one of this pool's own workers it returns at once (it would wait
    // for itself) and logs the mistake.
    void WaitForIdle();

    // Refuses new tasks, finishes the queued ones and joins the workers. Idempotent.
    void Shutdown();

    unsigned ThreadCount() const { return static_cast<unsigned>(threads_.size()); }
    // Queued plus running tasks.
    std::size_t PendingCount() const;
    // True on a thread that belongs to this pool.
    bool IsWorkerThread() const;

    // The process-wide pool for file and network work, started on first use.
    static WorkerPool& Shared();

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> queue_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace platform
