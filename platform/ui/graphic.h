// Graphic: a UI element that builds its own mesh. Changing what it shows marks its vertices
// dirty; once a UI stage has run since the mark, the mesh is due and is built by the first
// reader of it (the front end when it draws, anyone asking for the mesh or its build count)
// while the graphic is active and enabled: the builder is cleared, the graphic's OnBuildMesh
// fills it (the default is one quad over the rect in the graphic's colour), then every other
// enabled component on the object gets OnBuildMesh to modify it (shadows, outlines). The
// result stays on the graphic until the next build. A rect size change or a canvas scale change
// marks the vertices dirty as well. The front end draws right after the UI stage, so it sees the
// mesh that stage leaves due; a frame nobody draws builds nothing.
// Depends on: core, math, render (material, texture, mesh), ui (rect transform, canvas).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layout_changes.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/vertex_helper.h"

namespace platform {
class Camera;
}

namespace platform::ui {

class Canvas;
class RectTransform;

// A flag whose turns count as hit changes (see platform/core/layout_changes.h).
class HitFlag {
public:
    HitFlag(bool on) : on_(on) {}
    HitFlag(const HitFlag&) = default;
    HitFlag& operator=(bool on) {
        if (on != on_) {
            on_ = on;
            NoteHitChange();
        }
        return *this;
    }
    HitFlag& operator=(const HitFlag& other) { return *this = other.on_; }
    operator bool() const { return on_; }

private:
    bool on_;
};

class Graphic : public Component {
public:
    const Color& color() const { return color_; }
    void SetColor(const Color& c);
    HitFlag raycastTarget = true;
    bool maskable = true;
    // The material the front end draws with (null: the default UI material).
    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> m);
    // The texture the graphic shows (null: white).
    virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }

    void SetVerticesDirty() {
        if (verticesDirty_) return;
        verticesDirty_ = true;
        dirtySince_ = meshStages_;
    }
    // A UI stage ran (any engine's): the meshes marked dirty before it are due.
    static void NoteMeshStage() { ++meshStages_; }
    void SetMaterialDirty() { materialDirty_ = true; }
    void SetLayoutDirty();
    void SetAllDirty() {
        SetVerticesDirty();
        SetMaterialDirty();
        SetLayoutDirty();
    }
    // Both as a reader finds them: a due mesh is built first.
    bool verticesDirty() const {
        SettleMesh();
        return verticesDirty_;
    }
    bool materialDirty() const {
        SettleMesh();
        return materialDirty_;
    }

    // Both looked up again only after a structure change (see platform/core/layout_changes.h).
    RectTransform* rectTransform() const {
        return rectStructure_ == StructureChanges() ? rect_ : FindRectTransform();
    }
    // The nearest canvas up the hierarchy.
    Canvas* canvas() const { return canvasStructure_ == StructureChanges() ? canvas_ : FindCanvas(); }
    // The rect, snapped to whole pixels when the canvas is pixel perfect.
    Rect GetPixelAdjustedRect() const;
    // Whether a screen point (seen through `eventCamera`, null for screen space) lies on the
    // graphic: inside its rect and inside every enabled mask above it.
    virtual bool Raycast(const Vector2& screenPoint, Camera* eventCamera) const;

    // The tint the front end applies on top of the colour (selectable transitions set it).
    // Fades are not animated by the model: the target applies at once.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    const Color& canvasRendererColor() const { return tint_; }

    // Gives its mesh storage to the graphics built after it.
    ~Graphic() override;

    // The mesh, built first when it is due.
    const std::vector<UIVertex>& meshVertices() const {
        SettleMesh();
        return vertices_;
    }
    const std::vector<int>& meshIndices() const {
        SettleMesh();
        return indices_;
    }
    int meshBuildCount() const {
        SettleMesh();
        return builds_;
    }
    // Builds the mesh now, due or not.
    void Rebuild();

    // The graphic's own mesh: one quad over the pixel-adjusted rect in its colour.
    void OnBuildMesh(VertexHelper& vh) override;
    void OnEnabled() override;
    void OnDisabled() override;

protected:
    Color color_ = Color::white();

private:
    friend class UIService;
    // Screen points to the rect's plane for a screen-space ray, kept while the object's pose
    // stays: local = origin + x * perX + y * perY, within an error that grows with `gain` and
    // `spread`. A point plainly outside the rect by that map is turned away before the exact test.
    // The map is built for a pose seen before, so a rect that moves every frame gets only the
    // exact test (far cheaper than building the map).
    struct ScreenMap {
        bool valid = false;
        std::uint64_t pose = 0;
        bool seen = false;
        std::uint64_t seenPose = 0;  // the pose of the last question while no map was kept
        Vector2 origin, perX, perY;
        float gain = 0, spread = 0;
        float slope = 0, base = 0;  // the margin: slope * (|x| + |y|) + base
        std::uint64_t layout = 0;  // the rect, as of this layout count
        Rect rect;
    };
    // The last screen-space ray's local point, kept for the same point and pose.
    struct LastLocal {
        bool valid = false;
        std::uint64_t pose = 0;
        Vector2 screen, local;
    };
    // The last screen-space answer of the rect alone (masks aside), kept for the same point, rect,
    // pose and layout count.
    struct LastVerdict {
        bool valid = false;
        bool inside = false;
        const RectTransform* rect = nullptr;
        std::uint64_t pose = 0, layout = 0;
        Vector2 screen;
    };
    // A mesh marked before the latest UI stage, of a graphic that is active and enabled, is built.
    void SettleMesh() const {
        if (verticesDirty_ && dirtySince_ != meshStages_ && isActiveAndEnabled()) const_cast<Graphic*>(this)->Rebuild();
    }
    bool RectContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint) const;
    // `pose`: the rect's object's poseStamp().
    bool PlainlyMisses(const RectTransform& rect, const Vector2& screenPoint, std::uint64_t pose) const;
    RectTransform* FindRectTransform() const;
    Canvas* FindCanvas() const;

    mutable RectTransform* rect_ = nullptr;
    mutable Canvas* canvas_ = nullptr;
    mutable std::uint64_t rectStructure_ = 0, canvasStructure_ = 0;
    mutable ScreenMap screenMap_;
    mutable LastLocal lastLocal_;
    mutable LastVerdict lastVerdict_;
    CanvasGroupChain groups_;
    std::shared_ptr<Material> material_;
    Color tint_ = Color::white();
    static inline std::uint64_t meshStages_ = 0;
    bool verticesDirty_ = true;
    // The stage count when the vertices last turned dirty.
    std::uint64_t dirtySince_ = meshStages_;
    bool materialDirty_ = true;
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
    int builds_ = 0;
};

// Screen and local points of UI rectangles.
struct RectTransformUtility {
    // The point in `rect`'s local space under a screen point, seen through `camera` (null: the
    // screen-space rule, world = screen pixels). False when the ray misses the rect's plane.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screenPoint,
                                                   Camera* camera, Vector2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const Vector2& screenPoint, Camera* camera = nullptr);
    // Whether a point in `rect`'s local space lies on it (edges included; nothing lies on a
    // rect scaled to nothing).
    static bool RectangleContainsLocalPoint(const RectTransform& rect, const Vector2& localPoint);
    static Vector2 WorldToScreenPoint(Camera* camera, const Vector3& world);
};

}  // namespace platform::ui
