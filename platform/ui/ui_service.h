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

#include <cstdint>
#include <memory>
#include <utility>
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
    void Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& results);

    int passes() const { return passes_; }

private:
    // The registered components of one type, as plain pointer lists: in registration order, and
    // parents first (by depth, then creation index; live and not being destroyed when sorted)
    // for the stage's walks. The lists are rebuilt from the weak references only when a
    // component registers or leaves, or an object moves to another parent or a component is
    // attached or destroyed, so a frame without such a change reads them as they are.
    template <typename T>
    class Roster {
    public:
        // Room for a scene's entries from the start, so a screen opened in play grows no list.
        static constexpr std::size_t kReserved = 256;
        Roster() {
            refs_.reserve(kReserved);
            live_.reserve(kReserved);
            sorted_.reserve(kReserved);
        }
        void Add(T* item);
        void Remove(T* item);
        const std::vector<Ref<T>>& refs() const { return refs_; }
        // Live entries in registration order.
        const std::vector<T*>& InOrder();

        // A walk over the entries parents first, as they were when it began. An entry reads as
        // null once it is gone; a walk started inside another sorts into storage of its own.
        class Walk {
        public:
            explicit Walk(Roster& roster);
            ~Walk() { roster_.walking_--; }
            Walk(const Walk&) = delete;
            Walk& operator=(const Walk&) = delete;
            std::size_t size() const { return list_->size(); }
            T* operator[](std::size_t i) const;

        private:
            Roster& roster_;
            const std::vector<std::pair<T*, Ref<T>>>* list_;
            std::uint64_t structure_;
        };

    private:
        void Sort(std::vector<std::pair<T*, Ref<T>>>& out);
        // Whether the last sort's order is still the one a sort would give.
        bool KeptOrderHolds();

        std::vector<Ref<T>> refs_;
        std::uint64_t version_ = 1;
        std::vector<T*> live_;
        std::uint64_t liveVersion_ = 0, liveStructure_ = 0;
        std::vector<std::pair<T*, Ref<T>>> sorted_;
        std::uint64_t sortedVersion_ = 0, sortedStructure_ = 0;
        int walking_ = 0;
        std::vector<std::unique_ptr<std::vector<std::pair<T*, Ref<T>>>>> nested_;
    };

    bool DeliverRectChanges();
    void BuildMeshes();

    Engine& engine_;
    Engine::HookId hook_ = 0;
    int passes_ = 0;
    Roster<RectTransform> rects_;
    Roster<Canvas> canvases_;
    Roster<CanvasScaler> scalers_;
    Roster<ContentSizeFitter> fitters_;
    Roster<Graphic> graphics_;
    Roster<LayoutGroup> groups_;
    Roster<Selectable> selectables_;
    // After a delivery pass in which neither layout nor activation changed, every rect it saw has
    // its size delivered: until one of the two counts moves, a pass has nothing to do.
    bool rectsSettled_ = false;
    std::uint64_t settledLayout_ = 0, settledActivation_ = 0;
};

}  // namespace platform::ui
