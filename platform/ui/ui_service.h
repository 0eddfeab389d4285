// UIService: the engine's UI stage. At Stage::UI, in this order:
//   1. canvas scalers set their canvases' scale factors, then root canvases take the screen
//      size (see canvas.h);
//   2. layout (see layout.h);
//   3. rect changes: each RectTransform (parents first) whose size differs from the size last
//      delivered gets OnRectChanged on every enabled component of its object, and the object's
//      graphics are marked dirty; steps 2 and 3 repeat (at most 4 passes) while a delivery
//      changed sizes again;
//   4. meshes: every graphic marked dirty so far has its mesh due, built when it is read (see
//      graphic.h).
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
#include "platform/core/object_storage.h"
#include "platform/core/scene_object.h"
#include "platform/ui/event_data.h"

namespace platform::ui {

class RectTransform;
class Graphic;
class Canvas;
class CanvasScaler;
class LayoutGroup;
class ContentSizeFitter;
class Selectable;
class CanvasGroup;
enum class RenderMode;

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
    // The graphics under a screen point that take raycasts, front-most first. The answer for a
    // point is kept and given again while nothing that decides it changed: no structure,
    // activation or hit change (see platform/core/layout_changes.h), no graphic or canvas
    // registered or left, the same canvas and canvas group fields, and no pose change of a
    // graphic it found under the point. A graphic it tested and missed that moved is tested
    // again, and so is every graphic it missed through a camera (world-space canvases), each time.
    // A rect's shape change moves the rects it resizes (see RectTransform), so layout changes
    // matter only to an answer that asked a Mask (whose rect may sit above objects without one).
    // Answers with a hit through a camera, or that read a RectMask2D, are not kept.
    void Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& results);
    // A number for the answer a raycast at `screenPoint` would give now when that is the kept
    // one, else 0. Two equal numbers stand for the same answer.
    std::uint64_t KeptAnswer(const Vector2& screenPoint);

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
        // Moves whenever an entry registers or leaves.
        std::uint64_t version() const { return version_; }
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

    // What the last raycast's answer was worked out from (see Raycast). Its lists and watchers
    // take recycled storage, so a new stage's first rays reuse the memory of an old one's.
    template <typename T>
    using Kept = std::vector<T, ObjectStorageAllocator<T>>;
    // A watcher on a tested graphic's object, knowing which tested entry it stands for.
    struct KeptWatcher : PoseWatcher {
        std::size_t index = 0;
    };
    struct WatcherDelete {
        void operator()(KeptWatcher* watcher) const noexcept;
    };
    struct KeptRay {
        bool valid = false;
        std::uint64_t answer = 0;
        Vector2 point;
        std::uint64_t layout = 0, structure = 0, activation = 0, hits = 0;
        bool askedMask = false;
        std::uint64_t graphicsVersion = 0, canvasesVersion = 0;
        Kept<RaycastResult> results;
        // The graphics tested against the point, whether each was hit, whether it was tested as
        // seen through a camera (a world-space canvas) and whether that camera was none (then the
        // test was the screen-space one); the watcher of the same index is on its object and
        // marked by any pose change since.
        struct Tested {
            const Graphic* graphic;
            bool hit;
            bool throughCamera;
            bool noCamera;
        };
        Kept<Tested> tested;
        // The indices of the entries tested through a camera.
        Kept<std::size_t> throughCamera;
        // The watchers marked since the answer was worked out or last confirmed; it outlives the
        // watchers (declared before them).
        PoseMarkList marked;
        Kept<std::unique_ptr<KeptWatcher, WatcherDelete>> watchers;
        struct CanvasFields {
            const Canvas* canvas;
            bool on;
            RenderMode renderMode;
            int sortingOrder;
            bool overrideSorting;
        };
        Kept<CanvasFields> canvases;
        struct GroupFields {
            const CanvasGroup* group;
            bool enabled, blocksRaycasts, ignoreParentGroups;
        };
        Kept<GroupFields> groups;
    };
    // Whether a miss kept in `t` (with the watcher `watcher`) still misses `point`, asked as the
    // ray asks it with everything else as it was.
    static bool StillMisses(const KeptRay::Tested& t, PoseWatcher& watcher, const Vector2& point);
    bool KeptRayHolds(const Vector2& point);

    bool DeliverRectChanges();

    Engine& engine_;
    Engine::HookId hook_ = 0;
    int passes_ = 0;
    // Each roster's type, and every type the kept raycast answer points at, is a UI part (see
    // IsUIPart in ui_service.cpp): their destruction moves the structure count.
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
    KeptRay keptRay_;
    std::uint64_t answers_ = 0;
};

}  // namespace platform::ui
