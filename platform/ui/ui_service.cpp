#include "platform/ui/ui_service.h"

#include <algorithm>
#include <memory>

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

// Live entries, parents first (equal depths in creation order). The lists live in scratch
// storage, one per nesting depth (a UI pass can run inside another through a forced canvas
// update), so that a frame allocates nothing once the storage has grown.
template <typename T>
class ParentsFirst {
public:
    explicit ParentsFirst(std::vector<Ref<T>>& list) : scratch_(Acquire()) {
        std::erase_if(list, [](const Ref<T>& r) { return !r; });
        auto& keyed = scratch_.keyed;
        keyed.clear();
        for (auto& r : list) {
            T* t = r.get();
            if (t->isBeingDestroyed() || !t->owner()) continue;
            keyed.push_back({{Depth(t->sceneObject()), t->creationIndex()}, t});
        }
        // Keys are unique (creation indices are), so an unstable sort gives the stable order.
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        scratch_.items.clear();
        for (auto& k : keyed) scratch_.items.push_back(k.second);
    }
    ~ParentsFirst() { Nesting()--; }
    ParentsFirst(const ParentsFirst&) = delete;
    ParentsFirst& operator=(const ParentsFirst&) = delete;

    const std::vector<T*>& items() const { return scratch_.items; }
    auto begin() const { return scratch_.items.begin(); }
    auto end() const { return scratch_.items.end(); }

private:
    struct Scratch {
        std::vector<std::pair<std::pair<int, std::uint64_t>, T*>> keyed;
        std::vector<T*> items;
    };
    static std::size_t& Nesting() {
        static std::size_t nesting = 0;
        return nesting;
    }
    static Scratch& Acquire() {
        static std::vector<std::unique_ptr<Scratch>> pool;
        std::size_t& nesting = Nesting();
        if (nesting == pool.size()) pool.push_back(std::make_unique<Scratch>());
        return *pool[nesting++];
    }

    Scratch& scratch_;
};

// Sibling indices from the root: a later key is drawn later (on top).
void DrawKey(const SceneObject& o, std::vector<int>& key) {
    key.clear();
    for (const SceneObject* p = &o; p; p = p->parent()) key.push_back(p->siblingIndex());
    std::reverse(key.begin(), key.end());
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
    ParentsFirst fitters(fitters_);
    const auto& deepestLast = fitters.items();
    for (auto it = deepestLast.rbegin(); it != deepestLast.rend(); ++it) {  // deepest first
        if ((*it)->isActiveAndEnabled()) (*it)->SetLayout();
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
    // Kept between calls so that their vectors keep their storage.
    static std::vector<Hit> hits;
    static std::vector<std::size_t> order;
    std::size_t count = 0;
    for (auto& r : graphics_) {
        Graphic* g = r.get();
        if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) continue;
        Canvas* canvas = g->canvas();
        if (!canvas || !canvas->isActiveAndEnabled()) continue;
        if (!CanvasGroup::AllowsRaycasts(g->sceneObject())) continue;
        Camera* camera = canvas->eventCamera();
        if (!g->Raycast(screenPoint, camera)) continue;
        if (count == hits.size()) hits.emplace_back();
        Hit& h = hits[count++];
        h.sorting = canvas->effectiveSortingOrder();
        DrawKey(g->sceneObject(), h.key);
        h.result = RaycastResult();
        h.result.gameObject = &g->sceneObject();
        h.result.graphic = g;
        h.result.screenPosition = screenPoint;
        h.result.worldPosition = g->sceneObject().position();
        h.result.sortingOrder = h.sorting;
    }
    order.clear();
    for (std::size_t i = 0; i < count; ++i) order.push_back(i);
    // Front-most first; hits that tie keep the order they were found in.
    std::sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) {
        const Hit& x = hits[a];
        const Hit& y = hits[b];
        if (x.sorting != y.sorting) return x.sorting > y.sorting;
        if (x.key != y.key) return x.key > y.key;
        return a < b;
    });
    int index = 0;
    for (std::size_t i : order) {
        Hit& h = hits[i];
        h.result.depth = static_cast<int>(count) - index;
        h.result.index = index++;
        results.push_back(h.result);
    }
    for (std::size_t i = 0; i < count; ++i) hits[i].result = RaycastResult();  // no references held
}

}  // namespace platform::ui
