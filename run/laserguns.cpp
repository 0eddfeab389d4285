/*
 * Runs a pod of guns whose parts lie in parallel vectors, all indexed by the gun's place among the
 * child objects. ConfigureGuns fills them on creation; Open then starts a routine that unfolds the
 * guns and only at its end allows firing. OnFrame keeps the shot timer, picks the gun in turn and
 * redraws the beams, while a routine per shot does the ray cast and the fade.
 */
#include "run/laserguns.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/physics/layers.h"
#include "platform/resources/component_registry.h"
#include "run/audio_manager.h"
#include "run/obstacle.h"
#include "run/rocket_controller.h"

void Laserguns::OnCreate() { ConfigureGuns(); }

void Laserguns::ConfigureGuns() {
    std::vector<platform::SceneObject*> guns;
    for (std::size_t i = 0; i < sceneObject().childCount(); ++i) guns.push_back(sceneObject().GetChild(i));
    gunCount = static_cast<int>(guns.size());
    // Every vector gets gunCount slots up front, so a gun that lacks a part keeps an empty slot
    // and the indices still match. Later code tests the slot before using it.
    tweenScalers.assign(gunCount, {});
    firerTweens.assign(gunCount, {});
    lineOrigins.assign(gunCount, {});
    lineRenderers.assign(gunCount, {});
    lineMaterials.assign(gunCount, nullptr);
    fireRoutines.assign(gunCount, {});
    firePositions.assign(gunCount, {});
    for (int i = 0; i < gunCount; ++i) {
        platform::SceneObject* gun = guns[i];
        tweenScalers[i] = gun->GetComponent<TweenScale>();
        firerTweens[i] = gun->GetComponent<TweenSet>();
        platform::SceneObject* origin = gun->Find("Slider/Line");
        if (!origin) continue;
        lineOrigins[i] = origin;
        if (auto* line = origin->GetComponent<platform::LineRenderer>()) {
            lineRenderers[i] = line;
            line->useWorldSpace = true;
            if (line->positionCount() < 2) line->SetPositionCount(2);
            lineMaterials[i] = line->material();
            // The fade works by tinting a material, so a line without one is given its own.
            if (!lineMaterials[i]) {
                lineMaterials[i] = std::make_shared<platform::Material>();
                line->SetMaterial(lineMaterials[i]);
            }
            // The rest colour has alpha 0, which is the state each fade returns to.
            lineMaterials[i]->SetColor("_TintColor", lineColors[1]);
        }
        firePositions[i] = origin->position() + origin->up() * fireDistance;
    }
    defaultLayer = platform::LayerMask::GetMask({"Obstacle"});
    rocket = sceneObject().GetComponentInParent<RocketController>();
}

void Laserguns::OnDisabled() {
    // Routines stop with the object: the pod opens again from folded when it is next switched on.
    firing = false;
}

platform::RoutineHandle Laserguns::Open(bool value) {
    // Stopping the previous run keeps an opening and a closing from driving the same tweens and
    // the firing flag together.
    openRoutine_.Stop();
    openRoutine_ = platform::StartRoutine(*this, OpenRoutine(value));
    return openRoutine_;
}

platform::Routine Laserguns::OpenRoutine(bool value) {
    // Closing ends the firing before the first gun folds, whereas opening allows it only after the
    // last wait.
    if (!value) firing = false;
    for (int i = 0; i < gunCount; ++i) {
        TweenScale* tween = tweenScalers[i].get();
        if (!tween) continue;
        if (value) {
            tween->ResetAndPlay(true);
        } else {
            tween->SetForward(false);
            tween->Play();
        }
        // Waiting a quarter of the tween staggers the guns. With four guns and 0.4 s tweens they
        // start 0.1 s apart, and firing is allowed about 0.4 s after the first began. A gun
        // without a tween adds no wait.
        co_await platform::WaitForSeconds{tween->duration * 0.25};
    }
    if (value) {
        // The timer also runs while the pod is closed; resetting it makes the first shot come a
        // full interval after opening, 0.5 s at a fireSpeed of 2.
        fireTimer = 0;
        firing = true;
    }
}

void Laserguns::OnFrame() {
    fireTimer += static_cast<float>(platform::Time::deltaTime()) * fireSpeed;
    if (fireTimer >= 1) {
        if (firing) FireGun();
        // Taking off 1 instead of zeroing keeps the remainder, so the average rate holds. At
        // fireSpeed 2 a frame of 0.6 s adds 1.2: one shot, with 0.2 carried over. No frame fires
        // more than once.
        fireTimer -= 1;
        currentGun = gunCount > 0 ? (currentGun + 1) % gunCount : 0;
    }
    for (int i = 0; i < gunCount; ++i) {
        platform::LineRenderer* line = lineRenderers[i].get();
        platform::SceneObject* origin = lineOrigins[i].get();
        if (!line || !origin) continue;
        // The start follows the moving gun, while the end stays at the world position its last
        // shot set.
        line->SetPosition(0, origin->position());
        line->SetPosition(1, firePositions[i]);
    }
}

void Laserguns::FireGun() {
    if (currentGun < 0 || currentGun >= gunCount) return;
    // A fade still running on this gun would write to the same material as the new one.
    fireRoutines[currentGun].Stop();
    fireRoutines[currentGun] = platform::StartRoutine(*this, FireGunRoutine(currentGun));
    AudioManager::PlaySoundEffect(AudioManager::SoundType::MachineGun, 1, 1, false, false);
}

void Laserguns::SetBeamColor(int gun, const platform::Color& color) {
    if (auto& material = lineMaterials[gun]) material->SetColor("_TintColor", color);
}

platform::Routine Laserguns::FireGunRoutine(int gun) {
    if (TweenSet* recoil = firerTweens[gun].get()) recoil->Play();
    if (platform::SceneObject* origin = lineOrigins[gun].get()) {
        const platform::Vector3 from = origin->position();
        const platform::Vector3 forward = origin->forward();
        firePositions[gun] = from + forward * fireDistance;
        hit = platform::Physics::Raycast(from, forward, fireDistance, defaultLayer);
        if (hit) {
            platform::SceneObject* object = hit->object();
            Obstacle* obstacle = object ? object->GetComponentInParent<Obstacle>() : nullptr;
            // When no parent of the struck object holds an Obstacle, the one beside the hit's
            // rigidbody is tried.
            if (!obstacle && hit->rigidbody) obstacle = hit->rigidbody->sceneObject().GetComponent<Obstacle>();
            if (obstacle && !obstacle->isPickup) obstacle->FireRemoteCollision(rocket.get());
        }
    }
    float t = 0;
    while (t <= lineDuration) {
        SetBeamColor(gun, platform::Color::Lerp(lineColors[0], lineColors[1], std::clamp(t / lineDuration, 0.0f, 1.0f)));
        t += static_cast<float>(platform::Time::deltaTime());
        co_await platform::NextFrame{};
    }
    // The loop can end short of the rest colour. With 0.04 s frames it draws at 0, 0.4 and 0.8 of
    // the fade, then leaves at t = 0.12, so the last step is set here.
    SetBeamColor(gun, lineColors[1]);
}

void RegisterLaserComponents() {
    platform::ComponentRegistry::Register<Laserguns>("Laserguns", [](Laserguns& l, platform::TemplateContext& f) {
        f.Read("fireSpeed", l.fireSpeed);
        f.Read("fireDistance", l.fireDistance);
    });
}
