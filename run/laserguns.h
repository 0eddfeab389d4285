// Laserguns: the laser pod below a rocket ("Laserguns", and "ManualGuns" on rockets that have
// them). Its children are the guns; each has a scale tween (unfolding), a tween set (recoil) and
// a "Slider/Line" object whose line renderer draws the beam. While the pod is open it fires
// `fireSpeed` shots a second, one gun after the other; each shot casts a ray along the gun's
// forward axis on the "Obstacle" layer and breaks the obstacle it hits from afar (never a
// pickup slot). The beam fades from the shot colour to the rest colour in `lineDuration`.
//
// Depends on: platform (core, routines, physics, render), ui_toolkit (tweens, tween sets),
// run/obstacle, run/rocket_controller, run/audio_manager.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "ui_toolkit/tween_set.h"
#include "ui_toolkit/tweens.h"

class RocketController;

class Laserguns : public platform::Component {
public:
    float fireSpeed = 2;       // shots per second over the whole pod
    float fireDistance = 75;   // beam length and range
    float fireTimer = 0;       // progress toward the next shot, 0 to 1
    int currentGun = 0;
    int gunCount = 0;
    std::vector<platform::Ref<TweenScale>> tweenScalers;
    std::vector<platform::Ref<TweenSet>> firerTweens;
    std::vector<platform::Ref<platform::SceneObject>> lineOrigins;
    std::vector<platform::Ref<platform::LineRenderer>> lineRenderers;
    std::vector<std::shared_ptr<platform::Material>> lineMaterials;
    std::array<platform::Color, 2> lineColors{platform::Color(1, 1, 1, 1), platform::Color(0.5f, 0.5f, 0.5f, 0)};
    std::vector<platform::RoutineHandle> fireRoutines;
    std::vector<platform::Vector3> firePositions;
    static constexpr float lineDuration = 0.1f;
    int defaultLayer = 0;
    platform::Ref<RocketController> rocket;
    bool firing = false;
    std::optional<platform::RaycastHit> hit;

    void OnCreate() override;
    void OnDisabled() override;
    void OnFrame() override;

    // Starts the opening (true) or closing (false) of the pod; the handle ends with it.
    platform::RoutineHandle Open(bool value);
    void FireGun();
    void ConfigureGuns();

private:
    platform::Routine OpenRoutine(bool value);
    platform::Routine FireGunRoutine(int gun);
    void SetBeamColor(int gun, const platform::Color& color);
    platform::RoutineHandle openRoutine_;
};

void RegisterLaserComponents();
