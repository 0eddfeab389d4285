#include "run/audio_manager.h"

#include <algorithm>

#include "platform/core/scene_object.h"

platform::Ref<AudioManager> AudioManager::instance;
std::vector<AudioManager::Played> AudioManager::played;
bool AudioManager::musicPlaying = false;

namespace {

void Record(const AudioManager::Played& entry) {
    if (entry.type == AudioManager::SoundType::None) return;
    if (AudioManager::played.size() >= AudioManager::kMaxRecorded) AudioManager::played.erase(AudioManager::played.begin());
    AudioManager::played.push_back(entry);
}

}  // namespace

void AudioManager::PlaySoundEffect(SoundType type, float pitch, float volume, bool spatial3D, bool,
                                   platform::SceneObject* parentSource) {
    platform::Vector3 at = parentSource ? parentSource->position() : platform::Vector3{};
    Record({type, pitch, volume, spatial3D, at});
}

void AudioManager::PlaySoundEffectAt(SoundType type, const platform::Vector3& position, float pitch, float volume) {
    Record({type, pitch, volume, true, position});
}

void AudioManager::StartMusic() { musicPlaying = true; }

void AudioManager::StopMusic() { musicPlaying = false; }

bool AudioManager::SoundEffectsEnabled() {
    AudioManager* manager = instance.get();
    return !manager || manager->soundEnabled;
}

int AudioManager::CountPlayed(SoundType type) {
    return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const Played& p) { return p.type == type; }));
}

void AudioManager::ResetForTests() {
    played.clear();
    musicPlaying = false;
    instance.reset();
}
