/*
 * Moves the playback position of sources along once per frame and works out how loud each one is.
 * Enabling a source files it in the service's sources_, and starting a sound enters it in awake_
 * through Wake. AudioService::Step then calls Advance on the awake sources and drops the ones gone
 * quiet. The static AudioListener functions reach the same service through the current engine.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"

namespace platform {
namespace {

template <typename List, typename T>
void Drop(List& list, T* item) {
    // Empty references go out along with `item`.
    list.erase(std::remove_if(list.begin(), list.end(), [item](const Ref<T>& r) { return !r || r.get() == item; }),
               list.end());
}

AudioService* ServiceOrNull() {
    // Without an engine the listener's getters answer volume 1, not paused and no listener, and
    // its setters do nothing.
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->Service<AudioService>() : nullptr;
}

}  // namespace

// ============================================================================ AudioSource

void AudioSource::Play() {
    if (!clip) return;
    // Must look at paused_ before it is cleared: a paused source keeps its position, one already
    // playing starts again from 0.
    if (!paused_) time_ = 0;
    paused_ = false;
    delay_ = 0;
    playing_ = true;
    Wake();
}

void AudioSource::PlayDelayed(float delaySeconds) {
    if (!clip) return;
    time_ = 0;
    paused_ = false;
    delay_ = std::max(0.0f, delaySeconds);
    playing_ = true;
    Wake();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return;
    float length = oneShot->length();
    // `remaining` counts clip seconds, so Advance shortens it by the pitch-scaled step.
    oneShots_.push_back({std::move(oneShot), volumeScale, length});
    Wake();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    delay_ = 0;
    time_ = 0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    // The position and any unfinished delay stay for UnPause to carry on with; one-shots keep
    // sounding.
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
    Wake();
}

void AudioSource::SetTime(float seconds) {
    float length = clip ? clip->length() : 0;
    // Without a clip this gives 0. Seeking to 5 s in a 3 s clip gives 3, which the next Advance of
    // a playing source takes as the end.
    time_ = std::clamp(seconds, 0.0f, length);
}

int AudioSource::timeSamples() const {
    return clip ? static_cast<int>(std::floor(time_ * static_cast<float>(clip->frequency()))) : 0;
}

float AudioSource::Attenuation(float distance) const {
    float minD = std::max(minDistance, 0.0001f);
    float maxD = std::max(maxDistance, minD);
    distance = std::min(distance, maxD);
    // With equal limits the clamped distance ends here, so the linear division never meets zero.
    // For limits 1 and 5, distance 3 gives 1 - 2/4 = 0.5 when linear and 1/3 otherwise; Custom
    // uses the same 1/distance curve as Logarithmic.
    if (distance <= minD) return 1;
    if (rolloffMode == AudioRolloffMode::Linear) return 1 - (distance - minD) / (maxD - minD);
    return minD / distance;
}

float AudioSource::EffectiveVolume() const {
    if (mute) return 0;
    float v = volume;
    AudioService* service = owner() ? &engine().Service<AudioService>() : nullptr;
    if (service && !ignoreListenerVolume) v *= service->volume;
    if (spatialBlend > 0 && service) {
        float attenuation = 1;
        if (AudioListener* l = service->listener()) {
            attenuation = Attenuation(Vector3::Distance(sceneObject().position(), l->sceneObject().position()));
        }
        // With no listener the attenuation stays 1. Attenuation 0.25 at blend 0.5 scales the
        // volume by 0.625.
        v *= Mathf::Lerp(1.0f, attenuation, std::clamp(spatialBlend, 0.0f, 1.0f));
    }
    return v;
}

void AudioSource::Advance(float dt) {
    float step = dt * std::max(pitch, 0.0f);
    if (!oneShots_.empty()) {
        for (auto& shot : oneShots_) shot.remaining -= step;
        std::erase_if(oneShots_, [](const OneShot& s) { return s.remaining <= 0; });
    }
    if (!playing_ || !clip) {
        if (playing_ && !clip) playing_ = false;
        return;
    }
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return;
        // The delay ignores pitch; only the time left after it is scaled. A delay of 0.05 with dt
        // 0.08 leaves 0.03, so at pitch 2 the clip starts 0.06 s in.
        step = -delay_ * std::max(pitch, 0.0f);
        delay_ = 0;
    }
    float length = clip->length();
    time_ += step;
    if (time_ >= length) {
        // fmod keeps the overshoot, even over several loops: 2.6 in a 2.5 s clip becomes 0.1. A
        // clip of zero length stops instead, as fmod by zero is not a number.
        if (loop && length > 0) {
            time_ = std::fmod(time_, length);
        } else {
            playing_ = false;
            time_ = 0;
        }
    }
}

void AudioSource::OnCreate() {}

void AudioSource::Wake() {
    // awake_ keeps a source from being listed twice; one played while disabled waits for
    // OnEnabled.
    if (!registered_ || awake_ || !isPlaying()) return;
    awake_ = true;
    engine().Service<AudioService>().awake_.emplace_back(this);
}

void AudioSource::OnEnabled() {
    engine().Service<AudioService>().sources_.emplace_back(this);
    // Set before Play, whose Wake would otherwise turn the source away.
    registered_ = true;
    if (playOnAwake && clip) Play();
    Wake();  // it may have been played while disabled
}

void AudioSource::OnDisabled() {
    Stop();
    AudioService& service = engine().Service<AudioService>();
    Drop(service.sources_, this);
    registered_ = false;
    if (awake_) {
        Drop(service.awake_, this);
        awake_ = false;
    }
}

// ============================================================================ AudioListener

float AudioListener::volume() {
    AudioService* s = ServiceOrNull();
    return s ? s->volume : 1.0f;
}

void AudioListener::SetVolume(float volume) {
    if (AudioService* s = ServiceOrNull()) s->volume = std::clamp(volume, 0.0f, 1.0f);
}

bool AudioListener::pause() {
    AudioService* s = ServiceOrNull();
    return s && s->paused;
}

void AudioListener::SetPause(bool paused) {
    if (AudioService* s = ServiceOrNull()) s->paused = paused;
}

AudioListener* AudioListener::current() {
    AudioService* s = ServiceOrNull();
    return s ? s->listener() : nullptr;
}

void AudioListener::OnEnabled() { engine().Service<AudioService>().listeners_.emplace_back(this); }
void AudioListener::OnDisabled() { Drop(engine().Service<AudioService>().listeners_, this); }

// ============================================================================ AudioService

AudioService::AudioService(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddStageHook(Stage::AfterLateFrame, [this] { Step(); });
}

AudioService::~AudioService() { engine_.RemoveStageHook(hook_); }

AudioListener* AudioService::listener() const {
    // The newest listener is at the back, so disabling it hands over to the one enabled before it.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
        if (AudioListener* l = it->get()) return l;
    }
    return nullptr;
}

void AudioService::Step() {
    float dt = static_cast<float>(engine_.time().unscaledDeltaTime);
    // Advancing a source calls out to nothing, so the list stays put while it runs; each source
    // advances on its own, so the list's order does not matter. Quiet sources leave it.
    bool gone = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < awake_.size(); ++i) {
        AudioSource* s = awake_[i].get();
        if (!s) {
            gone = true;
            continue;
        }
        if (s->isPlaying() && s->isActiveAndEnabled() && (!paused || s->ignoreListenerPause)) s->Advance(dt);
        if (!s->isPlaying()) {
            // Cleared so that the next Wake can list the source again.
            s->awake_ = false;
            continue;
        }
        if (kept != i) awake_[kept] = std::move(awake_[i]);
        kept++;
    }
    awake_.resize(kept);
    if (gone) {
        sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& r) { return !r; }),
                       sources_.end());
    }
}

}  // namespace platform
