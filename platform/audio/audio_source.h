// Audio: AudioSource (a clip playing on an object), AudioListener (the ears, the master volume
// and the global pause) and AudioService (the engine's audio state). A model: playback time
// advances with the frame; AudioMixer (audio_mixer.h) renders what the sources say when a
// consumer asks for samples.
//
// Each frame at Stage::AfterLateFrame every enabled source advances by the frame's unscaled time
// times its pitch (audio is not slowed by the time scale), unless the listener is paused and
// the source does not ignore that. A delayed Play waits the delay first (counted as playing).
// A source that reaches its clip's end stops (time back to 0) unless it loops. Disabling a
// source stops it.
// Depends on: core (component, engine), audio (clip).
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/object_storage.h"
#include "platform/math/vector.h"

namespace platform {

enum class AudioRolloffMode { Logarithmic, Linear, Custom };

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    int priority = 128;  // 0 (highest) to 256
    bool playOnAwake = true;
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;
    bool bypassEffects = false;
    float panStereo = 0;
    // 0: 2D, 1: fully 3D.
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    float dopplerLevel = 1;
    float spread = 0;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

    // Starts the clip from the beginning (or from the current time when paused); nothing
    // without a clip.
    void Play();
    void PlayDelayed(float delaySeconds);
    // Plays `clip` once over whatever plays; one-shots end by themselves and Stop ends them.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
    void Stop();
    void Pause();
    void UnPause();

    // Playing (or waiting out a delay), or a one-shot still sounds.
    bool isPlaying() const { return playing_ || !oneShots_.empty(); }
    bool isPaused() const { return paused_; }
    // Playback position of the clip in seconds; set it to seek (clamped to the clip).
    float time() const { return time_; }
    void SetTime(float seconds);
    int timeSamples() const;
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

    // What the front end mixes: volume × listener volume (unless ignored) × the 3D distance
    // attenuation blended by spatialBlend; 0 while muted.
    float EffectiveVolume() const;
    // The 3D attenuation at `distance` from the listener, for the rolloff mode.
    float Attenuation(float distance) const;

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class AudioService;
    friend class AudioMixer;
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale;
        float remaining;
    };
    void Advance(float dt);
    // Puts a registered source that may sound on the service's list of sources to advance.
    void Wake();

    bool playing_ = false;
    bool paused_ = false;
    bool awoken_ = false;
    bool registered_ = false;  // on the service's list (enabled)
    bool awake_ = false;       // on the service's list of sources to advance
    float delay_ = 0;
    float time_ = 0;
    std::vector<OneShot> oneShots_;
};

class AudioListener : public Component {
public:
    // The master volume in [0, 1] and the global pause, of the current engine.
    static float volume();
    static void SetVolume(float volume);
    static bool pause();
    static void SetPause(bool paused);
    // The enabled listener that sources measure distances to (the newest one).
    static AudioListener* current();

    void OnEnabled() override;
    void OnDisabled() override;
};

class AudioService : public EngineService {
public:
    explicit AudioService(Engine& engine);
    ~AudioService() override;

    float volume = 1;
    bool paused = false;
    AudioListener* listener() const;

private:
    friend class AudioSource;
    friend class AudioListener;
    friend class AudioMixer;
    void Step();

    Engine& engine_;
    Engine::HookId hook_ = 0;
    std::vector<Ref<AudioSource>> sources_;  // enabled sources, in the order they were enabled
    // The enabled sources that were playing or sounding a one-shot when last seen, so a frame
    // passes idle sources by; one that has gone quiet leaves at the next step. In recycled
    // storage, since the list grows as sounds start.
    std::vector<Ref<AudioSource>, ObjectStorageAllocator<Ref<AudioSource>>> awake_;
    std::vector<Ref<AudioListener>> listeners_;
};

}  // namespace platform
