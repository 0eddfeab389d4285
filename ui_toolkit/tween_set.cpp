/*
 * Collects the tweens of the listed objects once, then plays them as a group and counts the Once
 * tweens that are running. Handlers on those tweens move the count, and its step from 1 to 0 runs
 * Finish, which raises the event for the current direction, then the caller's callback, and last
 * may switch the object off. The immediate calls stop and reset the tweens and go straight to
 * Finish. The trigger keeps a tween list of its own and replays it from the start.
 */
#include "ui_toolkit/tween_set.h"

#include <memory>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace {

// A copy of a set's tweens to walk while plays may show or hide sets again (walks nest); each
// nesting depth keeps its storage for the next walk.
class SetSnapshot {
public:
    using List = std::vector<platform::Ref<BaseTween>>;
    template <typename Set>
    explicit SetSnapshot(const Set& set) {
        // Each List sits behind a unique_ptr, so growing the pool moves only pointers and the list
        // an outer walk is reading stays put.
        if (depth_ == pool_.size()) pool_.push_back(std::make_unique<List>());
        list_ = pool_[depth_++].get();
        list_->assign(set.begin(), set.end());
    }
    ~SetSnapshot() {
        list_->clear();
        depth_--;
    }
    SetSnapshot(const SetSnapshot&) = delete;
    SetSnapshot& operator=(const SetSnapshot&) = delete;
    const List& operator*() const { return *list_; }

private:
    static inline std::vector<std::unique_ptr<List>> pool_;
    static inline std::size_t depth_ = 0;
    List* list_;
};

}  // namespace

void TweenSet::LoadSet() {
    if (tweenSetLoaded) return;
    tweenSetLoaded = true;
    for (const auto& objectRef : tweens) {
        platform::SceneObject* object = objectRef.get();
        if (!object) continue;
        // The object's tweens, as GetComponents lists them, without a list of their own.
        for (const auto& c : object->components()) {
            if (c->isBeingDestroyed()) continue;
            if (auto* tween = platform::ComponentCast<BaseTween>(c.get())) tweenSet.emplace_back(tween);
        }
    }
    platform::Ref<TweenSet> self(this);
    for (const auto& ref : tweenSet) {
        BaseTween* tween = ref.get();
        if (!tween || tween->mode != TweenMode::Once) continue;
        // Stopped and reset before the handlers below are attached, so a stop raised by this
        // set-up does not reach them.
        tween->Stop();
        tween->Reset(true);
        tween->onTweenStart.Add(platform::Recycled([self] {
            if (TweenSet* set = self.get()) set->activeTweens += 1;
        }));
        tween->onTweenStop.Add(platform::Recycled([self] {
            if (TweenSet* set = self.get()) set->TweenStopped();
        }));
    }
}

void TweenSet::TweenStopped() {
    const int before = activeTweens;
    activeTweens -= 1;
    if (before == 1) Finish();
}

void TweenSet::OnCreate() {
    LoadSet();
    // A Show or Hide that ran earlier has set hasLoaded, and the start state must not overwrite
    // its result.
    if (hasLoaded) return;
    if (startShown) {
        ShowImmediate();
    } else {
        HideImmediate();
    }
}

void TweenSet::Animate(bool show, Action complete) {
    hasLoaded = true;
    sceneObject().SetActive(true);
    LoadSet();
    isShown_ = show;
    // An empty set has no stop to wait for: the callback runs at once and Finish is not run, so
    // neither event is raised.
    if (tweenSet.empty()) {
        if (complete) complete();
        return;
    }
    // Stored before the first Play, since a completion inside the loop already reads it. A
    // callback still waiting from an earlier call is replaced without being run.
    completeCallback = std::move(complete);
    // Walk a copy: a completion raised inside a play may start another show or hide.
    SetSnapshot snapshot(tweenSet);
    for (const auto& ref : *snapshot) {
        BaseTween* tween = ref.get();
        if (!tween) continue;
        if (tween->isForward() != show) tween->SetForward(show);
        tween->Play();
    }
}

void TweenSet::Show(Action complete) { Animate(true, std::move(complete)); }
void TweenSet::Hide(Action complete) { Animate(false, std::move(complete)); }

void TweenSet::Immediate(bool show) {
    hasLoaded = true;
    sceneObject().SetActive(true);
    LoadSet();
    isShown_ = show;
    SetSnapshot snapshot(tweenSet);
    for (const auto& ref : *snapshot) {
        BaseTween* tween = ref.get();
        if (!tween) continue;
        tween->Stop();
        tween->Reset(!show);
    }
    Finish();
}

void TweenSet::ShowImmediate() { Immediate(true); }
void TweenSet::HideImmediate() { Immediate(false); }

void TweenSet::SetShown(bool shown, Action complete) {
    if (shown) {
        Show(std::move(complete));
    } else {
        Hide(std::move(complete));
    }
}

void TweenSet::SetShownImmediate(bool shown) {
    if (shown) {
        ShowImmediate();
    } else {
        HideImmediate();
    }
}

void TweenSet::Toggle() {
    if (isShown_) {
        Hide();
    } else {
        Show();
    }
}

void TweenSet::Play() {
    HideImmediate();
    Show();
}

void TweenSet::Finish() {
    if (isShown_) {
        onShowComplete.Invoke();
    } else {
        onHideComplete.Invoke();
    }
    if (completeCallback) {
        // Emptied before the call, because the callback may start a show or hide that stores its
        // own; clearing afterwards would drop that one.
        Action callback = std::move(completeCallback);
        completeCallback = nullptr;
        callback();
    }
    // Checked last, against the state the handlers left: if one of them showed the set again, the
    // object stays active.
    if (activeTweens <= 0 && !isShown_ && disableOnHide) sceneObject().SetActive(false);
}

// ---- TweenTrigger

void TweenTrigger::OnCreate() {
    tweens.clear();
    for (const auto& targetRef : tweenTargets) {
        platform::SceneObject* target = targetRef.get();
        if (!target) continue;
        for (BaseTween* tween : target->GetComponents<BaseTween>()) tweens.emplace_back(tween);
    }
}

void TweenTrigger::Fire() {
    const float now = static_cast<float>(platform::Time::time());
    // With a cooldown of 2, a fire at 5.0 blocks calls before 7.0. Refused calls leave
    // lastFireTime alone, so they do not extend the wait.
    if (now < lastFireTime + cooldown) return;
    lastFireTime = now;
    for (const auto& ref : tweens) {
        BaseTween* tween = ref.get();
        if (!tween) continue;
        tween->Reset(true);
        tween->Play();
    }
}

void TweenTrigger::OnImpact(const platform::Collision&) { Fire(); }
void TweenTrigger::OnAreaEntered(platform::Collider&) { Fire(); }
