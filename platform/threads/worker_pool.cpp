// Worker pool: one queue under a mutex, workers that sleep on a condition variable, and an idle
// signal for shutdown and tests.
#include "platform/threads/worker_pool.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/log.h"

namespace platform {

namespace {
// Set by Run for the lifetime of each worker thread, which lets a pool recognise calls made from
// its own workers.
thread_local const WorkerPool* tCurrentPool = nullptr;
}

WorkerPool::WorkerPool(unsigned threadCount) {
    const unsigned count = std::max(1u, threadCount);
    threads_.reserve(count);
    // Workers start before the constructor returns. They can use the mutex, queue and flags
    // because threads_ is declared after them and so is built last.
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() { Shutdown(); }

bool WorkerPool::Submit(Task task) {
    if (!task) return false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void WorkerPool::WaitForIdle() {
    if (IsWorkerThread()) {
        Log("WorkerPool::WaitForIdle called from a worker of the same pool; it would wait for itself. "
            "Wait from another thread.");
        return;
    }
    std::unique_lock lock(mutex_);
    // Run removes a task and raises running_ under one lock, so no task is missed between the two.
    // A task that submits another still counts as running, so the pool cannot look idle in
    // between.
    idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        // A shutdown begun by a worker leaves threads_ filled, so a later call from another thread
        // goes on to join them.
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    if (IsWorkerThread()) {
        Log("WorkerPool::Shutdown called from one of its workers; the pool stops taking tasks but is joined "
            "only when destroyed from another thread.");
        return;
    }
    // The threads are moved out so that joining happens without the lock, which the workers need
    // to drain the queue and exit.
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

std::size_t WorkerPool::PendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

bool WorkerPool::IsWorkerThread() const { return tCurrentPool == this; }

void WorkerPool::Run() {
    tCurrentPool = this;
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping alone does not end a worker: it leaves only once the queue is empty, so
            // tasks accepted before shutdown still run.
            if (queue_.empty()) break;  // stopping and drained
            task = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        try {
            task();
        } catch (const std::exception& e) {
            Log(std::string("WorkerPool: a task threw: ") + e.what());
        } catch (...) {
            Log("WorkerPool: a task threw an unknown exception");
        }
        // Destructors of captured objects finish before running_ drops, so whoever WaitForIdle
        // releases does not race with them.
        task = nullptr;  // release captured state before reporting idle
        bool idle;
        {
            std::lock_guard lock(mutex_);
            --running_;
            idle = queue_.empty() && running_ == 0;
        }
        if (idle) idle_.notify_all();
    }
    tCurrentPool = nullptr;
}

WorkerPool& WorkerPool::Shared() {
    // File and network work waits on the devices, not the processor: a few threads suffice.
    static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return pool;
}

}  // namespace platform
