/*
 * Registers the render and audio component types by name, most of them with a reader that copies
 * template fields into the component's members. A reader gets the component and a TemplateContext,
 * through which it both reads values and reports failures. Two helpers are shared: ReadRenderer
 * for the sorting fields of the renderer types, and ReadCurve for particle values that may be a
 * number or a range. Readers that check a field's form themselves call Fail, and the blend shape
 * and line position checks then return at once.
 */
#include "platform/render/render_components.h"

#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/resources/component_registry.h"

namespace platform {
namespace {

// Takes the base type, so it serves directly as the reader of renderers with no fields of their
// own here, and is called first by the readers that add more.
void ReadRenderer(Renderer& r, TemplateContext& f) {
    f.Read("sortingOrder", r.sortingOrder);
    f.Read("sortingLayerName", r.sortingLayerName);
}

// A curve field given as a number (constant) or [min, max].
void ReadCurve(TemplateContext& f, std::string_view key, MinMaxCurve& out) {
    const Json* j = nullptr;
    auto it = f.fields().find(std::string(key));
    if (it != f.fields().end()) j = &*it;
    // An absent key leaves the curve as it was, so the component's own default stands.
    if (!j) return;
    if (j->is_number()) {
        // The number replaces the whole curve: 2 gives a constant curve that evaluates to 2 at any
        // time.
        out = MinMaxCurve(j->get<float>());
    } else if (j->is_array() && j->size() == 2 && (*j)[0].is_number() && (*j)[1].is_number()) {
        // The pair selects the two-constants mode, blended by the random factor: [1, 3] with a
        // factor of 0.25 gives 1.5.
        out = MinMaxCurve((*j)[0].get<float>(), (*j)[1].get<float>());
    } else {
        // The list reader fails a field that is not a list of numbers; another count fails here.
        std::vector<float> v;
        // The values read here are dropped; the call is made for the failure it reports.
        f.Read(key, v);
        // Reached with no failure for a list of numbers of the wrong length, such as [1, 2, 3]. A
        // failure already reported keeps its own message.
        if (!f.failed()) f.Fail("\"" + std::string(key) + "\" must be a number or [min, max]");
    }
}

}  // namespace

void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>("Camera", [](Camera& c, TemplateContext& f) {
        f.Read("fieldOfView", c.fieldOfView);
        f.Read("orthographic", c.orthographic);
        f.Read("orthographicSize", c.orthographicSize);
        f.Read("nearClipPlane", c.nearClipPlane);
        f.Read("farClipPlane", c.farClipPlane);
        f.Read("depth", c.depth);
        f.Read("cullingMask", c.cullingMask);
        f.ReadColor("backgroundColor", c.backgroundColor);
        f.ReadEnum("clearFlags", c.clearFlags,
                   {{"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor},
                    {"Depth", CameraClearFlags::Depth}, {"Nothing", CameraClearFlags::Nothing}});
    });
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer", ReadRenderer);
    ComponentRegistry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer", [](SkinnedMeshRenderer& r, TemplateContext& f) {
        ReadRenderer(r, f);
        // Blend shapes of its mesh (given by a component before it): [{"name", "deltaVertices"}].
        if (!f.fields().contains("blendShapes")) return;
        const Json& shapes = f.fields()["blendShapes"];
        if (!shapes.is_array()) return f.Fail("\"blendShapes\" must be a list of shapes");
        // The shapes are stored on the mesh, not on the renderer, so there must be one to receive
        // them.
        if (!r.sharedMesh) return f.Fail("\"blendShapes\" needs a mesh on the renderer");
        for (const Json& shape : shapes) {
            // The order matters: the entry must be known to be an object, and the key to be
            // present, before its value is looked up.
            if (!shape.is_object() || !shape.contains("name") || !shape["name"].is_string() ||
                !shape.contains("deltaVertices") || !shape["deltaVertices"].is_array()) {
                return f.Fail("each blend shape needs a \"name\" and a list \"deltaVertices\"");
            }
            std::vector<Vector3> deltas;
            for (const Json& d : shape["deltaVertices"]) {
                // The length is tested before the three elements are indexed.
                if (!d.is_array() || d.size() != 3 || !d[0].is_number() || !d[1].is_number() || !d[2].is_number()) {
                    return f.Fail("a blend shape offset must hold 3 numbers");
                }
                deltas.emplace_back(d[0].get<float>(), d[1].get<float>(), d[2].get<float>());
            }
            // Shapes are added one by one, so those ahead of a failing entry are already on the
            // mesh. The offsets are moved into the call, while the name is read again from the
            // entry for the message.
            if (!r.sharedMesh->AddBlendShape(shape["name"].get<std::string>(), std::move(deltas))) {
                return f.Fail("blend shape '" + shape["name"].get<std::string>() + "' needs one offset per vertex");
            }
        }
    });
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& r, TemplateContext& f) {
        ReadRenderer(r, f);
        f.ReadColor("color", r.color);
        f.Read("flipX", r.flipX);
        f.Read("flipY", r.flipY);
    });
    ComponentRegistry::Register<LineRenderer>("LineRenderer", [](LineRenderer& r, TemplateContext& f) {
        ReadRenderer(r, f);
        f.Read("useWorldSpace", r.useWorldSpace);
        f.Read("loop", r.loop);
        f.Read("startWidth", r.startWidth);
        f.Read("endWidth", r.endWidth);
        f.Read("widthMultiplier", r.widthMultiplier);
        f.ReadColor("startColor", r.startColor);
        f.ReadColor("endColor", r.endColor);
        std::vector<float> p;
        if (f.Read("positions", p)) {
            // The flat list is cut into points of three: 6 numbers make two points, 7 are refused
            // before the renderer's points are touched.
            if (p.size() % 3 != 0) {
                f.Fail("\"positions\" must hold x, y, z triples");
                return;
            }
            std::vector<Vector3> points;
            for (std::size_t i = 0; i + 2 < p.size(); i += 3) points.emplace_back(p[i], p[i + 1], p[i + 2]);
            r.SetPositions(std::move(points));
        }
    });
    // Template keys are flat, while the values land in the system's main, emission and shape
    // modules.
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem", [](ParticleSystem& p, TemplateContext& f) {
        f.Read("duration", p.main.duration);
        f.Read("loop", p.main.loop);
        f.Read("playOnAwake", p.main.playOnAwake);
        f.Read("maxParticles", p.main.maxParticles);
        f.Read("simulationSpeed", p.main.simulationSpeed);
        ReadCurve(f, "startLifetime", p.main.startLifetime);
        ReadCurve(f, "startSpeed", p.main.startSpeed);
        ReadCurve(f, "startSize", p.main.startSize);
        // A range is drawn from when Play starts the system afresh, and a negative delay counts as
        // 0 there.
        ReadCurve(f, "startDelay", p.main.startDelay);
        ReadCurve(f, "rateOverTime", p.emission.rateOverTime);
        // White is only a placeholder: the system's start colour is replaced just when the field
        // was read, and then by a single-colour gradient.
        Color c = Color::white();
        if (f.ReadColor("startColor", c)) p.main.startColor = MinMaxGradient(c);
        std::string space;
        if (f.Read("simulationSpace", space)) {
            if (space == "Local") p.main.simulationSpace = ParticleSystemSimulationSpace::Local;
            else if (space == "World") p.main.simulationSpace = ParticleSystemSimulationSpace::World;
            else f.Fail("\"simulationSpace\" must be \"Local\" or \"World\"");
        }
        int seed = 0;
        // Negative seeds wrap round: -1 becomes 4294967295. Play uses this seed while
        // useAutoRandomSeed is off, which is its default.
        if (f.Read("randomSeed", seed)) p.randomSeed = static_cast<std::uint32_t>(seed);
        f.Read("shapeRadius", p.shape.radius);
        f.Read("shapeAngle", p.shape.angle);
    });
    ComponentRegistry::Register<ParticleSystemRenderer>("ParticleSystemRenderer", ReadRenderer);
    ComponentRegistry::Register<Animator>("Animator", [](Animator& a, TemplateContext& f) {
        f.Read("speed", a.speed);
        f.Read("controller", a.runtimeAnimatorController);
        f.Read("applyRootMotion", a.applyRootMotion);
    });
}

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource", [](AudioSource& s, TemplateContext& f) {
        f.Read("volume", s.volume);
        f.Read("pitch", s.pitch);
        f.Read("loop", s.loop);
        f.Read("mute", s.mute);
        f.Read("priority", s.priority);
        f.Read("playOnAwake", s.playOnAwake);
        f.Read("spatialBlend", s.spatialBlend);
        f.Read("minDistance", s.minDistance);
        f.Read("maxDistance", s.maxDistance);
        f.Read("ignoreListenerPause", s.ignoreListenerPause);
        std::string clip;
        // An empty name is treated like an absent one and leaves the source's clip alone.
        if (f.Read("clip", clip) && !clip.empty()) s.clip = AudioClip::Load(clip);
    });
    ComponentRegistry::Register<AudioListener>("AudioListener");
}

}  // namespace platform
