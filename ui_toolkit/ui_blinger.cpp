/*
 * Draws sprites that scatter from one screen point and home in on another. The static side builds
 * one overlay canvas that outlives scene loads and gives each id a renderer on it; a type must be
 * added before Bling can use it. Bling turns pixels into fractions of the screen, and the renderer
 * adds particles in those units, at once or spread over frames. OnLateFrame advances the
 * renderers, which drop arrived particles and count them towards completion callbacks, and
 * OnBuildMesh turns the rest into quads.
 */
#include "ui_toolkit/ui_blinger.h"

#include <algorithm>
#include <cmath>

#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/color.h"
#include "platform/math/random.h"
#include "platform/ui/canvas.h"
#include "platform/ui/vertex_helper.h"
#include "ui_toolkit/device_margin.h"

using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

bool UIBlinger::initialised = false;
platform::Ref<UIBlinger> UIBlinger::instance;
platform::Ref<platform::ui::RectTransform> UIBlinger::rectTransform;
std::map<std::string, platform::Ref<UIBlingRenderer>> UIBlinger::blingTypes;

// ==================================================================================== UIBlinger

void UIBlinger::Initialise() {
    // The flag stays set when the canvas object is destroyed, so the instance is checked too. A
    // rebuild clears the types, which must then be added again.
    if (initialised && instance) return;
    CreateCanvasObject();
    blingTypes.clear();
    initialised = true;
}

void UIBlinger::CreateCanvasObject() {
    platform::Engine& engine = platform::Engine::Current();
    platform::SceneObject* object = engine.CreateObject("UIBlingerCanvas");
    auto* canvas = object->AddComponent<platform::ui::Canvas>();
    canvas->sortingOrder = 1;
    canvas->renderMode = platform::ui::RenderMode::ScreenSpaceOverlay;
    auto* scaler = object->AddComponent<QuibixCanvasScaler>();
    scaler->referenceResolution = Vector2(640, 360);
    scaler->Handle();
    instance = object->AddComponent<UIBlinger>();
    rectTransform = canvas->rectTransform();
    engine.KeepAcrossLoads(object);
}

void UIBlinger::AddBlingType(const std::string& id, std::shared_ptr<platform::Sprite> sprite, int maxCount,
                             const BlingParams& blingParams) {
    Initialise();
    // A live renderer keeps its id: a second call with that id changes nothing, even with other
    // parameters. An entry whose renderer is gone is replaced.
    if (auto it = blingTypes.find(id); it != blingTypes.end() && it->second) return;
    platform::SceneObject* object = platform::Engine::Current().CreateObject(id, &instance->sceneObject());
    auto* rt = object->AddComponent<platform::ui::RectTransform>();
    auto* renderer = object->AddComponent<UIBlingRenderer>();
    renderer->Initialise(std::move(sprite), maxCount, blingParams);
    object->SetLocalScale({1, 1, 1});
    // Stretches the renderer over the whole canvas. OnBuildMesh scales screen fractions by this
    // rect's size, so a smaller rect would shrink the paths.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    blingTypes[id] = renderer;
}

void UIBlinger::AddBlingType(const std::string& id, std::shared_ptr<platform::Sprite> sprite, int maxCount, float size,
                             float speed, float impulseScale, float convergence, float emissionDuration,
                             platform::AnimationCurve scaleOverLifetime) {
    AddBlingType(id, std::move(sprite), maxCount,
                 BlingParams(size, speed, impulseScale, convergence, emissionDuration, std::move(scaleOverLifetime)));
}

platform::RoutineHandle UIBlinger::Bling(int amount, const std::string& id, const Vector2& screenPos,
                                         const Vector2& screenTargetPos, std::function<void()> onComplete,
                                         const BlingParams* customBlingParams) {
    auto it = blingTypes.find(id);
    UIBlingRenderer* renderer = it != blingTypes.end() ? it->second.get() : nullptr;
    if (!renderer) {
        platform::Log("UIBlinger.Bling: bling type \"" + id + "\" is not registered; call AddBlingType first.");
        return {};
    }
    // On a 1920 x 1080 screen, (480, 540) becomes (0.25, 0.5) and the aspect passed on is about
    // 1.78.
    Vector2 screen(static_cast<float>(platform::Screen::width()), static_cast<float>(platform::Screen::height()));
    const BlingParams& params = customBlingParams ? *customBlingParams : renderer->blingParams;
    return renderer->Bling(amount, screenPos / screen, screenTargetPos / screen, screen.x / screen.y, params,
                           std::move(onComplete));
}

void UIBlinger::OnLateFrame() {
    float dt = static_cast<float>(platform::Time::deltaTime());
    // A completion callback run inside Process may add a type; inserting into a std::map leaves
    // this loop's iterator valid.
    for (auto& [id, ref] : blingTypes) {
        if (auto* r = ref.get()) r->Process(dt);
    }
}

// ========================================================================= UIBlingRenderer::Item

UIBlingRenderer::Item::Item(float speed_, float size_, float impulseScale_, float convergence_,
                            platform::AnimationCurve curve, const Vector2& p0, const Vector2& target_, float aspect)
    : speed(speed_), _size(size_), impulseScale(impulseScale_), convergence(convergence_), _pos(p0),
      startSqrMagnitude((p0 - target_).sqrMagnitude()), target(target_), _scaleOverLifetime(std::move(curve)) {
    // The factor on y keeps the scatter round in pixels. At 1920 x 1080, 0.1 in x is 192 pixels,
    // and 0.1 times the aspect of 1.78 in y is 192 as well.
    Vector2 r = platform::Random::Shared().insideUnitCircle();
    impulse = Vector2(r.x * impulseScale, r.y * impulseScale * aspect);
}

// The curve is read by distance covered, not by time: halfway to the target the squared ratio is
// 0.25, so it is evaluated at 0.75.
float UIBlingRenderer::Item::size() const {
    // A particle that started on its target counts as arrived.
    float life = startSqrMagnitude > 0 ? 1 - sqrDistance() / startSqrMagnitude : 1;
    return _scaleOverLifetime.Evaluate(life) * _size;
}

bool UIBlingRenderer::Item::Update(float deltaTime) {
    _pos += impulse * deltaTime;
    progression += speed * deltaTime;
    float e = std::clamp(progression, 0.0f, 1.0f);
    // The share of the remaining distance taken grows with each step. With speed 1 and steps of
    // 0.1 the shares are 0.1, 0.2 and 0.3, which leaves 0.9 x 0.8 x 0.7 = 0.504 of the way,
    // scatter aside. Once progression reaches 1 the particle lands on the target, so a positive
    // speed limits its flight to about 1 / speed seconds.
    _pos = Vector2::LerpUnclamped(_pos, target, e);
    float f = std::clamp(progression * convergence, 0.0f, 1.0f);
    impulse = Vector2::LerpUnclamped(impulse, Vector2(0, 0), f);
    return sqrDistance() < 0.001f;
}

// Takes one arrival off the count and runs the callback when none is left. The callback may change
// the list of counters, so Process takes the counter out of it before the last arrival.
bool UIBlingRenderer::ActionCounter::Increment() {
    count -= 1;
    if (count <= 0) {
        if (callback) callback();
        return true;
    }
    return false;
}

// ============================================================================== UIBlingRenderer

void UIBlingRenderer::SetTexture(std::shared_ptr<platform::Texture> t) {
    if (t == _texture) return;
    _texture = std::move(t);
    SetMaterialDirty();
}

void UIBlingRenderer::Initialise(std::shared_ptr<platform::Sprite> sprite_, int maxCount_,
                                 const UIBlinger::BlingParams& params) {
    sprite = std::move(sprite_);
    maxCount = maxCount_;
    blingParams = params;
    _texture = sprite ? sprite->texture() : nullptr;
    SetMaterialDirty();
    // Particles still under way are dropped and their callbacks do not run.
    activeItems.clear();
    activeCounters.clear();
}

platform::RoutineHandle UIBlingRenderer::Bling(int amount, const Vector2& viewportPos, const Vector2& viewportTarget,
                                               float aspect, std::function<void()> onComplete) {
    return Bling(amount, viewportPos, viewportTarget, aspect, blingParams, std::move(onComplete));
}

platform::RoutineHandle UIBlingRenderer::Bling(int amount, const Vector2& viewportPos, const Vector2& viewportTarget,
                                               float aspect, const UIBlinger::BlingParams& customBlingParams,
                                               std::function<void()> onComplete) {
    if (customBlingParams.maxEmissionDuration > 0) {
        return platform::StartRoutine(
            *this, EmitStreamBling(amount, viewportPos, viewportTarget, aspect, customBlingParams, std::move(onComplete)));
    }
    EmitBurstBling(amount, viewportPos, viewportTarget, aspect, customBlingParams, std::move(onComplete));
    return {};
}

void UIBlingRenderer::EmitBurstBling(int amount, const Vector2& viewportPos, const Vector2& viewportTarget, float aspect,
                                     const UIBlinger::BlingParams& params, std::function<void()> onComplete) {
    for (int i = 0; i < amount; ++i) {
        activeItems.emplace_back(params.speed, params.size, params.impulseScale, params.convergence,
                                 params.scaleOverLifetime, viewportPos, viewportTarget, aspect);
    }
    if (onComplete) activeCounters.push_back({amount, std::move(onComplete)});
    SetVerticesDirty();
}

// The parameters are taken by value because the routine goes on in later frames, when the caller's
// objects may be gone.
platform::Routine UIBlingRenderer::EmitStreamBling(int amount, Vector2 viewportPos, Vector2 viewportTarget, float aspect,
                                                   UIBlinger::BlingParams params, std::function<void()> onComplete) {
    // The batch size is fixed once, from the current frame time. A duration of 0.5 at 0.02 per
    // frame is 25 frames: 60 particles give 2.4, rounded to 2, and so take 30 frames. Ten
    // particles give 0.4, rounded to 0 and raised to 1, as an empty batch would keep the loop from
    // ending.
    float frames = params.maxEmissionDuration / static_cast<float>(platform::Time::deltaTime());
    int n = static_cast<int>(std::nearbyint(static_cast<float>(amount) / frames));
    int batch = std::max(n, 1);
    int remaining = amount;
    while (remaining >= 1) {
        int count = std::min(batch, remaining);
        // Copied, not moved, since each batch registers its own counter; the callback runs once
        // per batch.
        EmitBurstBling(count, viewportPos, viewportTarget, aspect, params, onComplete);
        remaining -= count;
        co_await platform::NextFrame{};
    }
}

void UIBlingRenderer::Process(float deltaTime) {
    // The homing blend runs on the accumulated progression, so a step of no time would still pull
    // particles in: while the game's time stands still, so do they.
    if (activeItems.empty() || !(deltaTime > 0)) return;
    // Walks from the end, so an erase does not shift items still to be visited, and particles
    // added by a callback wait for the next frame.
    for (std::size_t i = activeItems.size(); i-- > 0;) {
        if (!activeItems[i].Update(deltaTime)) continue;
        activeItems.erase(activeItems.begin() + static_cast<std::ptrdiff_t>(i));
        if (!activeCounters.empty()) {
            // Copy out first: the callback may start another bling on this renderer.
            if (activeCounters.front().count <= 1) {
                ActionCounter done = std::move(activeCounters.front());
                activeCounters.erase(activeCounters.begin());
                done.Increment();
            } else {
                activeCounters.front().Increment();
            }
        }
    }
    SetVerticesDirty();
}

void UIBlingRenderer::OnBuildMesh(platform::ui::VertexHelper& vh) {
    vh.Clear();
    Vector2 size = rectTransform() ? rectTransform()->rect().size() : Vector2();
    platform::Color32 color(color_);
    for (const auto& item : activeItems) {
        float s = item.size();
        Vector2 p = item.pos();
        // Turns a fraction into a position around the rect's centre, then steps back half a side
        // to the lower left corner. With a 640 x 360 rect, p (0.75, 0.5) and s = 20, q is (150,
        // -10).
        Vector2 q(size.x * (p.x - 0.5f) - s / 2, size.y * (p.y - 0.5f) - s / 2);
        // The order is upper left, upper right, lower right, lower left; the uvs are read by the
        // same index and the triangles in AddQuad count on it.
        pos = {Vector2(q.x, q.y + s), Vector2(q.x + s, q.y + s), Vector2(q.x + s, q.y), q};
        for (int j = 0; j < 4; ++j) {
            platform::ui::UIVertex v;
            v.position = Vector3(pos[j].x, pos[j].y, 0);
            v.color = color;
            v.uv0 = Vector4(uvs[j].x, uvs[j].y, 0, 0);
            uiVerts[j] = v;
        }
        AddQuad(vh);
    }
}

void UIBlingRenderer::AddQuad(platform::ui::VertexHelper& vh) {
    // Read before the vertices go in: indices count from the start of the whole mesh, so without
    // this offset later quads would reuse the first one's vertices.
    int first = vh.currentVertCount();
    for (const auto& v : uiVerts) vh.AddVert(v);
    // The two triangles share the diagonal from corner 0 to corner 2 and are wound the same way.
    vh.AddTriangle(first, first + 2, first + 1);
    vh.AddTriangle(first, first + 3, first + 2);
}
