/*
 * Turns static sound requests into playback on pooled sources and switches between run music and
 * ambience. A request is logged, then the live manager finds the type's row through an index
 * table, multiplies in the row's volume and pitch factors and hands one clip to the pool, which
 * puts it on the next source of its ring. Both components publish themselves through a static
 * `instance` in OnCreate, and the static entry points pass over a missing one. The index table is
 * built in OnCreate from `soundEffects`, so the rows have to be loaded before that. Each frame the
 * pool adjusts the pitch of playing sounds that follow the time scale.
 */
#include "run/audio_manager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/math/random.h"
#include "platform/prefs/player_prefs.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/template.h"
#include "run/audio_helpers.h"

using platform::AudioClip;
using platform::AudioListener;
using platform::AudioSource;
using platform::PlayerPrefs;
using platform::SceneObject;
using platform::Vector3;

platform::Ref<AudioManager> AudioManager::instance;
platform::Ref<AudioSourcePool> AudioSourcePool::instance;
// The log and the `musicPlaying` flag belong to no instance: requests are recorded even when no
// manager is alive, and both outlast a destroyed one.
std::vector<AudioManager::Played> AudioManager::played;
bool AudioManager::musicPlaying = false;

namespace {

using ST = AudioManager::SoundType;
// Keep the size equal to the number of rows: a larger one would leave entries with a null name,
// which the comparison in SoundTypeByName must not read. A new SoundType needs a row here before
// set-up data can name it.
constexpr std::array<std::pair<const char*, ST>, 34> kTypeNames{{
    {"None", ST::None},
    {"UI_Button_Forward", ST::UI_Button_Forward},
    {"UI_Button_Back", ST::UI_Button_Back},
    {"UI_Error", ST::UI_Error},
    {"UI_Click", ST::UI_Click},
    {"UI_Select", ST::UI_Select},
    {"UI_WooshIn", ST::UI_WooshIn},
    {"UI_WooshOut", ST::UI_WooshOut},
    {"UI_ToggleOn", ST::UI_ToggleOn},
    {"UI_ToggleOff", ST::UI_ToggleOff},
    {"UI_Unlock", ST::UI_Unlock},
    {"UI_Thud", ST::UI_Thud},
    {"UI_CoinBling", ST::UI_CoinBling},
    {"OutroSting", ST::OutroSting},
    {"MenuSting", ST::MenuSting},
    {"Impact", ST::Impact},
    {"Whoosh", ST::Whoosh},
    {"Landed", ST::Landed},
    {"Fault", ST::Fault},
    {"Complete", ST::Complete},
    {"CoinCollected", ST::CoinCollected},
    {"Explosion", ST::Explosion},
    {"HurtMale", ST::HurtMale},
    {"HurtFemale", ST::HurtFemale},
    {"ToiletSmash", ST::ToiletSmash},
    {"TVSmash", ST::TVSmash},
    {"PigSqueel", ST::PigSqueel},
    {"CowMoo", ST::CowMoo},
    {"Pickup_Fuel", ST::Pickup_Fuel},
    {"Pickup_Shield", ST::Pickup_Shield},
    {"Pickup_Weapon", ST::Pickup_Weapon},
    {"HitMetal", ST::HitMetal},
    {"HitWood", ST::HitWood},
    {"MachineGun", ST::MachineGun},
}};

// Drops the oldest entry once kMaxRecorded are held, so counts taken from the log cover the latest
// 256 requests at most. None is not logged.
void Record(const AudioManager::Played& entry) {
    if (entry.type == AudioManager::SoundType::None) return;
    if (AudioManager::played.size() >= AudioManager::kMaxRecorded) AudioManager::played.erase(AudioManager::played.begin());
    AudioManager::played.push_back(entry);
}

// Accepts null, so a missing "Music" or "Ambient" child simply leaves its source reference empty;
// the music code tests for that.
AudioSource* SourceOf(SceneObject* object) { return object ? object->GetComponent<AudioSource>() : nullptr; }

}  // namespace

std::optional<AudioManager::SoundType> AudioManager::SoundTypeByName(std::string_view name) {
    for (const auto& [text, type] : kTypeNames) {
        if (name == text) return type;
    }
    return std::nullopt;
}

// Gives an empty string, not null, for a value outside the table.
const char* AudioManager::SoundTypeName(SoundType type) {
    for (const auto& [text, t] : kTypeNames) {
        if (t == type) return text;
    }
    return "";
}

// ============================================================================ SoundEffect

std::shared_ptr<AudioClip> SoundEffect::GetRandomClip() {
    const int n = static_cast<int>(clips.size());
    if (n == 0) return nullptr;
    if (n == 1) return clips[0];
    // Relies on Range leaving out its upper bound, since i indexes `clips` directly.
    int i = platform::Random::Shared().Range(0, n);
    // A repeat moves on to the next clip and wraps at the end: with 3 clips and lastIndex 2, a
    // draw of 2 becomes (2 + 1) % 3 = 0. One draw is enough, with no loop until a different number
    // comes up.
    if (i == lastIndex) i = (i + 1) % n;
    lastIndex = i;
    return clips[static_cast<std::size_t>(i)];
}

// ============================================================================ AudioManager

AudioManager::~AudioManager() = default;

void AudioManager::OnCreate() {
    // A second manager leaves before it touches the shared reference, the preferences or the
    // master volume, so the first one stays in charge.
    if (instance && instance.get() != this) {
        engine().Destroy(&sceneObject());
        return;
    }
    instance = this;
    music_main = sceneObject().Find("Music");
    musicMainSource = SourceOf(music_main.get());
    ambientMainSource = SourceOf(sceneObject().Find("Ambient"));

    sortedEffects.clear();
    if (!soundEffects.empty()) {
        // The table spans only the types in use. With rows for Impact (64) and HitWood (81),
        // effectMin is 64 and there are 81 - 64 + 1 = 18 slots; HitWood sits in slot 17 and unused
        // slots stay empty.
        effectMin = effectMax = static_cast<int>(soundEffects.front().type);
        for (const SoundEffect& e : soundEffects) {
            effectMin = std::min(effectMin, static_cast<int>(e.type));
            effectMax = std::max(effectMax, static_cast<int>(e.type));
        }
        sortedEffects.resize(static_cast<std::size_t>(effectMax - effectMin + 1));
        for (std::size_t i = 0; i < soundEffects.size(); ++i) {
            // Stores positions in `soundEffects`, not pointers. Reordering or removing rows later
            // would make the slots name the wrong rows. When two rows share a type, the later one
            // wins.
            sortedEffects[static_cast<std::size_t>(static_cast<int>(soundEffects[i].type) - effectMin)] = i;
        }
    } else {
        effectMin = 0;
        // An empty range, 0 to -1, makes EffectFor reject every type before it indexes the empty
        // table.
        effectMax = -1;
    }

    // The store holds "off" flags, so a player with no saved choice gets sound and music. The
    // sound choice is applied to the listener at once, while the music choice is only remembered
    // until SetMusic or BeginMusic runs.
    const bool soundOff = PlayerPrefs::GetInt(KEY_SOUND_OFF, 0) != 0;
    soundEnabled = !soundOff;
    AudioListener::SetVolume(soundOff ? 0.0f : 1.0f);
    musicEnabled = PlayerPrefs::GetInt(KEY_MUSIC_OFF, 0) == 0;
}

void AudioManager::OnDestroyed() {
    // The test matters for a rejected duplicate: its destruction must not clear the reference to
    // the manager that is still live.
    if (instance.get() == this) instance.reset();
}

// The pointer refers into `soundEffects` and is good only until that vector changes. Callers must
// expect null, both for types outside the range and for gaps inside it.
SoundEffect* AudioManager::EffectFor(SoundType type) {
    const int t = static_cast<int>(type);
    if (t < effectMin || t > effectMax) return nullptr;
    const auto& slot = sortedEffects[static_cast<std::size_t>(t - effectMin)];
    return slot ? &soundEffects[*slot] : nullptr;
}

void AudioManager::PlayEffect(SoundType type, const Vector3& pos, float pitch, float volume, bool spatial3D,
                              bool attach, SceneObject* parentSource) {
    SoundEffect* effect = EffectFor(type);
    AudioSourcePool* pool = AudioSourcePool::instance.get();
    if (!effect || !pool) return;
    // Row factors and request values multiply: a row volume of 0.5 and a requested 0.8 give 0.4.
    // Picking the clip updates the row's lastIndex even if the pool then drops the sound.
    pool->Play(effect->GetRandomClip(), pos, effect->volume * volume, effect->pitch * pitch, spatial3D, attach,
               parentSource, effect->timeScalePitch, effect->important, effect->minDistance, effect->maxDistance);
}

void AudioManager::PlaySoundEffect(SoundType type, float pitch, float volume, bool spatial3D, bool attach,
                                   SceneObject* parentSource) {
    PlaySoundEffect(type, Vector3{}, pitch, volume, spatial3D, attach, parentSource);
}

void AudioManager::PlaySoundEffect(SoundType type, const Vector3& pos, float pitch, float volume, bool spatial3D,
                                   bool attach, SceneObject* parentSource) {
    // This position is for the log only. An attached 3D sound is placed by the pool at its
    // parent's origin, so the log takes the parent's position at the time of the request instead
    // of `pos`.
    const Vector3 at = attach && parentSource ? parentSource->position() : pos;
    Record({type, pitch, volume, spatial3D, at});
    if (AudioManager* manager = instance.get()) manager->PlayEffect(type, pos, pitch, volume, spatial3D, attach, parentSource);
}

void AudioManager::PlaySoundEffectAt(SoundType type, const Vector3& position, float pitch, float volume) {
    PlaySoundEffect(type, position, pitch, volume, true, false, nullptr);
}

// ---- Switches

bool AudioManager::IsSoundEnabled() {
    if (AudioManager* manager = instance.get()) return manager->soundEnabled;
    return PlayerPrefs::GetInt(KEY_SOUND_OFF, 0) == 0;
}

bool AudioManager::IsMusicEnabled() {
    if (AudioManager* manager = instance.get()) return manager->musicEnabled;
    return PlayerPrefs::GetInt(KEY_MUSIC_OFF, 0) == 0;
}

void AudioManager::EnableSound(bool enable) {
    if (AudioManager* manager = instance.get()) manager->SetSound(enable);
}

void AudioManager::EnableMusic(bool enable) {
    if (AudioManager* manager = instance.get()) manager->SetMusic(enable);
}

void AudioManager::ToggleSound() {
    if (AudioManager* manager = instance.get()) manager->SetSound(!manager->soundEnabled);
}

void AudioManager::ToggleMusic() {
    if (AudioManager* manager = instance.get()) manager->SetMusic(!manager->musicEnabled);
}

// The early return avoids a save when nothing changes. It also means that this call does not
// reapply the master volume if something else has altered it.
void AudioManager::SetSound(bool enable) {
    if (enable == soundEnabled) return;
    if (enable) {
        PlayerPrefs::DeleteKey(KEY_SOUND_OFF);
    } else {
        PlayerPrefs::SetInt(KEY_SOUND_OFF, 1);
    }
    PlayerPrefs::Save();
    soundEnabled = enable;
    AudioListener::SetVolume(enable ? 1.0f : 0.0f);
}

void AudioManager::SetMusic(bool enable) {
    // The object is activated before Play is called on its source. There is no early return for an
    // unchanged value, because BeginMusic passes the current setting to get the music started.
    if (SceneObject* music = music_main.get()) music->SetActive(enable);
    if (enable) {
        PlayerPrefs::DeleteKey(KEY_MUSIC_OFF);
        if (AudioSource* source = musicMainSource.get()) source->Play();
    } else {
        PlayerPrefs::SetInt(KEY_MUSIC_OFF, 1);
    }
    PlayerPrefs::Save();
    musicEnabled = enable;
}

// ---- Music

void AudioManager::StartMusic() {
    musicPlaying = true;
    if (AudioManager* manager = instance.get()) manager->BeginMusic();
}

void AudioManager::StopMusic() {
    musicPlaying = false;
    if (AudioManager* manager = instance.get()) manager->EndMusic();
}

// Loads the run clip into the stopped source, then lets SetMusic decide whether it is heard. With
// music off the object stays inactive and nothing is played, but the clip is in place for when the
// switch is turned on.
void AudioManager::BeginMusic() {
    if (AudioSource* source = musicMainSource.get()) {
        source->Stop();
        source->clip = musicClip;
        source->SetTime(musicStartTime);
    }
    SetMusic(musicEnabled);
    if (AudioSource* source = musicMainSource.get()) {
        // Play() from a stopped source rewinds; start where the run music begins.
        if (source->isPlaying()) source->SetTime(musicStartTime);
    }
    if (AudioSource* ambient = ambientMainSource.get()) ambient->Pause();
}

void AudioManager::EndMusic() {
    if (!musicEnabled) return;
    // Stopping the routines can cut a fade off before its last line, so `fading` has to be cleared
    // here by hand.
    routines().StopAll();
    fading = false;
    if (AudioSource* source = musicMainSource.get()) source->Stop();
    AudioSource* ambient = ambientMainSource.get();
    if (!ambient) return;
    // A clip already on the source means ambience was set up earlier: a paused one continues where
    // it was, and a stopped one is started. Only a source without a clip is given ambientClip.
    if (ambient->clip) {
        if (ambient->isPaused()) {
            ambient->UnPause();
        } else if (!ambient->isPlaying()) {
            ambient->Play();
        }
    } else {
        ambient->clip = ambientClip;
        ambient->Play();
    }
}

bool AudioManager::isMusicPlaying() const {
    const AudioSource* source = musicMainSource.get();
    return source && source->isPlaying();
}

platform::RoutineHandle AudioManager::FadeMainMusicVolume(float volume) {
    return platform::StartRoutine(*this, Fade(volume));
}

platform::Routine AudioManager::Fade(float volume) {
    if (fading) co_await platform::NextFrame{};
    fading = true;
    AudioSource* source = musicMainSource.get();
    const float start = source ? source->volume : 0.0f;
    float t = 0;
    while (t / kFadeDuration < 1) {
        t += static_cast<float>(platform::Time::unscaledDeltaTime());
        // The source is looked up again on each pass, because it may have been destroyed while the
        // routine was waiting for the next frame.
        if (AudioSource* s = musicMainSource.get()) s->volume = start + platform::Mathf::Clamp01(t / kFadeDuration) * (volume - start);
        co_await platform::NextFrame{};
    }
    // Sets the exact target, free of rounding from the interpolation.
    if (AudioSource* s = musicMainSource.get()) s->volume = volume;
    fading = false;
}

void AudioManager::SetClipArray(std::vector<std::shared_ptr<AudioClip>> clips, SoundType type) {
    // Changes the row in place, so the index table stays valid.
    if (SoundEffect* effect = EffectFor(type)) effect->clips = std::move(clips);
}

void AudioManager::UnloadMusic() {
    AudioSource* source = musicMainSource.get();
    // The source is left alone when it holds another clip. Clearing it matters because its shared
    // pointer would otherwise keep the music clip in memory after musicClip is reset.
    if (source && musicClip && source->clip == musicClip) {
        source->Stop();
        source->clip.reset();
    }
    musicClip.reset();
}

// ---- Set-up data

void AudioManager::Load(AudioManager& m, platform::TemplateContext& f) {
    std::string path;
    if (f.Read("musicClip", path) && !path.empty()) m.musicClip = AudioClip::Load(path);
    if (f.Read("ambientClip", path) && !path.empty()) m.ambientClip = AudioClip::Load(path);
    f.Read("musicStartTime", m.musicStartTime);
    const platform::Json& fields = f.fields();
    auto rows = fields.find("soundEffects");
    // Without the key the existing rows stay as they are; a present array replaces them all.
    if (rows == fields.end()) return;
    if (!rows->is_array()) {
        f.Fail("\"soundEffects\" must be an array of rows");
        return;
    }
    m.soundEffects.clear();
    for (const platform::Json& row : *rows) {
        if (!row.is_object()) {
            f.Fail("a row of \"soundEffects\" must be an object");
            return;
        }
        SoundEffect e;
        const std::string typeName = row.value("type", std::string());
        auto type = SoundTypeByName(typeName);
        // "None" is in the name table, so it has to be refused separately: it stands for no sound
        // and cannot have a row.
        if (!type || *type == SoundType::None) {
            f.Fail("\"soundEffects\" names no sound type \"" + typeName + "\"");
            return;
        }
        e.type = *type;
        e.name = row.value("name", typeName);
        // Fields that are absent keep the defaults of SoundEffect; one of the wrong kind makes
        // value() throw, which is reported with the row's name. Rows read before a failing one
        // stay in the table.
        try {
            e.volume = row.value("volume", e.volume);
            e.pitch = row.value("pitch", e.pitch);
            e.timeScalePitch = row.value("timeScalePitch", e.timeScalePitch);
            e.important = row.value("important", e.important);
            e.minDistance = row.value("minDistance", e.minDistance);
            e.maxDistance = row.value("maxDistance", e.maxDistance);
            for (const auto& clip : row.value("clips", std::vector<std::string>{})) {
                // A clip that does not load is left out, so `clips` holds no null entries from
                // here.
                if (auto loaded = AudioClip::Load(clip)) e.clips.push_back(std::move(loaded));
            }
        } catch (const platform::Json::exception&) {
            f.Fail("the row \"" + e.name + "\" of \"soundEffects\" holds a field of the wrong kind");
            return;
        }
        m.soundEffects.push_back(std::move(e));
    }
}

// ---- Log

int AudioManager::CountPlayed(SoundType type) {
    return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const Played& p) { return p.type == type; }));
}

// Lets go of the shared references without destroying the objects behind them, and clears the
// static state of the helper components too, so that one test's state does not reach the next.
void AudioManager::ResetForTests() {
    played.clear();
    musicPlaying = false;
    instance.reset();
    AudioSourcePool::instance.reset();
    TimeScalePitch::instance.reset();
    ImpactEffect::ResetForTests();
}

// ============================================================================ AudioSourcePool

void AudioSourcePool::OnCreate() {
    if (instance && instance.get() != this) {
        engine().Destroy(&sceneObject());
        return;
    }
    instance = this;
    // At least one source is needed, because Play takes the next index modulo numSources.
    numSources = std::max(numSources, 1);
    sources.assign(static_cast<std::size_t>(numSources), {});
    for (int k = 0; k < numSources; ++k) sources[static_cast<std::size_t>(k)].source = MakeSource(k);
    nextIndex = 0;
}

// Makes the source for slot k as a child of the pool. Play also calls it to refill a slot, so a
// replacement gets the same name as the source that was lost.
AudioSource* AudioSourcePool::MakeSource(int k) {
    SceneObject* object = engine().CreateObject("Source_" + std::to_string(k), &sceneObject());
    AudioSource* source = object->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->spatialBlend = 1;
    return source;
}

void AudioSourcePool::OnDestroyed() {
    if (instance.get() == this) instance.reset();
}

void AudioSourcePool::Play(std::shared_ptr<AudioClip> clip, const Vector3& pos, float volume, float pitch,
                           bool spatial3D, bool attach, SceneObject* parentSource, bool timeScale, bool important,
                           float minDistance, float maxDistance) {
    // A pool that OnCreate rejected has no sources, and indexing must not be reached for it.
    if (sources.empty()) return;
    const int k = nextIndex;
    AudioSourcePoolObject& slot = sources[static_cast<std::size_t>(k)];
    // The ring moves on before the request can be dropped, so the next request tries another slot
    // instead of meeting the same important sound again.
    nextIndex = (nextIndex + 1) % numSources;
    AudioSource* source = slot.source.get();
    // An attached source is a child of a foreign object and goes when that object is destroyed.
    // Resetting the slot also clears its `important` flag, so the lost sound cannot block the new
    // one.
    if (!source || source->sceneObject().isBeingDestroyed()) {
        // Gone with the object it was attached to: the ring keeps its size.
        source = MakeSource(k);
        slot = {};
        slot.source = source;
    }
    // Only an ordinary request gives way, and only while the important sound is still playing. An
    // important request takes over whatever is in its slot, and ordinary sounds replace each
    // other.
    if (source->isPlaying() && !important && slot.important) {
        ++dropped;
        return;
    }

    slot.important = important;
    source->priority = important ? 127 : 128;
    SceneObject& object = source->sceneObject();
    if (spatial3D) {
        source->spatialBlend = 1;
        source->minDistance = minDistance;
        source->maxDistance = maxDistance;
        if (attach && parentSource) {
            object.SetParent(parentSource, false);
            // `pos` is not used here: the source sits at its parent's origin and moves along with
            // it.
            object.SetLocalPosition({});
        } else {
            // Takes back a source that an earlier request attached elsewhere, so this sound no
            // longer depends on that object's life.
            if (object.parent() != &sceneObject()) object.SetParent(&sceneObject(), true);
            object.SetPosition(pos);
        }
    } else {
        source->spatialBlend = 0;
        source->minDistance = 15;
        object.SetPosition({});
    }

    source->Stop();
    source->clip = std::move(clip);
    source->volume = volume;
    slot.timeScale = timeScale;
    // Keeps the unscaled pitch, from which OnFrame works out the played pitch afresh. Scaling
    // source->pitch itself each frame would compound the factor.
    slot.pitch = pitch;
    // A sound that does not follow the time scale plays at the pitch asked for, not at whatever
    // the slot's previous sound left (a paused game sound would leave 0).
    source->pitch = timeScale ? pitch * static_cast<float>(platform::Time::timeScale()) : pitch;
    source->Play();
    ++started;
}

// A playing sound with pitch 1.2 is set to 0.6 at time scale 0.5, and returns to 1.2 when the
// scale does. Playing sounds that ignore the time scale are not touched; idle sources go back to
// 1.
void AudioSourcePool::OnFrame() {
    const float scale = static_cast<float>(platform::Time::timeScale());
    for (AudioSourcePoolObject& slot : sources) {
        AudioSource* source = slot.source.get();
        if (!source) continue;
        if (slot.timeScale && source->isPlaying()) {
            source->pitch = slot.pitch * scale;
        } else if (!source->isPlaying()) {
            source->pitch = 1;
        }
    }
}

// Brings attached sources home, so that destroying the objects they were attached to no longer
// takes them along. It does not stop them or change their slots.
void AudioSourcePool::ReclaimSources() {
    for (AudioSourcePoolObject& slot : sources) {
        if (AudioSource* source = slot.source.get()) source->sceneObject().SetParent(&sceneObject(), true);
    }
}

// ============================================================================ Registration

void RegisterAudioManagerComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<AudioManager>("AudioManager", AudioManager::Load);
    ComponentRegistry::Register<AudioSourcePool>("AudioSourcePool", [](AudioSourcePool& p, platform::TemplateContext& f) {
        f.Read("numSources", p.numSources);
    });
    // The helper components are registered from here as well, so a caller needs only this one
    // function.
    RegisterAudioHelperComponents();
}
