// Shared fixtures of the screen tests: the packaged assets and game components stepped at 60
// frames a second, a scene loaded (or "Main" with its rocket on the pad), and helpers to press
// the back key and the scene's buttons.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/quibix_extensions.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/run_loop_support.h"
#include "screens/fader.h"
#include "screens/game_screens.h"
#include "screens/tab_bar.h"
#include "ui_toolkit/popup_dialog.h"

namespace screens_test {

template <typename Base>
struct ScreenHelpers : Base {
    void TearDown() override {
        PopupDialog::numberOfActivePopups = 0;
        Base::TearDown();
    }
    // Loads a scene of the build list and steps into its first frames.
    void Load(const char* scene) {
        ASSERT_TRUE(platform::SceneManager::Current().LoadScene(scene));
        this->t.Step(2);
    }
    // The back key goes down for one frame.
    void PressBack() {
        platform::Input::service().Feed(platform::InputEvent::KeyDown(platform::KeyCode::Escape));
        this->t.Step(1);
        platform::Input::service().Feed(platform::InputEvent::KeyUp(platform::KeyCode::Escape));
    }
    template <typename T>
    T* Find(platform::Component* root, const std::string& path) {
        auto* c = QuibixExtensions::Get<T>(root, path);
        EXPECT_TRUE(c) << path;
        return c;
    }
    void Tap(platform::Component* root, const std::string& path) {
        if (auto* b = Find<platform::ui::Button>(root, path)) b->Press();
    }
};

using SceneFixture = ScreenHelpers<run_test::RunLoopFixture>;
using MainFixture = ScreenHelpers<run_test::MainSceneFixture>;

}  // namespace screens_test
