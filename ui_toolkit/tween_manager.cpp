#include "ui_toolkit/tween_manager.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object_storage.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

platform::Ref<TweenManager> TweenManager::_instance;

namespace {

// Walks in progress, and the nodes unlinked during them: those keep their links until the
// outermost walk ends, so a walk that holds one can go on. A node that plays again meanwhile
// (its tween's node once more) has links of its own by then and is left alone.
int g_walkDepth = 0;
std::vector<std::weak_ptr<TweenNode>> g_unlinkedInWalk;

void ClearLinks(TweenNode& node) {
    node.next.reset();
    node.prev.reset();
}

class WalkScope {
public:
    WalkScope() { g_walkDepth++; }
    ~WalkScope() {
        if (--g_walkDepth > 0) return;
        for (auto& weak : g_unlinkedInWalk) {
            std::shared_ptr<TweenNode> node = weak.lock();
            if (!node) continue;
            BaseTween* tween = node->tween.get();
            if (!tween || tween->tweenNode != node) ClearLinks(*node);
        }
        g_unlinkedInWalk.clear();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
};

}  // namespace

std::shared_ptr<TweenNode> TweenManager::Play(BaseTween* tween) {
    TweenManager* driver = _instance.get();
    if (!driver) driver = CreateInstance();
    // The node of the tween's last play serves again once nothing else holds it.
    std::shared_ptr<TweenNode> node = std::move(tween->spareNode_);
    if (!node || node.use_count() != 1) {
        // Recycled storage: tweens of objects made run after run reuse the same memory.
        node = std::allocate_shared<TweenNode>(platform::ObjectStorageAllocator<TweenNode>());
    } else {
        ClearLinks(*node);
    }
    node->tween = tween;
    node->updateType = tween->updateType;
    if (!driver) return node;

    auto& head = driver->startNodes[static_cast<int>(node->updateType)];
    node->next = head;
    if (head) head->prev = node;
    head = node;
    return node;
}

void TweenManager::Stop(const std::shared_ptr<TweenNode>& node) {
    TweenManager* driver = _instance.get();
    if (!driver || !node) return;
    auto it = driver->startNodes.find(static_cast<int>(node->updateType));
    if (it != driver->startNodes.end() && it->second == node) it->second = node->next;
    auto prev = node->prev.lock();
    if (prev) prev->next = node->next;
    if (node->next) node->next->prev = prev;
    if (g_walkDepth > 0) {
        g_unlinkedInWalk.push_back(node);
    } else {
        ClearLinks(*node);
    }
}

TweenManager* TweenManager::CreateInstance() {
    platform::Engine* engine = platform::Engine::CurrentOrNull();
    if (!engine) return nullptr;
    _instance.reset();
    for (TweenManager* found : engine->FindComponents<TweenManager>(true)) {
        if (!_instance) {
            _instance = found;
        } else if (found != _instance.get()) {
            engine->Destroy(found->owner());
        }
    }
    if (!_instance) {
        platform::SceneObject* object = engine->CreateObject("TweenManager");
        _instance = object->AddComponent<TweenManager>();
    }
    engine->KeepAcrossLoads(_instance->owner());
    return _instance.get();
}

void TweenManager::DoUpdate(BaseTween::UpdateType updateType, float deltaTime, float unscaledDeltaTime) {
    TweenManager* driver = _instance.get();
    if (!driver) return;
    auto it = driver->startNodes.find(static_cast<int>(updateType));
    if (it == driver->startNodes.end() || !it->second) return;
    WalkScope walk;
    std::shared_ptr<TweenNode> node = it->second;
    while (node) {
        std::shared_ptr<TweenNode> next = node->next;
        BaseTween* tween = node->tween.get();
        // A node unlinked earlier in this walk (its tween stopped) is passed over.
        if (tween && tween->tweenNode == node) {
            tween->UpdateTween(tween->ignoreTimeScale ? unscaledDeltaTime : deltaTime);
        }
        node = std::move(next);
    }
}

void TweenManager::OnCreate() {
    TweenManager* current = _instance.get();
    if (current && current != this) engine().Destroy(owner());
}

void TweenManager::OnDestroyed() {
    if (_instance.get() == this) _instance.reset();
}

void TweenManager::OnFrame() {
    if (_instance.get() != this) return;
    DoUpdate(BaseTween::UpdateType::Frame, static_cast<float>(platform::Time::deltaTime()),
             static_cast<float>(platform::Time::unscaledDeltaTime()));
}

void TweenManager::OnLateFrame() {
    if (_instance.get() != this) return;
    DoUpdate(BaseTween::UpdateType::LateFrame, static_cast<float>(platform::Time::deltaTime()),
             static_cast<float>(platform::Time::unscaledDeltaTime()));
}

void TweenManager::OnPhysicsStep() {
    if (_instance.get() != this) return;
    // The step length in scaled time; its real length is the step over the time scale.
    const double step = platform::Time::fixedDeltaTime();
    const double scale = platform::Time::timeScale();
    const double unscaled = scale > 0 ? step / scale : step;
    DoUpdate(BaseTween::UpdateType::PhysicsStep, static_cast<float>(step), static_cast<float>(unscaled));
}
