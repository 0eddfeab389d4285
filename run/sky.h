// SkyGradient: the sky quad. Every frame its four vertex colours (bottom, top, bottom, top)
// follow the top and bottom gradients at `progression`, which the scrolling world writes every
// physics step; in flight the cloud layer plays within a band of progression and drifts against
// the rocket (or the falling pilot). Installs the run loop's delegate that clears the clouds.
// Depends on: core, math (gradient), render (mesh filter, particle system), run (game manager).
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/color.h"
#include "platform/math/gradient.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

class SkyGradient : public platform::Component {
public:
    static platform::Ref<SkyGradient> instance;

    platform::Gradient topColor, bottomColor;
    platform::Color currentTopColor, currentBotomColor;
    platform::Ref<platform::ParticleSystem> clouds;
    float cloudVelocityScale = 0.1f;
    float minCloudHeightProgression = 0.05f;
    float maxCloudHeightProgression = 0.8f;
    platform::Ref<platform::MeshFilter> mfilter;
    float progression = 0;
    std::array<platform::Color, 4> currentColors{};

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void UpdateGradient();
};

// Registers "ScrollingWorld" and "SkyGradient" ("clouds": a path to the cloud layer's object).
void RegisterScrollingWorldComponents();
