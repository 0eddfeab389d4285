// A test engine with an 800 x 600 screen and one canvas, and a helper that adds a UI graphic on a
// rect of its own below that canvas.
#pragma once

#include <gtest/gtest.h>

#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

struct CanvasFixture : ::testing::Test {
    platform::testing::TestEngine t;
    platform::SceneObject* canvasObject = nullptr;

    void SetUp() override {
        t->Service<platform::AppInfo>().SetScreenSize(800, 600);
        canvasObject = t->CreateObject("Canvas");
        canvasObject->AddComponent<platform::ui::Canvas>();
    }

    template <typename G>
    G* MakeGraphic(const char* name, platform::Vector2 size, platform::Vector2 pivot = {0.5f, 0.5f}) {
        platform::SceneObject* o = t->CreateObject(name, canvasObject);
        auto* rt = o->AddComponent<platform::ui::RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetPivot(pivot);
        return o->AddComponent<G>();
    }
};
