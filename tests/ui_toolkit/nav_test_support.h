// Shared set-up for the input-module, scroll-view and controller tests: a canvas on an
// 800 x 600 screen, an event system, controls placed in canvas units from the screen's centre,
// and a component that records every UI event it gets.
#pragma once

#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/input/input.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace navtest {

using platform::SceneObject;
using platform::Vector2;

// Records the UI events delivered to its object, with the real time of each.
class EventRecorder : public platform::Component,
                      public platform::ui::IMoveHandler,
                      public platform::ui::ISubmitHandler,
                      public platform::ui::ICancelHandler,
                      public platform::ui::ISelectHandler,
                      public platform::ui::IDeselectHandler,
                      public platform::ui::IPointerEnterHandler,
                      public platform::ui::IPointerExitHandler,
                      public platform::ui::IPointerDownHandler,
                      public platform::ui::IPointerUpHandler,
                      public platform::ui::IPointerClickHandler,
                      public platform::ui::IBeginDragHandler,
                      public platform::ui::IDragHandler,
                      public platform::ui::IEndDragHandler,
                      public platform::ui::IScrollHandler {
public:
    struct Entry {
        std::string what;
        float time = 0;
    };
    std::vector<Entry> log;
    std::vector<platform::ui::MoveDirection> moves;
    std::vector<int> clickCounts;
    bool useMoves = true;

    void Add(const std::string& what) { log.push_back({what, static_cast<float>(engine().realtimeSinceStartup())}); }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : log) n += e.what == what ? 1 : 0;
        return n;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : log) out.push_back(e.what);
        return out;
    }

    void OnMove(platform::ui::AxisEventData& e) override {
        moves.push_back(e.moveDir);
        Add("move");
        if (useMoves) e.Use();
    }
    void OnSubmit(platform::ui::BaseEventData&) override { Add("submit"); }
    void OnCancel(platform::ui::BaseEventData&) override { Add("cancel"); }
    void OnSelect(platform::ui::BaseEventData&) override { Add("select"); }
    void OnDeselect(platform::ui::BaseEventData&) override { Add("deselect"); }
    void OnPointerEnter(platform::ui::PointerEventData&) override { Add("enter"); }
    void OnPointerExit(platform::ui::PointerEventData&) override { Add("exit"); }
    void OnPointerDown(platform::ui::PointerEventData&) override { Add("down"); }
    void OnPointerUp(platform::ui::PointerEventData&) override { Add("up"); }
    void OnPointerClick(platform::ui::PointerEventData& e) override {
        clickCounts.push_back(e.clickCount);
        Add("click");
    }
    void OnBeginDrag(platform::ui::PointerEventData&) override { Add("begindrag"); }
    void OnDrag(platform::ui::PointerEventData&) override { Add("drag"); }
    void OnEndDrag(platform::ui::PointerEventData&) override { Add("enddrag"); }
    void OnScroll(platform::ui::PointerEventData&) override { Add("scroll"); }
};

// A canvas on an 800 x 600 screen (canvas units = pixels, origin at the centre) and an event
// system whose input module the test adds.
struct UIScene {
    explicit UIScene(double frameTime = 1.0 / 64.0) : t(frameTime) {
        t->Service<platform::AppInfo>().SetScreenSize(800, 600);
        canvasObject = t->CreateObject("Canvas");
        canvasObject->AddComponent<platform::ui::Canvas>();
        eventObject = t->CreateObject("EventSystem");
        events = eventObject->AddComponent<platform::ui::EventSystem>();
    }

    platform::InputService& input() { return t->Service<platform::InputService>(); }

    // An object with a rect and an image (its raycast target) at `pos` on the canvas.
    SceneObject* MakeRect(const std::string& name, Vector2 pos, Vector2 size = {100, 40}, SceneObject* parent = nullptr) {
        SceneObject* o = t->CreateObject(name, parent ? parent : canvasObject);
        auto* rt = o->AddComponent<platform::ui::RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        o->AddComponent<platform::ui::Image>();
        return o;
    }
    template <typename T>
    T* Make(const std::string& name, Vector2 pos, Vector2 size = {100, 40}, SceneObject* parent = nullptr) {
        return MakeRect(name, pos, size, parent)->AddComponent<T>();
    }
    // The screen point of a canvas position.
    static Vector2 Screen(Vector2 canvasPos) { return {400 + canvasPos.x, 300 + canvasPos.y}; }
    SceneObject* selected() const { return events->currentSelectedGameObject(); }

    platform::testing::TestEngine t;
    SceneObject* canvasObject = nullptr;
    SceneObject* eventObject = nullptr;
    platform::ui::EventSystem* events = nullptr;
};

}  // namespace navtest
