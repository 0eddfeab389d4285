// TweenSet: shows and hides a panel by playing a group of tweens forward (show) or backward
// (hide), and reports when the whole group has finished. Only Once tweens are counted for the
// completion; tweens of other modes play along but never hold a completion back.
// TweenTrigger: restarts a group of tweens when its object is hit or an area on it is entered,
// at most once per cooldown of game time.
//
// Depends on: ui_toolkit/base_tween.h; platform core.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "platform/core/object_storage.h"
#include "ui_toolkit/base_tween.h"

class TweenSet : public platform::Component {
public:
    using Action = std::function<void()>;

    // ---- Settings
    std::vector<platform::Ref<platform::SceneObject>> tweens;
    bool disableOnHide = false;
    bool startShown = false;

    // ---- Events
    platform::Event<> onHideComplete;
    platform::Event<> onShowComplete;

    bool isShown() const { return isShown_; }
    void SetIsShown(bool shown) { isShown_ = shown; }
    bool isPlaying() const { return activeTweens > 0; }

    void Show(Action complete = {});
    void Hide(Action complete);
    void Hide() { Hide(Action{}); }
    void ShowImmediate();
    void HideImmediate();
    void SetShown(bool shown, Action complete = {});
    void SetShownImmediate(bool shown);
    void Toggle();
    // Jumps to the hidden state, then plays the show.
    void Play();

    void OnCreate() override;

    // ---- State
    bool hasLoaded = false;
    bool tweenSetLoaded = false;
    std::vector<platform::Ref<BaseTween>, platform::ObjectStorageAllocator<platform::Ref<BaseTween>>> tweenSet;
    Action completeCallback;
    int activeTweens = 0;

private:
    void LoadSet();
    void Animate(bool show, Action complete);
    void Immediate(bool show);
    void Finish();
    void TweenStopped();

    bool isShown_ = false;
};

class TweenTrigger : public platform::Component {
public:
    std::vector<platform::Ref<BaseTween>> tweens;
    std::vector<platform::Ref<platform::SceneObject>> tweenTargets;
    float cooldown = 0;
    float lastFireTime = 0;

    void Fire();

    void OnCreate() override;
    void OnImpact(const platform::Collision& collision) override;
    void OnAreaEntered(platform::Collider& other) override;
};
