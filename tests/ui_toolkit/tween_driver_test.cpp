/*
 * Checks how tweens start, advance, turn and stop, and which events they raise on the way. A tween
 * that plays on an active object links a node into the driver's list for its update kind; the
 * driver walks that list in the matching hook and steps each tween, and stopping unlinks the node.
 * Most tests let frames of a quarter second run, while the end rules are tested by calling
 * UpdateTween directly. The scale runs from 0 to 1 with progress, so it shows which value was last
 * applied.
 */
#include <memory>
#include <vector>

#include "platform/math/random.h"
#include "platform/core/time.h"
#include "tween_test_support.h"

using platform::SceneObject;

// ---- Play modes over frames

TEST_F(TweenFixture, OncePlaysForwardToItsEndThenStops) {
    auto* t = MakeScale(1);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_EQ(events.start, 1);
    EXPECT_EQ(events.begin, 1);  // a play that starts at 0 announces the beginning
    EXPECT_FLOAT_EQ(ScaleOf(t), 0);

    test.Step(2);
    EXPECT_FLOAT_EQ(t->time, 0.5f);
    EXPECT_FLOAT_EQ(ScaleOf(t), 0.5f);
    EXPECT_FLOAT_EQ(t->progress(), 0.5f);

    test.Step(2);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(t->time, 1.0f);
    EXPECT_TRUE(t->isAtEnd());
    EXPECT_TRUE(t->isComplete());
    EXPECT_EQ(events.end, 1);
    EXPECT_EQ(events.stop, 1);
    EXPECT_FLOAT_EQ(ScaleOf(t), 1);
    // Stopping drops the node, so a null node means that no driver list holds the tween.
    EXPECT_EQ(t->tweenNode, nullptr);

    test.Step(3);  // stopped: nothing moves, no further events
    EXPECT_EQ(events.end, 1);
    EXPECT_EQ(events.stop, 1);
}

TEST_F(TweenFixture, OncePlayedBackwardEndsAtZeroWithBegin) {
    auto* t = MakeScale(1);
    test.Step(4);
    // Cleared so that the counts below cover only the backward play.
    events = {};
    t->ReverseAndPlay();  // stopped at the end: starts from the end, moving backward
    EXPECT_FALSE(t->isForward());
    EXPECT_EQ(events.end, 1);  // its start event
    EXPECT_EQ(t->time, 1.0f);
    test.Step(4);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(t->time, 0.0f);
    EXPECT_TRUE(t->isComplete());
    EXPECT_EQ(events.begin, 1);
    EXPECT_EQ(events.stop, 1);
    EXPECT_FLOAT_EQ(ScaleOf(t), 0);
}

// One step of a tween of duration 1: where it stands and which way it faces before, and what the
// end rule must leave behind.
struct WrapCase {
    TweenMode mode;
    bool forward;
    float from, step;
    float expectTime;
    bool expectForward, expectPlaying;
    int ends, begins;
};

class TweenWrap : public TweenFixture, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TweenWrap, EndRuleOfEachMode) {
    const WrapCase& c = GetParam();
    auto* t = MakeScale(1, c.mode);
    if (!c.forward) t->ReverseAndPlay();  // a playing tween turns where it stands
    // Time is set after the turn, and the events are cleared last, so neither the start nor the
    // turn shows up in the counts.
    t->time = c.from;
    events = {};
    t->UpdateTween(c.step);
    EXPECT_NEAR(t->time, c.expectTime, 1e-5);
    EXPECT_EQ(t->isForward(), c.expectForward);
    EXPECT_EQ(t->isPlaying(), c.expectPlaying);
    EXPECT_EQ(events.end, c.ends);
    EXPECT_EQ(events.begin, c.begins);
    // With a duration of 1, time and progress are equal, so the scale must match the wrapped time,
    // not the time before wrapping.
    EXPECT_NEAR(ScaleOf(t), c.expectTime, 1e-5);
}

// Going forward, 0.9 + 0.3 = 1.2: Loop carries the excess over to 0.2, the ping-pong modes mirror
// it to 2 - 1.2 = 0.8 and turn, and Once clamps to 1 and stops. Going backward, 0.1 - 0.3 = -0.2:
// Loop gives 0.8, PingPong mirrors to 0.2 and Once clamps to 0. The Loop case that stays inside
// the range raises nothing.
INSTANTIATE_TEST_SUITE_P(
    Modes, TweenWrap,
    ::testing::Values(
        // mode, forward, from, step, time after, forward after, playing after, onEnd, onBegin
        WrapCase{TweenMode::Loop, true, 0.9f, 0.3f, 0.2f, true, true, 1, 0},
        WrapCase{TweenMode::Loop, false, 0.1f, 0.3f, 0.8f, false, true, 0, 1},
        WrapCase{TweenMode::Loop, true, 0.5f, 0.25f, 0.75f, true, true, 0, 0},
        WrapCase{TweenMode::PingPong, true, 0.9f, 0.3f, 0.8f, false, true, 1, 0},
        WrapCase{TweenMode::PingPong, false, 0.1f, 0.3f, 0.2f, true, true, 0, 1},
        WrapCase{TweenMode::PingPongOnce, true, 0.9f, 0.3f, 0.8f, false, true, 1, 0},
        WrapCase{TweenMode::Once, true, 0.9f, 0.3f, 1.0f, true, false, 1, 0},
        WrapCase{TweenMode::Once, false, 0.1f, 0.3f, 0.0f, false, false, 0, 1}));

TEST_F(TweenFixture, PingPongOnceTurnsOnceAndStopsPastTheBeginning) {
    auto* t = MakeScale(1, TweenMode::PingPongOnce);
    events = {};
    t->UpdateTween(0.75f);
    t->UpdateTween(0.5f);  // 1.25: turns at the end, mirrored to 0.75
    EXPECT_FALSE(t->isForward());
    EXPECT_EQ(t->time, 0.75f);
    // The count remembers that the turn has been made, which is how the next end differs from the
    // first; it is back at 0 after the stop.
    EXPECT_EQ(t->count, 1);
    t->UpdateTween(1.0f);  // -0.25: back at the beginning, mirrored to 0.25 and stopped there
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(t->time, 0.25f);
    EXPECT_EQ(events.end, 1);
    EXPECT_EQ(events.begin, 1);
    EXPECT_EQ(events.stop, 1);
    EXPECT_EQ(t->count, 0);
}

TEST_F(TweenFixture, LoopRaisesOneEventPerWrapOverManyFrames) {
    auto* t = MakeScale(0.5f, TweenMode::Loop);
    test.Step(8);  // two seconds, four passes
    EXPECT_TRUE(t->isPlaying());
    EXPECT_EQ(events.end, 4);
    // Each pass lands exactly on 0.5, which already counts as the end and wraps to 0.
    EXPECT_EQ(t->time, 0.0f);
}

// ---- Starting points

TEST_F(TweenFixture, StartTimeSetsWhereForwardPlaysAndResetsBegin) {
    // Made inactive so that the fields can be set before activation starts the play.
    auto* t = MakeScale(2, TweenMode::Once, false);
    t->startTime = 0.25f;
    t->sceneObject().SetActive(true);
    // The start time is a fraction of the duration: 0.25 of 2 seconds is 0.5.
    EXPECT_EQ(t->time, 0.5f);
    EXPECT_EQ(events.begin, 0);  // not at 0, not at the end: no start event
    // Six frames are 1.5 seconds, just what is left from 0.5 to 2.
    test.Step(6);
    EXPECT_FALSE(t->isPlaying());
    t->Reset(true);
    EXPECT_EQ(t->time, 0.5f);
    EXPECT_TRUE(t->isForward());
    // Reset applies the value as well as moving the time: 0.5 of 2 is a quarter of the scale.
    EXPECT_FLOAT_EQ(ScaleOf(t), 0.25f);
}

TEST_F(TweenFixture, ResetAtTheEndItMovesTowardRunsTheEndRule) {
    auto* t = MakeScale(1, TweenMode::Once, false);
    // Without this, activation would already play to the end, before Reset is called.
    t->playOnAwake = false;
    t->startTime = 1;
    t->sceneObject().SetActive(true);
    events = {};
    t->Reset(true);
    EXPECT_EQ(events.end, 1);
    EXPECT_FALSE(t->isPlaying());
    t->Reset(false);  // at the end moving backward: not at its goal, no event
    EXPECT_EQ(events.end, 1);
    EXPECT_EQ(events.begin, 0);
    EXPECT_FALSE(t->isForward());
    EXPECT_FLOAT_EQ(ScaleOf(t), 1);
}

TEST_F(TweenFixture, ForwardPlayStartingAtTheEndEndsAtOnce) {
    auto* t = MakeScale(1, TweenMode::Once, false);
    t->startTime = 1;
    t->sceneObject().SetActive(true);
    EXPECT_EQ(events.end, 2);  // the start event and the end rule of the first step
    EXPECT_EQ(events.stop, 1);
    // The whole play is over within the activation; no frame has run.
    EXPECT_FALSE(t->isPlaying());
}

TEST_F(TweenFixture, RandomStartDrawsFromTheSharedGenerator) {
    platform::ScriptedRandomSource source;
    platform::ScopedRandomSource scoped(source);
    auto* t = MakeScale(2, TweenMode::Loop, false);
    t->randomStart = true;
    // Each start takes one value and scales it by the duration: 0.25 gives 0.5, and 1.0 gives 2.0.
    source.QueueValues({0.25f, 1.0f});
    t->sceneObject().SetActive(true);
    EXPECT_EQ(t->time, 0.5f);
    t->Stop();
    t->ReverseAndPlay();  // backward too
    EXPECT_EQ(t->time, 2.0f);
}

TEST_F(TweenFixture, ReverseAndPlayTurnsAPlayingTweenWhereItStands) {
    auto* t = MakeScale(1);
    test.Step(2);
    events = {};
    t->ReverseAndPlay();
    EXPECT_EQ(t->time, 0.5f);
    // Turning keeps the registration, so there is no second start event and no jump to an end.
    EXPECT_EQ(events.start, 0);  // still the same play
    test.Step(2);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(t->time, 0.0f);
    EXPECT_EQ(events.begin, 1);
}

TEST_F(TweenFixture, ReverseAndPlayBeforeInitialisationPlaysForward) {
    auto* t = MakeInactive<TweenScale>();
    t->playOnAwake = false;
    t->ReverseAndPlay();  // inactive: initialises forward, waits for the activation
    EXPECT_TRUE(t->isForward());
    EXPECT_EQ(t->tweenNode, nullptr);
    t->sceneObject().SetActive(true);
    EXPECT_TRUE(t->isPlaying());
    // The request to reverse is not remembered: the delayed play goes forward.
    EXPECT_TRUE(t->isForward());
}

// ---- Activation

TEST_F(TweenFixture, PlayOnAnInactiveObjectWaitsForActivationAndStopCancelsIt) {
    auto* t = MakeScale(1, TweenMode::Once, false);
    t->playOnAwake = false;
    t->Play();
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(t->tweenNode, nullptr);
    // The driver is made by the first tween that registers, not by the call to Play.
    EXPECT_EQ(TweenManager::instance(), nullptr);  // nothing registered, no driver yet
    t->sceneObject().SetActive(true);
    EXPECT_TRUE(t->isPlaying());
    ASSERT_NE(TweenManager::instance(), nullptr);

    auto* u = MakeScale(1, TweenMode::Once, false);
    u->playOnAwake = false;
    u->Play();
    // Stop must also drop the waiting play, or the activation below would start it.
    u->Stop();
    u->sceneObject().SetActive(true);
    EXPECT_FALSE(u->isPlaying());
}

TEST_F(TweenFixture, DeactivationStopsAndResetsAndReactivationReplays) {
    auto* t = MakeScale(1);
    test.Step(2);
    t->sceneObject().SetActive(false);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(events.stop, 1);
    EXPECT_EQ(t->time, 0.0f);
    EXPECT_FLOAT_EQ(ScaleOf(t), 0);
    t->sceneObject().SetActive(true);
    EXPECT_TRUE(t->isPlaying());
    // One start from the first activation and one from this replay, which happens because the
    // tween plays on awake and was reset.
    EXPECT_EQ(events.start, 2);

    // Without reset on disable it keeps its place and does not play again by itself.
    t->resetOnDisable = false;
    // One frame from the reset position of 0 brings the time to 0.25, the place it must keep.
    test.Step(1);
    t->sceneObject().SetActive(false);
    t->sceneObject().SetActive(true);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(t->time, 0.25f);
}

TEST_F(TweenFixture, APlayInsideAnInactiveParentStartsWithTheParent) {
    SceneObject* parent = test->CreateObject("panel");
    parent->SetActive(false);
    auto* t = MakeInactive<TweenScale>("child", parent);
    t->sceneObject().SetActive(true);  // active itself, but not in the hierarchy
    // What counts is being active in the hierarchy, so the child's own flag is not enough to start
    // it.
    EXPECT_FALSE(t->isPlaying());
    parent->SetActive(true);
    EXPECT_TRUE(t->isPlaying());
}

// ---- Clocks

TEST_F(TweenFixture, PausedTweenStaysRegisteredAndUnchanged) {
    auto* t = MakeScale(1);
    test.Step(1);
    t->paused = true;
    test.Step(2);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_EQ(t->time, 0.25f);
    t->paused = false;
    test.Step(1);
    // The two paused frames are not made up: only the frame after the pause is added.
    EXPECT_EQ(t->time, 0.5f);
}

TEST_F(TweenFixture, IgnoreTimeScaleAdvancesByRealTime) {
    auto* scaled = MakeScale(4);
    auto* real = MakeScale(4);
    real->ignoreTimeScale = true;
    platform::Time::SetTimeScale(0.5);
    test.Step(2);
    // Two frames of 0.25 at half speed give 0.25 of scaled time and 0.5 of real time. At a time
    // scale of 0 only the real clock moves on.
    EXPECT_EQ(scaled->time, 0.25f);
    EXPECT_EQ(real->time, 0.5f);
    platform::Time::SetTimeScale(0);
    test.Step(2);
    EXPECT_EQ(scaled->time, 0.25f);
    EXPECT_EQ(real->time, 1.0f);
}

TEST_F(TweenFixture, EachUpdateKindRunsInItsOwnHook) {
    // Two fixed steps fit exactly into one frame of 0.25.
    platform::Time::SetFixedDeltaTime(0.125);
    auto* frame = MakeScale(4, TweenMode::Once, false);
    auto* late = MakeScale(4, TweenMode::Once, false);
    auto* physics = MakeScale(4, TweenMode::Once, false);
    // The kind is set while the tween is inactive, so that activation links it into the right
    // list.
    late->updateType = BaseTween::UpdateType::LateFrame;
    physics->updateType = BaseTween::UpdateType::PhysicsStep;

    // A probe that reads the times in the frame hook, after the driver (created first).
    struct Probe : platform::Component {
        BaseTween *frame = nullptr, *late = nullptr;
        float frameSeen = -1, lateSeen = -1;
        void OnFrame() override {
            frameSeen = frame->time;
            lateSeen = late->time;
        }
    };
    frame->sceneObject().SetActive(true);
    late->sceneObject().SetActive(true);
    physics->sceneObject().SetActive(true);
    auto* probe = test->CreateObject("probe")->AddComponent<Probe>();
    probe->frame = frame;
    probe->late = late;

    auto* driver = TweenManager::instance();
    ASSERT_NE(driver, nullptr);
    // The driver keeps the head of a separate list for each kind: 1 for the frame, 2 for after the
    // frame, 3 for the physics step.
    EXPECT_EQ(driver->startNodes.at(1)->tween.get(), frame);
    EXPECT_EQ(driver->startNodes.at(2)->tween.get(), late);
    EXPECT_EQ(driver->startNodes.at(3)->tween.get(), physics);

    test.Step(1);
    EXPECT_EQ(probe->frameSeen, 0.25f);  // stepped in the frame hook already
    EXPECT_EQ(probe->lateSeen, 0.0f);    // not before the after-frame hook
    EXPECT_EQ(late->time, 0.25f);
    EXPECT_EQ(physics->time, 0.25f);     // two physics steps of 0.125

    platform::Time::SetFixedDeltaTime(0.1);
    test.Step(1);
    EXPECT_NEAR(physics->time, 0.45f, 1e-5);  // whole steps only: 0.2 of the 0.25 frame
}

TEST_F(TweenFixture, ZeroDurationRegistersButNeverAppliesOrEnds) {
    auto* t = MakeScale(0, TweenMode::Once, false);
    // A scale that the tween could not produce, so that any write by it would show.
    t->sceneObject().SetLocalScale({7, 7, 7});
    t->sceneObject().SetActive(true);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_EQ(events.start, 1);
    EXPECT_EQ(events.begin, 1);
    test.Step(4);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_EQ(events.end, 0);
    EXPECT_FLOAT_EQ(ScaleOf(t), 7);
    // Progress reads 0 here rather than the result of dividing by a zero duration.
    EXPECT_EQ(t->progress(), 0.0f);
}

// ---- The driver

TEST_F(TweenFixture, DriverIsMadeOnceKeptAcrossLoadsAndDestroysASecondCopy) {
    MakeScale(1);
    TweenManager* driver = TweenManager::instance();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->sceneObject().name(), "TweenManager");
    EXPECT_TRUE(driver->sceneObject().keptAcrossLoads());
    MakeScale(1);
    EXPECT_EQ(TweenManager::instance(), driver);

    // The Ref lets the test see that the whole second object is gone, not just its component.
    platform::Ref<SceneObject> copy = test->CreateObject("another");
    copy->AddComponent<TweenManager>();
    test.Step(1);
    EXPECT_FALSE(copy);
    EXPECT_EQ(TweenManager::instance(), driver);
}

TEST_F(TweenFixture, CreateInstanceAdoptsALoadedDriver) {
    SceneObject* loaded = test->CreateObject("SceneDriver");
    // The object is inactive before the component is added, so the driver can't have come into use
    // by running. The first tween must find it even so, instead of making another.
    loaded->SetActive(false);
    auto* mine = loaded->AddComponent<TweenManager>();
    MakeScale(1);
    EXPECT_EQ(TweenManager::instance(), mine);
}

TEST_F(TweenFixture, StoppingTheNextTweenDuringAStepDoesNotBreakTheWalk) {
    auto* a = MakeScale(4);
    auto* b = MakeScale(4);
    auto* c = MakeScale(4);  // the list is c, b, a
    // The stopped tween is the very one the walk would visit next. The walk must neither step it
    // nor lose its way to a.
    c->onEnd.Add([b] { b->Stop(); });
    // Shortened while already playing; the next step uses the new duration, so c ends on its first
    // frame.
    c->duration = 0.25f;
    test.Step(1);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(b->time, 0.0f);  // stopped before its turn: not stepped
    EXPECT_EQ(a->time, 0.25f);
    test.Step(1);
    EXPECT_EQ(a->time, 0.5f);
}

TEST_F(TweenFixture, ATweenStartedDuringTheWalkIsFirstSteppedNextFrame) {
    auto* a = MakeScale(0.25f);
    auto* b = MakeScale(1, TweenMode::Once, false);
    b->playOnAwake = false;
    b->sceneObject().SetActive(true);
    // The end handler runs in the middle of the walk. The new node goes in at the head, behind the
    // current position, so this walk does not reach it.
    a->onEnd.Add([b] { b->Play(); });
    test.Step(1);
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(b->time, 0.0f);
    test.Step(1);
    EXPECT_EQ(b->time, 0.25f);
}

TEST_F(TweenFixture, TweensStoppedAndReplayedDuringTheWalkAreSteppedOnceFromTheNextFrame) {
    auto* a = MakeScale(4);
    auto* b = MakeScale(4);
    auto* c = MakeScale(4);  // the list is c, b, a
    c->duration = 0.25f;
    // Unlinks both nodes that the walk has yet to visit and links them again at the head, b twice
    // over. Following links saved before the handler ran could step a tween in this frame or visit
    // it twice.
    c->onEnd.Add([a, b] {
        b->Stop();
        a->Stop();
        b->Play();
        a->Play();
        b->Stop();
        b->Play();
    });
    test.Step(1);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(a->time, 0.0f);  // replayed after the walk passed them: not stepped this frame
    EXPECT_EQ(b->time, 0.0f);
    for (int frame = 1; frame <= 3; ++frame) {
        test.Step(1);
        // A tween linked twice would advance by 0.5 a frame instead of 0.25.
        EXPECT_EQ(a->time, 0.25f * frame);
        EXPECT_EQ(b->time, 0.25f * frame);
    }
    // The list holds each playing tween once, newest first, with matching back links.
    auto* driver = TweenManager::instance();
    ASSERT_NE(driver, nullptr);
    std::vector<BaseTween*> order;
    std::shared_ptr<TweenNode> previous;
    for (auto node = driver->startNodes.at(1); node; node = node->next) {
        // Back links are weak, so two neighbours do not keep each other alive. The head has none,
        // which matches the null that previous starts with.
        EXPECT_EQ(node->prev.lock(), previous);
        EXPECT_EQ(node->tween->tweenNode, node);
        order.push_back(node->tween.get());
        previous = node;
    }
    // The handler played b last, so b is at the head; c ended and has left the list.
    EXPECT_EQ(order, (std::vector<BaseTween*>{b, a}));
}

TEST_F(TweenFixture, DestroyingAPlayingTweenUnlinksIt) {
    auto* a = MakeScale(4);
    auto* b = MakeScale(4);
    test->Destroy(&b->sceneObject());
    test.Step(2);
    auto* driver = TweenManager::instance();
    ASSERT_NE(driver, nullptr);
    // The destroyed tween b was the head, so the head must have moved on to a.
    EXPECT_EQ(driver->startNodes.at(1)->tween.get(), a);
    EXPECT_EQ(driver->startNodes.at(1)->next, nullptr);
    EXPECT_EQ(a->time, 0.5f);
}

// Runs without the fixture, so no tween has made a driver. Stopping a node that was never linked,
// stopping null and updating with no driver must all simply return.
TEST(TweenManagerStatics, StopWithoutADriverIsHarmless) {
    auto node = std::make_shared<TweenNode>();
    TweenManager::Stop(node);
    TweenManager::Stop(nullptr);
    TweenManager::DoUpdate(BaseTween::UpdateType::Frame, 1, 1);
    SUCCEED();
}
