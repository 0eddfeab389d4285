// Image: a graphic showing a sprite (simple, nine-sliced, tiled or filled); RawImage: a graphic
// showing any texture through a uv rect.
// Filled images cut the quad: Horizontal and Vertical from the origin edge, Radial90/180/360 as
// a fan around the origin corner, edge middle or centre (clockwise unless fillClockwise is off).
// Depends on: render (sprite, texture), ui (graphic).
#pragma once

#include <memory>

#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"

namespace platform::ui {

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s);
    const std::shared_ptr<Sprite>& overrideSprite() const { return override_; }
    void SetOverrideSprite(std::shared_ptr<Sprite> s);
    // The sprite shown: the override when set, else the sprite.
    const std::shared_ptr<Sprite>& activeSprite() const { return override_ ? override_ : sprite_; }

    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; SetVerticesDirty(); }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; SetVerticesDirty(); }
    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; SetVerticesDirty(); }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool cw) { fillClockwise_ = cw; SetVerticesDirty(); }
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool fill) { fillCenter_ = fill; SetVerticesDirty(); }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool keep) { preserveAspect_ = keep; SetVerticesDirty(); }
    float pixelsPerUnitMultiplier = 1;
    float alphaHitTestMinimumThreshold = 0;

    // Resizes the rect to the sprite's size in canvas units.
    void SetNativeSize();
    // The sprite's size (0 without one), for layout.
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float preferredWidth() const override;
    float preferredHeight() const override;

    std::shared_ptr<Texture> mainTexture() const override;
    void OnBuildMesh(VertexHelper& vh) override;

    // The drawn rect inside `rect` when the sprite's aspect ratio is kept.
    static Rect PreserveAspect(const Rect& rect, const Vector2& spriteSize, const Vector2& pivot);

private:
    void BuildSimple(VertexHelper& vh, const Rect& r, const Vector4& uv);
    void BuildSliced(VertexHelper& vh, const Rect& r);
    void BuildFilled(VertexHelper& vh, const Rect& r, const Vector4& uv);

    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> override_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
};

class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> t) {
        texture_ = std::move(t);
        SetVerticesDirty();
        SetMaterialDirty();
    }
    const Rect& uvRect() const { return uvRect_; }
    void SetUVRect(const Rect& r) {
        uvRect_ = r;
        SetVerticesDirty();
    }
    void SetNativeSize();

    std::shared_ptr<Texture> mainTexture() const override { return texture_; }
    void OnBuildMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace platform::ui
