// UIRenderer: draws the UI model with OpenGL 3.3 core (through libepoxy) into the current
// context: the root canvases and the canvases that override sorting, by sorting order (ties in
// the order their first graphics registered), each depth first in hierarchy order. Graphics
// draw their built meshes with their texture, the tint of their material's "_TintColor", the
// alpha texture "_MaskTex", the selectable tint and the canvas groups' alpha. Meshes whose
// second uv channel holds a band (x < y) are signed distance fields in the texture's alpha,
// with outline, shadow and gradient channels (see SdfImage). Texts are laid out by TextLayout
// and drawn from a glyph atlas rasterized by FreeType at their on-screen size, each rich-text run
// in its own font, size and colour (each glyph from the font the
// layout found it in); the text's mesh effects (Shadow, Outline) apply to the glyphs. A Mask clips its children to its graphic's shape (stencil; transparent pixels do not
// count), a RectMask2D to its rect less padding (scissor).
// World-space canvases are not drawn yet; the screen is cleared to the main camera's background
// colour unless the world was drawn first (clearScreen).
// Depends on: core, render (camera, texture), ui.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "platform/core/engine.h"
#include "platform/frontend/gl_resources.h"
#include "platform/math/rect.h"
#include "platform/render/texture.h"

namespace platform::ui {
class Graphic;
class Canvas;
class Text;
}  // namespace platform::ui

namespace platform::frontend {

class UIRenderer {
public:
    // Needs a current OpenGL 3.3 core context.
    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    bool ok() const { return program_ != 0; }
    // Off when the world was drawn first: Draw then clears the stencil only.
    bool clearScreen = true;
    // Clears the framebuffer and draws every canvas of `engine` on a `width` x `height` screen.
    void Draw(Engine& engine, int width, int height);
    int drawCalls() const { return drawCalls_; }
    // Visible characters of the texts drawn so far that no font could show (each drawn as a box).
    long missingGlyphs() const { return missingGlyphs_; }
    // The framebuffer's pixels, bottom row first.
    std::shared_ptr<Texture2D> ReadPixels(int width, int height) const;

    struct Vertex {
        float position[2];
        float uv[2];
        float color[4];
        float band[2];
        float shadow[2];        // spread, alpha
        float shadowOffset[2];  // in uv units
        float shadowColor[3];
        float outline[4];       // rgb, width
    };

private:
    struct State {
        int stencil = 0;
        bool clipped = false;
        Rect clip;  // screen pixels
    };
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int left = 0, top = 0, width = 0, height = 0;
    };
    enum class Mode { Image = 0, Sdf = 1, Glyph = 2 };

    void Walk(class SceneObject* object, ui::Canvas* sorting, State state);
    void DrawGraphic(ui::Graphic& graphic, const State& state, bool stencilOnly, int stencilOp);
    void DrawText(ui::Text& text, const State& state);
    void Submit(const std::vector<Vertex>& vertices, const std::vector<int>& indices, unsigned texture, unsigned mask,
                Mode mode, const float tint[4], bool alphaClip);
    void ApplyState(const State& state, bool maskable);
    unsigned TextureFor(const std::shared_ptr<Texture>& texture);
    const Glyph* GlyphFor(int style, int font, int pixelSize, unsigned glyphIndex);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, white_ = 0, atlas_ = 0;
    int uMode_ = -1, uHasMask_ = -1, uTint_ = -1, uScreen_ = -1, uMain_ = -1, uMask_ = -1, uAlphaClip_ = -1;
    int width_ = 0, height_ = 0, drawCalls_ = 0;
    long missingGlyphs_ = 0;
    std::unordered_set<const ui::Graphic*> enabled_;
    TextureCache textures_;
    std::map<std::tuple<int, int, int, unsigned>, Glyph> glyphs_;
    int atlasX_ = 0, atlasY_ = 0, atlasRow_ = 0;
};

}  // namespace platform::frontend
