// Shared fixture for the tween tests: a test engine with a dyadic frame time, so times add up
// exactly, and a counter of a tween's events.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/testing/test_engine.h"
#include "ui_toolkit/tween_manager.h"
#include "ui_toolkit/tweens.h"

struct TweenEvents {
    int start = 0, stop = 0, begin = 0, end = 0;

    void Watch(BaseTween& t) {
        t.onTweenStart.Add([this] { ++start; });
        t.onTweenStop.Add([this] { ++stop; });
        t.onBegin.Add([this] { ++begin; });
        t.onEnd.Add([this] { ++end; });
    }
};

class TweenFixture : public ::testing::Test {
protected:
    TweenFixture() : test(0.25) {}

    // An inactive object with a component of kind T; activate it to run the hooks.
    template <typename T>
    T* MakeInactive(const char* name = "tweened", platform::SceneObject* parent = nullptr) {
        platform::SceneObject* o = test->CreateObject(name, parent);
        o->SetActive(false);
        return o->AddComponent<T>();
    }

    // A scale tween 0 to 1 (scale.x reads the curve value), activated so it plays at once.
    TweenScale* MakeScale(float duration = 1, TweenMode mode = TweenMode::Once, bool activate = true) {
        auto* t = MakeInactive<TweenScale>();
        t->from = {0, 0, 0};
        t->to = {1, 1, 1};
        t->duration = duration;
        t->mode = mode;
        events.Watch(*t);
        if (activate) t->sceneObject().SetActive(true);
        return t;
    }

    static float ScaleOf(const BaseTween* t) { return t->sceneObject().localScale().x; }

    platform::testing::TestEngine test;
    TweenEvents events;
};
