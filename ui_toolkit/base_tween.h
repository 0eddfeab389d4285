// BaseTween: the clock, direction, play modes, events and life cycle shared by every tween kind.
// A kind only finds its target (OnInit) and applies a curve value to one property (Apply).
// Playing tweens are advanced by TweenManager in the hook their updateType names.
//
// Depends on: platform core (component, events, time), math (curves, random).
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/math/curve.h"

enum class TweenMode : int { Once = 1, Loop = 2, PingPong = 3, PingPongOnce = 4 };

class TweenManager;
struct TweenNode;

class BaseTween : public platform::Component {
public:
    enum class UpdateType : int { Frame = 1, LateFrame = 2, PhysicsStep = 3 };

    BaseTween();
    ~BaseTween() override;

    // ---- Events
    platform::Event<> onTweenStart;  // Play started the tween
    platform::Event<> onTweenStop;   // Stop stopped a playing tween
    platform::Event<> onBegin;       // reached (or started at) the beginning
    platform::Event<> onEnd;         // reached (or started at) the end

    // ---- Settings
    TweenMode mode = TweenMode::Once;
    UpdateType updateType = UpdateType::Frame;
    float duration = 1.0f;
    bool playOnAwake = true;
    bool ignoreTimeScale = false;
    bool resetOnDisable = true;
    platform::AnimationCurve curve = platform::AnimationCurve::Linear(0, 0, 1, 1);

    // ---- State
    float time = 0;
    int count = 0;
    bool playNextEnable = true;
    float startTime = 0;  // fraction of duration where a forward play starts
    bool randomStart = false;
    bool isInit = false;
    std::shared_ptr<TweenNode> tweenNode;
    bool paused = false;

    bool isPlaying() const { return _isPlaying; }
    bool isForward() const { return _isForward; }
    float progress() const { return duration > 0 ? time / duration : 0.0f; }
    bool isAtEnd() const { return time == duration; }
    bool isAtBeginning() const { return time == 0; }
    bool isComplete() const { return _isForward ? isAtEnd() : isAtBeginning(); }

    // ---- Operations
    void Play();
    void Stop();
    void ReverseAndPlay();
    void Reset(bool beginning);
    void ResetAndPlay(bool beginning);
    void SetProgress(float progress);
    // The driver's step.
    void UpdateTween(float deltaTime);
    // Makes the tween move forward (true) or backward without touching anything else.
    void SetForward(bool forward) { _isForward = forward; }

    // ---- Component hooks
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

protected:
    // Sets the property for the curve value `value`.
    virtual void Apply(float value) = 0;
    // Finds the target components.
    virtual void OnInit() {}

private:
    friend class TweenManager;
    void Init();
    void UpdateTime(float deltaTime);

    bool _isPlaying = false;
    bool _isForward = true;
    std::shared_ptr<TweenNode> spareNode_;  // the node of the last play, for the next one
};
