// Coin fly-in ("bling") renderer. UIBlinger is the static entry point: on first use it makes an
// overlay canvas "UIBlingerCanvas" (sorting order 1, QuibixCanvasScaler at 640 x 360) kept across
// scene loads, keeps one UIBlingRenderer per registered bling type and steps every particle
// after every frame in scaled time. A UIBlingRenderer draws all its live particles as textured
// quads in one mesh; particles burst out with a random kick and home in on their target, and
// arrivals count down the oldest pending completion action first.
// Depends on: platform ui (graphic, canvas), core (routines, time), math (curve, random).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/curve.h"
#include "platform/math/vector.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

class UIBlingRenderer;

class UIBlinger : public platform::Component {
public:
    struct BlingParams {
        float size = 1;
        float speed = 1;
        float impulseScale = 1;
        float convergence = 1;
        float maxEmissionDuration = 0;
        platform::AnimationCurve scaleOverLifetime = platform::AnimationCurve::Constant(0, 1, 1);

        BlingParams() = default;
        BlingParams(float size_, float speed_, float impulseScale_, float convergence_, float maxEmissionDuration_)
            : size(size_), speed(speed_), impulseScale(impulseScale_), convergence(convergence_),
              maxEmissionDuration(maxEmissionDuration_) {}
        BlingParams(float size_, float speed_, float impulseScale_, float convergence_, float maxEmissionDuration_,
                    platform::AnimationCurve curve)
            : size(size_), speed(speed_), impulseScale(impulseScale_), convergence(convergence_),
              maxEmissionDuration(maxEmissionDuration_), scaleOverLifetime(std::move(curve)) {}
    };

    static bool initialised;
    static platform::Ref<UIBlinger> instance;
    static platform::Ref<platform::ui::RectTransform> rectTransform;
    static std::map<std::string, platform::Ref<UIBlingRenderer>> blingTypes;

    // Once per process (again only when the canvas of an earlier engine is gone).
    static void Initialise();
    static void CreateCanvasObject();
    static void AddBlingType(const std::string& id, std::shared_ptr<platform::Sprite> sprite, int maxCount,
                             const BlingParams& blingParams);
    static void AddBlingType(const std::string& id, std::shared_ptr<platform::Sprite> sprite, int maxCount, float size,
                             float speed, float impulseScale, float convergence, float emissionDuration,
                             platform::AnimationCurve scaleOverLifetime);
    // Screen positions in pixels. An id that was never registered logs one line and emits nothing.
    // The handle is empty unless the particles are released over time.
    static platform::RoutineHandle Bling(int amount, const std::string& id, const platform::Vector2& screenPos,
                                         const platform::Vector2& screenTargetPos, std::function<void()> onComplete = {},
                                         const BlingParams* customBlingParams = nullptr);

    void OnLateFrame() override;
};

class UIBlingRenderer : public platform::ui::Graphic {
public:
    class Item {
    public:
        Item(float speed, float size, float impulseScale, float convergence, platform::AnimationCurve curve,
             const platform::Vector2& p0, const platform::Vector2& target, float aspect);

        float speed;
        float _size;
        float impulseScale;
        float convergence;
        float progression = 0;
        platform::Vector2 _pos;
        float startSqrMagnitude;
        platform::Vector2 target;
        platform::Vector2 impulse;
        platform::AnimationCurve _scaleOverLifetime;

        const platform::Vector2& pos() const { return _pos; }
        float sqrDistance() const { return (_pos - target).sqrMagnitude(); }
        float size() const;
        const platform::AnimationCurve& scaleOverLifetime() const { return _scaleOverLifetime; }
        // Steps the particle; answers whether it has arrived.
        bool Update(float deltaTime);
    };

    class ActionCounter {
    public:
        int count = 0;
        std::function<void()> callback;
        // Counts one arrival; runs the callback and answers true when none remain.
        bool Increment();
    };

    std::shared_ptr<platform::Sprite> sprite;
    int maxCount = 0;
    UIBlinger::BlingParams blingParams;
    std::vector<Item> activeItems;
    std::vector<ActionCounter> activeCounters;

    const std::shared_ptr<platform::Texture>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<platform::Texture> t);
    std::shared_ptr<platform::Texture> mainTexture() const override { return _texture; }

    void Initialise(std::shared_ptr<platform::Sprite> sprite_, int maxCount_, const UIBlinger::BlingParams& params);
    platform::RoutineHandle Bling(int amount, const platform::Vector2& viewportPos, const platform::Vector2& viewportTarget,
                                  float aspect, std::function<void()> onComplete);
    platform::RoutineHandle Bling(int amount, const platform::Vector2& viewportPos, const platform::Vector2& viewportTarget,
                                  float aspect, const UIBlinger::BlingParams& customBlingParams,
                                  std::function<void()> onComplete);
    void Process(float deltaTime);
    void EmitBurstBling(int amount, const platform::Vector2& viewportPos, const platform::Vector2& viewportTarget,
                        float aspect, const UIBlinger::BlingParams& params, std::function<void()> onComplete);
    platform::Routine EmitStreamBling(int amount, platform::Vector2 viewportPos, platform::Vector2 viewportTarget,
                                      float aspect, UIBlinger::BlingParams params, std::function<void()> onComplete);
    void OnBuildMesh(platform::ui::VertexHelper& vh) override;

private:
    void AddQuad(platform::ui::VertexHelper& vh);

    std::shared_ptr<platform::Texture> _texture;
    std::array<platform::ui::UIVertex, 4> uiVerts{};
    std::array<platform::Vector2, 4> uvs{platform::Vector2(0, 1), platform::Vector2(1, 1), platform::Vector2(1, 0),
                                         platform::Vector2(0, 0)};
    std::array<platform::Vector2, 4> pos{};
};
