/*
 * Runs groups of tweens through show and hide and checks the order of what they report. MakeSet
 * builds a panel with one child per duration, and both the set's events and the callbacks passed
 * to Show and Hide append to one log, so a single comparison covers order, count and absence.
 * Step(1) advances 0.25 s, a length that floats hold exactly, so durations end on a known frame.
 * The last two tests cover a trigger's cooldown and the duplication of a whole panel.
 */
#include <string>
#include <vector>

#include "platform/core/time.h"
#include "foundation/object_copier.h"
#include "ui_toolkit/tween_set.h"
#include "ui_toolkit/tweens.h"
#include "tween_test_support.h"

using platform::SceneObject;

class TweenSetTest : public TweenFixture {
protected:
    // The sets report to `log` while their objects go: remove them while it still exists.
    ~TweenSetTest() override {
        while (!test->roots().empty()) test->DestroyImmediate(test->roots().front());
    }

    // A panel whose TweenSet holds one scale tween per duration (children of the panel).
    TweenSet* MakeSet(std::vector<float> durations, bool startShown = false, bool disableOnHide = false) {
        panel = test->CreateObject("panel");
        // The set takes in its settings and tween list on activation, so the panel stays inactive
        // until both are complete.
        panel->SetActive(false);
        auto* set = panel->AddComponent<TweenSet>();
        set->startShown = startShown;
        set->disableOnHide = disableOnHide;
        for (float d : durations) {
            SceneObject* child = test->CreateObject("part", panel);
            auto* t = child->AddComponent<TweenScale>();
            // Starting from zero makes scale.x equal to the curve value: 0 is hidden and 1 is
            // shown.
            t->from = {0, 0, 0};
            t->duration = d;
            // Otherwise activating the panel would start the children by themselves, outside the
            // set's control.
            t->playOnAwake = false;
            parts.push_back(t);
            set->tweens.emplace_back(child);
        }
        set->onShowComplete.Add([this] { log.push_back("shown"); });
        set->onHideComplete.Add([this] { log.push_back("hidden"); });
        panel->SetActive(true);
        // Activation puts the set into its first state and may report that; tests should see only
        // what they cause themselves.
        log.clear();
        return set;
    }

    std::function<void()> Note(std::string what) {
        // The text is captured by value because the closure outlives this call's parameter.
        return [this, what] { log.push_back(what); };
    }

    SceneObject* panel = nullptr;
    // In the order of the durations given to MakeSet, so parts[1] belongs to the second one.
    std::vector<TweenScale*> parts;
    std::vector<std::string> log;
};

// After one step the 0.25 s tween is done and one remains, so nothing may be reported yet. The
// second step ends the 0.5 s tween; the event comes before the callback, and later frames add
// nothing.
TEST_F(TweenSetTest, ShowCompletesOnceWhenTheLongestTweenEnds) {
    auto* set = MakeSet({0.25f, 0.5f});
    EXPECT_FALSE(set->isShown());
    set->Show(Note("callback"));
    EXPECT_TRUE(set->isShown());
    EXPECT_TRUE(set->isPlaying());
    test.Step(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(set->activeTweens, 1);
    test.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"shown", "callback"}));
    EXPECT_FALSE(set->isPlaying());
    test.Step(2);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FLOAT_EQ(ScaleOf(parts[1]), 1);
}

// Both tweens stand at 0.25 s when Hide turns them round, so one more step brings both back to 0,
// whatever their durations. The callback given to Show must never run.
TEST_F(TweenSetTest, HideDuringAShowTurnsBackAndReplacesTheCallback) {
    auto* set = MakeSet({0.5f, 1.0f});
    set->Show(Note("show callback"));
    test.Step(1);
    set->Hide(Note("hide callback"));
    EXPECT_FALSE(parts[1]->isForward());
    EXPECT_EQ(parts[1]->time, 0.25f);
    test.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"hidden", "hide callback"}));
    EXPECT_FLOAT_EQ(ScaleOf(parts[1]), 0);
}

// With no tween to wait for, the callback runs inside Show itself and no event is raised; a Hide
// without a callback leaves no trace.
TEST_F(TweenSetTest, ShowOfAnEmptySetCallsBackAtOnceWithoutEvents) {
    auto* set = MakeSet({});
    set->Show(Note("callback"));
    EXPECT_EQ(log, (std::vector<std::string>{"callback"}));
    set->Hide();
    EXPECT_EQ(log.size(), 1u);
}

// ShowImmediate stops the running tween, which completes the pending show with its event and
// callback, and then reports its own completion, so "shown" appears twice.
TEST_F(TweenSetTest, ImmediateStatesApplyTheirValuesAndComplete) {
    auto* set = MakeSet({0.5f});
    set->Show(Note("pending"));
    set->ShowImmediate();
    EXPECT_EQ(log, (std::vector<std::string>{"shown", "pending", "shown"}));  // the stop counted down first
    EXPECT_FLOAT_EQ(ScaleOf(parts[0]), 1);
    EXPECT_FALSE(parts[0]->isPlaying());
    set->HideImmediate();
    EXPECT_FLOAT_EQ(ScaleOf(parts[0]), 0);
    EXPECT_EQ(log.back(), "hidden");
}

TEST_F(TweenSetTest, DisableOnHideSwitchesTheObjectOff) {
    auto* set = MakeSet({0.25f}, false, true);
    EXPECT_FALSE(panel->activeSelf());  // created hidden
    set->Show();
    EXPECT_TRUE(panel->activeSelf());
    test.Step(1);
    set->Hide();
    test.Step(1);
    EXPECT_FALSE(panel->activeSelf());
    // The same must hold when both changes happen without a frame in between.
    set->ShowImmediate();
    set->HideImmediate();
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(TweenSetTest, StartShownAppliesTheEndValuesAtCreation) {
    auto* set = MakeSet({0.5f}, true);
    EXPECT_TRUE(set->isShown());
    EXPECT_FLOAT_EQ(ScaleOf(parts[0]), 1);
}

// Play first jumps to the hidden state, which logs "hidden" and sets the scale to 0, then shows.
// The second round starts from a fully shown set and must give the same log.
TEST_F(TweenSetTest, PlayReplaysTheShowFromTheHiddenState) {
    auto* set = MakeSet({0.5f});
    for (int round = 0; round < 2; ++round) {
        log.clear();
        set->Play();
        EXPECT_FLOAT_EQ(ScaleOf(parts[0]), 0);
        test.Step(2);
        EXPECT_EQ(log, (std::vector<std::string>{"hidden", "shown"}));
    }
}

// A looping tween has no end, so the set must not wait for it: completion comes after the 0.25 s
// tween while the loop is still playing.
TEST_F(TweenSetTest, ToggleAndOtherModesDoNotHoldCompletionBack) {
    auto* set = MakeSet({0.25f, 1.0f});
    parts[1]->mode = TweenMode::Loop;  // the mode is read when the set loads: rebuild
    panel = test->CreateObject("panel2");
    panel->SetActive(false);
    auto* mixed = panel->AddComponent<TweenSet>();
    // Both sets now point at the same child objects; the first one is never shown, so it must not
    // report.
    mixed->tweens = set->tweens;
    mixed->onShowComplete.Add([this] { log.push_back("mixed shown"); });
    panel->SetActive(true);
    log.clear();
    mixed->Toggle();
    test.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"mixed shown"}));
    EXPECT_TRUE(parts[1]->isPlaying());
    mixed->Toggle();
    EXPECT_FALSE(mixed->isShown());
}

// Play on an object that is inactive in the hierarchy only records the request in playNextEnable.
// Frames therefore change nothing until the parent is activated and OnEnabled starts the tween,
// which then needs one step.
TEST_F(TweenSetTest, AShowInsideAnInactiveParentCompletesAfterActivation) {
    SceneObject* outer = test->CreateObject("outer");
    auto* set = MakeSet({0.25f});
    panel->SetParent(outer);
    outer->SetActive(false);
    set->Show(Note("callback"));
    test.Step(2);
    EXPECT_TRUE(log.empty());
    outer->SetActive(true);
    test.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"shown", "callback"}));
}

TEST_F(TweenSetTest, TriggerHonoursItsCooldownInGameTime) {
    SceneObject* target = test->CreateObject("target");
    auto* t = target->AddComponent<TweenScale>();
    t->from = {0, 0, 0};
    // Longer than the last contact at 5.5 s, so the running tween's time is 0 only if Fire has
    // just restarted it.
    t->duration = 10;
    SceneObject* o = test->CreateObject("trigger");
    o->SetActive(false);
    auto* trigger = o->AddComponent<TweenTrigger>();
    trigger->cooldown = 2;
    trigger->tweenTargets.emplace_back(target);
    o->SetActive(true);
    ASSERT_EQ(trigger->tweens.size(), 1u);

    struct Contact {
        double at;
        bool fires;
    } contacts[] = {{1.0, false}, {3.0, true}, {4.0, false}, {5.5, true}};
    // The cooldown of 2 also counts from time 0, so the contact at 1.0 is refused. The one at 3.0
    // fires, 4.0 is 1 s later and refused, 5.5 is 2.5 s later and fires.
    for (const auto& c : contacts) {
        while (platform::Time::time() < c.at) test.Step(1);
        const float before = t->time;
        trigger->Fire();
        EXPECT_EQ(t->time == 0.0f, c.fires) << "at " << c.at << " (time was " << before << ")";
    }
}

// References inside the duplicated panel must be redirected: the copied set has to drive its own
// children, or showing the copy would animate the original. Duration and playOnAwake differ from
// the defaults, so they show that settings were copied too.
TEST_F(TweenSetTest, ACopiedPanelKeepsItsTweensAndTheSetPointsAtTheCopies) {
    RegisterTweenComponents();  // registers the tweens' copiers with their loaders
    TweenSet* set = MakeSet({0.5f, 2});
    SceneObject* copy = ObjectCopier::Duplicate(*panel, nullptr);
    auto* copiedSet = copy->GetComponent<TweenSet>();
    ASSERT_NE(copiedSet, nullptr);
    ASSERT_EQ(copiedSet->tweens.size(), 2u);
    EXPECT_EQ(copiedSet->tweens[1].get(), copy->GetChild(1));
    EXPECT_NE(copiedSet->tweens[1].get(), set->tweens[1].get());
    auto* scale = copy->GetChild(1)->GetComponent<TweenScale>();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->duration, 2);
    EXPECT_FALSE(scale->playOnAwake);
}
