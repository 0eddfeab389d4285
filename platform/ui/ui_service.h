// UIService: the engine's UI stage. At Stage::UI, in this order:
//   1. canvas scalers set their canvases' scale factors, then root canvases take the screen
//      size (see canvas.h);
//   2. layout (see layout.h);
//   3. rect changes: each RectTransform (parents first) whose size differs from the size last
//      delivered gets OnRectChanged on every enabled component of its object, and the object's
//      graphics are marked dirty; steps 2 and 3 repeat (at most 4 passes) while a delivery
//      changed sizes again;
//   4. meshes: every enabled graphic marked dirty is rebuilt (see graphic.h), parents first.
// A RectTransform's first size is recorded without a delivery.
// It also keeps the enabled graphics and selectables, and answers UI raycasts.
// Depends on: core, app (screen), ui.
#pragma once

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object_ref.h"
#include "platform/ui/event_data.h"

namespace platform::ui {

class RectTransform;
class Graphic;
class Canvas;
class CanvasScaler;
class LayoutGroup;
class ContentSizeFitter;
class Selectable;

class UIService : public EngineService {
public:
    explicit UIService(Engine& engine);
    ~UIService() override;

    // Components add themselves (when created or enabled) and leave when disabled; destroyed
    // ones drop out by themselves.
    void Register(RectTransform* rt);
    void Register(Canvas* c);
    void Register(CanvasScaler* s);
    void Register(ContentSizeFitter* f);
    void Register(Graphic* g);
    void Unregister(Graphic* g);
    void Register(LayoutGroup* g);
    void Unregister(LayoutGroup* g);
    void Register(Selectable* s);
    void Unregister(Selectable* s);

    std::vector<Selectable*> selectables() const;
    std::vector<Graphic*> graphics() const;

    // Runs the whole UI stage now.
    void Update();
    // Step 2 alone.
    void RunLayout();
    // The graphics under a screen point that take raycasts, front-most first.
    void Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& results) const;

    int passes() const { return passes_; }

private:
    template <typename T>
    static void AddOnce(std::vector<Ref<T>>& list, T* item) {
        for (auto& r : list) {
            if (r.get() == item) return;
        }
        list.emplace_back(item);
    }
    template <typename T>
    static void Drop(std::vector<Ref<T>>& list, T* item) {
        std::erase_if(list, [item](const Ref<T>& r) { return !r || r.get() == item; });
    }
    bool DeliverRectChanges();
    void BuildMeshes();

    Engine& engine_;
    Engine::HookId hook_ = 0;
    int passes_ = 0;
    std::vector<Ref<RectTransform>> rects_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<CanvasScaler>> scalers_;
    std::vector<Ref<ContentSizeFitter>> fitters_;
    std::vector<Ref<Graphic>> graphics_;
    std::vector<Ref<LayoutGroup>> groups_;
    std::vector<Ref<Selectable>> selectables_;
};

}  // namespace platform::ui
