/*
 * Starts coroutine routines on a component inside a TestEngine whose frames last 0.1 s, and checks
 * in which frame they go on. StartRoutine runs a body at once up to its first co_await that
 * suspends; after that the body moves on inside t.Step(), so the tests start routines, step and
 * then compare a log of names and frame numbers. The kinds of wait come first, then the ways a
 * routine can end early: by its handle, by StopAll, by deactivating its scene object or by
 * destroying it. The last tests check that such endings leave the timing and order of the other
 * routines as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/testing/test_engine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// Empty on purpose: a routine needs a component as its owner, and the tests stop, deactivate or
// destroy that owner.
struct Host : Component {};

// Routines take the log by reference, so it is a member that lasts for the whole test and not a
// local of some helper.
struct Fixture : ::testing::Test {
    TestEngine t{0.1};
    Host* host = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        // Equal to the 0.1 s frame, so physics steps keep pace with frames one to one. The frame
        // numbers expected of physics waits, such as physics@6 right after end@5, depend on this.
        t->time().fixedDeltaTime = 0.1;
        host = t->CreateObject("host")->AddComponent<Host>();
    }
    // The cast drops the constness that this const method gives to t. The member itself is not
    // declared const, so going through the cast is well defined.
    std::int64_t frame() const { return const_cast<TestEngine&>(t)->time().frameCount; }
};

// The coroutine frame stores the two references, not the objects, so both must outlive the
// routine.
Routine Waits(std::vector<std::string>& log, TestEngine& t) {
    // The lambda is a local of the coroutine and so lives in its frame; its captured references
    // stay valid across the waits.
    auto at = [&](const char* what) { log.push_back(std::string(what) + "@" + std::to_string(t->time().frameCount)); };
    at("start");
    co_await NextFrame{};
    at("next");
    co_await WaitForSeconds{0.25};
    at("seconds");
    co_await WaitForEndOfFrame{};
    at("end");
    co_await WaitForPhysicsStep{};
    at("physics");
}

// Fills a local buffer of N bytes, which lives in the routine's frame, and checks it after a
// frame's wait: frames of every size keep their own memory across suspensions and reuse.
template <std::size_t N>
Routine KeepsItsFrame(unsigned char seed, int& intact) {
    // The array is read after a co_await, so it has to be kept in the coroutine frame, and N
    // thereby sets a lower bound on the frame's size.
    unsigned char buffer[N];
    // The cast wraps at 256, so seed 11 gives 5 at i = 250. The two 100-byte routines use seeds 7
    // and 13, so sharing one frame would show as a mismatch.
    for (std::size_t i = 0; i < N; ++i) buffer[i] = static_cast<unsigned char>(seed + i);
    co_await NextFrame{};
    for (std::size_t i = 0; i < N; ++i) {
        // Leaves without counting, so a damaged frame shows up as intact falling short of started.
        if (buffer[i] != static_cast<unsigned char>(seed + i)) co_return;
    }
    intact++;
}

}  // namespace

TEST_F(Fixture, RoutineFramesOfAnySizeKeepTheirMemoryAcrossReuse) {
    int intact = 0, started = 0;
    for (int round = 0; round < 3; ++round) {
        // Small, near a size step and beyond the pooled sizes, interleaved; one is stopped
        // before it resumes, so its frame is reused by the next round.
        auto stopped = StartRoutine(*host, KeepsItsFrame<16>(1, intact));
        StartRoutine(*host, KeepsItsFrame<16>(static_cast<unsigned char>(round), intact));
        StartRoutine(*host, KeepsItsFrame<100>(7, intact));
        StartRoutine(*host, KeepsItsFrame<1000>(9, intact));
        StartRoutine(*host, KeepsItsFrame<8000>(11, intact));
        StartRoutine(*host, KeepsItsFrame<100>(13, intact));
        // The stopped routine is left out because it never gets past its wait to intact++. Three
        // rounds of five give 15.
        started += 5;
        stopped.Stop();
        t.Step(2);
    }
    EXPECT_EQ(intact, started);
    // Routines that ran to their end and those that were stopped must both be gone from the
    // owner's count.
    EXPECT_EQ(host->routines().runningCount(), 0u);
}

TEST_F(Fixture, EachWaitResumesOnItsFrame) {
    t.Step();  // frame 1
    StartRoutine(*host, Waits(log, t));
    EXPECT_EQ(log, (std::vector<std::string>{"start@1"}));
    t.Step(5);
    // next: frame 2; 0.25 s after time 0.2 is 0.45, reached at frame 5 (time 0.5); end of that frame;
    // then the physics step of frame 6.
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "next@2", "seconds@5", "end@5", "physics@6"}));
}

// A wait of zero seconds still suspends: nothing is logged inside StartRoutine in frame 1, and the
// entry comes with the step to frame 2.
TEST_F(Fixture, ZeroSecondWaitResumesOnALaterFrame) {
    // What the body needs is passed as parameters, which are kept in the coroutine frame. Captures
    // would stay in the lambda object and dangle in a routine that outlived it.
    auto r = [](std::vector<std::string>& log, Fixture& f) -> Routine {
        co_await WaitForSeconds{0};
        log.push_back("resumed@" + std::to_string(f.frame()));
    };
    t.Step();
    StartRoutine(*host, r(log, *this));
    EXPECT_TRUE(log.empty());
    t.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"resumed@2"}));
}

TEST_F(Fixture, RealSecondsIgnoreTheTimeScale) {
    t->time().timeScale = 0;
    auto r = [](std::vector<std::string>& log) -> Routine {
        co_await WaitForSecondsRealtime{0.3};
        log.push_back("real");
        co_await WaitForSeconds{0.1};
        log.push_back("scaled");
    };
    StartRoutine(*host, r(log));
    // Three frames of 0.1 s cover the 0.3 s of real time although the time scale is 0.
    t.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));
    t.Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"real"}));  // paused game time
    // The scaled wait began while game time stood still, so the ten frames above added nothing to
    // it. The two frames below add 0.2 s, enough for its 0.1 s.
    t->time().timeScale = 1;
    t.Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(Fixture, WaitingOnAnotherRoutineResumesWhenItEnds) {
    auto child = [](std::vector<std::string>& log) -> Routine {
        co_await NextFrame{};
        co_await NextFrame{};
        log.push_back("child done");
    };
    auto parent = [](std::vector<std::string>& log, Host& host, Routine c) -> Routine {
        // The child starts here, inside the parent, and its handle is what the parent waits on.
        RoutineHandle h = StartRoutine(host, std::move(c));
        co_await WaitForRoutine{h};
        log.push_back("parent resumed");
    };
    StartRoutine(*host, parent(log, *host, child(log)));
    t.Step();
    EXPECT_TRUE(log.empty());
    // The first step used up the child's first NextFrame and this one uses up the second. The
    // child ends and the parent resumes within the same step, not a frame later.
    t.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"child done", "parent resumed"}));
}

TEST_F(Fixture, PredicateIsAskedOncePerFrame) {
    int asked = 0;
    bool ready = false;
    auto r = [](int& asked, bool& ready, std::vector<std::string>& log) -> Routine {
        // The predicate refers to the caller's variables through the routine's reference
        // parameters, so setting ready below is seen the next time it is asked.
        co_await WaitUntil{[&] {
            ++asked;
            return ready;
        }};
        log.push_back("ready");
    };
    StartRoutine(*host, r(asked, ready, log));
    t.Step(3);
    // Three steps give three questions, so StartRoutine itself does not ask the predicate.
    EXPECT_EQ(asked, 3);
    ready = true;
    t.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"ready"}));
}

TEST_F(Fixture, StoppingFromInsideAnotherRoutineAndByDeactivation) {
    auto looping = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    int n = 0;
    RoutineHandle victim = StartRoutine(*host, looping(n));
    auto stopper = [](RoutineHandle v) -> Routine {
        co_await NextFrame{};
        // Runs in the first step. The victim has counted once at its start and at most once more
        // by then, whichever of the two resumes first.
        v.Stop();
    };
    StartRoutine(*host, stopper(victim));
    t.Step(3);
    EXPECT_FALSE(victim.IsRunning());
    EXPECT_LE(n, 3);

    int m = 0;
    RoutineHandle h = StartRoutine(*host, looping(m));
    // Deactivation stops the routine at once, without a step. Activating the object again does not
    // restart it, so m keeps the 1 from its start.
    host->sceneObject().SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    host->sceneObject().SetActive(true);
    t.Step(2);
    EXPECT_EQ(m, 1);
}

TEST_F(Fixture, RoutineStoppingItselfEndsAtItsNextWait) {
    std::vector<std::string>& l = log;
    auto self = [](std::vector<std::string>& l, Host& host) -> Routine {
        l.push_back("before");
        // The routine stops itself while its body is still running. The body goes on to the next
        // co_await and ends there, so "after stop" is logged and "never" is not.
        host.routines().StopAll();
        l.push_back("after stop");
        co_await NextFrame{};
        l.push_back("never");
    };
    StartRoutine(*host, self(l, *host));
    t.Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after stop"}));
}

TEST_F(Fixture, DestroyingTheOwnerStopsItsRoutines) {
    int n = 0;
    auto looping = [](int& n) -> Routine {
        for (;;) {
            ++n;
            co_await NextFrame{};
        }
    };
    RoutineHandle h = StartRoutine(*host, looping(n));
    // The handle may outlive its owner and reports the end right away. The host pointer is not
    // used after this line.
    t->Destroy(&host->sceneObject());
    EXPECT_FALSE(h.IsRunning());
    t.Step(2);
    EXPECT_EQ(n, 1);
}

// Physics and end-of-frame waits that end every way (resumed, stopped, their owner destroyed)
// leave the later ones of their kind resuming on time.
TEST_F(Fixture, PhysicsAndEndOfFrameWaitsResumeAfterOthersOfTheirKindEnded) {
    auto waitsFor = [](bool physics, std::vector<std::string>& log, const char* name, Fixture& f) -> Routine {
        for (;;) {
            if (physics) {
                co_await WaitForPhysicsStep{};
            } else {
                co_await WaitForEndOfFrame{};
            }
            log.push_back(std::string(name) + "@" + std::to_string(f.frame()));
        }
    };
    for (bool physics : {true, false}) {
        SCOPED_TRACE(physics ? "physics step" : "end of frame");
        log.clear();
        // A second owner lets one wait end by Stop and the other by destruction of its object.
        auto* other = t->CreateObject("other")->AddComponent<Host>();
        RoutineHandle a = StartRoutine(*host, waitsFor(physics, log, "a", *this));
        StartRoutine(*other, waitsFor(physics, log, "b", *this));
        t.Step();
        // Taken before the next step moves the frame on. The log must still hold just these two
        // entries after that step.
        const std::string f1 = std::to_string(frame());
        a.Stop();
        t->Destroy(&other->sceneObject());
        t.Step();
        EXPECT_EQ(log, (std::vector<std::string>{"a@" + f1, "b@" + f1}));
        StartRoutine(*host, waitsFor(physics, log, "c", *this));
        t.Step();
        EXPECT_EQ(log.back(), "c@" + std::to_string(frame()));
        // The routine "c" loops without end; left running, it would add entries to the log in the
        // second pass of the loop.
        host->routines().StopAll();
    }
}

// Routines that end leave the list between passes; those still waiting keep their waits and
// their start order, and one started later follows them.
TEST_F(Fixture, RoutinesKeepStartOrderAsOthersEnd) {
    auto frames = [](int count, const char* name, std::vector<std::string>& log, Fixture& f) -> Routine {
        for (int i = 0; i < count; ++i) {
            co_await NextFrame{};
            log.push_back(std::string(name) + "@" + std::to_string(f.frame()));
        }
    };
    t.Step();  // frame 1
    StartRoutine(*host, frames(3, "a", log, *this));
    StartRoutine(*host, frames(1, "b", log, *this));
    StartRoutine(*host, frames(4, "c", log, *this));
    t.Step(2);
    StartRoutine(*host, frames(2, "d", log, *this));
    t.Step(3);
    // The routine "b" drops out after frame 2 and "a" after frame 4, and "c" still comes before
    // "d". As "d" was started after frame 3, its first entry is for frame 4.
    EXPECT_EQ(log, (std::vector<std::string>{"a@2", "b@2", "c@2", "a@3", "c@3", "a@4", "c@4", "d@4", "c@5", "d@5"}));
    EXPECT_EQ(host->routines().runningCount(), 0u);
}
