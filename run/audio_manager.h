// AudioManager: the game's sound service as far as the run reaches it: sound effects by type,
// the music's start and stop, the sound switch. It records what it is asked to play; the sound
// table and the source pool come with the audio subsystem.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"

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

    static platform::Ref<AudioManager> instance;
    bool soundEnabled = true;
    bool musicEnabled = true;

    void OnCreate() override { instance = this; }

    // A request to play a sound once.
    struct Played {
        SoundType type;
        float pitch;
        float volume;
        bool spatial3D;
        platform::Vector3 position;
    };
    static void PlaySoundEffect(SoundType type, float pitch = 1, float volume = 1, bool spatial3D = false,
                                bool attach = false, platform::SceneObject* parentSource = nullptr);
    // A 3D sound at a position.
    static void PlaySoundEffectAt(SoundType type, const platform::Vector3& position, float pitch = 1, float volume = 1);
    static void StartMusic();
    static void StopMusic();
    // Sound effects are on (true without an audio manager).
    static bool SoundEffectsEnabled();

    // The latest requests (at most kMaxRecorded), oldest first.
    static constexpr std::size_t kMaxRecorded = 256;
    static std::vector<Played> played;
    static bool musicPlaying;
    static int CountPlayed(SoundType type);
    static void ResetForTests();
};
