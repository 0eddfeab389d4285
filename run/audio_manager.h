// AudioManager: the scene-wide sound service of "Main". It plays the run music and the menu
// ambience on the sources of its children "Music" and "Ambient", keeps the player's sound and
// music switches in the preference store ("sound_off", "music_off"), and plays short sound
// effects named by a SoundType through the ring of AudioSourcePool. Sound off sets the
// listener's master volume to 0 (effects still take their slots); music off deactivates the
// music object. One instance: a second manager destroys its object.
//
// SoundEffect: one row of the sound table: the clips of a type (one picked per play, never the
// same twice in a row), volume and pitch factors, 3D distances and two flags.
//
// AudioSourcePool: a fixed ring of sources ("Source_0" ...) under its own object. Each request
// takes the next slot in turn; an ordinary sound whose slot holds a playing important one is
// dropped. Sounds that follow the time scale have their pitch scaled every frame; the others
// play at the pitch asked for.
//
// Every request is also kept in a short log (`played`), which tests read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/vector.h"

namespace platform {
class AudioSource;
class SceneObject;
class TemplateContext;
}  // namespace platform

struct SoundEffect;

class AudioManager : public platform::Component {
public:
    enum class SoundType : std::uint8_t {
        None = 0,
        UI_Button_Forward = 1,
        UI_Button_Back = 2,
        UI_Error = 3,
        UI_Click = 4,
        UI_Select = 5,
        UI_WooshIn = 6,
        UI_WooshOut = 7,
        UI_ToggleOn = 8,
        UI_ToggleOff = 9,
        UI_Unlock = 10,
        UI_Thud = 11,
        UI_CoinBling = 12,
        OutroSting = 13,
        MenuSting = 14,
        Impact = 64,
        Whoosh = 65,
        Landed = 66,
        Fault = 67,
        Complete = 68,
        CoinCollected = 69,
        Explosion = 70,
        HurtMale = 71,
        HurtFemale = 72,
        ToiletSmash = 73,
        TVSmash = 74,
        PigSqueel = 75,
        CowMoo = 76,
        Pickup_Fuel = 77,
        Pickup_Shield = 78,
        Pickup_Weapon = 79,
        HitMetal = 80,
        HitWood = 81,
        MachineGun = 82,
    };
    // The member named `name` ("HitMetal"); none for an unknown name.
    static std::optional<SoundType> SoundTypeByName(std::string_view name);
    static const char* SoundTypeName(SoundType type);

    static constexpr const char* KEY_MUSIC_OFF = "music_off";
    static constexpr const char* KEY_SOUND_OFF = "sound_off";
    // Length of a music fade, seconds of real time.
    static constexpr float kFadeDuration = 0.5f;

    static platform::Ref<AudioManager> instance;

    // ---- Set-up data
    std::vector<SoundEffect> soundEffects;
    std::shared_ptr<platform::AudioClip> musicClip;
    std::shared_ptr<platform::AudioClip> ambientClip;
    float musicStartTime = 0;

    // ---- State (read by the screens and the game manager)
    bool soundEnabled = true;
    bool musicEnabled = true;
    bool fading = false;
    int effectMin = 0;
    int effectMax = -1;
    // The table indexed by type - effectMin; slots without an entry are empty.
    std::vector<std::optional<std::size_t>> sortedEffects;
    platform::Ref<platform::SceneObject> music_main;
    platform::Ref<platform::AudioSource> musicMainSource;
    platform::Ref<platform::AudioSource> ambientMainSource;

    ~AudioManager() override;
    void OnCreate() override;
    void OnDestroyed() override;

    // ---- Sound effects. Each plays the type's entry on the live manager's pool (nothing
    // without a manager, an entry or clips) and is logged. Nothing checks the sound switch:
    // with sound off the effects play at master volume 0.
    static void PlaySoundEffect(SoundType type, float pitch = 1, float volume = 1, bool spatial3D = false,
                                bool attach = false, platform::SceneObject* parentSource = nullptr);
    static void PlaySoundEffect(SoundType type, const platform::Vector3& pos, float pitch, float volume,
                                bool spatial3D, bool attach = false, platform::SceneObject* parentSource = nullptr);
    // A 3D sound at a position, not attached.
    static void PlaySoundEffectAt(SoundType type, const platform::Vector3& position, float pitch = 1, float volume = 1);

    // ---- The switches, on the live manager. Without one, Enable* and Toggle* do nothing and
    // Is*Enabled answer the stored preference.
    static bool IsSoundEnabled();
    static bool IsMusicEnabled();
    // Nothing when unchanged; else stores "sound_off" (deleted when on), saves the store and
    // sets the master volume to 1 or 0.
    static void EnableSound(bool enable);
    // Always acts: (de)activates the music object; on: deletes "music_off" and plays the music
    // source from its current clip and position; off: stores "music_off" = 1. Saves the store.
    static void EnableMusic(bool enable);
    static void ToggleSound();
    static void ToggleMusic();
    // Sound effects are on (true without an audio manager).
    static bool SoundEffectsEnabled() { return IsSoundEnabled(); }

    // ---- Music and ambience, on the live manager.
    // Run music from musicStartTime (only when music is switched on); ambience paused.
    static void StartMusic();
    // Nothing while music is off. Else stops a fade and the music; resumes the ambience, or
    // starts ambientClip on it.
    static void StopMusic();
    bool isMusicPlaying() const;
    // Fades the music source's volume to `volume` over kFadeDuration of real time.
    platform::RoutineHandle FadeMainMusicVolume(float volume);
    // Replaces the clips of the type's entry (nothing without one).
    void SetClipArray(std::vector<std::shared_ptr<platform::AudioClip>> clips, SoundType type);
    // Forgets musicClip, clearing it from the music source when loaded there.
    void UnloadMusic();
    // The table entry for `type`, or null.
    SoundEffect* EffectFor(SoundType type);

    // Reads the set-up data: "soundEffects" (rows with "name", "type" (a member name), "clips"
    // (clip paths), "volume", "pitch", "timeScalePitch", "important", "minDistance",
    // "maxDistance"), "musicClip", "ambientClip" (clip paths), "musicStartTime".
    static void Load(AudioManager& manager, platform::TemplateContext& f);

    // ---- The request log (latest kMaxRecorded, oldest first).
    struct Played {
        SoundType type;
        float pitch;
        float volume;
        bool spatial3D;
        platform::Vector3 position;
    };
    static constexpr std::size_t kMaxRecorded = 256;
    static std::vector<Played> played;
    // The latest music request was StartMusic.
    static bool musicPlaying;
    static int CountPlayed(SoundType type);
    static void ResetForTests();

private:
    void PlayEffect(SoundType type, const platform::Vector3& pos, float pitch, float volume, bool spatial3D,
                    bool attach, platform::SceneObject* parentSource);
    void SetSound(bool enable);
    void SetMusic(bool enable);
    void BeginMusic();
    void EndMusic();
    platform::Routine Fade(float volume);
};

struct SoundEffect {
    std::string name;
    AudioManager::SoundType type = AudioManager::SoundType::None;
    std::vector<std::shared_ptr<platform::AudioClip>> clips;
    float volume = 1;
    float pitch = 1;
    bool timeScalePitch = true;
    std::int32_t lastIndex = 0;
    bool important = false;
    float minDistance = 10;
    float maxDistance = 50;

    // One clip: it; none: null; else a uniformly random clip other than the last one.
    std::shared_ptr<platform::AudioClip> GetRandomClip();
};

class AudioSourcePool : public platform::Component {
public:
    struct AudioSourcePoolObject {
        bool timeScale = true;
        float volume = 1;
        float pitch = 1;
        bool important = false;
        platform::Ref<platform::AudioSource> source;
    };

    static platform::Ref<AudioSourcePool> instance;
    std::int32_t numSources = 16;
    std::vector<AudioSourcePoolObject> sources;
    std::int32_t nextIndex = 0;
    // Sounds started and dropped since creation.
    std::int64_t started = 0;
    std::int64_t dropped = 0;

    void OnCreate() override;
    void OnDestroyed() override;
    void OnFrame() override;

    void Play(std::shared_ptr<platform::AudioClip> clip, const platform::Vector3& pos, float volume, float pitch,
              bool spatial3D, bool attach, platform::SceneObject* parentSource, bool timeScale, bool important,
              float minDistance, float maxDistance);
    // Makes every pooled source a child of the pool object again.
    void ReclaimSources();

private:
    platform::AudioSource* MakeSource(int k);
};

void RegisterAudioManagerComponents();
