/*
 * Builds UI controls inside a running TestEngine and checks what they report after direct calls,
 * simulated touches and layout passes. The fixture gives its tests an 800 x 600 canvas with an
 * event system and a touch module, and Make hangs controls under that canvas. Touches go into the
 * InputService and take effect while the engine steps, so a test must step before it reads the
 * outcome. Layout and scrolling results are likewise read after a step. The last test sends events
 * straight to handlers on one object and needs neither canvas nor event system.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/input/input.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/input_module.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

// The smallest touch module: every touch through the shared press/release handling.
class TouchModule : public PointerInputModule {
public:
    void Process() override { ProcessTouchEvents(); }
};

// GoogleTest builds a new fixture for each test, so no control, selection or listener carries
// over. The raw pointers refer to objects created through t, and the fixture does not delete them.
struct ControlsFixture : ::testing::Test {
    TestEngine t;
    SceneObject* canvasObject = nullptr;
    EventSystem* events = nullptr;

    void SetUp() override {
        // Fixes the screen size that the tap coordinates below rely on: the canvas centre is
        // screen point (400, 300), and a control at canvas (0, 100) is tapped at (400, 400), with
        // y pointing up.
        t->Service<platform::AppInfo>().SetScreenSize(800, 600);
        canvasObject = t->CreateObject("Canvas");
        canvasObject->AddComponent<Canvas>();
        SceneObject* es = t->CreateObject("EventSystem");
        events = es->AddComponent<EventSystem>();
        es->AddComponent<TouchModule>();
        // Runs a frame so that the canvas and the event system have been through the engine once
        // before a test adds controls.
        t.Step();
    }
    // A control with an image (its raycast target) of `size` at `pos` (canvas units from the centre).
    template <typename T>
    T* Make(const std::string& name, Vector2 pos, Vector2 size = {100, 40}, SceneObject* parent = nullptr) {
        // Without a parent the control becomes a child of the canvas. Creation order then matters
        // to tests that tap, because a later sibling lies in front of an earlier one.
        SceneObject* o = t->CreateObject(name, parent ? parent : canvasObject);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        o->AddComponent<Image>();
        return o->AddComponent<T>();
    }
    // Takes screen pixels, not canvas units. The three steps let the press and the release both be
    // handled, so a caller can check the result as soon as this returns.
    void Tap(Vector2 screen) {
        t->Service<platform::InputService>().Tap(0, screen, 1);
        t.Step(3);
    }
};

TEST_F(ControlsFixture, ButtonPressRaisesItsListenersUnlessItCannotBeUsed) {
    auto* button = Make<Button>("Play", {0, 0});
    int clicks = 0;
    std::vector<std::string> order;
    // The token is kept because removal needs it; the second listener stays registered for the
    // whole test and shows that removing one leaves the other in place.
    auto token = button->onClick.AddListener([&] { ++clicks; order.push_back("a"); });
    button->onClick.AddListener([&] { order.push_back("b"); });
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    button->onClick.RemoveListener(token);
    button->Press();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->onClick.GetListenerCount(), 1);

    // Three separate conditions make Press return false: the button's own flag, a CanvasGroup on
    // its parent, and an inactive object. The first two are undone before the next is tried, so
    // each refusal has a single cause.
    button->SetInteractable(false);
    EXPECT_FALSE(button->Press());
    button->SetInteractable(true);
    auto* group = canvasObject->AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_FALSE(button->Press());
    group->interactable = true;
    button->sceneObject().SetActive(false);
    EXPECT_FALSE(button->Press());
    // The first press added "a" and "b" and the second added "b" alone, which makes three; the
    // refused presses added nothing.
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(ControlsFixture, TapClicksTheFrontMostButtonUnderTheFinger) {
    // Spans screen x 250 to 550 and y 150 to 450, while the front button covers x 350 to 450 and y
    // 280 to 320. That leaves (400, 420) on the back button alone.
    auto* back = Make<Button>("Back", {0, 0}, {300, 300});
    auto* front = Make<Button>("Front", {0, 0});
    int backClicks = 0, frontClicks = 0;
    back->onClick.AddListener([&] { ++backClicks; });
    front->onClick.AddListener([&] { ++frontClicks; });
    Tap({400, 300});  // screen centre: both, the later sibling is on top
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    // A tap selects the button as well as clicking it.
    EXPECT_EQ(events->currentSelectedGameObject(), &front->sceneObject());

    Tap({400, 420});  // only the back button
    EXPECT_EQ(backClicks, 1);

    // The group sits on the canvas, so it takes both buttons out of raycasting at once. The sum
    // stays at the 2 clicks counted before.
    canvasObject->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap({400, 300});
    EXPECT_EQ(frontClicks + backClicks, 2);
}

TEST_F(ControlsFixture, SelectionChangesSendDeselectThenSelect) {
    auto* a = Make<Button>("A", {-200, 0});
    auto* b = Make<Button>("B", {200, 0});
    // Selection is set once through the event system and once through the control, to show that
    // both routes change the same state: selecting b takes the selection from a.
    events->SetSelectedGameObject(&a->sceneObject());
    EXPECT_TRUE(a->hasSelection());
    b->Select();
    EXPECT_FALSE(a->hasSelection());
    EXPECT_TRUE(b->hasSelection());
    // With navigation left at its default, neighbours are found by position: nothing lies to the
    // left of a at x -200, and from b at x 200 the search reaches a.
    EXPECT_EQ(a->FindSelectableOnLeft(), nullptr);
    EXPECT_EQ(b->FindSelectableOnLeft(), a);

    // The move is handed to the control directly, without an input module. A control that acts on
    // it marks it used and passes the selection on.
    AxisEventData move(events);
    move.moveDir = MoveDirection::Left;
    b->OnMove(move);
    EXPECT_TRUE(move.used());
    EXPECT_EQ(events->currentSelectedGameObject(), &a->sceneObject());

    // Explicit mode follows the assigned links and ignores positions. Up leads to b although b is
    // not above, and right leads nowhere although b stands there, because selectOnRight was not
    // set.
    a->navigation.mode = Navigation::Mode::Explicit;
    a->navigation.selectOnUp = b;
    EXPECT_EQ(a->FindSelectableOnUp(), b);
    EXPECT_EQ(a->FindSelectableOnRight(), nullptr);
}

TEST_F(ControlsFixture, ToggleRaisesValueChangesAndAGroupKeepsOneOn) {
    SceneObject* groupObject = t->CreateObject("Group", canvasObject);
    auto* group = groupObject->AddComponent<ToggleGroup>();
    auto* first = Make<Toggle>("First", {0, 0});
    auto* second = Make<Toggle>("Second", {0, 100});
    std::vector<std::string> log;
    first->onValueChanged.AddListener([&](bool on) { log.push_back(std::string("first:") + (on ? "on" : "off")); });
    second->onValueChanged.AddListener([&](bool on) { log.push_back(std::string("second:") + (on ? "on" : "off")); });
    // The group is what makes the two toggles exclusive; they share it, so turning one on has to
    // turn the other off.
    first->SetGroup(group);
    second->SetGroup(group);

    first->SetIsOn(true);
    first->SetIsOn(true);  // no change, no event
    // Turning the second on makes the group switch the first off, and the log shows that
    // "first:off" is raised before "second:on".
    second->SetIsOn(true);
    EXPECT_EQ(log, (std::vector<std::string>{"first:on", "first:off", "second:on"}));
    EXPECT_FALSE(first->isOn());

    // The refused change raises no event either, so the log keeps its three entries.
    second->SetIsOn(false);  // the last one on stays on without allowSwitchOff
    EXPECT_TRUE(second->isOn());
    EXPECT_EQ(log.size(), 3u);

    group->allowSwitchOff = true;
    second->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
    // The silent setter changes the state without calling listeners: the last log entry is still
    // "second:off", yet the group already reports the first toggle as on.
    first->SetIsOnWithoutNotify(true);
    EXPECT_EQ(log.back(), "second:off");
    EXPECT_EQ(group->GetFirstActiveToggle(), first);

    // Screen (400, 400) is canvas (0, 100). The tap turns the second toggle on, and the group
    // switches off the first even though that one was set silently.
    Tap({400, 400});  // the second toggle, by its position
    EXPECT_TRUE(second->isOn());
    EXPECT_FALSE(first->isOn());
}

TEST_F(ControlsFixture, SliderClampsRoundsAndMovesItsFill) {
    auto* slider = Make<Slider>("Slider", {0, 0}, {200, 20});
    SceneObject* fill = t->CreateObject("Fill", &slider->sceneObject());
    // The slider shows its value by moving the right anchor of this child, so the fill covers the
    // same fraction of its parent as the normalized value.
    slider->fillRect = fill->AddComponent<RectTransform>();
    std::vector<float> values;
    // Added before the range is set: the expected list starts at 2.5, so changing the limits
    // raised no event while the value stayed at 0.
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->SetMinValue(0);
    slider->SetMaxValue(10);

    // Four calls give three events. The repeated 2.5 is silent, 25 is clamped to 10 and -1 to 0,
    // and listeners receive the clamped value, not the requested one.
    slider->SetValue(2.5f);
    slider->SetValue(2.5f);
    slider->SetValue(25);
    slider->SetValue(-1);
    EXPECT_EQ(values, (std::vector<float>{2.5f, 10, 0}));
    // In whole-number mode 6.6 is rounded to 7, and 7 of a 0 to 10 range is 0.7, which is also
    // where the fill ends.
    slider->SetWholeNumbers(true);
    slider->SetValue(6.6f);
    EXPECT_EQ(slider->value(), 7);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.7f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax().x, 0.7f);
    // Stores 3 without an event, so the last recorded value remains 7. The move below starts from
    // this 3 and goes up by one whole step to 4.
    slider->SetValueWithoutNotify(3);
    EXPECT_EQ(values.back(), 7);

    AxisEventData move(events);
    move.moveDir = MoveDirection::Right;
    slider->OnMove(move);
    EXPECT_EQ(slider->value(), 4);

    // The track is 200 wide around x 400, so it runs from 300 to 500 and 450 is 0.75 along it.
    // That gives 7.5, which whole-number mode rounds to 8.
    Tap({400 + 50, 300});  // three quarters along the track
    EXPECT_NEAR(slider->value(), 8, 0.001f);
}

TEST_F(ControlsFixture, HorizontalLayoutPlacesChildrenLeftToRight) {
    SceneObject* row = t->CreateObject("Row", canvasObject);
    auto* rowRect = row->AddComponent<RectTransform>();
    rowRect->SetSizeDelta({300, 50});
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    // The padding is 10 at the left and right and 5 at the top and bottom, which leaves 40 of the
    // row's 50 height for the items.
    layout->padding = {10, 10, 5, 5};
    layout->spacing = 10;
    // Without width expansion the spare room of the 300 wide row is not shared out. Width control
    // then gives the items the preferred 50 from their LayoutElement.
    layout->childForceExpandWidth = false;
    layout->childControlWidth = true;
    std::vector<RectTransform*> items;
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = t->CreateObject("Item" + std::to_string(i), row);
        items.push_back(o->AddComponent<RectTransform>());
        auto* e = o->AddComponent<LayoutElement>();
        e->preferredWidthValue = 50;
    }
    // An ignored item takes up neither width nor spacing, so the third item follows the first
    // directly: 10 + 50 + 10 = 70.
    items[1]->sceneObject().GetComponent<LayoutElement>()->ignoreLayout = true;
    t.Step();
    // Row rect runs x from -150; items from the left padding, 50 wide, 10 apart.
    EXPECT_FLOAT_EQ(items[0]->GetWorldCorners()[0].x - rowRect->GetWorldCorners()[0].x, 10);
    EXPECT_FLOAT_EQ(items[2]->GetWorldCorners()[0].x - rowRect->GetWorldCorners()[0].x, 70);
    EXPECT_FLOAT_EQ(items[0]->rect().width, 50);
    EXPECT_FLOAT_EQ(items[0]->rect().height, 40);  // controlled and expanded: height less padding
    // Two items count here: 10 padding + 50 + 10 spacing + 50 + 10 padding = 130, independent of
    // the row's actual width of 300.
    EXPECT_FLOAT_EQ(layout->preferredWidth(), 130);

    items[1]->sceneObject().GetComponent<LayoutElement>()->ignoreLayout = false;
    // The flag belongs to the item's LayoutElement, so the layout is marked dirty here and placed
    // anew in the next step. Two slots now precede the third item: 10 + 50 + 10 + 50 + 10 = 130.
    layout->SetDirty();
    t.Step();
    EXPECT_FLOAT_EQ(items[2]->GetWorldCorners()[0].x - rowRect->GetWorldCorners()[0].x, 130);
}

TEST_F(ControlsFixture, GridAndContentSizeFitterSizeTheContent) {
    SceneObject* grid = t->CreateObject("Grid", canvasObject);
    auto* rt = grid->AddComponent<RectTransform>();
    // The width holds exactly two cells and their gap, 100 + 20 + 100. The height of 10 is just a
    // starting value that the fitter replaces.
    rt->SetSizeDelta({220, 10});
    auto* layout = grid->AddComponent<GridLayoutGroup>();
    layout->cellSize = {100, 50};
    layout->spacing = {20, 10};
    layout->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 2;
    auto* fitter = grid->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<RectTransform*> cells;
    // Five cells in two columns need three rows, the last one half empty, so the fitted height is
    // three cells and two gaps, 170.
    for (int i = 0; i < 5; ++i) cells.push_back(t->CreateObject("Cell", grid)->AddComponent<RectTransform>());
    t.Step();
    EXPECT_FLOAT_EQ(rt->rect().height, 3 * 50 + 2 * 10);
    Vector3 origin = rt->GetWorldCorners()[1];  // upper-left
    Vector3 fifth = cells[4]->GetWorldCorners()[1];
    // Cell 4 opens the third row: no horizontal offset, and two rows of 50 + 10 below the top,
    // which is 120. Cell 1 sits one column over, 100 + 20 = 120 to the right.
    EXPECT_FLOAT_EQ(fifth.x - origin.x, 0);
    EXPECT_FLOAT_EQ(origin.y - fifth.y, 120);
    EXPECT_FLOAT_EQ(cells[1]->GetWorldCorners()[1].x - origin.x, 120);
}

TEST_F(ControlsFixture, ScrollRectNormalizedPositionAndInertia) {
    SceneObject* view = t->CreateObject("Scroll", canvasObject);
    auto* viewRect = view->AddComponent<RectTransform>();
    viewRect->SetSizeDelta({100, 100});
    auto* scroll = view->AddComponent<ScrollRect>();
    SceneObject* contentObject = t->CreateObject("Content", view);
    auto* content = contentObject->AddComponent<RectTransform>();
    // With anchor and pivot both at the upper left, anchoredPosition.y is the distance scrolled: 0
    // at the top, and 500 - 100 = 400 at the bottom.
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({100, 500});
    scroll->content = content;
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    std::vector<Vector2> changes;
    scroll->onValueChanged.AddListener([&](Vector2 p) { changes.push_back(p); });
    t.Step();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // top of the content at the top

    // The normalized position is 1 at the top and 0 at the bottom, so 0.25 means three quarters of
    // the 400 travel has been scrolled, which is 300.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.25f, 1e-4f);
    EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-3f);
    ASSERT_FALSE(changes.empty());
    EXPECT_NEAR(changes.back().y, 0.25f, 1e-4f);

    // From 300 just 100 units of travel remain, so the content reaches its end while still moving
    // fast. Clamped movement must hold it there, and the velocity must end at exactly zero.
    scroll->SetVelocity({0, 1000});  // up, towards the bottom of the content
    t.Step(300);  // 1000 units/s decays below 1 in about 3.5 s
    EXPECT_EQ(scroll->velocity(), Vector2(0, 0));
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);  // clamped at the end
}

TEST_F(ControlsFixture, DraggingAFingerPastTheThresholdScrollsTheContent) {
    SceneObject* view = t->CreateObject("Scroll", canvasObject);
    auto* viewRect = view->AddComponent<RectTransform>();
    viewRect->SetSizeDelta({200, 200});
    view->AddComponent<Image>();  // the raycast target of the view
    auto* scroll = view->AddComponent<ScrollRect>();
    auto* content = t->CreateObject("Content", view)->AddComponent<RectTransform>();
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({200, 1000});
    scroll->content = content;
    scroll->horizontal = false;
    // Without inertia the content does not coast, so its position depends on the finger alone.
    scroll->inertia = false;
    t.Step();
    Vector2 start = content->anchoredPosition();

    auto& input = t->Service<platform::InputService>();
    using platform::InputEvent;
    // The number passed to Feed delays an event by that many steps. The whole gesture is queued up
    // front, and the steps below then play it back one event at a time.
    input.Feed(InputEvent::TouchBegan(0, {400, 300}));
    input.Feed(InputEvent::TouchMoved(0, {400, 305}), 1);  // under the 10 px threshold: no drag yet
    input.Feed(InputEvent::TouchMoved(0, {400, 360}), 2);
    input.Feed(InputEvent::TouchMoved(0, {400, 420}), 3);
    input.Feed(InputEvent::TouchEnded(0), 4);
    // Plays the press and the 5 px move, which is too short to start a drag.
    t.Step(2);
    EXPECT_EQ(content->anchoredPosition(), start);
    EXPECT_FALSE(scroll->dragging());
    t.Step();  // the drag begins where the finger is now; the content follows from there
    EXPECT_TRUE(scroll->dragging());
    EXPECT_EQ(content->anchoredPosition(), start);
    // The finger goes from 360 to 420 and the content follows by 60, not by the 120 since the
    // press, because the drag started at 360.
    t.Step();
    EXPECT_NEAR(content->anchoredPosition().y - start.y, 60, 1e-3f);
    t.Step(2);
    EXPECT_FALSE(scroll->dragging());
}

// Handlers on one object get an event in component order, as they were when it was sent: one
// disabled by an earlier handler is skipped, one added meanwhile waits for the next event.
TEST(ExecuteEventsTest, DeliversToTheHandlersAsTheyWereWhenItWasSent) {
    struct Clicks : platform::Component, IPointerClickHandler {
        std::vector<int>* log = nullptr;
        int id = 0;
        std::function<void()> then;
        // The id is logged before the callback runs, so a handler that changes its siblings has
        // already recorded its own call.
        void OnPointerClick(PointerEventData&) override {
            log->push_back(id);
            if (then) then();
        }
    };
    TestEngine t;
    SceneObject* o = t->CreateObject("Target");
    std::vector<int> log;
    std::vector<Clicks*> handlers;
    // Ids follow the order in which the components are added, so the log can be read directly as
    // the order of delivery.
    for (int i = 0; i < 7; ++i) {
        auto* h = o->AddComponent<Clicks>();
        h->log = &log;
        h->id = i;
        handlers.push_back(h);
    }
    bool changed = false;
    handlers[1]->then = [&] {
        // Handler 1 stays enabled and runs again in the second Execute. Without this guard it
        // would add another component on that pass.
        if (changed) return;
        changed = true;
        handlers[3]->SetEnabled(false);
        handlers[5]->SetEnabled(false);
        auto* extra = o->AddComponent<Clicks>();
        extra->log = &log;
        extra->id = 7;
    };
    // Execute is given its target directly, so the event data needs no event system.
    PointerEventData data(nullptr);
    EXPECT_TRUE(ExecuteEvents::Execute(o, data, &IPointerClickHandler::OnPointerClick));
    // Handlers 3 and 5 were disabled before their turn came. Handler 7 already exists on the
    // object but was added during this delivery, so it is missing here.
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 4, 6}));
    log.clear();
    EXPECT_TRUE(ExecuteEvents::Execute(o, data, &IPointerClickHandler::OnPointerClick));
    // The new handler now takes part, last because it was added last, while 3 and 5 are still
    // disabled.
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 4, 6, 7}));
}

}  // namespace
