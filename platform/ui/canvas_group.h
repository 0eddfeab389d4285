// CanvasGroup: alpha, interactability and raycast blocking for a UI subtree. Groups combine up
// the hierarchy until one that ignores its parent groups: alphas multiply, interactable and
// blocksRaycasts must hold in every group on the way.
// Depends on: core (component, scene object).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layout_changes.h"
#include "platform/core/scene_object.h"

namespace platform::ui {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined values that apply to `object` (1 and true without any group).
    static float EffectiveAlpha(const SceneObject& object) {
        float a = 1;
        Walk(object, [&](const CanvasGroup& g) { a *= g.alpha; });
        return a;
    }
    static bool AllowsInteraction(const SceneObject& object) {
        bool ok = true;
        Walk(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
        return ok;
    }
    static bool AllowsRaycasts(const SceneObject& object) {
        bool ok = true;
        Walk(object, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
        return ok;
    }

    void OnEnabled() override { NoteHitChange(); }
    void OnDisabled() override { NoteHitChange(); }

private:
    template <typename F>
    static void Walk(const SceneObject& object, F&& fn) {
        for (const SceneObject* o = &object; o; o = o->parent()) {
            bool stop = false;
            for (const auto& c : o->components()) {
                if (c->isBeingDestroyed()) continue;
                const CanvasGroup* g = ComponentCast<CanvasGroup>(c.get());
                if (!g || !g->enabled()) continue;
                fn(*g);
                stop = stop || g->ignoreParentGroups;
            }
            if (stop) return;
        }
    }
};

// The canvas groups that apply to one object, looked up again only after a structure change (a
// parent or a component changed, see platform/core/layout_changes.h); their fields are read at
// each question, so the answers are those of CanvasGroup's.
class CanvasGroupChain {
public:
    bool AllowsRaycasts(const SceneObject& object) {
        return AllowsRaycasts(object, [](const CanvasGroup&) {});
    }
    // The same, calling `read(group)` for every group whose fields the answer read.
    template <typename F>
    bool AllowsRaycasts(const SceneObject& object, F&& read) {
        Refresh(object);
        bool ok = true;
        bool stop = false;
        for (std::size_t i = 0; i < count_; ++i) {
            const Entry& e = At(i);
            read(*e.group);
            if (e.group->enabled()) {
                ok = ok && e.group->blocksRaycasts;
                stop = stop || e.group->ignoreParentGroups;
            }
            if (stop && e.lastOnItsObject) break;
        }
        return ok;
    }

private:
    struct Entry {
        const CanvasGroup* group = nullptr;
        bool lastOnItsObject = false;
    };
    // Most objects sit under a few groups at most: those entries are held in place, the rest
    // in a list.
    static constexpr std::size_t kInPlace = 4;

    Entry& At(std::size_t i) { return i < kInPlace ? inPlace_[i] : more_[i - kInPlace]; }
    void Push(const Entry& e) {
        if (count_ < kInPlace) inPlace_[count_] = e;
        else more_.push_back(e);
        ++count_;
    }
    void Refresh(const SceneObject& object) {
        const std::uint64_t structure = StructureChanges();
        if (structure == stamp_ && &object == object_) return;
        count_ = 0;
        more_.clear();
        for (const SceneObject* o = &object; o; o = o->parent()) {
            const std::size_t first = count_;
            for (const auto& c : o->components()) {
                if (c->isBeingDestroyed()) continue;
                if (const CanvasGroup* g = ComponentCast<CanvasGroup>(c.get())) Push({g, false});
            }
            if (count_ > first) At(count_ - 1).lastOnItsObject = true;
        }
        stamp_ = structure;
        object_ = &object;
    }

    Entry inPlace_[kInPlace];
    std::size_t count_ = 0;
    std::vector<Entry> more_;
    std::uint64_t stamp_ = 0;
    const SceneObject* object_ = nullptr;
};

}  // namespace platform::ui
