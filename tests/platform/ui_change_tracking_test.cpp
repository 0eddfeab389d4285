// The UI stage and its raycasts keep what they found (orders, lookups, screen maps, settled
// sizes) until something they depend on changes. Each case here changes one such thing after a
// settled frame and checks that the answer follows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/layout_changes.h"
#include "platform/math/quaternion.h"
#include "platform/render/camera.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_service.h"

using platform::Component;
using platform::Quaternion;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

// Logs "name WxH" at each OnRectChanged, and runs `onChange` if set.
class SizeLog : public Component {
public:
    std::vector<std::string>* log = nullptr;
    std::function<void()> onChange;
    // The size is read when the call arrives, so the log shows the rect as it is at delivery.
    // Casting to int drops fractions and keeps the sign, which is how a rect smaller than its
    // inset shows up as -20x-20. The entry is written before `onChange` runs, so entries caused by
    // the callback come after this one.
    void OnRectChanged() override {
        Vector2 s = sceneObject().GetComponent<RectTransform>()->rect().size();
        if (log) log->push_back(sceneObject().name() + " " + std::to_string(static_cast<int>(s.x)) + "x" +
                                std::to_string(static_cast<int>(s.y)));
        if (onChange) onChange();
    }
};

// Tests start from an 800 by 600 screen with one canvas that has been through a frame. The
// screen's centre, (400, 300), is where a Fixed rect on that canvas sits until it is moved. `log`
// belongs to the fixture and is shared by the SizeLog components, which keeps the deliveries of
// different rects in one order.
struct TrackingFixture : ::testing::Test {
    TestEngine t;
    SceneObject* canvasObject = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        t->Service<platform::AppInfo>().SetScreenSize(800, 600);
        canvasObject = t->CreateObject("Canvas");
        canvasObject->AddComponent<Canvas>();
        t.Step();
    }
    // A rect stretched over its parent, inset by `inset` on every side, logging its changes.
    RectTransform* Stretched(const std::string& name, SceneObject* parent, float inset = 0) {
        SceneObject* o = t->CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {1, 1});
        // With anchors at the parent's corners the size is the parent's plus this delta, so the
        // inset counts twice: under an 800 wide parent an inset of 10 gives 800 - 20 = 780.
        rt->SetSizeDelta({-2 * inset, -2 * inset});
        o->AddComponent<SizeLog>()->log = &log;
        return rt;
    }
    // Anchors stay as created, so the rect's size is `size` even when the parent's changes. No
    // SizeLog is attached; changes to such a rect show in the log only through stretched children.
    RectTransform* Fixed(const std::string& name, SceneObject* parent, Vector2 size) {
        SceneObject* o = t->CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        return rt;
    }
    std::vector<RaycastResult> Hits(Vector2 screen) {
        std::vector<RaycastResult> hits;
        t->Service<UIService>().Raycast(screen, hits);
        return hits;
    }
    // Names come in the order the raycast returns them, front to back, so comparing lists checks
    // sorting as well as hits.
    std::vector<std::string> HitNames(Vector2 screen) {
        std::vector<std::string> names;
        for (auto& h : Hits(screen)) names.push_back(h.gameObject->name());
        return names;
    }
};

// The cases run in order on one tree, each from the state the last one left. Moving a case or
// adding one in the middle changes the expected sizes after it.
TEST_F(TrackingFixture, EveryKindOfChangeReachesASettledUi) {
    RectTransform* panel = Stretched("Panel", canvasObject);
    RectTransform* child = Stretched("Child", &panel->sceneObject(), 10);
    RectTransform* other = Fixed("Other", canvasObject, {200, 100});
    t.Step(3);
    ASSERT_TRUE(log.empty());  // first sizes are recorded, not delivered
    EXPECT_EQ(t->Service<UIService>().passes(), 1);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> delivered;
    };
    // Child is 20 less than its parent in both directions: 1000 x 600 gives 980 x 580, half of
    // that width gives 500 - 20 = 480, and under Other, 200 x 100, it becomes 180 x 80. Once
    // Other's rect is gone there is no parent size left to stretch over, so 0 - 20 leaves -20 x
    // -20.
    const Case cases[] = {
        {"the screen", [&] { t->Service<platform::AppInfo>().SetScreenSize(1000, 600); },
         {"Panel 1000x600", "Child 980x580"}},
        {"the parent's shape", [&] { panel->SetAnchors({0, 0}, {0.5f, 1}); }, {"Panel 500x600", "Child 480x580"}},
        {"the parent itself", [&] { child->sceneObject().SetParent(&other->sceneObject(), false); }, {"Child 180x80"}},
        {"an inactive parent's shape, seen on activation",
         [&] {
             other->sceneObject().SetActive(false);
             other->SetSizeDelta({300, 100});
             // This frame runs while Other is inactive. The single expected entry covers both this
             // frame and the one after activation, so the new size has to reach Child exactly
             // once.
             t.Step();
             other->sceneObject().SetActive(true);
         },
         {"Child 280x80"}},
        {"the parent's rect destroyed", [&] { t->Destroy(other); }, {"Child -20x-20"}},
        {"nothing", [] {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        c.change();
        t.Step();
        EXPECT_EQ(log, c.delivered);
        log.clear();
        t.Step(2);  // delivered once, then settled again
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(t->Service<UIService>().passes(), 1);
    }
}

TEST_F(TrackingFixture, DeliveriesGoParentsFirstAsTheTreeIsNow) {
    // Made first but deeper: "Deep" sits two levels down, "Shallow" one.
    RectTransform* holder = Stretched("Holder", canvasObject);
    RectTransform* deep = Stretched("Deep", &holder->sceneObject(), 1);
    Stretched("Shallow", canvasObject, 2);
    t.Step();
    t->Service<platform::AppInfo>().SetScreenSize(900, 600);
    t.Step();
    // Sizes are the screen less twice the inset: 900 - 2 * 2 = 896 for Shallow and 900 - 2 * 1 =
    // 898 for Deep. Deep comes last although it was made before Shallow, because depth is compared
    // before creation.
    EXPECT_EQ(log, (std::vector<std::string>{"Holder 900x600", "Shallow 896x596", "Deep 898x598"}));

    // Moved up to the canvas, "Deep" now goes by its creation, before "Shallow".
    deep->sceneObject().SetParent(canvasObject, false);
    t.Step();
    log.clear();
    t->Service<platform::AppInfo>().SetScreenSize(800, 600);
    t.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Holder 800x600", "Deep 798x598", "Shallow 796x596"}));
}

TEST_F(TrackingFixture, DeliveriesFollowMovesBetweenOtherStructureChanges) {
    RectTransform* holder = Stretched("Holder", canvasObject);
    RectTransform* deep = Stretched("Deep", &holder->sceneObject(), 1);
    RectTransform* shallow = Stretched("Shallow", canvasObject, 2);
    t.Step();
    int width = 800;
    // Returns the names in delivery order for one screen change. The first frame absorbs whatever
    // the caller just changed; the screen then grows by 100 so that every stretched rect has a new
    // size and must be delivered. Without a new width each time, the log would stay empty.
    auto resized = [&] {
        t.Step();
        log.clear();
        width += 100;
        t->Service<platform::AppInfo>().SetScreenSize(width, 600);
        t.Step();
        std::vector<std::string> names;
        for (const auto& line : log) names.push_back(line.substr(0, line.find(' ')));
        return names;
    };
    using Names = std::vector<std::string>;
    // A component attached and one destroyed: nothing moved, the order stays.
    auto* group = shallow->sceneObject().AddComponent<CanvasGroup>();
    EXPECT_EQ(resized(), (Names{"Holder", "Shallow", "Deep"}));
    t->Destroy(group);
    EXPECT_EQ(resized(), (Names{"Holder", "Shallow", "Deep"}));
    deep->sceneObject().SetParent(canvasObject, false);
    EXPECT_EQ(resized(), (Names{"Holder", "Deep", "Shallow"}));
    shallow->sceneObject().AddComponent<CanvasGroup>();
    // The attached component and the move fall between the same two frames. The order must follow
    // the move even though a change that moves nothing came just before it.
    deep->sceneObject().SetParent(&holder->sceneObject(), false);
    EXPECT_EQ(resized(), (Names{"Holder", "Shallow", "Deep"}));
}

TEST_F(TrackingFixture, ResizesFromADeliveryAreDeliveredLaterInThePassOrInTheNext) {
    RectTransform* a = Stretched("A", canvasObject);
    RectTransform* b = Stretched("B", &a->sceneObject());
    RectTransform* c = Stretched("C", canvasObject);
    t.Step();
    // B (depth 2) resizes C (depth 1, already passed): C waits for a second pass.
    b->sceneObject().GetComponent<SizeLog>()->onChange = [c] { c->SetSizeDelta({-100, 0}); };
    // Pass one delivers A at 800 - 200 = 600 and then B, whose callback narrows C to 800 - 100 =
    // 700. Pass two delivers C, and B's callback does not run again because B's size has not
    // changed.
    a->SetSizeDelta({-200, 0});
    t.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"A 600x600", "B 600x600", "C 700x600"}));
    EXPECT_EQ(t->Service<UIService>().passes(), 3);  // the third finds nothing more
}

TEST_F(TrackingFixture, ADeliveryMayUpdateTheUiAgainAndDestroyRectsStillAhead) {
    RectTransform* first = Stretched("First", canvasObject);
    RectTransform* doomed = Stretched("Doomed", &first->sceneObject());
    Stretched("Last", &first->sceneObject(), 5);
    t.Step();
    // Outside a frame a destruction is at once: the walk must not reach the freed rect.
    first->sceneObject().GetComponent<SizeLog>()->onChange = [this, doomed] {
        // Called from inside First's own delivery. The nested update must take First as already
        // delivered; otherwise this callback would start itself again without end.
        Canvas::ForceUpdateCanvases();
        t->Destroy(&doomed->sceneObject());
    };
    first->SetSizeDelta({-100, -100});
    Canvas::ForceUpdateCanvases();
    // The nested update delivers the two below; the outer walk then passes the destroyed one by.
    EXPECT_EQ(log, (std::vector<std::string>{"First 700x500", "Doomed 700x500", "Last 690x490"}));
}

TEST_F(TrackingFixture, RootCanvasKeepsItsPoseWhileTheScreenStays) {
    // The stamp moves on when the canvas is placed, so an equal stamp after three frames shows
    // that a still screen causes no new placement. After the resize the canvas sits at half the
    // screen: 1000 / 2 = 500 and 600 / 2 = 300.
    const std::uint64_t stamp = canvasObject->changeStamp();
    t.Step(3);
    EXPECT_EQ(canvasObject->changeStamp(), stamp);
    t->Service<platform::AppInfo>().SetScreenSize(1000, 600);
    t.Step();
    EXPECT_NE(canvasObject->changeStamp(), stamp);
    EXPECT_EQ(canvasObject->position(), Vector3(500, 300, 0));
}

TEST_F(TrackingFixture, RaycastsFollowPosesShapesGroupsAndTargets) {
    SceneObject* holder = &Fixed("Holder", canvasObject, {800, 600})->sceneObject();
    RectTransform* rt = Fixed("Item", holder, {100, 100});
    Image* image = rt->sceneObject().AddComponent<Image>();
    SceneObject* secondCanvas = t->CreateObject("Second");
    secondCanvas->AddComponent<Canvas>()->sortingOrder = 5;
    t.Step();

    // The Item is 100 wide around x = 400, so it starts over 350 to 450 and misses 500. The two
    // points tell a move from a growth: a shift swaps which one is hit, while a wider rect takes
    // both.
    const Vector2 centre{400, 300}, right{500, 300};
    struct Case {
        const char* what;
        std::function<void()> change;
        bool atCentre, atRight;
    };
    CanvasGroup* group = nullptr;
    // Worked through in order: moved by 100 the Item covers 450 to 550, and the holder's -100
    // brings it back. At 300 wide it covers 250 to 550. With the holder at x = 300 and scaled by a
    // half, the Item's offset is 50 and its width 150, so it covers 275 to 425 and loses 500.
    // Turned a quarter, its 100 high side lies across and covers 350 to 450.
    const Case cases[] = {
        {"as made", [] {}, true, false},
        {"moved", [&] { rt->SetAnchoredPosition({100, 0}); }, false, true},
        {"its parent moved back", [&] { holder->SetLocalPosition(holder->localPosition() + Vector3(-100, 0, 0)); },
         true, false},
        {"grown", [&] { rt->SetSizeDelta({300, 100}); }, true, true},
        {"its parent scaled down", [&] { holder->SetLocalScale({0.5f, 0.5f, 1}); }, true, false},
        {"its parent scaled back", [&] { holder->SetLocalScale({1, 1, 1}); }, true, true},
        {"a group that blocks nothing", [&] { group = holder->AddComponent<CanvasGroup>(); group->blocksRaycasts = false; },
         false, false},
        {"the group blocking again", [&] { group->blocksRaycasts = true; }, true, true},
        {"the group not blocking, disabled", [&] {
             group->blocksRaycasts = false;
             group->SetEnabled(false);
         },
         true, true},
        {"no raycast target", [&] { image->raycastTarget = false; }, false, false},
        {"a target again", [&] { image->raycastTarget = true; }, true, true},
        {"turned a quarter about z", [&] { rt->sceneObject().SetLocalRotation(Quaternion::Euler(0, 0, 90)); }, true,
         false},
        {"turned back", [&] { rt->sceneObject().SetLocalRotation(Quaternion::identity()); }, true, true},
        {"inactive", [&] { rt->sceneObject().SetActive(false); }, false, false},
        {"active", [&] { rt->sceneObject().SetActive(true); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        t.Step();
        for (int twice = 0; twice < 2; ++twice) {  // the second ray reads what the first kept
            EXPECT_EQ(!Hits(centre).empty(), c.atCentre);
            EXPECT_EQ(!Hits(right).empty(), c.atRight);
        }
    }

    // Moved under another canvas, it sorts by that canvas.
    rt->sceneObject().SetParent(secondCanvas, false);
    t.Step();
    // The point is built from the Item's own anchored position around the screen's centre, so it
    // follows where the Item lies on the second canvas. Sorting order 5 shows that the new canvas
    // decides, not the first.
    auto hits = Hits({400 + rt->anchoredPosition().x, 300 + rt->anchoredPosition().y});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].sortingOrder, 5);
}

TEST_F(TrackingFixture, AStillPointsAnswerFollowsEveryChangeThatDecidesIt) {
    // Two overlapping images under one holder (the later sibling on top) and a third on a
    // second canvas, all over the centre; the same point is asked every frame.
    SceneObject* holder = &Fixed("Holder", canvasObject, {800, 600})->sceneObject();
    RectTransform* low = Fixed("Low", holder, {100, 100});
    RectTransform* high = Fixed("High", holder, {100, 100});
    low->sceneObject().AddComponent<Image>();
    Image* highImage = high->sceneObject().AddComponent<Image>();
    SceneObject* secondObject = t->CreateObject("Second");
    Canvas* second = secondObject->AddComponent<Canvas>();
    // Puts Other behind the first canvas, so it is listed last. As it shares neither holder nor
    // groups with the other two, it also shows that changes under the holder leave another canvas
    // alone.
    second->sortingOrder = -1;
    RectTransform* other = Fixed("Other", secondObject, {100, 100});
    other->sceneObject().AddComponent<Image>();
    t.Step();

    const Vector2 centre{400, 300};
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void()> change;
        Names hits;
    };
    CanvasGroup* group = nullptr;
    RectMask2D* mask = nullptr;
    // Some moves are chosen to land close to the point. At an x offset of 60 High covers 410 to
    // 510 and misses 400 by 10; at 200 wide around the same place it covers 360 to 560 and takes
    // it. The mask's padding of 500 is more than half of the holder's 800 by 600 in either
    // direction, so the centre falls outside whichever side is padded.
    const Case cases[] = {
        {"as made", [] {}, {"High", "Low", "Other"}},
        {"the top one moved off", [&] { high->SetAnchoredPosition({200, 0}); }, {"Low", "Other"}},
        {"moved back", [&] { high->SetAnchoredPosition({0, 0}); }, {"High", "Low", "Other"}},
        {"their holder moved off", [&] { holder->SetLocalPosition(holder->localPosition() + Vector3(300, 0, 0)); },
         {"Other"}},
        {"the holder back", [&] { holder->SetLocalPosition(holder->localPosition() - Vector3(300, 0, 0)); },
         {"High", "Low", "Other"}},
        {"moved just off", [&] { high->SetAnchoredPosition({60, 0}); }, {"Low", "Other"}},
        {"grown over the centre", [&] { high->SetSizeDelta({200, 100}); }, {"High", "Low", "Other"}},
        {"back as it was", [&] {
             high->SetAnchoredPosition({0, 0});
             high->SetSizeDelta({100, 100});
         },
         {"High", "Low", "Other"}},
        {"disabled", [&] { highImage->SetEnabled(false); }, {"Low", "Other"}},
        {"enabled", [&] { highImage->SetEnabled(true); }, {"High", "Low", "Other"}},
        {"no raycast target", [&] { highImage->raycastTarget = false; }, {"Low", "Other"}},
        {"a target again", [&] { highImage->raycastTarget = true; }, {"High", "Low", "Other"}},
        {"inactive", [&] { high->sceneObject().SetActive(false); }, {"Low", "Other"}},
        {"active", [&] { high->sceneObject().SetActive(true); }, {"High", "Low", "Other"}},
        {"the lower one made the last sibling", [&] { low->sceneObject().SetSiblingIndex(1); },
         {"Low", "High", "Other"}},
        {"back below", [&] { low->sceneObject().SetSiblingIndex(0); }, {"High", "Low", "Other"}},
        {"the second canvas sorted in front", [&] { second->sortingOrder = 1; }, {"Other", "High", "Low"}},
        {"the second canvas disabled", [&] { second->SetEnabled(false); }, {"High", "Low"}},
        {"enabled again, sorted behind", [&] {
             second->SetEnabled(true);
             second->sortingOrder = -1;
         },
         {"High", "Low", "Other"}},
        {"a group that blocks nothing",
         [&] {
             group = holder->AddComponent<CanvasGroup>();
             group->blocksRaycasts = false;
         },
         {"Other"}},
        {"the group blocking", [&] { group->blocksRaycasts = true; }, {"High", "Low", "Other"}},
        {"a child group that ignores it, over a blocking-nothing parent", [&] {
             group->blocksRaycasts = false;
             auto* own = high->sceneObject().AddComponent<CanvasGroup>();
             // High now answers to its own group alone, which still blocks, so it is hit while Low
             // stays under the holder's group and is passed over.
             own->ignoreParentGroups = true;
         },
         {"High", "Other"}},
        {"the child group no longer ignoring",
         [&] { high->sceneObject().GetComponent<CanvasGroup>()->ignoreParentGroups = false; }, {"Other"}},
        {"the parent group disabled", [&] { group->SetEnabled(false); }, {"High", "Low", "Other"}},
        {"a mask that takes the centre", [&] { mask = holder->AddComponent<RectMask2D>(); }, {"High", "Low", "Other"}},
        {"padded off the centre", [&] { mask->padding = {500, 0, 0, 0}; }, {"Other"}},
        {"the mask disabled", [&] { mask->SetEnabled(false); }, {"High", "Low", "Other"}},
        {"the top one destroyed", [&] { t->Destroy(&high->sceneObject()); }, {"Low", "Other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The first round asks straight after the change with no frame between, so dropping an
        // outdated answer must not depend on a frame having run.
        for (int frame = 0; frame < 2; ++frame) {  // at once, and after a frame
            EXPECT_EQ(HitNames(centre), c.hits);
            EXPECT_EQ(HitNames(centre), c.hits);  // the second ray reads what the first kept
            t.Step();
        }
    }
}

TEST_F(TrackingFixture, AStillPointFollowsAMaskAboveAnObjectWithoutARect) {
    // The mask's shape changes resize nothing below the plain object, yet clip the image.
    RectTransform* maskRect = Fixed("Mask", canvasObject, {200, 200});
    maskRect->sceneObject().AddComponent<Mask>();
    SceneObject* plain = t->CreateObject("Plain", &maskRect->sceneObject());
    Fixed("Item", plain, {100, 100})->sceneObject().AddComponent<Image>();
    t.Step();
    const Vector2 centre{400, 300};
    using Names = std::vector<std::string>;
    EXPECT_EQ(HitNames(centre), Names{"Item"});
    maskRect->SetSizeDelta({20, 20});
    EXPECT_EQ(HitNames(centre), Names{"Item"});
    // With a pivot of -1 the rect begins one width to the right of the pivot: 400 + 20 = 420, up
    // to 440. Plain hangs from the pivot, so the Item itself stays over the centre and only the
    // clipping changes.
    maskRect->SetPivot({-1, 0.5f});  // the mask's rect now lies right of the centre
    EXPECT_EQ(HitNames(centre), Names{});
    t.Step();
    EXPECT_EQ(HitNames(centre), Names{});
    maskRect->SetPivot({0.5f, 0.5f});
    EXPECT_EQ(HitNames(centre), Names{"Item"});
}

TEST_F(TrackingFixture, MeshesAreRebuiltForMarksAloneAndAfterActivation) {
    RectTransform* rt = Fixed("Item", canvasObject, {100, 100});
    Image* image = rt->sceneObject().AddComponent<Image>();
    t.Step();
    const int built = image->meshBuildCount();
    t.Step(3);
    EXPECT_EQ(image->meshBuildCount(), built);
    image->SetColor(platform::Color(1, 0, 0, 1));
    t.Step(2);
    EXPECT_EQ(image->meshBuildCount(), built + 1);
    // Marked while inactive: left dirty, and built once active again.
    rt->sceneObject().SetActive(false);
    image->SetColor(platform::Color(0, 1, 0, 1));
    t.Step();
    EXPECT_EQ(image->meshBuildCount(), built + 1);
    rt->sceneObject().SetActive(true);
    t.Step(2);
    EXPECT_EQ(image->meshBuildCount(), built + 2);
    // Stops the test before [0] is read from an empty list. Green at 1 is stored as 255, which
    // shows the mesh was built from the colour set while inactive.
    ASSERT_FALSE(image->meshVertices().empty());
    EXPECT_EQ(image->meshVertices()[0].color.g, 255);
}

TEST_F(TrackingFixture, RaycastsUnderManyNestedGroupsAnswerAsTheGroupsDo) {
    // Six levels, each with a group, so the chain holds more groups than it keeps in place.
    std::vector<CanvasGroup*> groups;
    SceneObject* parent = canvasObject;
    for (int i = 0; i < 6; ++i) {
        parent = &Fixed(("Level" + std::to_string(i)).c_str(), parent, {800, 600})->sceneObject();
        groups.push_back(parent->AddComponent<CanvasGroup>());
    }
    RectTransform* rt = Fixed("Item", parent, {100, 100});
    rt->sceneObject().AddComponent<Image>();
    const Vector2 centre{400, 300};
    struct Case {
        int blockingOff;  // level whose group blocks nothing (-1: none)
        int ignoring;     // level whose group ignores the groups above (-1: none)
        bool hit;
    };
    // The question climbs from the Item and ends at the first group that ignores its parents; that
    // group itself still counts. With level 4 ignoring, level 0 is out of reach and the Item is
    // hit, but levels 4 and 5 can still refuse.
    const Case cases[] = {{-1, -1, true}, {0, -1, false}, {3, -1, false}, {4, -1, false}, {5, -1, false},
                          {0, 4, true},   {4, 4, false},  {5, 4, false}, {3, 5, true},   {-1, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "off " << c.blockingOff << " ignoring " << c.ignoring);
        for (int i = 0; i < 6; ++i) {
            groups[static_cast<std::size_t>(i)]->blocksRaycasts = i != c.blockingOff;
            groups[static_cast<std::size_t>(i)]->ignoreParentGroups = i == c.ignoring;
        }
        t.Step();
        EXPECT_EQ(CanvasGroup::AllowsRaycasts(rt->sceneObject()), c.hit);
        for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(!Hits(centre).empty(), c.hit);
    }
}

TEST_F(TrackingFixture, TheQuickScreenTestNeverTurnsAwayAPointTheExactTestTakes) {
    // A tilted, turned and scaled chain, with a rect whose edges fall between pixels.
    SceneObject* a = &Fixed("A", canvasObject, {400, 300})->sceneObject();
    a->SetLocalRotation(Quaternion::Euler(20, 0, 33));
    a->SetLocalScale({1.3f, 0.7f, 2});
    SceneObject* b = &Fixed("B", a, {200, 100})->sceneObject();
    b->SetLocalPosition({17.25f, -9.5f, 40});
    b->SetLocalRotation(Quaternion::Euler(-10, 25, -71));
    b->SetLocalScale({0.9f, 1.7f, 1});
    RectTransform* rt = Fixed("Item", b, {123.4f, 56.7f});
    rt->SetPivot({0.2f, 0.8f});
    Image* image = rt->sceneObject().AddComponent<Image>();
    t.Step();

    // Points around each corner and along each edge, at and just beside the exact edge.
    std::vector<Vector2> points;
    for (const Vector3& corner : rt->GetWorldCorners()) {
        // Between 256 and 512 neighbouring floats are about 0.00003 apart, so an offset of 1e-4 is
        // only some three steps from the edge: enough to land on either side of it while rounding
        // still matters. Each corner gives 7 * 7 = 49 points.
        for (float dx : {-1.0f, -0.01f, -1e-4f, 0.0f, 1e-4f, 0.01f, 1.0f}) {
            for (float dy : {-1.0f, -0.01f, -1e-4f, 0.0f, 1e-4f, 0.01f, 1.0f}) points.push_back({corner.x + dx, corner.y + dy});
        }
    }
    auto corners = rt->GetWorldCorners();
    for (int i = 0; i < 4; ++i) {
        const Vector3 from = corners[static_cast<std::size_t>(i)], to = corners[static_cast<std::size_t>((i + 1) % 4)];
        for (int k = 0; k <= 40; ++k) {
            const float f = static_cast<float>(k) / 40;
            points.push_back({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        }
    }
    // A grid over the whole screen: 107 columns by 81 rows, 8667 points. Steps of 7.5 are exact in
    // binary, so x and y gather no rounding error.
    for (float x = 0; x <= 800; x += 7.5f) {
        for (float y = 0; y <= 600; y += 7.5f) points.push_back({x, y});
    }
    int inside = 0;
    // The second round repeats the points after the image has already answered them, so both first
    // and repeated answers are compared with the exact test.
    for (int round = 0; round < 2; ++round) {
        for (const Vector2& p : points) {
            const bool exact = RectTransformUtility::RectangleContainsScreenPoint(*rt, p, nullptr);
            EXPECT_EQ(image->Raycast(p, nullptr), exact) << p.x << ", " << p.y;
            inside += exact ? 1 : 0;
        }
    }
    // Guards against an empty agreement: if the Item were off the screen, both tests would say no
    // everywhere and the comparisons would pass. The count runs over both rounds.
    EXPECT_GT(inside, 100);
}

// The same point asked frame after frame while the rect's shape changes, by its own size or by
// its parent's size and pivot through stretched anchors: each answer follows the shape.
TEST_F(TrackingFixture, ARaycastAtOnePointFollowsEveryShapeChange) {
    RectTransform* parent = Fixed("Parent", canvasObject, {400, 400});
    RectTransform* rt = Stretched("Item", &parent->sceneObject(), 0);
    rt->sceneObject().AddComponent<Image>();
    t.Step();
    const Vector2 point{550, 300};  // 150 right of the centre
    struct Case {
        const char* what;
        std::function<void()> change;
        bool hit;
    };
    // The Item fills its parent, 200 to 600 across, and so holds 550. A parent 200 wide covers 300
    // to 500, as does a delta of -200 within 400; both lose the point. With the pivot at its right
    // edge the parent lies from 0 to 400, and the Item goes with it although none of its own
    // values are touched.
    const Case cases[] = {
        {"as made", [] {}, true},
        {"the parent narrowed", [&] { parent->SetSizeDelta({200, 400}); }, false},
        {"the parent widened", [&] { parent->SetSizeDelta({400, 400}); }, true},
        {"inset", [&] { rt->SetSizeDelta({-200, 0}); }, false},
        {"no inset", [&] { rt->SetSizeDelta({0, 0}); }, true},
        {"the parent's pivot to its right edge", [&] { parent->SetPivot({1, 0.5f}); }, false},
        {"the parent's pivot back", [&] { parent->SetPivot({0.5f, 0.5f}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        for (int frame = 0; frame < 2; ++frame) {
            t.Step();
            EXPECT_EQ(!Hits(point).empty(), c.hit);
        }
    }
}

// A component of no UI kind, as world objects carry.
class Plain : public Component {};

// A snapshot of three program-wide counters. Tests compare two snapshots to see whether a change
// was counted, so the figures themselves carry no meaning and may start anywhere.
struct Counts {
    std::uint64_t layout, structure, activation;
    static Counts Now() {
        return {platform::LayoutChanges(), platform::StructureChanges(), platform::ActivationChanges()};
    }
    bool operator==(const Counts&) const = default;
};

TEST_F(TrackingFixture, WorldChangesLeaveTheUiCountsAndAKeptAnswerAlone) {
    Fixed("Item", canvasObject, {100, 100})->sceneObject().AddComponent<Image>();
    SceneObject* world = t->CreateObject("World");
    world->AddComponent<Plain>();
    SceneObject* piece = t->CreateObject("Piece", world);
    piece->AddComponent<Plain>();
    SceneObject* elsewhere = t->CreateObject("Elsewhere");
    t.Step();
    const Vector2 centre{400, 300};
    // The ray has to come first: it is what leaves an answer for KeptAnswer to report. A nonzero
    // number names that answer, and the same number later means it was not worked out anew.
    ASSERT_EQ(HitNames(centre), std::vector<std::string>{"Item"});
    const std::uint64_t answer = t->Service<UIService>().KeptAnswer(centre);
    ASSERT_NE(answer, 0u);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // None of these objects has a rect or a canvas on it, above it or below it, so their changes
    // cannot alter what the UI shows.
    const Case cases[] = {
        {"an object spawned under the world", [&] { t->CreateObject("Spawned", world)->AddComponent<Plain>(); }},
        {"a component attached", [&] { piece->AddComponent<Plain>(); }},
        {"a component destroyed", [&] { t->Destroy(piece->GetComponent<Plain>()); }},
        {"deactivated", [&] { piece->SetActive(false); }},
        {"activated", [&] { piece->SetActive(true); }},
        {"moved to another parent", [&] { piece->SetParent(elsewhere, false); }},
        {"made a root", [&] { piece->SetParent(nullptr, false); }},
        {"destroyed", [&] { t->Destroy(piece); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Counts before = Counts::Now();
        c.change();
        t.Step();
        EXPECT_TRUE(Counts::Now() == before);
        // Read before HitNames, so that this ray cannot replace the very answer being checked.
        EXPECT_EQ(t->Service<UIService>().KeptAnswer(centre), answer);
        EXPECT_EQ(HitNames(centre), std::vector<std::string>{"Item"});
    }
}

TEST_F(TrackingFixture, ChangesThatReachTheUiStillDropAKeptAnswer) {
    // A world object holding a canvas below it, and a rect with a plain child on the main canvas.
    SceneObject* world = t->CreateObject("World");
    SceneObject* worldHeld = t->CreateObject("Held", world);
    worldHeld->AddComponent<Canvas>()->sortingOrder = 1;
    Fixed("Marker", worldHeld, {100, 100})->sceneObject().AddComponent<Image>();
    RectTransform* item = Fixed("Item", canvasObject, {100, 100});
    item->sceneObject().AddComponent<Image>();
    SceneObject* other = t->CreateObject("Other");
    t.Step();
    const Vector2 centre{400, 300};
    using Names = std::vector<std::string>;
    ASSERT_EQ(HitNames(centre), (Names{"Marker", "Item"}));

    struct Case {
        const char* what;
        std::function<void()> change;
        bool structure, activation;
        Names hits;
    };
    // Each case names which counter has to move and which must stay. Parenting, attaching and
    // destroying count as structure; switching an object on or off counts as activation only. The
    // first two alter no hit, yet are counted because they touch an object with a rect.
    const Case cases[] = {
        {"a plain child added to a rect", [&] { t->CreateObject("Child", &item->sceneObject()); }, true, false,
         {"Marker", "Item"}},
        {"a plain component on a rect", [&] { item->sceneObject().AddComponent<Plain>(); }, true, false,
         {"Marker", "Item"}},
        {"the world above a canvas deactivated", [&] { world->SetActive(false); }, false, true, {"Item"}},
        {"activated", [&] { world->SetActive(true); }, false, true, {"Marker", "Item"}},
        {"the canvas's world parent moved", [&] { world->SetParent(other, false); }, true, false,
         {"Marker", "Item"}},
        {"the canvas moved out of the world", [&] { worldHeld->SetParent(nullptr, false); }, true, false,
         {"Marker", "Item"}},
        {"the canvas moved back in", [&] { worldHeld->SetParent(world, false); }, true, false, {"Marker", "Item"}},
        {"the world destroyed with the canvas", [&] { t->Destroy(world); }, true, false, {"Item"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(HitNames(centre).empty());  // an answer kept before the change
        const Counts before = Counts::Now();
        c.change();
        t.Step();
        EXPECT_EQ(Counts::Now().structure != before.structure, c.structure);
        EXPECT_EQ(Counts::Now().activation != before.activation, c.activation);
        for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(HitNames(centre), c.hits);
    }
}

TEST_F(TrackingFixture, AnAnswerMissingAWorldCanvasIsKeptAndFollowsItsCamera) {
    SceneObject* cameraObject = t->CreateObject("Camera");
    cameraObject->SetTag("MainCamera");
    platform::Camera* camera = cameraObject->AddComponent<platform::Camera>();
    cameraObject->SetPosition({0, 0, -10});
    SceneObject* worldObject = t->CreateObject("WorldCanvas");
    worldObject->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    RectTransform* marker = Fixed("Marker", worldObject, {2, 2});
    marker->sceneObject().AddComponent<Image>();
    marker->sceneObject().SetPosition({5.77f, 0, 0});
    t.Step();

    // Off the centre to the right: the narrower the view, the nearer the centre the point looks.
    const Vector2 point{700, 300};
    auto seen = [&] { return RectTransformUtility::RectangleContainsScreenPoint(*marker, point, camera); };
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void()> change;
        bool hit;
    };
    // The point is 300 of 400 pixels right of the centre, 0.75 of the half width; times the
    // 800:600 aspect that is 1. From ten units away it looks at x = 10 * tan(half the view angle):
    // 5.77 at 60 degrees, where the marker begins, and 2.68 at 30. The marker reaches 1 to each
    // side, so narrowing misses it, and the camera at 3.1 looks at 5.78 and finds it again.
    const Case cases[] = {
        {"as made", [] {}, true},
        {"the view narrowed", [&] { camera->fieldOfView = 30; }, false},
        {"the camera moved", [&] { cameraObject->SetPosition({3.1f, 0, -10}); }, true},
        {"the camera moved off", [&] { cameraObject->SetPosition({0, 0, -10}); }, false},
        {"the marker moved under the point", [&] { marker->sceneObject().SetPosition({2.68f, 0, 0}); }, true},
        {"the camera turned away", [&] { cameraObject->SetRotation(Quaternion::Euler(0, -30, 0)); }, false},
        {"turned back", [&] { cameraObject->SetRotation(Quaternion::identity()); }, true},
        {"the camera untagged", [&] { cameraObject->SetTag("Untagged"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        for (int frame = 0; frame < 2; ++frame) {
            t.Step();
            // `seen` asks through this camera whatever its tag is, while the raycast looks for the
            // tagged one. Once untagged, the two no longer ask the same thing, so the check is
            // skipped; the ray is then tested on the screen, where the marker near (2.68, 0) is
            // far from (700, 300).
            if (cameraObject->tag() == "MainCamera") {
                ASSERT_EQ(seen(), c.hit);
            }
            EXPECT_EQ(HitNames(point), c.hit ? Names{"Marker"} : Names{});
            EXPECT_EQ(HitNames(point), c.hit ? Names{"Marker"} : Names{});
        }
        // A miss through the camera is kept from frame to frame; a hit through it is not.
        const std::uint64_t answer = t->Service<UIService>().KeptAnswer(point);
        EXPECT_EQ(answer != 0, !c.hit);
        t.Step();
        EXPECT_EQ(t->Service<UIService>().KeptAnswer(point), answer);
    }
}

TEST_F(TrackingFixture, AWorldCanvasWithNoCameraIsTestedOnTheScreenUntilACameraAppears) {
    SceneObject* worldObject = t->CreateObject("WorldCanvas");
    worldObject->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    RectTransform* marker = Fixed("Marker", worldObject, {100, 100});
    marker->sceneObject().AddComponent<Image>();
    // With no camera, world units are read as pixels, so the marker covers 50 to 150 both ways.
    marker->sceneObject().SetPosition({100, 100, 0});
    t.Step();

    const Vector2 point{400, 300};
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void()> change;
        bool hit;
    };
    const Case cases[] = {
        {"as made", [] {}, false},
        {"the marker moved under the point", [&] { marker->sceneObject().SetPosition({400, 300, 0}); }, true},
        {"moved off", [&] { marker->sceneObject().SetPosition({100, 100, 0}); }, false},
        // Through a camera centred on the marker, the screen's centre lands on it.
        {"a main camera appeared",
         [&] {
             SceneObject* cameraObject = t->CreateObject("Camera");
             cameraObject->SetTag("MainCamera");
             cameraObject->AddComponent<platform::Camera>();
             cameraObject->SetPosition({100, 100, -10});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Asked before the frame as well: a camera that has just appeared has to count at once,
        // though the kept miss was made without one.
        EXPECT_EQ(HitNames(point), c.hit ? Names{"Marker"} : Names{});
        t.Step();
        EXPECT_EQ(HitNames(point), c.hit ? Names{"Marker"} : Names{});
        if (!c.hit) {
            // A miss with no camera is kept from frame to frame (and the next case changes it).
            const std::uint64_t answer = t->Service<UIService>().KeptAnswer(point);
            EXPECT_NE(answer, 0u);
            t.Step();
            EXPECT_EQ(t->Service<UIService>().KeptAnswer(point), answer);
        }
    }
}

TEST_F(TrackingFixture, AStillPointsKeptAnswerAsksAgainOnlyWhatMovedAndForgetsNoMove) {
    RectTransform* hit = Fixed("Hit", canvasObject, {100, 100});
    hit->sceneObject().AddComponent<Image>();
    RectTransform* miss = Fixed("Miss", canvasObject, {100, 100});
    miss->sceneObject().AddComponent<Image>();
    miss->SetAnchoredPosition({300, 0});
    t.Step();
    const Vector2 centre{400, 300};
    auto& ui = t->Service<UIService>();
    using Names = std::vector<std::string>;
    EXPECT_EQ(HitNames(centre), Names{"Hit"});
    const std::uint64_t answer = ui.KeptAnswer(centre);
    ASSERT_NE(answer, 0u);

    miss->SetAnchoredPosition({-300, 0});  // moved, still away from the point
    EXPECT_EQ(ui.KeptAnswer(centre), answer);
    // Asked twice because the first question may use up the record of the move; the answer it
    // confirmed must still stand.
    EXPECT_EQ(ui.KeptAnswer(centre), answer);
    EXPECT_EQ(ui.KeptAnswer({0, 0}), 0u);  // another point asks nothing of the moves
    hit->SetAnchoredPosition({0, 200});
    // Hit now lies 200 from the centre, off the point. A question about another point comes
    // between that move and the next question about the centre, and must not use up the record of
    // the move.
    EXPECT_EQ(ui.KeptAnswer({0, 0}), 0u);
    // The hit moved: the kept answer is gone, also for every later question.
    EXPECT_EQ(ui.KeptAnswer(centre), 0u);
    EXPECT_EQ(ui.KeptAnswer(centre), 0u);
    EXPECT_EQ(HitNames(centre), Names{});
    // The answer at the centre is now an empty one. A rect that moves in has to drop that too,
    // although it was not among the hits.
    miss->SetAnchoredPosition({0, 0});
    EXPECT_EQ(HitNames(centre), Names{"Miss"});
    t.Step();
    EXPECT_EQ(HitNames(centre), Names{"Miss"});
}

}  // namespace
