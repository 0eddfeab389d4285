/*
 * Checks a counting semaphore and a pool of worker threads by running real threads against them.
 * The semaphore is tried alone, then under contention, and later serves as a gate that holds a
 * pool worker in place. In the pool tests tasks write to locals captured by reference, so
 * WaitForIdle or Shutdown has to return before the test thread reads the results, and a test may
 * not return while work is still queued.
 */
#include "platform/threads/semaphore.h"
#include "platform/threads/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/log.h"

using platform::Semaphore;
using platform::WorkerPool;

TEST(Semaphore, CountsUpToItsMaximum) {
    Semaphore s(0, 1);
    EXPECT_FALSE(s.TryWait());
    EXPECT_TRUE(s.Release());
    EXPECT_FALSE(s.Release()) << "a release past the maximum fails";
    EXPECT_EQ(s.CurrentCount(), 1);
    EXPECT_TRUE(s.TryWait());
    EXPECT_FALSE(s.TryWait());
    EXPECT_EQ(s.CurrentCount(), 0);

    Semaphore three(1, 3);
    EXPECT_FALSE(three.Release(3)) << "1 + 3 passes the maximum; nothing is added";
    EXPECT_EQ(three.CurrentCount(), 1);
    EXPECT_TRUE(three.Release(2));
    EXPECT_EQ(three.CurrentCount(), 3);
    EXPECT_FALSE(three.Release(0));
    EXPECT_FALSE(three.Release(-1));

    // The starting count is cut to the maximum: 5 with a maximum of 2 gives 2.
    Semaphore clamped(5, 2);
    EXPECT_EQ(clamped.CurrentCount(), 2);
    EXPECT_EQ(clamped.MaximumCount(), 2);
}

TEST(Semaphore, WaitBlocksUntilAnotherThreadReleases) {
    Semaphore s(0, 1);
    EXPECT_FALSE(s.WaitFor(std::chrono::milliseconds(0)));
    std::thread t([&] { EXPECT_TRUE(s.Release()); });
    s.Wait();
    t.join();
    EXPECT_EQ(s.CurrentCount(), 0);
}

TEST(Semaphore, ConcurrentReleasesNeverPassTheMaximum) {
    Semaphore s(0, 1);
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (s.Release()) ++succeeded;
        });
    // All threads have to end before the counts are read. Of eight releases racing for one free
    // place, exactly one may succeed.
    for (auto& t : threads) t.join();
    EXPECT_EQ(succeeded.load(), 1);
    EXPECT_EQ(s.CurrentCount(), 1);
}

TEST(WorkerPool, RunsEveryTaskAndWaitsForIdle) {
    WorkerPool pool(4);
    EXPECT_EQ(pool.ThreadCount(), 4u);
    std::atomic<int> sum{0};
    // `i` is captured by value because the loop changes it while tasks are still waiting. The sum
    // is 100 * 101 / 2 = 5050.
    for (int i = 1; i <= 100; ++i) ASSERT_TRUE(pool.Submit([&sum, i] { sum += i; }));
    pool.WaitForIdle();
    EXPECT_EQ(sum.load(), 5050);
    EXPECT_EQ(pool.PendingCount(), 0u);
}

TEST(WorkerPool, WaitForIdleCoversTasksSubmittedByTasks) {
    WorkerPool pool(2);
    std::atomic<int> depth{0};
    // Runs 1 to 19 submit a successor and run 20 does not. WaitForIdle must therefore not return
    // in the gap between one run and the next.
    std::function<void()> chain = [&] {
        if (++depth < 20) pool.Submit(chain);
    };
    pool.Submit(chain);
    pool.WaitForIdle();
    EXPECT_EQ(depth.load(), 20);
}

TEST(WorkerPool, ATaskRunsOnAWorkerThread) {
    platform::LogCapture log;
    WorkerPool pool(1);
    EXPECT_FALSE(pool.IsWorkerThread());
    std::atomic<bool> onWorker{false};
    std::thread::id id;
    pool.Submit([&] {
        onWorker = pool.IsWorkerThread();
        id = std::this_thread::get_id();
        pool.WaitForIdle();  // refused on a worker: returns instead of waiting for itself
    });
    pool.WaitForIdle();
    EXPECT_TRUE(onWorker.load());
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_TRUE(log.Contains("WaitForIdle called from a worker"));
}

TEST(WorkerPool, ShutdownFinishesQueuedTasksAndRefusesNewOnes) {
    std::atomic<int> done{0};
    Semaphore gate(0, 1);
    WorkerPool pool(1);
    pool.Submit([&] {
        gate.Wait();
        ++done;
    });
    for (int i = 0; i < 10; ++i) pool.Submit([&] { ++done; });
    // The only worker sits in the first task until the gate opens. Another thread opens it because
    // Shutdown blocks this one until the queue is done: 1 gated task + 10 queued = 11.
    std::thread releaser([&] { gate.Release(); });
    pool.Shutdown();
    releaser.join();
    EXPECT_EQ(done.load(), 11);
    EXPECT_FALSE(pool.Submit([&] { ++done; }));
    pool.Shutdown();  // a second call does nothing
    EXPECT_EQ(done.load(), 11);
}

TEST(WorkerPool, AThrowingTaskIsLoggedAndTheWorkerGoesOn) {
    platform::LogCapture log;
    WorkerPool pool(1);
    std::atomic<bool> ranAfter{false};
    pool.Submit([] { throw std::runtime_error("disk on fire"); });
    pool.Submit([&] { ranAfter = true; });
    pool.WaitForIdle();
    EXPECT_TRUE(ranAfter.load());
    EXPECT_TRUE(log.Contains("disk on fire"));
    EXPECT_FALSE(pool.Submit(nullptr));
}

TEST(WorkerPool, SharedPoolIsOneInstance) {
    WorkerPool& a = WorkerPool::Shared();
    EXPECT_EQ(&a, &WorkerPool::Shared());
    EXPECT_GE(a.ThreadCount(), 2u);
    std::atomic<bool> ran{false};
    a.Submit([&] { ran = true; });
    a.WaitForIdle();
    EXPECT_TRUE(ran.load());
}
