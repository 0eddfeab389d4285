// The audio manager: the sound table, the ring of sources with important sounds, time-scaled
// pitch, the sound and music switches and their preferences, music and ambience, fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/math/random.h"
#include "platform/prefs/player_prefs.h"
#include "platform/resources/template.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"
#include "run/audio_manager.h"

using platform::AudioClip;
using platform::AudioListener;
using platform::AudioSource;
using platform::SceneObject;
using platform::Vector3;
using ST = AudioManager::SoundType;

namespace {

// The length is given in samples and truncated to a whole number: 0.5 s at 22050 Hz makes 11025
// mono samples.
std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds = 1) {
    return AudioClip::Create(name, static_cast<int>(seconds * 22050), 1, 22050);
}

// Volume, pitch, distances and time scaling keep the defaults of SoundEffect, so a test sets only
// what it is about.
SoundEffect Entry(ST type, std::vector<std::shared_ptr<AudioClip>> clips, bool important = false) {
    SoundEffect e;
    e.name = AudioManager::SoundTypeName(type);
    e.type = type;
    e.clips = std::move(clips);
    e.important = important;
    return e;
}

// A manager with "Music" and "Ambient" children and a pool, as the scene "Main" carries them.
struct Rig {
    AudioManager* manager = nullptr;
    AudioSourcePool* pool = nullptr;
    SceneObject* music = nullptr;

    Rig(platform::Engine& engine, std::vector<SoundEffect> table) {
        SceneObject* root = engine.CreateObject("AudioManager");
        music = engine.CreateObject("Music", root);
        auto* musicSource = music->AddComponent<AudioSource>();
        musicSource->playOnAwake = false;
        musicSource->loop = true;
        engine.CreateObject("Ambient", root)->AddComponent<AudioSource>()->loop = true;
        {
            // The manager indexes its table and takes its clips when its start-up hooks run. The
            // batch holds those hooks back until this block ends, so the fields below must be
            // filled inside it.
            platform::Engine::HookBatch batch(engine);
            manager = root->AddComponent<AudioManager>();
            manager->soundEffects = std::move(table);
            manager->musicClip = Clip("Music", 8);
            manager->ambientClip = Clip("Ambient", 4);
            manager->musicStartTime = 2;
        }
        pool = engine.CreateObject("AudioSourcePool")->AddComponent<AudioSourcePool>();
    }
    // Gives null once the source of that slot has been destroyed, which the placement test relies
    // on.
    AudioSource* slot(int k) const { return pool->sources[static_cast<std::size_t>(k)].source.get(); }
    AudioSource* musicSource() const { return manager->musicMainSource.get(); }
    AudioSource* ambientSource() const { return manager->ambientMainSource.get(); }
};

struct AudioManagerTest : ::testing::Test {
    // Held by pointer so that a test can destroy the engine and build another, as the restart test
    // does.
    std::unique_ptr<platform::testing::TestEngine> t = std::make_unique<platform::testing::TestEngine>();
    void SetUp() override { AudioManager::ResetForTests(); }
    void TearDown() override { AudioManager::ResetForTests(); }
};

TEST_F(AudioManagerTest, TheTableIsIndexedByTypeFromTheSmallestToTheLargest) {
    Rig rig(t->engine(), {Entry(ST::UI_Button_Forward, {Clip("a")}), Entry(ST::MachineGun, {Clip("b")}),
                          Entry(ST::MachineGun, {Clip("c")})});
    EXPECT_EQ(rig.manager->effectMin, 1);
    EXPECT_EQ(rig.manager->effectMax, 82);
    // The table spans the whole range of types between the two ends, gaps included: 82 - 1 + 1 =
    // 82 slots.
    ASSERT_EQ(rig.manager->sortedEffects.size(), 82u);
    int filled = 0;
    for (const auto& slot : rig.manager->sortedEffects) filled += slot.has_value();
    // Three entries fill two slots, as the two MachineGun rows share one; the other 80 stay empty.
    EXPECT_EQ(filled, 2);
    // Of two entries with the same type the later one wins.
    EXPECT_EQ(rig.manager->EffectFor(ST::MachineGun)->clips[0]->name, "c");
    EXPECT_EQ(rig.manager->EffectFor(ST::Impact), nullptr);
    // Out of range or without an entry: nothing plays, no slot is taken.
    AudioManager::PlaySoundEffect(ST::Impact);
    AudioManager::PlaySoundEffect(ST::None);
    // The ring index moves only when a request finds an entry, so neither call above used up a
    // source.
    EXPECT_EQ(rig.pool->nextIndex, 0);
    AudioManager::PlaySoundEffect(ST::MachineGun);
    EXPECT_EQ(rig.pool->nextIndex, 1);
    EXPECT_TRUE(rig.slot(0)->isPlaying());
}

TEST_F(AudioManagerTest, TheTableLoadsFromSetUpDataAndRefusesBadRows) {
    RegisterAudioManagerComponents();
    auto tmpl = platform::Template::Parse(
        R"({"name": "Audio", "components": [{"type": "AudioManager", "musicStartTime": 1.5, "soundEffects": [
            {"name": "bang", "type": "Explosion", "clips": [], "volume": 0.5, "pitch": 2, "timeScalePitch": false,
             "important": true, "minDistance": 3, "maxDistance": 30},
            {"type": "UI_Click"}]}]})",
        "inline", "Audio");
    // Parsing only reads the text; the rows are checked and turned into entries when the template
    // is instantiated.
    ASSERT_TRUE(tmpl);
    SceneObject* object = platform::Instantiate(t->engine(), *tmpl);
    ASSERT_TRUE(object);
    AudioManager* m = object->GetComponent<AudioManager>();
    EXPECT_EQ(m->musicStartTime, 1.5f);
    ASSERT_EQ(m->soundEffects.size(), 2u);
    const SoundEffect& bang = m->soundEffects[0];
    EXPECT_EQ(bang.name, "bang");
    EXPECT_EQ(bang.type, ST::Explosion);
    EXPECT_EQ(bang.volume, 0.5f);
    EXPECT_EQ(bang.pitch, 2);
    EXPECT_FALSE(bang.timeScalePitch);
    EXPECT_TRUE(bang.important);
    EXPECT_EQ(bang.minDistance, 3);
    EXPECT_EQ(bang.maxDistance, 30);
    // A row without a name takes the name of its type, and timeScalePitch is on unless the row
    // says otherwise.
    EXPECT_EQ(m->soundEffects[1].name, "UI_Click");
    EXPECT_TRUE(m->soundEffects[1].timeScalePitch);
    // The loaded table is indexed like one built in code: Explosion is 4 and UI_Click is 70.
    EXPECT_EQ(m->effectMin, 4);
    EXPECT_EQ(m->effectMax, 70);

    platform::LogCapture log;
    // One fault each: an unknown type name, a volume that is text, clips that are not a list, and
    // a table that is a single object instead of a list.
    for (const char* rows : {R"([{"type": "Thunder"}])", R"([{"type": "Impact", "volume": "loud"}])",
                             R"([{"type": "Impact", "clips": "Impact"}])", R"({"type": "Impact"})"}) {
        auto bad = platform::Template::Parse(
            std::string(R"({"name": "Bad", "components": [{"type": "AudioManager", "soundEffects": )") + rows + "}]}",
            "inline", "Bad");
        ASSERT_TRUE(bad) << rows;
        // One bad row refuses the whole object, so no manager with half a table is left behind.
        EXPECT_EQ(platform::Instantiate(t->engine(), *bad), nullptr) << rows;
    }
    EXPECT_TRUE(log.Contains("names no sound type \"Thunder\""));
}

TEST_F(AudioManagerTest, AnEntryWithTwoClipsAlternatesStrictly) {
    SoundEffect e = Entry(ST::Impact, {Clip("a"), Clip("b")});
    platform::Random::Shared().InitState(7);
    std::string last;
    for (int i = 0; i < 20; ++i) {
        std::string name = e.GetRandomClip()->name;
        if (i == 0) EXPECT_EQ(name, "b");  // lastIndex starts at 0
        // The pick never repeats the last index, which with two clips leaves one candidate: b, a,
        // b, a and so on.
        EXPECT_NE(name, last);
        last = name;
    }
    SoundEffect none = Entry(ST::Impact, {});
    // An entry without clips gives null instead of drawing from an empty range.
    EXPECT_EQ(none.GetRandomClip(), nullptr);
}

TEST_F(AudioManagerTest, SixteenImportantSoundsDropEveryOrdinaryRequestOneSlotEach) {
    // The important clip lasts 2 s and no frame runs during the loops below, so all 16 sources are
    // still busy when the ordinary requests arrive.
    Rig rig(t->engine(), {Entry(ST::Explosion, {Clip("boom", 2)}, true), Entry(ST::CoinCollected, {Clip("coin", 0.5f)})});
    ASSERT_EQ(rig.pool->sources.size(), 16u);
    EXPECT_EQ(rig.pool->sceneObject().Find("Source_15"), &rig.slot(15)->sceneObject());
    for (int i = 0; i < 16; ++i) AudioManager::PlaySoundEffect(ST::Explosion);
    for (int i = 0; i < 16; ++i) {
        // An important sound marks its source with 127, an ordinary one with 128; the lower number
        // is the more important one to the platform.
        EXPECT_EQ(rig.slot(i)->priority, 127);
        EXPECT_EQ(rig.slot(i)->clip->name, "boom");
    }
    for (int i = 0; i < 20; ++i) {
        AudioManager::PlaySoundEffect(ST::CoinCollected);
        // A dropped request still moves the ring on by one slot. The 16 explosions brought the
        // index back to 0, so request 15 wraps to 0 again and the last one, 19, leaves it at 4.
        EXPECT_EQ(rig.pool->nextIndex, (i + 1) % 16);
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rig.slot(i)->clip->name, "boom");
    // An important sound cuts off an important one; once the sounds end, ordinary ones play.
    rig.pool->nextIndex = 0;
    AudioManager::PlaySoundEffect(ST::Explosion);
    EXPECT_EQ(rig.slot(0)->time(), 0);
    // Longer than the 2 s clip, so every important sound has ended and its slot is free for an
    // ordinary one.
    t->StepSeconds(2.1);
    AudioManager::PlaySoundEffect(ST::CoinCollected);
    // The explosion above took slot 0, so the coin lands in slot 1.
    EXPECT_EQ(rig.slot(1)->clip->name, "coin");
    EXPECT_EQ(rig.slot(1)->priority, 128);
    EXPECT_TRUE(rig.slot(1)->isPlaying());
}

TEST_F(AudioManagerTest, PitchFollowsTheTimeScaleFromTheNextFrame) {
    SoundEffect plain = Entry(ST::HitWood, {Clip("wood", 5)});
    // This entry keeps the pitch it is played with at any time scale; the other one follows it.
    plain.timeScalePitch = false;
    SoundEffect scaled = Entry(ST::HitMetal, {Clip("metal", 5)});
    scaled.pitch = 1.5f;
    Rig rig(t->engine(), {plain, scaled});
    t->Step();
    platform::Time::SetTimeScale(0.25);
    AudioManager::PlaySoundEffect(ST::HitMetal, 2, 1);  // entry 1.5 × caller 2
    // The time scale is applied at the moment of playing, not only in the next update: 1.5 × 2 ×
    // 0.25 = 0.75.
    EXPECT_FLOAT_EQ(rig.slot(0)->pitch, 3 * 0.25f);
    AudioManager::PlaySoundEffect(ST::HitWood, 0.5f, 1);
    EXPECT_FLOAT_EQ(rig.slot(1)->pitch, 0.5f);  // as asked, not scaled
    platform::Time::SetTimeScale(0.5);
    t->Step();
    // Scaled again from the unscaled pitch of 3, giving 3 × 0.5 = 1.5. Working from the current
    // 0.75 would give 0.375 and drift with each frame.
    EXPECT_FLOAT_EQ(rig.slot(0)->pitch, 1.5f);
    EXPECT_FLOAT_EQ(rig.slot(1)->pitch, 0.5f);
    EXPECT_FLOAT_EQ(rig.slot(2)->pitch, 1);  // idle
    platform::Time::SetTimeScale(0);
    t->Step();
    // A time scale of 0 freezes the scaled sound at pitch 0, and the slot keeps that pitch until
    // something writes it again.
    EXPECT_FLOAT_EQ(rig.slot(0)->pitch, 0);
    // Paused: a sound that ignores the time scale, on the slot of a frozen one, still plays.
    rig.pool->nextIndex = 0;
    AudioManager::PlaySoundEffect(ST::HitWood);
    // The new sound has to set the pitch itself; left at the 0 of the frozen one, it would never
    // advance.
    EXPECT_FLOAT_EQ(rig.slot(0)->pitch, 1);
    t->Step();
    EXPECT_GT(rig.slot(0)->time(), 0);
}

TEST_F(AudioManagerTest, PlacementFollowsSpatialAndAttach) {
    Rig rig(t->engine(), {Entry(ST::Impact, {Clip("hit", 3)})});
    SceneObject* limb = t->engine().CreateObject("Limb");
    limb->SetPosition({4, 5, 6});
    // The numbers after the position are pitch and volume, then the 3D switch.
    AudioManager::PlaySoundEffect(ST::Impact, Vector3{1, 2, 3}, 1, 0.5f, true);
    EXPECT_EQ(rig.slot(0)->sceneObject().position(), Vector3(1, 2, 3));
    EXPECT_EQ(rig.slot(0)->spatialBlend, 1);
    EXPECT_EQ(rig.slot(0)->minDistance, 10);
    EXPECT_EQ(rig.slot(0)->maxDistance, 50);
    EXPECT_FLOAT_EQ(rig.slot(0)->volume, 0.5f);
    AudioManager::PlaySoundEffect(ST::Impact, Vector3{}, 1, 1, true, true, limb);
    EXPECT_EQ(rig.slot(1)->sceneObject().parent(), limb);
    // When attached, the sound sits at the object's position; the zero vector passed in is not
    // used.
    EXPECT_EQ(rig.slot(1)->sceneObject().position(), Vector3(4, 5, 6));
    // A 2D sound on a slot last attached elsewhere keeps that parent, at the world origin.
    rig.pool->nextIndex = 1;
    AudioManager::PlaySoundEffect(ST::Impact);
    EXPECT_EQ(rig.slot(1)->sceneObject().parent(), limb);
    EXPECT_EQ(rig.slot(1)->sceneObject().position(), Vector3(0, 0, 0));
    EXPECT_EQ(rig.slot(1)->spatialBlend, 0);
    // Each play writes the distances anew: this slot held a 3D sound before, and the 2D one sets
    // the minimum to 15, not 10.
    EXPECT_EQ(rig.slot(1)->minDistance, 15);
    // Brings the sources back under the pool, so they no longer depend on the lifetime of what
    // they were attached to.
    rig.pool->ReclaimSources();
    EXPECT_EQ(rig.slot(1)->sceneObject().parent(), &rig.pool->sceneObject());

    // A source destroyed with the object it was attached to is made again when its turn comes.
    rig.pool->nextIndex = 1;
    AudioManager::PlaySoundEffect(ST::Impact, Vector3{}, 1, 1, true, true, limb);
    // The source is a child of the limb and dies with it, leaving an empty slot in the ring.
    t->engine().Destroy(limb);
    t->Step();
    EXPECT_EQ(rig.slot(1), nullptr);
    rig.pool->nextIndex = 1;
    AudioManager::PlaySoundEffect(ST::Impact);
    ASSERT_TRUE(rig.slot(1));
    EXPECT_TRUE(rig.slot(1)->isPlaying());
    // The replacement takes the name and parent of the lost one, so lookups by name go on working.
    EXPECT_EQ(rig.slot(1)->sceneObject().name(), "Source_1");
    EXPECT_EQ(rig.slot(1)->sceneObject().parent(), &rig.pool->sceneObject());
}

TEST_F(AudioManagerTest, ASecondManagerAndPoolDestroyThemselves) {
    Rig rig(t->engine(), {Entry(ST::Impact, {Clip("a")})});
    // After the step the pointers in this second rig lead to destroyed objects, so the checks
    // below use only the first.
    Rig second(t->engine(), {Entry(ST::Impact, {Clip("b")})});
    t->Step();
    EXPECT_EQ(AudioManager::instance.get(), rig.manager);
    EXPECT_EQ(AudioSourcePool::instance.get(), rig.pool);
    // The lookup by name finds the first manager.
    EXPECT_EQ(t->engine().FindObject("AudioManager"), &rig.manager->sceneObject());
}

TEST_F(AudioManagerTest, SoundOffStillTakesSlotsAtMasterVolumeZero) {
    Rig rig(t->engine(), {Entry(ST::CoinCollected, {Clip("coin")})});
    EXPECT_TRUE(AudioManager::IsSoundEnabled());
    AudioManager::ToggleSound();
    EXPECT_FALSE(AudioManager::IsSoundEnabled());
    EXPECT_EQ(AudioListener::volume(), 0);
    // The switch is stored the other way round: 1 means off, and turning sound on deletes the key.
    // A player without stored preferences therefore starts with sound on.
    EXPECT_EQ(platform::PlayerPrefs::GetInt("sound_off"), 1);
    AudioManager::PlaySoundEffect(ST::CoinCollected);
    AudioManager::PlaySoundEffect(ST::CoinCollected);
    // Muting works through the listener's master volume, not by refusing requests: sources are
    // taken and run as usual, only at an effective volume of 0.
    EXPECT_EQ(rig.pool->nextIndex, 2);
    EXPECT_TRUE(rig.slot(1)->isPlaying());
    EXPECT_EQ(rig.slot(1)->EffectiveVolume(), 0);
    AudioManager::EnableSound(true);
    EXPECT_EQ(AudioListener::volume(), 1);
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("sound_off"));
    // Unchanged: nothing is written.
    AudioListener::SetVolume(0.5f);
    AudioManager::EnableSound(true);
    EXPECT_EQ(AudioListener::volume(), 0.5f);
}

TEST_F(AudioManagerTest, WithSoundOffTheMixedOutputIsSilence) {
    auto tone = Clip("tone", 1);
    // A constant level instead of a wave, so the peak does not depend on which part of the clip is
    // mixed.
    std::vector<float> samples(static_cast<std::size_t>(tone->samples()), 0.5f);
    ASSERT_TRUE(tone->SetData(std::move(samples)));
    Rig rig(t->engine(), {Entry(ST::CoinCollected, {tone})});
    platform::AudioMixer mixer;
    // Mixes the next block of 512 and returns its largest absolute sample; each call sees the
    // switches as they stand at that moment.
    auto peak = [&] {
        float top = 0;
        for (float v : mixer.Mix(t->engine().Service<platform::AudioService>(), 512)) top = std::max(top, std::abs(v));
        return top;
    };
    AudioManager::EnableSound(false);
    AudioManager::PlaySoundEffect(ST::CoinCollected);
    EXPECT_TRUE(rig.slot(0)->isPlaying());
    EXPECT_EQ(peak(), 0);
    AudioManager::EnableSound(true);
    // The clip's 0.5 reaches each side through an equal-power pan. In the centre that is cos 45°,
    // about 0.707, so the peak is about 0.354.
    EXPECT_NEAR(peak(), 0.5f * std::cos(3.14159265f / 4), 1e-6);  // entry volume 1, 2D, centred
}

TEST_F(AudioManagerTest, TheSwitchesSurviveARestart) {
    platform::testing::TempFolder data;
    // Every launch points a new engine at the same folder, so the stored preferences are all that
    // carries over. The old engine is destroyed first, so that two never exist at once.
    auto launch = [&] {
        t.reset();
        t = std::make_unique<platform::testing::TestEngine>();
        t->engine().Service<platform::AppInfo>().SetPersistentDataPath(data.path());
    };
    launch();
    {
        Rig rig(t->engine(), {Entry(ST::Impact, {Clip("a")})});
        EXPECT_TRUE(AudioManager::IsMusicEnabled());
        AudioManager::EnableSound(false);
        AudioManager::ToggleMusic();
        // Turning music off deactivates the music object itself and does not merely stop its
        // source.
        EXPECT_FALSE(rig.music->activeSelf());
    }
    // The engine goes first, then the static state, so that the switches read below can only come
    // from the stored preferences.
    t.reset();
    AudioManager::ResetForTests();
    launch();
    EXPECT_FALSE(AudioManager::IsSoundEnabled());  // without a manager: the stored switch
    {
        Rig rig(t->engine(), {Entry(ST::Impact, {Clip("a")})});
        EXPECT_FALSE(rig.manager->soundEnabled);
        EXPECT_FALSE(rig.manager->musicEnabled);
        EXPECT_EQ(AudioListener::volume(), 0);
        // A request to start does not override the stored switch: the music object stays inactive.
        AudioManager::StartMusic();
        EXPECT_FALSE(rig.music->activeSelf());
        EXPECT_FALSE(rig.manager->isMusicPlaying());
        // Turned back on for the third launch, which checks that "on" is remembered as well as
        // "off".
        AudioManager::EnableSound(true);
        AudioManager::EnableMusic(true);
        EXPECT_TRUE(rig.music->activeSelf());
    }
    t.reset();
    AudioManager::ResetForTests();
    launch();
    Rig rig(t->engine(), {Entry(ST::Impact, {Clip("a")})});
    EXPECT_TRUE(rig.manager->soundEnabled);
    EXPECT_TRUE(rig.manager->musicEnabled);
    EXPECT_EQ(AudioListener::volume(), 1);
}

TEST_F(AudioManagerTest, MusicAndAmbienceFollowTheRun) {
    Rig rig(t->engine(), {Entry(ST::Impact, {Clip("a")})});
    // With music enabled, stopping it is also what starts the ambience, even though no music has
    // played yet.
    AudioManager::StopMusic();  // "Main" starts: ambience
    EXPECT_TRUE(rig.ambientSource()->isPlaying());
    EXPECT_EQ(rig.ambientSource()->clip->name, "Ambient");
    t->Step(30);
    AudioManager::StartMusic();
    EXPECT_TRUE(rig.manager->isMusicPlaying());
    EXPECT_EQ(rig.musicSource()->clip->name, "Music");
    // Playback starts at the musicStartTime of 2 set by the rig, not at the beginning of the 8 s
    // clip.
    EXPECT_FLOAT_EQ(rig.musicSource()->time(), 2);
    EXPECT_TRUE(rig.ambientSource()->isPaused());
    // Remembered while paused. The 10 frames that follow must not move it, and resuming must not
    // start the clip over.
    const float ambientAt = rig.ambientSource()->time();
    t->Step(10);
    AudioManager::StopMusic();  // the crash: the ambience resumes where it paused
    EXPECT_FALSE(rig.manager->isMusicPlaying());
    EXPECT_TRUE(rig.ambientSource()->isPlaying());
    EXPECT_FLOAT_EQ(rig.ambientSource()->time(), ambientAt);

    // With music off, StopMusic leaves the ambience alone; StartMusic still pauses it.
    AudioManager::EnableMusic(false);
    // Stopped first, so the check below would notice if StopMusic started the ambience.
    rig.ambientSource()->Stop();
    AudioManager::StopMusic();
    EXPECT_FALSE(rig.ambientSource()->isPlaying());
    rig.ambientSource()->Play();
    AudioManager::StartMusic();
    EXPECT_TRUE(rig.ambientSource()->isPaused());
    EXPECT_FALSE(rig.manager->isMusicPlaying());

    // EnableMusic(true) outside a run plays whatever clip the music source holds.
    AudioManager::EnableMusic(true);
    // StartMusic left its clip on the source even with music off, so switching music on is enough
    // to hear it.
    EXPECT_TRUE(rig.manager->isMusicPlaying());
    EXPECT_EQ(rig.musicSource()->clip->name, "Music");
    // Drops both references, the source's and the manager's, so neither keeps the clip loaded.
    rig.manager->UnloadMusic();
    EXPECT_EQ(rig.musicSource()->clip, nullptr);
    EXPECT_EQ(rig.manager->musicClip, nullptr);
}

TEST_F(AudioManagerTest, AFadeReachesItsLevelInHalfASecondOfRealTime) {
    Rig rig(t->engine(), {Entry(ST::Impact, {Clip("a")})});
    t->Step();
    // Game time stands still from here on, so a fade counted in game time would never move.
    platform::Time::SetTimeScale(0);  // real time, not game time
    rig.musicSource()->volume = 1;
    platform::RoutineHandle fade = rig.manager->FadeMainMusicVolume(0.2f);
    EXPECT_TRUE(rig.manager->fading);
    t->Step(14);
    EXPECT_GT(rig.musicSource()->volume, 0.2f);
    // The call itself already does the first part, so 14 steps make 15 of 30 parts: 1 - 0.8 × 0.5
    // = 0.6.
    EXPECT_NEAR(rig.musicSource()->volume, 1 - 0.8f * 15.0f / 30.0f, 1e-5);
    t->Step(15);  // 30 frames of 1/60 s
    EXPECT_NEAR(rig.musicSource()->volume, 0.2f, 1e-5);
    // Spare frames for the routine to finish. The level then has to be exactly 0.2, without a
    // rounding error from the parts.
    t->Step(2);
    EXPECT_FALSE(fade.IsRunning());
    EXPECT_EQ(rig.musicSource()->volume, 0.2f);
    EXPECT_FALSE(rig.manager->fading);
    // StopMusic ends a running fade.
    rig.manager->FadeMainMusicVolume(1);
    // Three frames leave the fade well short of its level of 1, so there is something to
    // interrupt.
    t->Step(3);
    AudioManager::StopMusic();
    EXPECT_FALSE(rig.manager->fading);
    const float held = rig.musicSource()->volume;
    // 40 frames outlast the 30 of a whole fade; one still running would have changed the volume.
    t->Step(40);
    EXPECT_EQ(rig.musicSource()->volume, held);
}

}  // namespace
