/*
 * Fills the component registry, which ties the names used in templates to C++ types and, where a
 * type has settings, to a loader that copies them from the template into the new component.
 * RegisterGameComponents registers everything, from the platform's groups to the game's own, and
 * ends with RegisterRunComponents. That second function can also be called alone, so it checks for
 * the render group it relies on and adds it if absent.
 */
#include "run/game_components.h"

#include "foundation/small_components.h"
#include "ui_toolkit/ui_shapes_components.h"
#include "run/mesh_combiner.h"
#include "ui_toolkit/popup_dialog.h"
#include "ui_toolkit/tweens.h"
#include "ui_toolkit/navigation_components.h"
#include "run/sky.h"
#include "run/fx_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui_components.h"
#include "platform/resources/component_registry.h"
#include "platform/render/render_components.h"
#include "run/audio_manager.h"
#include "run/game_manager.h"
#include "run/powerup_manager.h"
#include "run/primitive_mesh.h"
#include "run/ragdoll_controller.h"
#include "run/rocket_camera_controller.h"
#include "run/rocket_controller.h"
#include "run/obstacle_manager.h"
#include "run/logo_loader.h"
#include "run/splash.h"
#include "run/time_scale_controller.h"
#include "screens/game_screens.h"
#include "screens/screen_components.h"
#include "services/age_entry.h"

using platform::ComponentRegistry;
using platform::TemplateContext;

void RegisterGameComponents() {
    platform::RegisterPhysicsComponents();
    platform::RegisterRenderComponents();
    platform::RegisterAudioComponents();
    platform::ui::RegisterUIComponents();
    RegisterWorldComponents();
    RegisterUIShapesComponents();
    RegisterPowerupComponents();
    RegisterMeshComponents();
    RegisterPopupComponents();
    RegisterTweenComponents();
    RegisterNavigationComponents();
    RegisterScrollingWorldComponents();
    // Also covers the particle burst manager and the object toggle, so those two need no entry
    // here.
    RegisterEffectsComponents();
    RegisterCameraComponents();
    RegisterSmallFrameworkComponents();
    ComponentRegistry::Register<Splash>("Splash");
    ComponentRegistry::Register<SplashAnimation>("SplashAnimation",
                                                  [](SplashAnimation& a, TemplateContext& f) { f.Read("duration", a.duration); });
    ComponentRegistry::Register<AgeEntry>("AgeEntry");
    ComponentRegistry::Register<LogoLoader>("LogoLoader");
    // Comes after the render group, whose MeshRenderer entry the called function looks for.
    RegisterRunComponents();
}

void RegisterRunComponents() {
    // One name stands for the whole render group: if MeshRenderer is present, the group counts as
    // registered and is not added twice.
    if (!ComponentRegistry::Contains("MeshRenderer")) platform::RegisterRenderComponents();
    // Tested separately because another group may already have registered this type. The entries
    // below have no such test.
    if (!ComponentRegistry::Contains("TimeScaleController")) ComponentRegistry::Register<TimeScaleController>("TimeScaleController");
    ComponentRegistry::Register<GameManager>("GameManager");
    // The strings are the keys written in templates. Renaming a C++ field leaves them alone, but
    // changing a string cuts off the templates that use it.
    ComponentRegistry::Register<RocketController>("RocketController", [](RocketController& r, TemplateContext& f) {
        f.Read("noClip", r.noClip);
        f.Read("shieldShrinkDuration", r.shieldShrinkDuration);
    });
    ComponentRegistry::Register<RagdollController>("RagdollController", [](RagdollController& r, TemplateContext& f) {
        f.Read("posed", r.posed);
        f.ReadObject("head", r.head);
        f.Read("maxHurtRate", r.maxHurtRate);
        f.Read("minRollDuration", r.minRollDuration);
        f.Read("maxRollDuration", r.maxRollDuration);
    });
    ComponentRegistry::Register<HeadStars>("HeadStars", [](HeadStars& h, TemplateContext& f) { f.Read("localYOffset", h.localYOffset); });
    ComponentRegistry::Register<TimedDestroy>("TimedDestroy", [](TimedDestroy& t, TemplateContext& f) { f.Read("seconds", t.seconds); });
    ComponentRegistry::Register<PrimitiveMesh>("PrimitiveMesh", [](PrimitiveMesh& p, TemplateContext& f) {
        f.Read("shape", p.shape);
        f.Read("shader", p.shader);
        f.ReadColor("color", p.color);
        // Must stay after the three reads, so that shape, shader and colour from the template are
        // in place when it runs.
        p.Apply();
    });
    // This is the game's own audio layer, separate from the platform's audio components registered
    // by RegisterGameComponents.
    RegisterAudioManagerComponents();
    ComponentRegistry::Register<PowerupManager>("PowerupManager");
    RegisterScreenComponents();
}
