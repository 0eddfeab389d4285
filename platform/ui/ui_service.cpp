#include "platform/ui/ui_service.h"

#include <algorithm>

#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace platform::ui {
namespace {

constexpr int kMaxPasses = 4;

int Depth(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// Live entries, parents first (equal depths in creation order).
template <typename T>
std::vector<T*> ParentsFirst(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    std::vector<std::pair<std::pair<int, std::uint64_t>, T*>> keyed;
    for (auto& r : list) {
        T* t = r.get();
        if (t->isBeingDestroyed() || !t->owner()) continue;
        keyed.push_back({{Depth(t->sceneObject()), t->creationIndex()}, t});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T*> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

// Sibling indices from the root: a later key is drawn later (on top).
std::vector<int> DrawKey(const SceneObject& o) {
    std::vector<int> key;
    for (const SceneObject* p = &o; p; p = p->parent()) key.push_back(p->siblingIndex());
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace

UIService::UIService(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddStageHook(Stage::UI, [this] { Update(); });
}

UIService::~UIService() { engine_.RemoveStageHook(hook_); }

void UIService::Register(RectTransform* rt) { AddOnce(rects_, rt); }
void UIService::Register(Canvas* c) { AddOnce(canvases_, c); }
void UIService::Register(CanvasScaler* s) { AddOnce(scalers_, s); }
void UIService::Register(ContentSizeFitter* f) { AddOnce(fitters_, f); }
void UIService::Register(Graphic* g) { AddOnce(graphics_, g); }
void UIService::Unregister(Graphic* g) { Drop(graphics_, g); }
void UIService::Register(LayoutGroup* g) { AddOnce(groups_, g); }
void UIService::Unregister(LayoutGroup* g) { Drop(groups_, g); }
void UIService::Register(Selectable* s) { AddOnce(selectables_, s); }
void UIService::Unregister(Selectable* s) { Drop(selectables_, s); }

std::vector<Selectable*> UIService::selectables() const {
    std::vector<Selectable*> out;
    for (auto& r : selectables_) {
        if (Selectable* s = r.get(); s && s->isActiveAndEnabled()) out.push_back(s);
    }
    return out;
}

std::vector<Graphic*> UIService::graphics() const {
    std::vector<Graphic*> out;
    for (auto& r : graphics_) {
        if (Graphic* g = r.get(); g && g->isActiveAndEnabled()) out.push_back(g);
    }
    return out;
}

void UIService::Update() {
    auto& app = engine_.Service<AppInfo>();
    for (auto* s : ParentsFirst(scalers_)) {
        if (s->isActiveAndEnabled()) s->Handle();
    }
    for (auto* c : ParentsFirst(canvases_)) {
        if (c->isActiveAndEnabled()) c->UpdateRoot(app.screenWidth(), app.screenHeight());
    }
    passes_ = 0;
    do {
        RunLayout();
        ++passes_;
    } while (DeliverRectChanges() && passes_ < kMaxPasses);
    BuildMeshes();
}

void UIService::RunLayout() {
    auto fitters = ParentsFirst(fitters_);
    std::reverse(fitters.begin(), fitters.end());  // deepest first
    for (auto* f : fitters) {
        if (f->isActiveAndEnabled()) f->SetLayout();
    }
    for (auto* g : ParentsFirst(groups_)) {
        if (g->isActiveAndEnabled()) g->LayoutIfNeeded();
    }
}

bool UIService::DeliverRectChanges() {
    bool any = false;
    for (auto* rt : ParentsFirst(rects_)) {
        if (!rt->sceneObject().activeInHierarchy()) continue;
        Vector2 size = rt->rect().size();
        if (!rt->delivered_) {
            rt->delivered_ = true;
            rt->deliveredSize_ = size;
            continue;
        }
        if (size.x == rt->deliveredSize_.x && size.y == rt->deliveredSize_.y) continue;
        rt->deliveredSize_ = size;
        any = true;
        rt->sceneObject().ForEachComponent([](Component& c) {
            if (auto* g = dynamic_cast<Graphic*>(&c)) g->SetVerticesDirty();
            if (c.isActiveAndEnabled()) c.OnRectChanged();
        });
    }
    return any;
}

void UIService::BuildMeshes() {
    for (auto* g : ParentsFirst(graphics_)) {
        if (g->isActiveAndEnabled() && g->verticesDirty()) g->Rebuild();
    }
}

void UIService::Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& results) const {
    struct Hit {
        int sorting;
        std::vector<int> key;
        RaycastResult result;
    };
    std::vector<Hit> hits;
    for (auto& r : graphics_) {
        Graphic* g = r.get();
        if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) continue;
        Canvas* canvas = g->canvas();
        if (!canvas || !canvas->isActiveAndEnabled()) continue;
        if (!CanvasGroup::AllowsRaycasts(g->sceneObject())) continue;
        Camera* camera = canvas->eventCamera();
        if (!g->Raycast(screenPoint, camera)) continue;
        Hit h;
        h.sorting = canvas->effectiveSortingOrder();
        h.key = DrawKey(g->sceneObject());
        h.result.gameObject = &g->sceneObject();
        h.result.graphic = g;
        h.result.screenPosition = screenPoint;
        h.result.worldPosition = g->sceneObject().position();
        h.result.sortingOrder = h.sorting;
        hits.push_back(std::move(h));
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.sorting != b.sorting) return a.sorting > b.sorting;
        return a.key > b.key;
    });
    int index = 0;
    for (auto& h : hits) {
        h.result.depth = static_cast<int>(hits.size()) - index;
        h.result.index = index++;
        results.push_back(h.result);
    }
}

}  // namespace platform::ui
