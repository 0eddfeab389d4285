// Small sound components that scenes and templates put on their objects:
// - AudioSourceDelay: Play() plays the own audio source after `delay` seconds of game time.
// - OneshotAudioTrigger: plays `clip` once, `delay` seconds after its object is enabled, on the
//   own source or on one it adds to `customAudioSource`; ResetPlayState re-arms it.
// - TimeScalePitch: the first one of a scene manages; every later one registers its object's
//   source with the pitch it had, and the manager scales those pitches by the time scale.
// - ImpactEffect: on the ragdoll's limbs; a hard enough contact groans the pilot and plays
//   `Impact`, at most once per `maxRate` seconds over all of them.
// - ListenerTracker: on a child carrying the audio listener; it leaves its parent and trails it.
// - AE_DisableObject, AE_PlaySound: single operations for animation events; AE_SendMessage
//   sends a message by name to the components of an object that answer it (MessageReceiver).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "run/audio_manager.h"

namespace platform {
class AudioSource;
class SceneObject;
struct Collision;
}  // namespace platform

// A component that runs some of its operations by name, for AE_SendMessage.
class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    // Runs the operation named `method`; false when there is none of that name.
    virtual bool ReceiveMessage(std::string_view method) = 0;
};

class AudioSourceDelay : public platform::Component, public MessageReceiver {
public:
    float delay = 0.5f;
    platform::Ref<platform::AudioSource> source;

    void OnCreate() override;
    void Play();
    // "Play"
    bool ReceiveMessage(std::string_view method) override;

private:
    platform::Routine PlayLater();
};

class OneshotAudioTrigger : public platform::Component, public MessageReceiver {
public:
    std::shared_ptr<platform::AudioClip> clip;
    float delay = 0;
    platform::Ref<platform::SceneObject> customAudioSource;
    platform::Ref<platform::AudioSource> source;
    bool played = false;

    void OnEnabled() override;
    void Play();
    void ResetPlayState() { played = false; }
    // "Play", "ResetPlayState"
    bool ReceiveMessage(std::string_view method) override;

private:
    platform::Routine PlayLater();
};

class TimeScalePitch : public platform::Component {
public:
    struct PitchSource {
        platform::Ref<platform::AudioSource> source;
        float startPitch = 1;
        const TimeScalePitch* owner = nullptr;
    };

    static platform::Ref<TimeScalePitch> instance;
    std::vector<PitchSource> sources;
    PitchSource mySource;
    bool iAmManager = false;

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void ClearList() { sources.clear(); }
};

class ImpactEffect : public platform::Component {
public:
    // The ragdoll's own layer: contacts among its limbs are ignored.
    static constexpr int kRagdollLayer = 10;

    float impactMagnitudeMinor = 1;
    float impactMagnitudeMajor = 3;
    float maxRate = 0.25f;
    // Shared by every ImpactEffect: game time of the earliest next impact.
    static float nextEmitTime;
    // Impacts that sounded since start-up.
    static int emitted;

    void OnImpact(const platform::Collision& collision) override;
    static void ResetForTests() {
        nextEmitTime = 0;
        emitted = 0;
    }
};

class ListenerTracker : public platform::Component {
public:
    float trackRate = 30;
    platform::Ref<platform::SceneObject> toTrack;

    void OnCreate() override;
    void OnEnabled() override;
    void OnLateFrame() override;
};

class AE_DisableObject : public platform::Component, public MessageReceiver {
public:
    platform::Ref<platform::SceneObject> theObject;
    bool self = true;

    void DisableObject();
    // "DisableObject"
    bool ReceiveMessage(std::string_view method) override;
};

class AE_PlaySound : public platform::Component, public MessageReceiver {
public:
    AudioManager::SoundType sound = AudioManager::SoundType::None;

    void PlaySound();
    // "PlaySound"
    bool ReceiveMessage(std::string_view method) override;
};

class AE_SendMessage : public platform::Component {
public:
    platform::Ref<platform::SceneObject> reciever;
    std::string message;

    // Every component of `reciever` that answers `message` runs it; when none does, one log
    // line says so.
    void Send();
};

void RegisterAudioHelperComponents();
