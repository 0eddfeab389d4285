// The screen widgets: the fill bar, the colour group, the aspect-ratio modifier and the message
// popup of "Showcase".
#include "platform/core/engine.h"
#include "screens_support.h"

namespace {

using platform::ui::Image;
using platform::ui::RectTransform;

// Checks four widgets by driving them directly and reading back fill amounts, scales, colours,
// anchors and active flags. The bar tests build a root with two child images and pass explicit
// frame times to Update, so the results follow from those times alone. The popup tests load a
// scene instead and answer the dialog through its button and the back key.
struct WidgetsTest : screens_test::SceneFixture {
    // The bar is handed only the root's rect and has to find both images below it, so this tree
    // must keep the shape the bar looks for.
    platform::SceneObject* MakeBar(Image*& inner, Image*& outer) {
        auto* root = t->CreateObject("Gauge");
        root->AddComponent<RectTransform>();
        auto* in = t->CreateObject("InnerBar", root);
        in->AddComponent<RectTransform>();
        inner = in->AddComponent<Image>();
        auto* out = t->CreateObject("OuterBar", root);
        out->AddComponent<RectTransform>();
        outer = out->AddComponent<Image>();
        return root;
    }
};

TEST_F(WidgetsTest, AFallingBarDropsTheFrontAtOnceAndLetsTheBackTrail) {
    Image *inner = nullptr, *outer = nullptr;
    auto* root = MakeBar(inner, outer);
    FillBar bar(root->GetComponent<RectTransform>(), 0.8f, 1, platform::AnimationCurve::EaseInOut(0, 0, 1, 1));
    EXPECT_EQ(bar.barInner.get(), inner);
    // Settles both images at the starting 0.8, so that the fall to 0.3 begins from a known level.
    bar.SnapUpdate();
    bar.amount = 0.3f;
    bar.Update(1.0f / 60);
    EXPECT_FLOAT_EQ(outer->fillAmount(), 0.3f);
    EXPECT_GT(inner->fillAmount(), 0.3f);
    EXPECT_LT(inner->fillAmount(), 0.8f);
    // Ten seconds of frames: the trailing image has to land on the amount itself and not just come
    // near it.
    for (int i = 0; i < 600; ++i) bar.Update(1.0f / 60);
    EXPECT_FLOAT_EQ(inner->fillAmount(), 0.3f);
    EXPECT_FLOAT_EQ(bar.smoothAmount, 0.3f);
}

TEST_F(WidgetsTest, ABarShrinksOutWithinATenthAndGrowsInOverTwoTenths) {
    Image *inner = nullptr, *outer = nullptr;
    auto* root = MakeBar(inner, outer);
    FillBar bar(root->GetComponent<RectTransform>(), 1, 1, platform::AnimationCurve::EaseInOut(0, 0, 1, 1));
    bar.Appear(true);
    for (int i = 0; i < 12; ++i) bar.Update(1.0f / 60);
    EXPECT_FLOAT_EQ(root->localScale().x, 1.0f);
    bar.Appear(false);
    for (int i = 0; i < 7; ++i) bar.Update(1.0f / 60);  // 0.1 s and a frame of rounding
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(bar.visible);
    bar.Appear(true);
    EXPECT_TRUE(root->activeSelf());  // active at once, growing
    // Half of the 0.2 s has passed, so the scale stands at half; the second 0.1 s completes it.
    bar.Update(0.1f);
    EXPECT_FLOAT_EQ(root->localScale().x, 0.5f);
    bar.Update(0.1f);
    EXPECT_FLOAT_EQ(root->localScale().x, 1.0f);
}

TEST_F(WidgetsTest, TheColourGroupDropsDestroyedGraphicsAndSkipsAnUnchangedColour) {
    auto* root = t->CreateObject("Group");
    auto* group = root->AddComponent<ColorGraphicGroup>();
    std::vector<Image*> images;
    for (int i = 0; i < 5; ++i) {
        auto* o = t->CreateObject("G", root);
        o->AddComponent<RectTransform>();
        images.push_back(o->AddComponent<Image>());
        group->AddGraphic(images.back());
    }
    // Two neighbours are destroyed because a removal loop that skips the element after an erased
    // one would leave the second behind. Only images 0, 3 and 4 may be read from here on.
    t->DestroyImmediate(&images[1]->sceneObject());
    t->DestroyImmediate(&images[2]->sceneObject());
    const platform::Color red(1, 0, 0, 1);
    group->Set(red, false);
    EXPECT_EQ(group->elements.size(), 3u);
    for (int i : {0, 3, 4}) EXPECT_EQ(images[static_cast<std::size_t>(i)]->color(), red);
    // White is painted past the group as a marker: it survives a Set that does nothing and
    // disappears when the second argument forces the colour again.
    images[0]->SetColor(platform::Color::white());
    group->Set(red, false);  // same colour, same list: nothing
    EXPECT_EQ(images[0]->color(), platform::Color::white());
    group->Set(red, true);
    EXPECT_EQ(images[0]->color(), red);
}

TEST_F(WidgetsTest, TheAspectModifierClampsItsRatio) {
    auto* o = t->CreateObject("Fitted");
    auto* rect = o->AddComponent<RectTransform>();
    auto* m = o->AddComponent<AspectRatioTransformModifier>();
    m->toAnchorMin = {0.2f, 0.1f};
    m->toAnchorMax = {0.8f, 0.9f};
    m->Apply(1.5f);
    EXPECT_EQ(rect->anchorMin(), platform::Vector2(0.2f, 0.1f));
    EXPECT_EQ(rect->anchorMax(), platform::Vector2(0.8f, 0.9f));
    // Halfway from 0 to the target 0.2 gives 0.1. The earlier ratio of 1.5 acted as 1 and stopped
    // at the targets.
    m->Apply(0.5f);
    EXPECT_NEAR(rect->anchorMin().x, 0.1f, 1e-6f);
    m->type = AspectRatioTransformModifier::ModifierType::LocalScale;
    m->toLocalScale = {3, 3, 3};
    m->ApplyMax();
    EXPECT_EQ(o->localScale(), platform::Vector3(3, 3, 3));
    platform::Application::info().SetScreenSize(1080, 1920);
    // For 1080 by 1920 the term is 0.5625 - 0.462 = 0.1005, over 0.868 about 0.116, so the factor
    // is about 0.884.
    EXPECT_NEAR(AspectRatioTransformModifier::ScreenShapeFactor(), 1 - (9.0f / 16 - 0.462f) / 0.868f, 1e-5f);
}

struct MessagePopupTest : screens_test::SceneFixture {
    PopupMessage* popup = nullptr;
    void SetUp() override {
        screens_test::SceneFixture::SetUp();
        Load("Showcase");
        popup = t->FindComponent<PopupMessage>(true);
        ASSERT_TRUE(popup);
    }
};

TEST_F(MessagePopupTest, WithoutCancelTheCancelButtonHidesAndConfirmAnswers) {
    int confirmed = 0;
    popup->Show("Head", "Body", [&] { confirmed++; }, nullptr);
    EXPECT_TRUE(popup->sceneObject().activeSelf());
    EXPECT_FALSE(popup->cancelObj->activeSelf());
    EXPECT_EQ(popup->headerText->text(), "Head");
    EXPECT_EQ(popup->messageText->text(), "Body");
    Tap(popup, "Dialog/Buttons/Confirm");
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(popup->sceneObject().activeSelf());

    int cancelled = 0;
    popup->Show("Head", "Body", [&] { confirmed++; }, [&] { cancelled++; });
    EXPECT_TRUE(popup->cancelObj->activeSelf());
    PressBack();  // dismissal result 0 cancels
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(confirmed, 1);
}

TEST_F(MessagePopupTest, APopupShownDuringTheFrameIgnoresThatFramesBackKey) {
    int cancelled = 0;
    // The popup opens inside the frame whose key is down. If that key also closed it, cancelled
    // would be 1, the hook would not show it again and the first check below would fail. The hook
    // refers to local variables, so it is removed before the test ends.
    auto hook = t->AddStageHook(platform::Stage::Input, [&] {
        if (!popup->sceneObject().activeSelf() && cancelled == 0) popup->Show("H", "M", [] {}, [&] { cancelled++; });
    });
    PressBack();
    t->RemoveStageHook(hook);
    EXPECT_TRUE(popup->sceneObject().activeSelf());
    PressBack();
    EXPECT_FALSE(popup->sceneObject().activeSelf());
    EXPECT_EQ(cancelled, 1);
}

}  // namespace
