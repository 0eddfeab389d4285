/*
 * Checks that Waiters holds actions back until their semaphores are released and then runs them
 * from Poll, on the polling thread. A release only marks a waiter as ready and may come from
 * another thread; the next Poll does the work and drops the waiter from the pending count. A
 * WaiterHandle tells whether its waiter is still running and can stop it.
 */
#include "foundation/waiters.h"

#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

TEST(Waiters, ARunsItsActionAtTheFirstPollAfterTheRelease) {
    Waiters waiters;
    int runs = 0;
    WaiterHandle handle;
    auto semaphore = waiters.CreateWaiter([&] { ++runs; }, &handle);
    EXPECT_TRUE(handle.IsRunning());
    waiters.Poll();
    EXPECT_EQ(runs, 0) << "not released yet";

    // The result tells whether the release was taken: true for the first, false for a second one
    // before the poll.
    EXPECT_TRUE(Waiters::ReleaseWaiter(semaphore));
    EXPECT_EQ(runs, 0) << "never inside the release";
    EXPECT_FALSE(Waiters::ReleaseWaiter(semaphore)) << "a waiter holds at most one count";
    waiters.Poll();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(waiters.PendingCount(), 0u);
    waiters.Poll();
    EXPECT_EQ(runs, 1) << "an action runs once";
}

TEST(Waiters, AnUnreleasedWaiterKeepsWaiting) {
    Waiters waiters;
    bool ran = false;
    auto semaphore = waiters.CreateWaiter([&] { ran = true; });
    for (int frame = 0; frame < 100; ++frame) waiters.Poll();
    EXPECT_FALSE(ran);
    EXPECT_EQ(waiters.PendingCount(), 1u);
}

TEST(Waiters, WorkerReleasesRunOnThePollingThreadInCreationOrder) {
    Waiters waiters;
    std::vector<int> order;
    std::vector<Waiters::Semaphore> semaphores;
    const auto mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    for (int i = 0; i < 5; ++i)
        semaphores.push_back(waiters.CreateWaiter([&, i] {
            order.push_back(i);
            allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        }));
    std::thread worker([&] {
        // Released from 4 down to 0, so the order 0 to 4 below can only come from creation, not
        // from release.
        for (int i = 4; i >= 0; --i) Waiters::ReleaseWaiter(semaphores[i]);
    });
    // Joining first makes sure that all five releases have happened, so a single Poll must run all
    // five actions.
    worker.join();
    waiters.Poll();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(allOnMain);
}

TEST(Waiters, AStoppedWaiterNeverRuns) {
    Waiters waiters;
    bool ran = false;
    WaiterHandle handle;
    auto semaphore = waiters.CreateWaiter([&] { ran = true; }, &handle);
    // The stop comes before the release, and the release must not revive the waiter.
    handle.Stop();
    Waiters::ReleaseWaiter(semaphore);
    waiters.Poll();
    EXPECT_FALSE(ran);
    EXPECT_EQ(waiters.PendingCount(), 0u);
}

TEST(Waiters, AWaiterCreatedByAnActionIsTestedFromTheNextPoll) {
    Waiters waiters;
    int inner = 0;
    Waiters::Semaphore innerSemaphore;
    auto outer = waiters.CreateWaiter([&] {
        // Created while Poll is running its actions, so this also covers the list of waiters
        // growing during that run.
        innerSemaphore = waiters.CreateWaiter([&] { ++inner; });
        Waiters::ReleaseWaiter(innerSemaphore);  // released at once, still runs in the next poll
    });
    Waiters::ReleaseWaiter(outer);
    waiters.Poll();
    EXPECT_EQ(inner, 0);
    waiters.Poll();
    EXPECT_EQ(inner, 1);
}

TEST(Waiters, AThrowingActionDoesNotStopTheOthers) {
    platform::LogCapture log;
    Waiters waiters;
    bool second = false;
    // The throwing action is created first and so runs first; the second can run only if Poll
    // carries on after the exception.
    auto a = waiters.CreateWaiter([] { throw std::runtime_error("boom"); });
    auto b = waiters.CreateWaiter([&] { second = true; });
    Waiters::ReleaseWaiter(a);
    Waiters::ReleaseWaiter(b);
    waiters.Poll();
    EXPECT_TRUE(second);
    EXPECT_TRUE(log.Contains("boom"));
}
