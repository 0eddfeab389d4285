// Procedural UI shapes: UICircle (disc, ring, pie or ring segment), UIRoundedRect (four separately
// rounded corners, filled or as a border), UICappedBar (two end caps and a stretching middle
// piece) and ImageColourCycle (an image's colour swung between two colours).
// The two graphics emit quads as previous/top-left, next/top-right, inner/bottom-right,
// last/bottom-left with triangles (first, first + 2, first + 1) and (first, first + 3, first + 2).
// Depends on: platform ui (graphic, image, rect transform), math, core time.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/math/color.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

class UICircle : public platform::ui::Graphic {
public:
    enum class ShapeFillMode { Simple = 0, Border = 1 };
    enum class TextureFillMode { Fill = 0, Segment = 1 };

    int resolution() const { return _resolution; }
    void SetResolution(int v);
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float v);
    ShapeFillMode shapeFillMode() const { return _shapeFillMode; }
    void SetShapeFillMode(ShapeFillMode v);
    // Fraction of the radius.
    float borderSize() const { return _borderSize; }
    void SetBorderSize(float v);
    TextureFillMode textureFillMode() const { return _textureFillMode; }
    void SetTextureFillMode(TextureFillMode v);
    const std::shared_ptr<platform::Texture>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<platform::Texture> t);

    // Null means the plain white texture.
    std::shared_ptr<platform::Texture> mainTexture() const override { return _texture; }
    void OnFirstFrame() override;
    void OnBuildMesh(platform::ui::VertexHelper& vh) override;

private:
    void AddQuad(platform::ui::VertexHelper& vh);

    int _resolution = 32;
    float _fillAmount = 1;
    ShapeFillMode _shapeFillMode = ShapeFillMode::Simple;
    float _borderSize = 0.5f;
    TextureFillMode _textureFillMode = TextureFillMode::Fill;
    std::shared_ptr<platform::Texture> _texture;

    std::array<platform::ui::UIVertex, 4> uiVerts{};
    std::array<platform::Vector2, 4> uvs{platform::Vector2(0, 1), platform::Vector2(1, 1), platform::Vector2(1, 0),
                                         platform::Vector2(0, 0)};
    std::array<platform::Vector2, 4> pos{};
};

class UIRoundedRect : public platform::ui::Graphic {
public:
    enum class ShapeFillMode { Simple = 0, Border = 1 };

    // Bottom-left, top-left, top-right, bottom-right.
    const std::array<float, 4>& cornerRadii() const { return _r; }
    // Copies up to four entries (an empty list is ignored); each changed entry is clamped to
    // [0, min(width, height) / 2] of the current rect.
    void SetCornerRadii(const std::vector<float>& radii);
    int cornerResolution() const { return _cornerResolution; }
    void SetCornerResolution(int v);
    ShapeFillMode shapeFillMode() const { return _shapeFillMode; }
    void SetShapeFillMode(ShapeFillMode v);
    // An absolute width in the rect's units.
    float borderSize() const { return _borderSize; }
    void SetBorderSize(float v);
    const std::shared_ptr<platform::Texture>& texture() const { return _texture; }
    void SetTexture(std::shared_ptr<platform::Texture> t);

    std::shared_ptr<platform::Texture> mainTexture() const override { return _texture; }
    void ValidateCorner(int changedIndex);
    void OnBuildMesh(platform::ui::VertexHelper& vh) override;

private:
    void DrawCorner(platform::ui::VertexHelper& vh, float radius, const platform::Vector2& rectCorner, int segments,
                    const platform::Vector2& rectSize);
    void DrawFill(platform::ui::VertexHelper& vh, const platform::Vector2& from, const platform::Vector2& to,
                  const platform::Vector2& rectSize);
    void PushQuad(platform::ui::VertexHelper& vh, const platform::Vector2& rectSize);

    std::array<float, 4> _r{0, 0, 0, 0};
    int _cornerResolution = 8;
    ShapeFillMode _shapeFillMode = ShapeFillMode::Simple;
    float _borderSize = 0.5f;
    std::shared_ptr<platform::Texture> _texture;

    std::array<platform::ui::UIVertex, 4> uiVerts{};
    std::array<platform::Vector2, 4> pos{};
};

class UICappedBar : public platform::Component {
public:
    enum class Axis { Flexible = 0, Horizontal = 1, Vertical = 2 };

    Axis axis = Axis::Flexible;
    platform::Ref<platform::ui::RectTransform> rectTransform;
    platform::Ref<platform::ui::RectTransform> cap1;
    platform::Ref<platform::ui::RectTransform> fill;
    platform::Ref<platform::ui::RectTransform> cap2;

    void OnRectChanged() override;
};

class ImageColourCycle : public platform::Component {
public:
    platform::Color colorStart{1, 0, 0, 1};
    platform::Color colorEnd{0, 1, 0, 1};
    float duration = 1;
    platform::Ref<platform::ui::Image> image;
    bool applyAlpha = true;

    void OnCreate() override;
    // A duration of 0 or less holds colorStart.
    void OnFrame() override;
};
