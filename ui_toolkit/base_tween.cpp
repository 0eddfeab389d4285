/*
 * Keeps a tween's clock and turns it into curve values for the derived kind's Apply. Play
 * registers the tween with TweenManager, whose steps arrive in UpdateTween and move the clock in
 * UpdateTime until the mode loops, turns or stops it. Entry points initialise on first use, and a
 * play requested while inactive waits in playNextEnable for OnEnabled.
 */
#include "ui_toolkit/base_tween.h"

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/math/random.h"
#include "ui_toolkit/tween_manager.h"

BaseTween::BaseTween() = default;

BaseTween::~BaseTween() {
    if (tweenNode) TweenManager::Stop(tweenNode);
}

void BaseTween::Init() {
    isInit = true;
    count = 0;
    _isPlaying = false;
    _isForward = true;
    playNextEnable = playOnAwake;
    // Targets must be found before UpdateTime(0), which already applies the start value.
    OnInit();
    UpdateTime(0);
}

void BaseTween::UpdateTime(float deltaTime) {
    // A duration of zero or less leaves here, before the divisions by it below.
    if (!isInit || duration <= 0) return;
    time += _isForward ? deltaTime : -deltaTime;

    const bool forward = _isForward;
    bool atEnd = false;
    if (forward && time >= duration) {
        onEnd.Invoke();
        atEnd = true;
    } else if (!forward && time <= 0) {
        onBegin.Invoke();
        atEnd = true;
    }

    if (atEnd) {
        // fmod keeps the sign of time. With duration 1, a loop at 1.25 continues at 0.25 and a
        // backward one at -0.25 continues at 0.75; a ping-pong at 1.25 turns back at 0.75.
        const float r = std::fmod(time, duration);
        switch (mode) {
            case TweenMode::Once:
                time = forward ? duration : 0.0f;
                Stop();
                break;
            case TweenMode::Loop:
                time = forward ? r : duration + r;
                break;
            case TweenMode::PingPong:
                time = forward ? duration - r : -r;
                _isForward = !forward;
                Play();
                break;
            case TweenMode::PingPongOnce:
                time = forward ? duration - r : -r;
                if (count > 0) {
                    Stop();
                } else {
                    _isForward = !forward;
                    Play();
                    count += 1;
                }
                break;
        }
    }

    // Also reached after Stop, so a finished tween shows its exact end value.
    Apply(curve.Evaluate(time / duration));
}

void BaseTween::Play() {
    if (!isInit) Init();
    if (!owner() || !sceneObject().activeInHierarchy()) {
        playNextEnable = true;
        return;
    }
    if (_isPlaying) return;

    if (randomStart) {
        time = platform::Random::Shared().Range(0.0f, duration);
    } else {
        time = _isForward ? startTime * duration : duration;
    }

    _isPlaying = true;
    tweenNode = TweenManager::Play(this);
    onTweenStart.Invoke();

    if (time == 0) {
        onBegin.Invoke();
    } else if (time == duration) {
        onEnd.Invoke();
    }
    UpdateTime(0);
}

void BaseTween::Stop() {
    if (!isInit) Init();
    if (!owner() || !sceneObject().activeInHierarchy()) playNextEnable = false;
    if (!_isPlaying) return;
    _isPlaying = false;
    TweenManager::Stop(tweenNode);
    // The move empties tweenNode, so the destructor does not stop the same node again.
    spareNode_ = std::move(tweenNode);
    count = 0;
    onTweenStop.Invoke();
}

// A playing tween turns round where it is, since Play returns early; a stopped one starts from the
// end its new direction leaves.
void BaseTween::ReverseAndPlay() {
    _isForward = !_isForward;
    Play();
}

void BaseTween::Reset(bool beginning) {
    if (!isInit) Init();
    if (beginning) {
        time = startTime * duration;
        _isForward = true;
    } else {
        time = duration;
        _isForward = false;
    }
    count = 0;
    UpdateTime(0);
}

void BaseTween::ResetAndPlay(bool beginning) {
    Reset(beginning);
    Play();
}

void BaseTween::SetProgress(float value) {
    if (!isInit) Init();
    Apply(curve.Evaluate(value));
}

void BaseTween::UpdateTween(float deltaTime) {
    if (!isInit) Init();
    if (paused) return;
    UpdateTime(deltaTime);
}

void BaseTween::OnEnabled() {
    if (!isInit) Init();
    if (playNextEnable) Play();
}

void BaseTween::OnDisabled() {
    if (_isPlaying) Stop();
    // Must follow Stop, which clears playNextEnable on an inactive object.
    if (resetOnDisable) {
        Reset(true);
        playNextEnable = playOnAwake;
    } else {
        playNextEnable = false;
    }
}

void BaseTween::OnDestroyed() {
    if (tweenNode) {
        TweenManager::Stop(tweenNode);
        tweenNode.reset();
    }
    _isPlaying = false;
}
