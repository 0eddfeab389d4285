#include "ui_toolkit/tween_manager.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

platform::Ref<TweenManager> TweenManager::_instance;

std::shared_ptr<TweenNode> TweenManager::Play(BaseTween* tween) {
    TweenManager* driver = _instance.get();
    if (!driver) driver = CreateInstance();
    auto node = std::make_shared<TweenNode>();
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
    if (it == driver->startNodes.end()) return;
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
