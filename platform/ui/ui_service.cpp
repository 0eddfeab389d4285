#include "platform/ui/ui_service.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "platform/app/application.h"
#include "platform/core/layout_changes.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/mask.h"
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

// Sibling indices from the root: a later key is drawn later (on top).
void DrawKey(const SceneObject& o, std::vector<int>& key) {
    constexpr std::size_t kReservedDepth = 32;
    key.clear();
    key.reserve(kReservedDepth);
    for (const SceneObject* p = &o; p; p = p->parent()) key.push_back(p->siblingIndex());
    std::reverse(key.begin(), key.end());
}

// The components the UI keeps or finds: an object holding one is part of the UI (see
// platform/core/layout_changes.h).
bool IsUIPart(const Component& c) {
    Component* p = const_cast<Component*>(&c);
    return ComponentCast<RectTransform>(p) || ComponentCast<Graphic>(p) || ComponentCast<Canvas>(p) ||
           ComponentCast<CanvasGroup>(p) || ComponentCast<Selectable>(p) || ComponentCast<LayoutGroup>(p) ||
           ComponentCast<ContentSizeFitter>(p) || ComponentCast<CanvasScaler>(p) || ComponentCast<Mask>(p) ||
           ComponentCast<RectMask2D>(p);
}

}  // namespace

// ============================================================================ Roster

template <typename T>
void UIService::Roster<T>::Add(T* item) {
    for (auto& r : refs_) {
        if (r.get() == item) return;
    }
    refs_.emplace_back(item);
    ++version_;
}

template <typename T>
void UIService::Roster<T>::Remove(T* item) {
    std::erase_if(refs_, [item](const Ref<T>& r) { return !r || r.get() == item; });
    ++version_;
}

template <typename T>
const std::vector<T*>& UIService::Roster<T>::InOrder() {
    const std::uint64_t structure = StructureChanges();
    if (liveVersion_ != version_ || liveStructure_ != structure) {
        // Every destruction of a UI part, or of an object holding one, moves the structure count
        // (the entries are all UI parts), so the references are read again (and the dead ones
        // dropped) before a pointer to a destroyed component could be used.
        live_.clear();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < refs_.size(); ++i) {
            T* t = refs_[i].get();
            if (!t) continue;
            live_.push_back(t);
            if (kept != i) refs_[kept] = std::move(refs_[i]);
            ++kept;
        }
        refs_.resize(kept);
        liveVersion_ = version_;
        liveStructure_ = structure;
    }
    return live_;
}

template <typename T>
void UIService::Roster<T>::Sort(std::vector<std::pair<T*, Ref<T>>>& out) {
    // Kept between sorts so that its storage is reused (sorting runs no callbacks).
    static std::vector<std::pair<std::pair<int, std::uint64_t>, T*>> keyed;
    keyed.clear();
    keyed.reserve(kReserved);
    for (T* t : InOrder()) {
        if (t->isBeingDestroyed() || !t->owner()) continue;
        keyed.push_back({{Depth(t->sceneObject()), t->creationIndex()}, t});
    }
    // Keys are unique (creation indices are), so an unstable sort gives the stable order.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.clear();
    for (auto& k : keyed) out.emplace_back(k.second, Ref<T>(k.second));
}

template <typename T>
bool UIService::Roster<T>::KeptOrderHolds() {
    // The same entries as sorted last (none gone, none added, none left out since), and still in
    // order by their keys now: a sort would give this order again, as keys are unique.
    if (InOrder().size() != sorted_.size()) return false;
    std::pair<int, std::uint64_t> previous{};
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        T* t = sorted_[i].second.get();
        if (!t || t->isBeingDestroyed() || !t->owner()) return false;
        const std::pair<int, std::uint64_t> key{Depth(t->sceneObject()), t->creationIndex()};
        if (i > 0 && !(previous < key)) return false;
        previous = key;
    }
    return true;
}

template <typename T>
UIService::Roster<T>::Walk::Walk(Roster& roster) : roster_(roster), structure_(StructureChanges()) {
    const bool fresh = roster.sortedVersion_ == roster.version_ && roster.sortedStructure_ == structure_;
    if (fresh) {
        list_ = &roster.sorted_;
    } else if (roster.walking_ == 0) {
        if (roster.sortedVersion_ != roster.version_ || !roster.KeptOrderHolds()) roster.Sort(roster.sorted_);
        roster.sortedVersion_ = roster.version_;
        roster.sortedStructure_ = structure_;
        list_ = &roster.sorted_;
    } else {
        // The outer walk still reads the kept order; this one sorts into its own storage.
        auto& nested = roster.nested_;
        const std::size_t depth = static_cast<std::size_t>(roster.walking_ - 1);
        while (nested.size() <= depth) {
            nested.push_back(std::make_unique<std::vector<std::pair<T*, Ref<T>>>>());
            nested.back()->reserve(kReserved);
        }
        roster.Sort(*nested[depth]);
        list_ = nested[depth].get();
    }
    roster.walking_++;
}

template <typename T>
T* UIService::Roster<T>::Walk::operator[](std::size_t i) const {
    const auto& entry = (*list_)[i];
    // A destruction since the walk began may have freed a component: ask its reference then.
    return StructureChanges() == structure_ ? entry.first : entry.second.get();
}

// ============================================================================ UIService

UIService::UIService(Engine& engine) : engine_(engine) {
    SetUIPartTest(&IsUIPart);
    hook_ = engine_.AddStageHook(Stage::UI, [this] { Update(); });
}

UIService::~UIService() { engine_.RemoveStageHook(hook_); }

void UIService::WatcherDelete::operator()(KeptWatcher* watcher) const noexcept {
    watcher->~KeptWatcher();
    ObjectStorageAllocator<KeptWatcher>().deallocate(watcher, 1);
}

void UIService::Register(RectTransform* rt) { rects_.Add(rt); }
void UIService::Register(Canvas* c) { canvases_.Add(c); }
void UIService::Register(CanvasScaler* s) { scalers_.Add(s); }
void UIService::Register(ContentSizeFitter* f) { fitters_.Add(f); }
void UIService::Register(Graphic* g) { graphics_.Add(g); }
void UIService::Unregister(Graphic* g) { graphics_.Remove(g); }
void UIService::Register(LayoutGroup* g) { groups_.Add(g); }
void UIService::Unregister(LayoutGroup* g) { groups_.Remove(g); }
void UIService::Register(Selectable* s) { selectables_.Add(s); }
void UIService::Unregister(Selectable* s) { selectables_.Remove(s); }

std::vector<Selectable*> UIService::selectables() const {
    std::vector<Selectable*> out;
    for (auto& r : selectables_.refs()) {
        if (Selectable* s = r.get(); s && s->isActiveAndEnabled()) out.push_back(s);
    }
    return out;
}

std::vector<Graphic*> UIService::graphics() const {
    std::vector<Graphic*> out;
    for (auto& r : graphics_.refs()) {
        if (Graphic* g = r.get(); g && g->isActiveAndEnabled()) out.push_back(g);
    }
    return out;
}

void UIService::Update() {
    auto& app = engine_.Service<AppInfo>();
    {
        Roster<CanvasScaler>::Walk scalers(scalers_);
        for (std::size_t i = 0; i < scalers.size(); ++i) {
            if (CanvasScaler* s = scalers[i]; s && s->isActiveAndEnabled()) s->Handle();
        }
    }
    {
        Roster<Canvas>::Walk canvases(canvases_);
        for (std::size_t i = 0; i < canvases.size(); ++i) {
            if (Canvas* c = canvases[i]; c && c->isActiveAndEnabled()) c->UpdateRoot(app.screenWidth(), app.screenHeight());
        }
    }
    passes_ = 0;
    do {
        RunLayout();
        ++passes_;
    } while (DeliverRectChanges() && passes_ < kMaxPasses);
    Graphic::NoteMeshStage();
}

void UIService::RunLayout() {
    {
        Roster<ContentSizeFitter>::Walk fitters(fitters_);
        for (std::size_t i = fitters.size(); i-- > 0;) {  // deepest first
            if (ContentSizeFitter* f = fitters[i]; f && f->isActiveAndEnabled()) f->SetLayout();
        }
    }
    Roster<LayoutGroup>::Walk groups(groups_);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (LayoutGroup* g = groups[i]; g && g->isActiveAndEnabled()) g->LayoutIfNeeded();
    }
}

bool UIService::DeliverRectChanges() {
    const std::uint64_t layout = LayoutChanges();
    const std::uint64_t activation = ActivationChanges();
    if (rectsSettled_ && layout == settledLayout_ && activation == settledActivation_) return false;
    bool any = false;
    {
        Roster<RectTransform>::Walk rects(rects_);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            RectTransform* rt = rects[i];
            if (!rt || !rt->sceneObject().activeInHierarchy()) continue;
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
    }
    rectsSettled_ = LayoutChanges() == layout && ActivationChanges() == activation;
    settledLayout_ = layout;
    settledActivation_ = activation;
    return any;
}

bool UIService::StillMisses(const KeptRay::Tested& t, PoseWatcher& watcher, const Vector2& point) {
    const std::uint64_t masks = Mask::queries(), rectMasks = RectMask2D::queries();
    Camera* camera = t.throughCamera ? t.graphic->canvas()->eventCamera() : nullptr;
    if (t.graphic->Raycast(point, camera) || Mask::queries() != masks || RectMask2D::queries() != rectMasks) {
        return false;
    }
    watcher.ClearChanges(0xff);
    return true;
}

bool UIService::KeptRayHolds(const Vector2& point) {
    KeptRay& kept = keptRay_;
    // The counts first: while they hold, nothing was destroyed, so the kept pointers are live.
    if (!kept.valid || kept.point.x != point.x || kept.point.y != point.y ||
        (kept.askedMask && kept.layout != LayoutChanges()) || kept.structure != StructureChanges() ||
        kept.activation != ActivationChanges() || kept.hits != HitChanges() ||
        kept.graphicsVersion != graphics_.version() || kept.canvasesVersion != canvases_.version()) {
        return false;
    }
    for (const auto& c : kept.canvases) {
        if (c.on != c.canvas->isActiveAndEnabled() || c.renderMode != c.canvas->renderMode ||
            c.sortingOrder != c.canvas->sortingOrder || c.overrideSorting != c.canvas->overrideSorting) {
            return false;
        }
    }
    for (const auto& g : kept.groups) {
        if (g.enabled != g.group->enabled() || g.blocksRaycasts != g.group->blocksRaycasts ||
            g.ignoreParentGroups != g.group->ignoreParentGroups) {
            return false;
        }
    }
    // Only the graphics that moved since are asked again: a hit that moved ends the answer (for
    // good: its mark is taken), a miss that moved and still misses changes nothing. Those seen
    // through a camera are asked below.
    bool holds = true;
    kept.marked.Take([&](PoseWatcher& w) {
        const std::size_t i = static_cast<KeptWatcher&>(w).index;
        if (!holds || i >= kept.tested.size() || w.changes() == 0) return;
        const KeptRay::Tested& t = kept.tested[i];
        if (t.throughCamera) return;
        holds = !t.hit && StillMisses(t, w, point);
    });
    if (!holds) {
        kept.valid = false;
        return false;
    }
    for (std::size_t i : kept.throughCamera) {
        const KeptRay::Tested& t = kept.tested[i];
        KeptWatcher& watcher = *kept.watchers[i];
        // Tested with no camera (the screen-space test), unmoved and still with none: the same miss.
        // Else the camera may have moved or changed: asked again (only misses are kept).
        if (t.noCamera && watcher.changes() == 0 && !t.graphic->canvas()->eventCamera()) continue;
        if (!StillMisses(t, watcher, point)) {
            kept.valid = false;
            return false;
        }
    }
    return true;
}

std::uint64_t UIService::KeptAnswer(const Vector2& screenPoint) {
    return KeptRayHolds(screenPoint) ? keptRay_.answer : 0;
}

void UIService::Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& results) {
    if (KeptRayHolds(screenPoint)) {
        results.insert(results.end(), keptRay_.results.begin(), keptRay_.results.end());
        return;
    }
    KeptRay& kept = keptRay_;
    kept.valid = false;
    kept.point = screenPoint;
    kept.layout = LayoutChanges();
    kept.structure = StructureChanges();
    kept.activation = ActivationChanges();
    kept.hits = HitChanges();
    kept.graphicsVersion = graphics_.version();
    kept.canvasesVersion = canvases_.version();
    kept.results.clear();
    kept.tested.clear();
    kept.throughCamera.clear();
    kept.canvases.clear();
    kept.groups.clear();
    bool keepable = true;
    const std::uint64_t maskQueries = Mask::queries(), rectMaskQueries = RectMask2D::queries();
    auto readGroup = [&kept](const CanvasGroup& group) {
        for (const auto& g : kept.groups) {
            if (g.group == &group) return;
        }
        kept.groups.push_back({&group, group.enabled(), group.blocksRaycasts, group.ignoreParentGroups});
    };

    struct Hit {
        int sorting;
        std::vector<int> key;
        RaycastResult result;
    };
    // Kept between calls so that their vectors keep their storage.
    static std::vector<Hit> hits;
    static std::vector<std::size_t> order;
    std::size_t count = 0;
    // The main camera is looked up once per ray, not once per world-space graphic.
    Camera* mainCamera = nullptr;
    bool mainKnown = false;
    // Neighbouring graphics mostly share a canvas: its state is read once per run of them (the
    // loop runs no callbacks, so nothing changes it meanwhile).
    Canvas* lastCanvas = nullptr;
    bool lastCanvasOn = false;
    const std::vector<Graphic*>& graphics = graphics_.InOrder();
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Graphic* g = graphics[i];
        if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
        Canvas* canvas = g->canvas();
        if (!canvas) continue;
        if (canvas != lastCanvas) {
            lastCanvas = canvas;
            lastCanvasOn = canvas->isActiveAndEnabled();
        }
        if (!lastCanvasOn) continue;
        if (!g->groups_.AllowsRaycasts(g->sceneObject(), readGroup)) continue;
        Camera* camera = nullptr;
        const bool worldSpace = canvas->renderMode == RenderMode::WorldSpace;
        if (worldSpace) {
            camera = canvas->worldCamera.get();
            if (!camera) {
                if (!mainKnown) mainCamera = Camera::main();
                mainKnown = true;
                camera = mainCamera;
            }
        }
        const bool hit = g->Raycast(screenPoint, camera);
        if (worldSpace) kept.throughCamera.push_back(kept.tested.size());
        kept.tested.push_back({g, hit, worldSpace, camera == nullptr});
        if (!hit) continue;
        // A hit through a camera holds only while the camera stays as it is.
        if (worldSpace) keepable = false;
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
        kept.results.push_back(h.result);
    }
    for (std::size_t i = 0; i < count; ++i) hits[i].result = RaycastResult();  // no references held
    for (Canvas* c : canvases_.InOrder()) {
        kept.canvases.push_back({c, c->isActiveAndEnabled(), c->renderMode, c->sortingOrder, c->overrideSorting});
    }
    // The loop ran no callbacks, so no pose changed since the graphics were tested.
    auto& watchers = kept.watchers;
    for (std::size_t i = 0; i < kept.tested.size(); ++i) {
        if (i == watchers.size()) {
            void* block = ObjectStorageAllocator<KeptWatcher>().allocate(1);
            std::unique_ptr<KeptWatcher, WatcherDelete> watcher(new (block) KeptWatcher());
            watcher->index = i;
            watcher->SetMarkList(&kept.marked);
            watchers.push_back(std::move(watcher));
        }
        kept.tested[i].graphic->sceneObject().AddPoseWatcher(*watchers[i]);
        watchers[i]->ClearChanges(0xff);
    }
    for (std::size_t i = kept.tested.size(); i < watchers.size(); ++i) {
        if (SceneObject* o = watchers[i]->watched()) o->RemovePoseWatcher(*watchers[i]);
    }
    // Every watcher starts unmarked.
    kept.marked.Take([](PoseWatcher&) {});
    kept.askedMask = Mask::queries() != maskQueries;
    kept.valid = keepable && RectMask2D::queries() == rectMaskQueries;
    kept.answer = ++answers_;
}

}  // namespace platform::ui
