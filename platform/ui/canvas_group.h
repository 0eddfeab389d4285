// CanvasGroup: alpha, interactability and raycast blocking for a UI subtree. Groups combine up
// the hierarchy until one that ignores its parent groups: alphas multiply, interactable and
// blocksRaycasts must hold in every group on the way.
// Depends on: core (component, scene object).
#pragma once

#include "platform/core/component.h"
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

}  // namespace platform::ui
