/*
 * Builds one tween kind at a time on a test object, sets a curve position by hand and compares the
 * property it drives with a value worked out from its start and end settings. Most checks go
 * through SetProgress, which evaluates the curve and applies the result at once, with no clock,
 * events or driver involved. Two tests call Play instead: one to see which driver list takes the
 * tween, one to let frames pass with no target present.
 */
#include "platform/physics/physics_body.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "tween_test_support.h"

using platform::Color;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using platform::ui::RectTransform;

namespace {

// A kind on an inactive object with `setup` run before activation; played off (no play on
// awake), so tests drive it with SetProgress.
template <typename T, typename Setup>
T* MakeKind(platform::testing::TestEngine& test, Setup setup) {
    SceneObject* o = test->CreateObject("kind");
    // The object has to be inactive before the component is added. Activation runs OnEnabled and
    // through it Init, which looks up the target and applies the start value, so the components
    // and settings from setup must be there first.
    o->SetActive(false);
    auto* t = o->AddComponent<T>();
    t->playOnAwake = false;
    setup(*o, *t);
    o->SetActive(true);
    return t;
}

}  // namespace

class TweenKinds : public TweenFixture {};

// The interpolated value is multiplied by ten before it reaches the renderer: from 2 to 10, half
// way is 6, so the weight is 60. Shape 0 must stay at 0, which shows that blendShapeIndex picks
// the shape.
TEST_F(TweenKinds, BlendShapeDrivesTheRenderersWeightTenfold) {
    platform::SkinnedMeshRenderer* renderer = nullptr;
    auto* t = MakeKind<TweenBlendShape>(test, [&](SceneObject& o, TweenBlendShape& b) {
        renderer = o.AddComponent<platform::SkinnedMeshRenderer>();
        renderer->sharedMesh = std::make_shared<platform::Mesh>();
        renderer->sharedMesh->vertices = {{0, 0, 0}, {1, 0, 0}};
        renderer->sharedMesh->AddBlendShape("A", {{0, 0, 0}, {0, 0, 0}});
        renderer->sharedMesh->AddBlendShape("B", {{0, 1, 0}, {0, 1, 0}});
        b.blendShape = renderer;
        b.blendShapeIndex = 1;
        b.from = 2;
        b.to = 10;
    });
    t->SetProgress(0);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 20);
    t->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 60);
    t->SetProgress(1);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 100);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(0), 0);
}

// With toIsOffset the end is counted from the start, so the tween runs from 10 to 10 + 100 = 110
// and passes 60 half way.
TEST_F(TweenKinds, PositionOnAUIElementHonoursTheOffsetFlags) {
    RectTransform* rect = nullptr;
    auto* t = MakeKind<TweenPosition>(test, [&](SceneObject& o, TweenPosition& p) {
        rect = o.AddComponent<RectTransform>();
        p.from = {10, 0, 0};
        p.to = {100, 0, 0};
        p.toIsOffset = true;
    });
    t->SetProgress(0);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 10);
    t->SetProgress(1);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 110);
    t->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 60);

    // Flags are changed after initialisation here, so the kind has to read them when it applies a
    // value and not keep end points computed earlier.
    t->fromIsOffset = true;  // both offsets: start and end coincide
    t->SetProgress(0);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 110);
    t->SetProgress(1);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 110);
}

// Both ends have z 5, so z must be exactly 5 at half way, while y goes through the rect's anchored
// position and reaches 20, half of 40.
TEST_F(TweenKinds, PositionWritesZOnlyWhenItDiffers) {
    auto* t = MakeKind<TweenPosition>(test, [&](SceneObject& o, TweenPosition& p) {
        o.AddComponent<RectTransform>();
        p.from = {0, 0, 5};
        p.to = {20, 40, 5};
    });
    t->SetProgress(0.5f);
    EXPECT_EQ(t->sceneObject().localPosition().z, 5.0f);
    EXPECT_FLOAT_EQ(static_cast<RectTransform*>(t->rectForm.get())->anchoredPosition().y, 20);
}

// The parent sits at x = 100, so a tween that wrote world coordinates would leave a local x other
// than 0. A quarter of the way to y = 8 gives 2.
TEST_F(TweenKinds, PositionWithoutRectOrBodyMovesTheLocalPosition) {
    SceneObject* parent = test->CreateObject("parent");
    parent->SetLocalPosition({100, 0, 0});
    auto* t = MakeKind<TweenPosition>(test, [&](SceneObject& o, TweenPosition& p) {
        o.SetParent(parent, false);
        p.to = {0, 8, 0};
    });
    t->SetProgress(0.25f);
    EXPECT_EQ(t->sceneObject().localPosition(), Vector3(0, 2, 0));
    EXPECT_EQ(t->updateType, BaseTween::UpdateType::Frame);
}

// The position kind switches updateType when it finds a physics body during initialisation; the
// scale kind leaves the default although a body is present.
TEST_F(TweenKinds, ABodyMovesTheTweenIntoThePhysicsStepButNotAScale) {
    auto* position = MakeKind<TweenPosition>(test, [](SceneObject& o, TweenPosition& p) {
        auto* body = o.AddComponent<platform::PhysicsBody>();
        body->SetIsKinematic(true);
        p.to = {0, 4, 0};
    });
    auto* scale = MakeKind<TweenScale>(test, [](SceneObject& o, TweenScale&) { o.AddComponent<platform::PhysicsBody>(); });
    EXPECT_EQ(position->updateType, BaseTween::UpdateType::PhysicsStep);
    EXPECT_EQ(scale->updateType, BaseTween::UpdateType::Frame);

    position->Play();
    auto* driver = TweenManager::instance();
    ASSERT_NE(driver, nullptr);
    // Slot 3 is the integer value of UpdateType::PhysicsStep. The tween is the only one played in
    // this test, so its node is expected at the head of that list.
    EXPECT_EQ(driver->startNodes.at(3)->tween.get(), position);
}

TEST_F(TweenKinds, ColorExtrapolatesWithTheCurveWhilePivotClamps) {
    // The curve ends at 1.25 instead of 1, which tells kinds that extrapolate apart from kinds
    // that clamp.
    const platform::AnimationCurve overshoot = platform::AnimationCurve::Linear(0, 0, 1, 1.25f);
    platform::ui::Image* image = nullptr;
    auto* color = MakeKind<TweenColor>(test, [&](SceneObject& o, TweenColor& c) {
        image = o.AddComponent<platform::ui::Image>();
        c.from = Color(0, 0, 0, 1);
        c.to = Color(0.5f, 1, 0, 1);
        c.curve = overshoot;
    });
    color->SetProgress(1);
    // Red is 0.5 * 1.25 = 0.625, and green becomes 1.25, so neither the curve value nor the
    // channel is limited to 1.
    EXPECT_FLOAT_EQ(image->color().r, 0.625f);
    EXPECT_FLOAT_EQ(image->color().g, 1.25f);

    RectTransform* rect = nullptr;
    auto* pivot = MakeKind<TweenUIPivot>(test, [&](SceneObject& o, TweenUIPivot& p) {
        rect = o.AddComponent<RectTransform>();
        p.fromPivot = {0, 0};
        p.toPivot = {1, 0.5f};
        p.curve = overshoot;
    });
    pivot->SetProgress(1);
    // Unclamped, the pivot would be (1.25, 0.625); the curve value is cut to 1 and the pivot stops
    // at its end setting.
    EXPECT_EQ(rect->pivot(), Vector2(1, 0.5f));
}

// The object has a sprite renderer but no UI graphic: graphic stays empty and the sprite must
// still be written. Alpha goes from 0 to the default end colour's 1, hence 0.5.
TEST_F(TweenKinds, ColorSetsEverySpriteRendererAndGraphicItFinds) {
    platform::SpriteRenderer* sprite = nullptr;
    auto* color = MakeKind<TweenColor>(test, [&](SceneObject& o, TweenColor& c) {
        sprite = o.AddComponent<platform::SpriteRenderer>();
        c.from = Color(1, 1, 1, 0);
    });
    color->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    EXPECT_FALSE(color->graphic);
}

// Priority runs from 1 to 3 and drops its fraction: 0.49 gives 1.98 and so 1, 0.99 gives 2.98 and
// so 2. Rounding would give 2 and 3.
TEST_F(TweenKinds, LayoutPriorityIsTruncated) {
    platform::ui::LayoutElement* layout = nullptr;
    auto* t = MakeKind<TweenLayoutElement>(test, [&](SceneObject& o, TweenLayoutElement& l) {
        layout = o.AddComponent<platform::ui::LayoutElement>();
        l.layoutPriorityFrom = 1;
        l.layoutPriorityTo = 3;
        l.preferredSizeTo = {99, 199};
    });
    const struct {
        float v;
        int priority;
    } cases[] = {{0, 1}, {0.25f, 1}, {0.49f, 1}, {0.5f, 2}, {0.99f, 2}, {1, 3}};
    for (const auto& c : cases) {
        t->SetProgress(c.v);
        EXPECT_EQ(layout->priority, c.priority) << "v = " << c.v;
    }
    // The last case left the tween at 1, so the width is the x of preferredSizeTo. Setup gives no
    // minimum size, and the minimum width must read -1.
    EXPECT_FLOAT_EQ(layout->preferredWidthValue, 99);
    EXPECT_FLOAT_EQ(layout->minWidthValue, -1);
}

// Properties that setup leaves out rely on the kinds' defaults, such as an end alpha and fill of 1
// and a minimum anchor starting at zero.
TEST_F(TweenKinds, SimplePropertiesFollowTheCurveValue) {
    platform::ui::CanvasGroup* group = nullptr;
    auto* alpha = MakeKind<TweenGroupAlpha>(test, [&](SceneObject& o, TweenGroupAlpha& a) {
        group = o.AddComponent<platform::ui::CanvasGroup>();
        a.from = 0;
    });
    platform::ui::Image* image = nullptr;
    auto* fill = MakeKind<TweenImageFill>(test, [&](SceneObject& o, TweenImageFill& f) {
        image = o.AddComponent<platform::ui::Image>();
        f.from = 0;
    });
    RectTransform* sized = nullptr;
    auto* size = MakeKind<TweenSizeDelta>(test, [&](SceneObject& o, TweenSizeDelta& s) {
        sized = o.AddComponent<RectTransform>();
        s.from = {0, 0};
        s.to = {100, 40};
    });
    RectTransform* anchored = nullptr;
    auto* anchors = MakeKind<TweenAnchors>(test, [&](SceneObject& o, TweenAnchors& a) {
        anchored = o.AddComponent<RectTransform>();
        a.toMin = {0.5f, 0};
        a.fromMax = {1, 1};
        a.toMax = {1, 0.5f};
    });
    auto* rotation = MakeKind<TweenRotation>(test, [](SceneObject&, TweenRotation& r) { r.to = {0, 0, 90}; });

    // The list type is spelled out because the five pointers have different types and need a
    // common base for the loop.
    for (BaseTween* t : std::initializer_list<BaseTween*>{alpha, fill, size, anchors, rotation}) t->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
    EXPECT_EQ(sized->sizeDelta(), Vector2(50, 20));
    EXPECT_EQ(anchored->anchorMin(), Vector2(0.25f, 0));
    // Only y changes between the maximum anchors, from 1 to 0.5, so half way is 0.75.
    EXPECT_EQ(anchored->anchorMax(), Vector2(1, 0.75f));
    EXPECT_NEAR(rotation->sceneObject().localEulerAngles().z, 45, 1e-3);
}

// No play and no SetProgress happens here. Init ends with UpdateTime(0), which applies the curve
// at time 0, so activation alone must put 0.25 into the group.
TEST_F(TweenKinds, KindsShowTheirStartValueAtInitialisation) {
    platform::ui::CanvasGroup* group = nullptr;
    MakeKind<TweenGroupAlpha>(test, [&](SceneObject& o, TweenGroupAlpha& a) {
        group = o.AddComponent<platform::ui::CanvasGroup>();
        a.from = 0.25f;
    });
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
}

// There is no CanvasGroup on the object, so the kind must get through every applied value with an
// empty group. Five frames of 0.25 s make 1.25 s, past the default duration of 1, so the tween
// also has to end normally.
TEST_F(TweenKinds, AMissingRequiredTargetIsSkipped) {
    auto* alpha = MakeKind<TweenGroupAlpha>(test, [](SceneObject&, TweenGroupAlpha&) {});
    alpha->Play();
    test.Step(5);
    EXPECT_FALSE(alpha->isPlaying());
    EXPECT_FALSE(alpha->group);
}
