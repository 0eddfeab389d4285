/*
 * Small scene components for sound, listener tracking and animation events, driven by engine
 * callbacks, collisions or messages sent by name. The delayed players start a routine that waits
 * and then plays a source looked up earlier. The TimeScalePitch components share one manager,
 * which holds the others' sources and rescales their pitch each frame, while the ImpactEffect
 * components share one static time gate. AE_SendMessage hands a method name to the receivers on
 * another object, and the ReceiveMessage methods here match such names by exact text. The
 * registration function at the end ties each component's name to the code that fills its fields
 * from a template.
 */
#include "run/audio_helpers.h"

#include <algorithm>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/mathf.h"
#include "platform/math/same_bits.h"
#include "platform/physics/rigidbody.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "run/ragdoll_controller.h"

using platform::AudioSource;
using platform::SceneObject;

platform::Ref<TimeScalePitch> TimeScalePitch::instance;
// Static, so one impact holds back every ImpactEffect in the scene, not just the object that was
// hit.
float ImpactEffect::nextEmitTime = 0;
int ImpactEffect::emitted = 0;

// ============================================================================ AudioSourceDelay

void AudioSourceDelay::OnCreate() { source = sceneObject().GetComponent<AudioSource>(); }

// Each call starts a routine of its own, so two calls within the delay lead to two plays.
void AudioSourceDelay::Play() { platform::StartRoutine(*this, PlayLater()); }

bool AudioSourceDelay::ReceiveMessage(std::string_view method) {
    if (method != "Play") return false;
    Play();
    return true;
}

platform::Routine AudioSourceDelay::PlayLater() {
    co_await platform::WaitForSeconds{delay};
    // The source is looked up again after the wait, since it may have been destroyed in the
    // meantime.
    if (AudioSource* s = source.get()) s->Play();
}

// ============================================================================ OneshotAudioTrigger

void OneshotAudioTrigger::OnEnabled() {
    // The source is kept after the first enabling, so enabling the object again does not add
    // another AudioSource to the custom object.
    if (!source) {
        if (SceneObject* custom = customAudioSource.get()) {
            AudioSource* added = custom->AddComponent<AudioSource>();
            // The new source must stay silent until PlayLater starts it, and must then play the
            // clip a single time.
            added->playOnAwake = false;
            added->loop = false;
            source = added;
        } else {
            source = sceneObject().GetComponent<AudioSource>();
        }
    }
    Play();
}

void OneshotAudioTrigger::Play() {
    // PlayLater sets this flag when its delay has run out, so it turns away calls that come after
    // a finished play.
    if (played) return;
    platform::StartRoutine(*this, PlayLater());
}

bool OneshotAudioTrigger::ReceiveMessage(std::string_view method) {
    if (method == "Play") {
        Play();
    } else if (method == "ResetPlayState") {
        ResetPlayState();
    } else {
        return false;
    }
    return true;
}

platform::Routine OneshotAudioTrigger::PlayLater() {
    co_await platform::WaitForSeconds{delay};
    if (AudioSource* s = source.get()) {
        // The clip is put on the source only when it is due, so a source shared with other sounds
        // keeps its own clip during the delay.
        s->clip = clip;
        s->Play();
    }
    // Set even when the source is gone: the trigger then counts as used.
    played = true;
}

// ============================================================================ TimeScalePitch

void TimeScalePitch::OnCreate() {
    // The first component created while there is no instance becomes the manager. It returns
    // before the registration below, so the manager's own AudioSource is not in the list.
    if (!instance) {
        instance = this;
        iAmManager = true;
        return;
    }
    AudioSource* own = sceneObject().GetComponent<AudioSource>();
    // The pitch at creation is the base for all later scaling. An object without an AudioSource
    // gets an empty entry, which OnFrame skips.
    mySource = {own, own ? own->pitch : 1.0f, this};
    instance->sources.push_back(mySource);
    // The manager does the per-frame work for this source, so this component needs no frames of
    // its own.
    SetEnabled(false);
}

void TimeScalePitch::OnFrame() {
    if (!iAmManager) return;
    const float scale = static_cast<float>(platform::Time::timeScale());
    for (PitchSource& p : sources) {
        // Scaled from the starting pitch rather than the current one, so the factor does not build
        // up from frame to frame: a start of 1.2 at time scale 0.5 gives 0.6 on every frame, and
        // 1.2 again at scale 1.
        if (AudioSource* s = p.source.get()) s->pitch = p.startPitch * scale;
    }
}

void TimeScalePitch::OnDestroyed() {
    TimeScalePitch* manager = instance.get();
    // Only a registered component has an entry to take out. The manager's list belongs to the
    // manager itself, and without a manager there is no list to clean.
    if (iAmManager || !manager || manager == this) return;
    auto& list = manager->sources;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const PitchSource& p) { return p.owner == this; }),
               list.end());
}

// ============================================================================ ImpactEffect

void ImpactEffect::OnImpact(const platform::Collision& collision) {
    // Contacts with ragdoll parts are dropped before the time gate, so they neither sound nor
    // delay the next real impact.
    if (collision.rigidbody && collision.rigidbody->sceneObject().layer() == kRagdollLayer) return;
    const float now = static_cast<float>(platform::Time::time());
    // Written as negated comparisons so that a NaN speed counts as no impact.
    if (!(now > nextEmitTime) || !(collision.relativeVelocity.magnitude() > impactMagnitudeMinor)) return;
    if (RagdollController* ragdoll = RagdollController::instance.get()) ragdoll->ImpactHurt();
    AudioManager::PlaySoundEffect(AudioManager::SoundType::Impact, sceneObject().position(), 1, 1, true, false);
    // maxRate is a gap in seconds, not a frequency: after an impact at 10.0 with maxRate 0.5, the
    // next one needs a time above 10.5. Impacts refused above do not move the gate.
    nextEmitTime = now + maxRate;
    ++emitted;
}

// ============================================================================ ListenerTracker

void ListenerTracker::OnCreate() { toTrack = sceneObject().parent(); }

void ListenerTracker::OnEnabled() {
    // The object leaves its parent to follow it from the scene's root. OnCreate must have stored
    // that parent in toTrack first, or there would be nothing left to follow.
    if (sceneObject().parent()) sceneObject().SetParent(nullptr, true);
}

void ListenerTracker::OnLateFrame() {
    SceneObject* target = toTrack.get();
    SceneObject& self = sceneObject();
    if (!target || target->isBeingDestroyed()) {
        // Being a root, the tracker would outlive its target, so it has to remove itself.
        engine().Destroy(&self);
        return;
    }
    if (!target->activeInHierarchy()) {
        // Back under the inactive target, the tracker goes inactive with it; when the target is
        // activated again, OnEnabled detaches it once more.
        self.SetParent(target, true);
        return;
    }
    // A root already unturned stays as it is (its move below marks the change).
    if (self.parent() || !platform::SameBits(self.localRotation(), platform::Quaternion::identity())) {
        // Only the target's position is followed; the tracker itself keeps a fixed, unturned
        // orientation.
        self.SetRotation(platform::Quaternion::identity());
    }
    // The share of the remaining gap closed in this frame: 0.02 s at a trackRate of 5 gives 0.1, a
    // tenth of the way. A long frame of 0.5 s would give 2.5, and the clamp to 1 makes it land on
    // the target instead of overshooting.
    const float t = platform::Mathf::Clamp01(static_cast<float>(platform::Time::deltaTime()) * trackRate);
    const platform::Vector3 at = self.position();
    self.SetPosition(at + (target->position() - at) * t);
}

// ============================================================================ Animation events

void AE_DisableObject::DisableObject() {
    // `self` takes precedence: when it is set, theObject is left alone even if it is assigned.
    if (self) {
        sceneObject().SetActive(false);
    } else if (SceneObject* object = theObject.get()) {
        object->SetActive(false);
    }
}

bool AE_DisableObject::ReceiveMessage(std::string_view method) {
    if (method != "DisableObject") return false;
    DisableObject();
    return true;
}

void AE_PlaySound::PlaySound() { AudioManager::PlaySoundEffect(sound, 1, 1, false, false, nullptr); }

bool AE_PlaySound::ReceiveMessage(std::string_view method) {
    if (method != "PlaySound") return false;
    PlaySound();
    return true;
}

void AE_SendMessage::Send() {
    SceneObject* target = reciever.get();
    if (!target) return;
    int answered = 0;
    // Every receiver on the target gets the message, even after one has answered. The count serves
    // only to log a name that nobody knows, such as a misspelt one.
    for (MessageReceiver* r : target->GetComponents<MessageReceiver>()) answered += r->ReceiveMessage(message) ? 1 : 0;
    if (answered == 0) platform::Log("AE_SendMessage: no component of '" + target->name() + "' answers '" + message + "'");
}

// ============================================================================ Registration

void RegisterAudioHelperComponents() {
    using platform::ComponentRegistry;
    using platform::TemplateContext;
    ComponentRegistry::Register<AudioSourceDelay>("AudioSourceDelay",
                                                  [](AudioSourceDelay& d, TemplateContext& f) { f.Read("delay", d.delay); });
    ComponentRegistry::Register<OneshotAudioTrigger>("OneshotAudioTrigger", [](OneshotAudioTrigger& o, TemplateContext& f) {
        // Every copy of a template shares the clip it names, loaded once.
        static platform::AssetCache<platform::AudioClip> clips;
        // The buffer is kept between calls to reuse its storage. Like the clip cache, it is shared
        // without a lock, so templates must be read on one thread at a time.
        static std::string clip;
        clip.clear();
        // A missing or empty name leaves the component's clip as it was and loads nothing.
        if (f.Read("clip", clip) && !clip.empty()) o.clip = clips.Get(clip, platform::AudioClip::Load);
        f.Read("delay", o.delay);
        f.ReadObject("customAudioSource", o.customAudioSource);
    });
    ComponentRegistry::Register<TimeScalePitch>("TimeScalePitch");
    ComponentRegistry::Register<ImpactEffect>("ImpactEffect", [](ImpactEffect& e, TemplateContext& f) {
        f.Read("impactMagnitudeMinor", e.impactMagnitudeMinor);
        f.Read("impactMagnitudeMajor", e.impactMagnitudeMajor);
        f.Read("maxRate", e.maxRate);
    });
    ComponentRegistry::Register<ListenerTracker>("ListenerTracker",
                                                 [](ListenerTracker& l, TemplateContext& f) { f.Read("trackRate", l.trackRate); });
    ComponentRegistry::Register<AE_DisableObject>("AE_DisableObject", [](AE_DisableObject& a, TemplateContext& f) {
        f.ReadObject("theObject", a.theObject);
        f.Read("self", a.self);
    });
    ComponentRegistry::Register<AE_SendMessage>("AE_SendMessage", [](AE_SendMessage& a, TemplateContext& f) {
        f.ReadObject("reciever", a.reciever);
        f.Read("message", a.message);
    });
    ComponentRegistry::Register<AE_PlaySound>("AE_PlaySound", [](AE_PlaySound& a, TemplateContext& f) {
        std::string name;
        // Without a "sound" entry the component keeps its default sound; that is not an error.
        if (!f.Read("sound", name)) return;
        if (auto type = AudioManager::SoundTypeByName(name)) {
            a.sound = *type;
        } else {
            // An unknown name is reported through the template context, and the sound stays at its
            // default.
            f.Fail("\"sound\" has no member \"" + name + "\"");
        }
    });
}
