// TweenManager: the tween driver. One persistent object advances every playing tween in the
// frame, after the frame or in the physics step, in scaled or real time. Each update kind keeps
// a doubly linked list of nodes; a node is put at the head on Play and unlinked on Stop, both in
// constant time. A removed node keeps its own links, so a walk that holds it can go on.
//
// Depends on: platform core (component, engine, time); ui_toolkit/base_tween.h.
#pragma once

#include <map>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "ui_toolkit/base_tween.h"

struct TweenNode {
    platform::Ref<BaseTween> tween;
    BaseTween::UpdateType updateType = BaseTween::UpdateType::Frame;
    std::shared_ptr<TweenNode> next;
    std::weak_ptr<TweenNode> prev;
};

class TweenManager : public platform::Component {
public:
    using TweenNode = ::TweenNode;

    // The one driver, or null.
    static TweenManager* instance() { return _instance.get(); }

    // Registers `tween` under its update kind, creating the driver when there is none.
    static std::shared_ptr<TweenNode> Play(BaseTween* tween);
    // Unlinks `node`; nothing when no driver exists.
    static void Stop(const std::shared_ptr<TweenNode>& node);
    // Adopts the first loaded driver (destroying any other) or makes one.
    static TweenManager* CreateInstance();
    static void DoUpdate(BaseTween::UpdateType updateType, float deltaTime, float unscaledDeltaTime);

    // Head of each kind's list, keyed by the kind as an int.
    std::map<int, std::shared_ptr<TweenNode>> startNodes;

    void OnCreate() override;
    void OnDestroyed() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnPhysicsStep() override;

private:
    static platform::Ref<TweenManager> _instance;
};
