// The switcher: registration by type, one open screen, reopening, closing all, the aspect ratio,
// and the back key that acts once per press.
#include "platform/resources/component_registry.h"
#include "screens_support.h"

namespace {

// Runs the screen switcher against a small tree written as JSON and, for the back key, against the
// main scene. The fixture registers its own screen types and instantiates the tree, which leaves
// the default screen open; the tests then open and close screens by type through the static calls
// of UIScreenManager and read the result from active flags and hook counts. The aspect ratio is a
// plain function and needs no scene. The back key tests feed key events and step frames, because a
// press is read while a frame runs.
struct ProbeScreen : UIScreen {
    int enables = 0, disables = 0;
    void OnEnabled() override { enables++; }
    void OnDisabled() override { disables++; }
};
struct OtherProbe : UIScreen {};

struct SwitcherTest : screens_test::SceneFixture {
    platform::SceneObject* root = nullptr;
    void SetUp() override {
        screens_test::SceneFixture::SetUp();
        // The tree below names its components by these strings, so both types are registered
        // before it is instantiated.
        platform::ComponentRegistry::Register<ProbeScreen>("ProbeScreen");
        platform::ComponentRegistry::Register<OtherProbe>("OtherProbe");
        auto tmpl = platform::Template::Parse(R"json({"name": "UI", "components": [
              {"type": "UIScreenManager", "defaultOpenScreen": "B"}],
            "children": [
              {"name": "A", "components": [{"type": "ProbeScreen"}]},
              {"name": "B", "components": [{"type": "OtherProbe"}]},
              {"name": "Twin", "components": [{"type": "CostumeScreen"}]},
              {"name": "Twin (1)", "components": [{"type": "CostumeScreen"}]}]})json",
                                              "switcher", "UI");
        ASSERT_TRUE(tmpl);
        root = platform::Instantiate(t.engine(), *tmpl);
        ASSERT_TRUE(root);
    }
    platform::SceneObject* Child(const char* name) { return root->Find(name); }
};

TEST_F(SwitcherTest, RegistersEveryScreenByTypeAndOpensTheDefault) {
    EXPECT_TRUE(UIScreenManager::IsOnScreen<OtherProbe>());
    EXPECT_TRUE(Child("B")->activeSelf());
    EXPECT_FALSE(Child("A")->activeSelf());
    // Two of a type: the one found last is registered; both start closed.
    EXPECT_EQ(UIScreenManager::Get<CostumeScreen>(), Child("Twin (1)")->GetComponent<CostumeScreen>());
    EXPECT_FALSE(Child("Twin")->activeSelf());
    EXPECT_FALSE(Child("Twin (1)")->activeSelf());

    UIScreenManager::Open<ProbeScreen>();
    EXPECT_TRUE(Child("A")->activeSelf());
    EXPECT_FALSE(Child("B")->activeSelf());
    EXPECT_TRUE(UIScreenManager::IsOnScreen<ProbeScreen>());
    EXPECT_FALSE(UIScreenManager::IsOnScreen<OtherProbe>());
}

TEST_F(SwitcherTest, ReopeningTheOpenScreenRunsItsHooksAndReportsASecondView) {
    UIScreenManager::Open<ProbeScreen>();
    auto* probe = UIScreenManager::Get<ProbeScreen>();
    ASSERT_TRUE(probe);
    // The counts are taken after the first opening, because building the tree and opening the
    // screen may already have run the hooks. Only the one extra call of each hook caused by the
    // second opening is compared.
    const int enables = probe->enables, disables = probe->disables;
    EXPECT_EQ(probe->openCount, 1);
    UIScreenManager::Open<ProbeScreen>();
    EXPECT_EQ(probe->enables, enables + 1);
    EXPECT_EQ(probe->disables, disables + 1);
    EXPECT_EQ(probe->openCount, 2);
    EXPECT_TRUE(probe->sceneObject().activeSelf());
}

TEST_F(SwitcherTest, CloseAllLeavesNoScreenAndAnUnregisteredTypeOpensNothing) {
    UIScreenManager::CloseAll();
    EXPECT_EQ(UIScreenManager::currentScreen(), nullptr);
    EXPECT_FALSE(Child("B")->activeSelf());
    UIScreenManager::Open<ProbeScreen>();
    EXPECT_TRUE(UIScreenManager::IsOnScreen<ProbeScreen>());
    // No screen of this type in the hierarchy: the open screen stays.
    UIScreenManager::Open<MenuScreen>();
    EXPECT_TRUE(UIScreenManager::IsOnScreen<ProbeScreen>());
}

// Exact ratios are reduced: 1080 by 2340, both over 180, is 6:13. Others take a nearby simpler
// fraction: 750 by 1334 reduces only to 375:667, about 0.5622, and is expected as 9:16, which is
// 0.5625.
TEST(ScreenAspectRatio, SmallWholeNumbers) {
    struct Case {
        float w, h, x, y;
    } cases[] = {{1080, 1920, 9, 16}, {1920, 1080, 16, 9}, {1080, 2340, 6, 13}, {750, 1334, 9, 16},
                 {1536, 2048, 3, 4},  {1170, 2532, 61, 132}};
    for (const auto& c : cases) {
        const auto [x, y] = UIScreenManager::AspectRatioOf(c.w, c.h);
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h;
    }
}

struct BackKeyTest : screens_test::MainFixture {};

TEST_F(BackKeyTest, OnePressPausesTheRunAndASecondResumesIt) {
    Launch();
    ASSERT_TRUE(UIScreenManager::IsOnScreen<GameScreen>());
    PressBack();
    // The pause screen opened during the frame does not read that frame's key.
    EXPECT_TRUE(UIScreenManager::IsOnScreen<PauseScreen>());
    EXPECT_EQ(platform::Time::timeScale(), 0.0);
    // PressBack feeds the release after its own frame, so these frames let it be read before the
    // next press. The pause screen must stay open through them, or one press would have acted
    // twice.
    t.Step(3);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<PauseScreen>());
    PressBack();
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameScreen>());
    EXPECT_EQ(platform::Time::timeScale(), 1.0);
}

TEST_F(BackKeyTest, AScreenOpenedThisFrameIgnoresTheKeyOfTheFrame) {
    Launch();
    // Fed by hand and not through PressBack, so no release follows and the key is still down when
    // the game screen is opened below.
    platform::Input::service().Feed(platform::InputEvent::KeyDown(platform::KeyCode::Escape));
    t.Step(1);  // the in-run display opens the pause screen
    ASSERT_TRUE(UIScreenManager::IsOnScreen<PauseScreen>());
    UIScreenManager::Open<GameScreen>();
    // Still the same frame's key for a screen opened after the frame: only a new press counts.
    EXPECT_FALSE(UIScreenManager::BackKeyPressed(UIScreenManager::Get<GameScreen>()));
}

}  // namespace

namespace {

TEST_F(BackKeyTest, APortraitPhoneGivesTheCanvasSevenTwentyByTwelveEighty) {
    platform::Application::info().SetScreenSize(1080, 1920);
    // Frames must run for the new screen size to reach the canvas. Both sides are then divided by
    // 1.5: 1080 becomes 720 and 1920 becomes 1280.
    t.Step(2);
    auto* canvas = QuibixExtensions::Get<platform::ui::RectTransform>(UIScreenManager::instance.get());
    ASSERT_TRUE(canvas);
    EXPECT_FLOAT_EQ(canvas->size().x, 720);
    EXPECT_FLOAT_EQ(canvas->size().y, 1280);
}

}  // namespace
