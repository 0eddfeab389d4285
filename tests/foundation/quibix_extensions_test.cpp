/*
 * Exercises the scene-facing helpers of QuibixExtensions: path lookup, child lists, filling
 * widgets with content, scrolling, bounds, layers and timed waits. Most tests share a small tree,
 * Screen/Buttons/Home, and add their own branches to it. Lookups are checked for what they return
 * as well as for what they must leave untouched, and failed ones for how much they log. The last
 * test uses its own engine with a fixed 0.2 second step, so that progress values can be worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/quibix_extensions.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/physics/layers.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

using platform::LogCapture;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using platform::testing::TestEngine;
namespace ui = platform::ui;

namespace {

// Has no behaviour, so a lookup can find it by type alone.
class Marker : public platform::Component {};
// Adds nothing to Image; it exists to show that a derived type is not treated as its base when
// content is set.
class FancyImage : public ui::Image {};

// Home alone carries a Marker, which lets a lookup from root or Buttons show whether it strays to
// a descendant. The raw pointers refer to objects in the scene of t and are valid only while that
// engine lives.
struct QuibixExtensionsScene : ::testing::Test {
    TestEngine t;
    SceneObject* root = nullptr;
    SceneObject* buttons = nullptr;
    SceneObject* home = nullptr;
    void SetUp() override {
        root = t->CreateObject("Screen");
        buttons = t->CreateObject("Buttons", root);
        home = t->CreateObject("Home", buttons);
        home->AddComponent<Marker>();
    }
    std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
        std::vector<std::string> out;
        for (auto* o : objects) out.push_back(o->name());
        return out;
    }
};

}  // namespace

TEST_F(QuibixExtensionsScene, GetFollowsAPathAndNeverAddsAComponent) {
    EXPECT_EQ(QuibixExtensions::Get<Marker>(root, "Buttons/Home"), home->GetComponent<Marker>());
    EXPECT_EQ(QuibixExtensions::Get<SceneObject>(root, "Buttons/Home"), home);
    EXPECT_EQ(QuibixExtensions::Get<Marker>(root), nullptr);               // no path: the root's own
    EXPECT_EQ(QuibixExtensions::Get<Marker>(root, "Buttons"), nullptr);    // child without the type
    // Starting from a component searches the object that owns it, so a component can find itself
    // or a sibling.
    EXPECT_EQ(QuibixExtensions::Get<Marker>(home->GetComponent<Marker>()), home->GetComponent<Marker>());
    // Both objects were searched for a missing type above; still having no components proves that
    // a failed lookup did not create one.
    EXPECT_EQ(root->components().size(), 0u);
    EXPECT_EQ(buttons->components().size(), 0u);
}

TEST_F(QuibixExtensionsScene, AMissingPathAnswersNoneWithOneLogLine) {
    LogCapture log;
    EXPECT_EQ(QuibixExtensions::Get<Marker>(root, "Buttons/Away"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("\"Screen\" has no child at \"Buttons/Away\""));
    log.Clear();
    // The cast gives the null a type, so the call resolves as a lookup from a scene object. A null
    // start counts as a miss: no result and one log line.
    EXPECT_EQ(QuibixExtensions::Get<Marker>(static_cast<SceneObject*>(nullptr), "Buttons"), nullptr);
    EXPECT_TRUE(QuibixExtensions::GetChildren<SceneObject>(root, std::string_view("Nowhere"), true).empty());
    // One line comes from the null start and one from the missing path, since the log was cleared
    // before them.
    EXPECT_EQ(log.lines().size(), 2u);
    // The frame goes on.
    t.Step();
}

TEST_F(QuibixExtensionsScene, ChildListsKeepOrderAndActiveFlags) {
    SceneObject* list = t->CreateObject("List", root);
    for (const char* name : {"a", "b", "c"}) t->CreateObject(name, list);
    list->GetChild(1)->SetActive(false);
    // The new object is active itself but sits under the inactive b, which separates an object's
    // own flag from its state in the hierarchy.
    t->CreateObject("deep", list->GetChild(1));

    EXPECT_EQ(Names(QuibixExtensions::GetChildren(list, false)), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Names(QuibixExtensions::GetChildren(list, true)), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(QuibixExtensions::GetSelfActiveChildCount(list), 2);
    EXPECT_EQ(QuibixExtensions::GetFirstActiveChild(list)->name(), "a");
    // All descendants, depth first, without the start itself.
    EXPECT_EQ(Names(QuibixExtensions::GetChildren<SceneObject>(root, std::string_view("List"), true)),
              (std::vector<std::string>{"a", "b", "deep", "c"}));
    // With inactive objects left out, deep disappears together with b, although its own flag is
    // still on.
    EXPECT_EQ(Names(QuibixExtensions::GetChildren<SceneObject>(list, std::nullopt, false)),
              (std::vector<std::string>{"a", "c"}));

    QuibixExtensions::EnableOnlyChild(list, 2);
    EXPECT_EQ(Names(QuibixExtensions::GetChildren(list, false)), (std::vector<std::string>{"c"}));
    QuibixExtensions::EnableOnlyChild(list, std::string_view("b"));
    EXPECT_EQ(Names(QuibixExtensions::GetChildren(list, false)), (std::vector<std::string>{"b"}));
    // No child has index -1, so every child is switched off instead of the call being ignored.
    QuibixExtensions::EnableOnlyChild(list, -1);
    EXPECT_EQ(QuibixExtensions::GetSelfActiveChildCount(list), 0);
    // The number is a count, not a last index: 2 enables a and b, and 0 enables nothing.
    QuibixExtensions::EnableUpToChild(list, 2);
    EXPECT_EQ(Names(QuibixExtensions::GetChildren(list, false)), (std::vector<std::string>{"a", "b"}));
    QuibixExtensions::EnableUpToChild(list, 0);
    EXPECT_EQ(QuibixExtensions::GetSelfActiveChildCount(list), 0);
}

// A RectTransform search excludes the start, so three transforms give two results, parent before
// child. A Marker search includes it, so root and Home give two.
TEST_F(QuibixExtensionsScene, GetChildrenOfRectTransformsLeavesOutTheStart) {
    root->AddComponent<ui::RectTransform>();
    buttons->AddComponent<ui::RectTransform>();
    home->AddComponent<ui::RectTransform>();
    auto rects = QuibixExtensions::GetChildren<ui::RectTransform>(root, std::nullopt, false);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0]->owner(), buttons);
    EXPECT_EQ(rects[1]->owner(), home);
    // Other component types keep the start's own.
    root->AddComponent<Marker>();
    EXPECT_EQ(QuibixExtensions::GetChildren<Marker>(root, std::nullopt, false).size(), 2u);
}

// Content arrives as std::any, and the widget's exact type decides how it is read. Content of the
// wrong type has a different effect per widget: an image loses its sprite, a text becomes empty,
// and a button keeps its listeners.
TEST_F(QuibixExtensionsScene, FillTableAppliesByExactType) {
    auto* button = t->CreateObject("Button", root)->AddComponent<ui::Button>();
    int clicks = 0;
    std::function<void()> click = [&clicks] { clicks++; };
    QuibixExtensions::Set(button, click);
    QuibixExtensions::Set(button, click);
    button->Press();
    EXPECT_EQ(clicks, 2);  // each Set adds a listener

    auto* toggle = t->CreateObject("Toggle", root)->AddComponent<ui::Toggle>();
    bool seen = false;
    // The any must hold exactly std::function<void(bool)>; a bare lambda inside it would be a
    // different type and could not be cast back.
    QuibixExtensions::Set(toggle, std::any(std::function<void(bool)>([&seen](bool on) { seen = on; })));
    toggle->SetIsOn(true);
    EXPECT_TRUE(seen);

    auto sprite = platform::Sprite::Create(std::make_shared<platform::Texture2D>(4, 4));
    auto* image = t->CreateObject("Image", root)->AddComponent<ui::Image>();
    QuibixExtensions::Set(image, std::any(sprite));
    EXPECT_EQ(image->sprite(), sprite);
    QuibixExtensions::Set(image, std::any(42));  // other content clears it
    EXPECT_EQ(image->sprite(), nullptr);

    auto* fancy = t->CreateObject("Fancy", root)->AddComponent<FancyImage>();
    QuibixExtensions::Set(fancy, std::any(sprite));  // a subclass has no entry
    // The sprite is valid content for an Image, so staying null shows that the lookup does not
    // fall back to the base class.
    EXPECT_EQ(fancy->sprite(), nullptr);

    auto* text = t->CreateObject("Text", root)->AddComponent<ui::Text>();
    QuibixExtensions::Set(text, std::any(std::string("Go")));
    EXPECT_EQ(text->text(), "Go");
    QuibixExtensions::Set(text, std::any(sprite));
    EXPECT_EQ(text->text(), "");

    // A button given the wrong content is left alone, with a log line.
    LogCapture log;
    QuibixExtensions::Set(static_cast<platform::Component*>(button), std::any(std::string("oops")));
    // The two listeners are the ones added at the start of the test; the failed call neither
    // removed nor added one.
    EXPECT_EQ(button->onClick.GetListenerCount(), 2);
    EXPECT_EQ(log.lines().size(), 1u);

    // SetActiveContent with none hides the object and keeps what it showed.
    QuibixExtensions::Set(text, std::any(std::string("Keep")));
    // An empty any means hide here, unlike Set, where unsuitable content clears the text. Later
    // content must therefore also switch the object on again.
    QuibixExtensions::SetActiveContent(text, std::any());
    EXPECT_FALSE(text->sceneObject().activeSelf());
    EXPECT_EQ(text->text(), "Keep");
    QuibixExtensions::SetActiveContent(text, std::any(std::string("Back")));
    EXPECT_TRUE(text->sceneObject().activeSelf());
    EXPECT_EQ(text->text(), "Back");
}

// Content 300 high in a view 100 high leaves 200 to scroll, or 100 each way from the middle, which
// is the clamp range. An item at 80 gives -25 - 80 = -105, while one at 1000 is held at -25 - 100
// = -125.
TEST_F(QuibixExtensionsScene, VerticalScrollCentresOnlyY) {
    SceneObject* view = t->CreateObject("ScrollView", root);
    auto* viewRect = view->AddComponent<ui::RectTransform>();
    viewRect->SetSizeDelta({100, 100});
    auto* scroll = view->AddComponent<ui::ScrollRect>();
    SceneObject* contentObject = t->CreateObject("Content", view);
    auto* content = contentObject->AddComponent<ui::RectTransform>();
    content->SetSizeDelta({100, 300});
    contentObject->SetLocalPosition({5, 0, 0});
    scroll->content = content;
    // With horizontal scrolling off, the content's x of 5 must survive both the computed target
    // and the actual move.
    scroll->horizontal = false;
    SceneObject* item = t->CreateObject("Item", contentObject);
    item->SetLocalPosition({0, 80, 0});

    Vector2 target = QuibixExtensions::GetContentScrollPositionTarget(scroll, {5, 80});
    EXPECT_FLOAT_EQ(target.x, 5);             // not scrolled horizontally: kept
    EXPECT_FLOAT_EQ(target.y, -25 - 80);      // V.y / 2 + clamp(-80, -100, 100)
    QuibixExtensions::CenterOnElement(scroll, item);
    EXPECT_EQ(contentObject->localPosition(), Vector3(5, -105, 0));
    // Far beyond the content the clamp holds it at the edge.
    EXPECT_FLOAT_EQ(QuibixExtensions::GetContentScrollPositionTarget(scroll, {0, 1000}).y, -25 - 100);
}

TEST_F(QuibixExtensionsScene, RendererBoundsLeaveOutParticleSystems) {
    SceneObject* fx = t->CreateObject("Sparks", root);
    fx->AddComponent<platform::ParticleSystem>();
    fx->AddComponent<platform::ParticleSystemRenderer>();
    // The particle renderer is the only renderer so far, so leaving it out yields default bounds
    // rather than an area around the effect.
    EXPECT_EQ(QuibixExtensions::GetRendererBounds(root), platform::Bounds());

    auto mesh = std::make_shared<platform::Mesh>();
    mesh->vertices = {{-1, -1, -1}, {1, 1, 1}};
    mesh->RecalculateBounds();
    // The mesh spans -1 to 1 on each axis. Placed at x = 0 and x = 10, the boxes cover -1 to 1 and
    // 9 to 11, so the union runs from -1 to 11.
    for (float x : {0.0f, 10.0f}) {
        SceneObject* box = t->CreateObject("Box", root);
        box->SetPosition({x, 0, 0});
        box->AddComponent<platform::MeshFilter>()->SetSharedMesh(mesh);
        box->AddComponent<platform::MeshRenderer>();
    }
    platform::Bounds b = QuibixExtensions::GetRendererBounds(root);
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(11, 1, 1));
}

TEST_F(QuibixExtensionsScene, LayersParticlesAndPlacement) {
    platform::LayerMask mask = 1 << 8;
    EXPECT_TRUE(QuibixExtensions::HasLayer(mask, "Obstacle"));
    EXPECT_FALSE(QuibixExtensions::HasLayer(mask, 9));
    // Checked before bit 31 is set, because an unknown name maps to that bit and would be found
    // afterwards.
    EXPECT_FALSE(QuibixExtensions::HasLayer(mask, "No Such Layer"));
    QuibixExtensions::SetLayer(mask, "No Such Layer", true);  // names no layer: bit 31
    // Comparing as unsigned keeps bit 31 from being read as a sign.
    EXPECT_EQ(static_cast<unsigned>(mask.value), (1u << 31) | (1u << 8));
    // The low five bits of -1 are 31, so layer -1 tests the same bit that the unknown name has
    // set.
    EXPECT_TRUE(QuibixExtensions::HasLayer(mask, -1));
    QuibixExtensions::SetLayer(mask, 8, false);
    EXPECT_EQ(static_cast<unsigned>(mask.value), 1u << 31);

    auto* ps = t->CreateObject("Engine", root)->AddComponent<platform::ParticleSystem>();
    QuibixExtensions::SetVelocity(ps, {1, 2, 3});
    EXPECT_TRUE(ps->velocityOverLifetime.enabled);
    EXPECT_EQ(ps->velocityOverLifetime.space, platform::ParticleSystemSimulationSpace::World);
    EXPECT_FLOAT_EQ(ps->velocityOverLifetime.y.constant, 2);

    SceneObject* parent = t->CreateObject("Parent");
    parent->SetPosition({10, 0, 0});
    home->SetLocalPosition({1, 2, 3});
    // Keeping local values means the object moves in the world: under a parent at x = 10, local x
    // = 1 becomes world x = 11.
    QuibixExtensions::ReparentKeepLocals(home, parent);
    EXPECT_EQ(home->parent(), parent);
    EXPECT_EQ(home->localPosition(), Vector3(1, 2, 3));
    // World x = 4 under a parent at x = 10 is stored as local 4 - 10 = -6.
    QuibixExtensions::Set(home, {4, 0, 0}, platform::Quaternion::identity(), {2, 2, 2}, QuibixExtensions::Space::World);
    EXPECT_EQ(home->localPosition(), Vector3(-6, 0, 0));
    EXPECT_EQ(home->localScale(), Vector3(2, 2, 2));
    QuibixExtensions::Clear(home, QuibixExtensions::Space::Self);
    EXPECT_EQ(home->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(home->localScale(), Vector3(1, 1, 1));
    EXPECT_FALSE(QuibixExtensions::isTemplate(home));
}

namespace {
// Records each progress value and marks when the wait has returned. The callback captures this, so
// the component must stay alive while the routine runs.
class Lerper : public platform::Component {
public:
    std::vector<float> seen;
    bool done = false;
    platform::Routine Run(float duration) {
        co_await QuibixExtensions::WaitForLerp([this](float t) { seen.push_back(t); }, duration);
        done = true;
    }
};
}  // namespace

// Steps of 0.2 over 0.5 seconds give 0.4, 0.8 and then 1.2, which is reported as 1. The 0 at the
// front is seen before any engine step, because starting the routine runs it up to its first
// suspension.
TEST(QuibixExtensionsWait, WaitForLerpReportsProgressThenStops) {
    TestEngine t(0.2);
    auto* lerper = t->CreateObject("Lerper")->AddComponent<Lerper>();
    platform::StartRoutine(*lerper, lerper->Run(0.5f));
    EXPECT_EQ(lerper->seen, (std::vector<float>{0.0f}));
    t.Step(4);
    ASSERT_EQ(lerper->seen.size(), 4u);
    EXPECT_FLOAT_EQ(lerper->seen[1], 0.4f);
    EXPECT_FLOAT_EQ(lerper->seen[2], 0.8f);
    EXPECT_FLOAT_EQ(lerper->seen[3], 1.0f);
    EXPECT_TRUE(lerper->done);

    // A zero duration ends at the first step with 1 (never 0 × infinity).
    auto* instant = t->CreateObject("Instant")->AddComponent<Lerper>();
    platform::StartRoutine(*instant, instant->Run(0.0f));
    t.Step(2);
    EXPECT_EQ(instant->seen, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_TRUE(instant->done);
}
