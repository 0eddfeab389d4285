/*
 * Draws the engine's UI with a single shader program. Draw clears the screen, gathers the enabled
 * graphics, sorts the canvases they belong to and sends Walk down each one with a State of stencil
 * level and clip rect. DrawGraphic and DrawText turn meshes or laid-out glyphs into vertices in
 * screen pixels, set the clipping through ApplyState and end in Submit, which issues the draw
 * call. GlyphFor rasterizes glyphs on demand into an atlas texture that all texts share. Walk
 * depends on the enabled_ set and the GL state that Draw prepares, and every GL call here, the
 * destructor's included, needs the context to be current.
 */
#include "platform/frontend/ui_renderer.h"

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/vertex_helper.h"

namespace platform::frontend {
namespace {

// Side of the square glyph atlas in texels. At one byte per texel it takes 4 MiB, and glyph uvs
// are texel positions divided by this number.
constexpr int kAtlasSize = 2048;

// Positions arrive in screen pixels and are mapped to clip space: on a screen 540 wide, x = 0
// becomes -1, 270 becomes 0 and 540 becomes 1. Locations 0 to 7 follow the attribute list the
// constructor gives MakeVertexArray, so a change to one needs the same change in the other and in
// Vertex.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aBand;
layout(location = 4) in vec2 aShadow;
layout(location = 5) in vec2 aShadowOffset;
layout(location = 6) in vec3 aShadowColor;
layout(location = 7) in vec4 aOutline;
uniform vec2 uScreen;
out vec2 vUv; out vec4 vColor; out vec2 vBand; out vec2 vShadow; out vec2 vShadowOffset;
out vec3 vShadowColor; out vec4 vOutline;
void main() {
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vUv = aUv; vColor = aColor; vBand = aBand; vShadow = aShadow; vShadowOffset = aShadowOffset;
    vShadowColor = aShadowColor; vOutline = aOutline;
}
)";

// Mode 2 takes coverage from the atlas's red channel, mode 1 reads a distance field from alpha,
// mode 0 is texture times colour. In mode 1 the band is the soft edge: with a band of 0.4 to 0.6,
// a distance of 0.5 gives a fill of 0.5. An outline lowers the band by its width, so the shape
// grows outwards, and the shadow is composited beneath the body; the division is skipped at zero
// alpha. The final discard matters for masks: a discarded pixel does not touch the stencil.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv; in vec4 vColor; in vec2 vBand; in vec2 vShadow; in vec2 vShadowOffset;
in vec3 vShadowColor; in vec4 vOutline;
uniform sampler2D uMain;
uniform sampler2D uMask;
uniform int uMode;
uniform int uHasMask;
uniform int uAlphaClip;
uniform vec4 uTint;
out vec4 fragColor;
void main() {
    vec4 c;
    if (uMode == 2) {
        c = vec4(vColor.rgb, vColor.a * texture(uMain, vUv).r);
    } else if (uMode == 1) {
        float d = texture(uMain, vUv).a;
        float fill = smoothstep(vBand.x, vBand.y, d);
        float w = vOutline.w;
        vec4 body = vec4(vColor.rgb, vColor.a * fill);
        if (w > 0.0) {
            float outer = smoothstep(vBand.x - w, vBand.y - w, d);
            body = vec4(mix(vOutline.rgb, vColor.rgb, fill), vColor.a * outer);
        }
        float sa = 0.0;
        if (vShadow.y > 0.0) {
            float sd = texture(uMain, vUv - vShadowOffset).a;
            float spread = vShadow.x;
            sa = vShadow.y * smoothstep(vBand.x - w - spread, vBand.y - w, sd);
        }
        float a = body.a + sa * (1.0 - body.a);
        vec3 rgb = a > 0.0 ? (body.rgb * body.a + vShadowColor * sa * (1.0 - body.a)) / a : body.rgb;
        c = vec4(rgb, a);
    } else {
        c = texture(uMain, vUv) * vColor;
    }
    if (uHasMask == 1) c.a *= texture(uMask, vUv).a;
    c *= uTint;
    if (uAlphaClip == 1 && c.a < 0.01) discard;
    fragColor = c;
}
)";

// Rects that do not overlap give a size of zero, not a negative one, which glScissor would reject
// with an error. For x ranges 0 to 10 and 20 to 30, x0 is 20 and x1 is 10, so the width is clamped
// to 0 and nothing passes the scissor.
Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// The screen bounds of a local rect of `object`.
Rect ScreenBounds(const SceneObject& object, const Rect& local) {
    // The bounds start inverted so that the first corner replaces them. Taking the minimum and
    // maximum over all four corners keeps the size non-negative even for a mirrored object; for a
    // rotated one the result is the upright box around it, which is larger than the rect itself.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // Bit 0 of i picks the left or right edge, bit 1 the bottom or top one, so 0 to 3 visit every
    // corner.
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = object.TransformPoint(Vector3(i & 1 ? local.x + local.width : local.x,
                                                        i & 2 ? local.y + local.height : local.y, 0));
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The canvas that sorts `canvas`'s content: its nearest root or overriding canvas.
ui::Canvas* SortingCanvas(ui::Canvas* canvas) {
    // A nested canvas without its own sorting hands over to the next canvas above it. The search
    // restarts at the owner's parent so that it moves up with each turn; it gives null when the
    // parents run out.
    while (canvas && !canvas->isRootCanvas() && !canvas->overrideSorting) {
        SceneObject* parent = canvas->owner()->parent();
        canvas = parent ? parent->GetComponentInParent<ui::Canvas>() : nullptr;
    }
    return canvas;
}

// Fills what every mode needs and zeroes the rest, so glyph vertices carry no band, shadow or
// outline. The z of the position is dropped, as the UI is drawn without a depth test.
void SetVertex(UIRenderer::Vertex& v, const Vector3& p, const Vector4& uv, const Color& color) {
    v = {};
    v.position[0] = p.x, v.position[1] = p.y;
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    v.color[0] = color.r, v.color[1] = color.g, v.color[2] = color.b, v.color[3] = color.a;
}

}  // namespace

UIRenderer::UIRenderer() {
    program_ = BuildProgram(kVertexShader, kFragmentShader, "UIRenderer");
    // Without a program the other handles stay 0 and ok() is false; Draw then still clears the
    // screen but draws nothing.
    if (!program_) return;
    uMode_ = glGetUniformLocation(program_, "uMode");
    uHasMask_ = glGetUniformLocation(program_, "uHasMask");
    uTint_ = glGetUniformLocation(program_, "uTint");
    uScreen_ = glGetUniformLocation(program_, "uScreen");
    uMain_ = glGetUniformLocation(program_, "uMain");
    uMask_ = glGetUniformLocation(program_, "uMask");
    uAlphaClip_ = glGetUniformLocation(program_, "uAlphaClip");

    // The component counts and order here must match both Vertex and the shader's input locations.
    MakeVertexArray(vao_, vbo_, ebo_, sizeof(Vertex),
                    {{2, offsetof(Vertex, position)}, {2, offsetof(Vertex, uv)}, {4, offsetof(Vertex, color)},
                     {2, offsetof(Vertex, band)}, {2, offsetof(Vertex, shadow)}, {2, offsetof(Vertex, shadowOffset)},
                     {3, offsetof(Vertex, shadowColor)}, {4, offsetof(Vertex, outline)}});
    // Submit binds this texture wherever a draw has no texture of its own, so the vertex colour
    // comes through unchanged.
    white_ = MakeWhiteTexture();
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Reserves the storage only; GlyphFor uploads each glyph into it when it is first needed.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Handles can be 0 after a failed constructor, hence the tests. The GL context must still be
// current here.
UIRenderer::~UIRenderer() {
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (white_) glDeleteTextures(1, &white_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

void UIRenderer::Draw(Engine& engine, int width, int height) {
    // At least 1 each, because the vertex shader divides by the screen size.
    width_ = std::max(1, width), height_ = std::max(1, height);
    drawCalls_ = 0;
    glViewport(0, 0, width_, height_);
    Color clear(0, 0, 0, 1);
    if (Camera* camera = Camera::main()) clear = camera->backgroundColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearStencil(0);
    // glClear obeys the scissor test and the stencil write mask, so leftovers of earlier drawing
    // would limit the clear to a part of the screen or to some of the bits.
    glDisable(GL_SCISSOR_TEST);
    glStencilMask(0xFF);
    // The stencil is cleared in both cases because Walk counts mask levels up from 0.
    glClear(clearScreen ? GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_STENCIL_BUFFER_BIT);
    if (!ok()) return;

    textures_.Collect();
    auto& service = engine.Service<ui::UIService>();
    const auto graphics = service.graphics();
    enabled_.clear();
    std::vector<ui::Canvas*> canvases;
    for (ui::Graphic* g : graphics) {
        if (!g || !g->isActiveAndEnabled()) continue;
        // Walk later looks graphics up in this set instead of testing them again, so it has to be
        // complete before the first Walk.
        enabled_.insert(g);
        ui::Canvas* sorting = SortingCanvas(g->canvas());
        // Each sorting canvas is listed once, at the place of its first graphic. A canvas without
        // an enabled graphic never gets here and costs no walk.
        if (sorting && sorting->renderMode != ui::RenderMode::WorldSpace &&
            std::find(canvases.begin(), canvases.end(), sorting) == canvases.end()) {
            canvases.push_back(sorting);
        }
    }
    // The sort must be stable, since canvases of equal order would otherwise be free to swap
    // places.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](ui::Canvas* a, ui::Canvas* b) { return a->effectiveSortingOrder() < b->effectiveSortingOrder(); });

    glUseProgram(program_);
    glBindVertexArray(vao_);
    glUniform2f(uScreen_, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(uMain_, 0);
    glUniform1i(uMask_, 1);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the framebuffer's alpha accumulates coverage: drawing
    // alpha 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    // Every canvas starts unclipped at level 0. That works without another stencil clear because
    // Walk lowers each level it raised before it returns.
    for (ui::Canvas* canvas : canvases) Walk(canvas->owner(), canvas, State{});
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void UIRenderer::Walk(SceneObject* object, ui::Canvas* sorting, State state) {
    // Returning here skips the whole subtree, so children need no test of their ancestors.
    if (!object->activeSelf()) return;
    // The canvas being drawn is exempt from this test; if it overrides sorting, its own walk would
    // otherwise end at once.
    if (object != sorting->owner()) {
        auto* canvas = object->GetComponent<ui::Canvas>();
        if (canvas && canvas->enabled() && canvas->overrideSorting) return;  // drawn in its own turn
    }
    // One graphic per object is drawn: the first that Draw found enabled.
    ui::Graphic* graphic = nullptr;
    for (auto* g : object->GetComponents<ui::Graphic>()) {
        if (enabled_.count(g)) {
            graphic = g;
            break;
        }
    }
    auto* mask = object->GetComponent<ui::Mask>();
    if (mask && !mask->enabled()) mask = nullptr;
    // A mask without an enabled graphic has no shape and leaves its children unclipped.
    const bool stencilMask = mask && graphic;
    if (stencilMask) {
        // The mask's shape raises the stencil one level where it covers the current level.
        DrawGraphic(*graphic, state, true, GL_INCR);
        // The visible copy tests for the raised level, because the pixels under the shape no
        // longer hold the old one: inside no other mask they went from 0 to 1.
        if (mask->showMaskGraphic) DrawGraphic(*graphic, State{state.stencil + 1, state.clipped, state.clip}, false, GL_KEEP);
    } else if (graphic) {
        DrawGraphic(*graphic, state, false, GL_KEEP);
    }
    // The children get a copy, so neither the new level nor the new clip reaches this object's
    // siblings. The object's own graphic was drawn above with the outer state, so a RectMask2D
    // does not clip it.
    State inner = state;
    if (stencilMask) inner.stencil++;
    auto* rectMask = object->GetComponent<ui::RectMask2D>();
    auto* rt = object->GetComponent<ui::RectTransform>();
    if (rectMask && rectMask->enabled() && rt) {
        Rect local = rt->rect();
        // Padding runs left, bottom, right, top. A rect from x = 0 with a width of 100, padded by
        // 10 on the left and 20 on the right, becomes x = 10 with a width of 70.
        local.x += rectMask->padding.x;
        local.y += rectMask->padding.y;
        local.width -= rectMask->padding.x + rectMask->padding.z;
        local.height -= rectMask->padding.y + rectMask->padding.w;
        const Rect bounds = ScreenBounds(*object, local);
        // Nested rect masks can only narrow the area; the first one sets it.
        inner.clip = inner.clipped ? Intersect(inner.clip, bounds) : bounds;
        inner.clipped = true;
    }
    for (SceneObject* child : object->children()) Walk(child, sorting, inner);
    // Draws the same shape once more at the raised level to lower it again. This has to wait until
    // all children are drawn, and it must use the same clip as the raising pass, or some pixels
    // would keep a raised level and spoil later masks.
    if (stencilMask) DrawGraphic(*graphic, State{state.stencil + 1, state.clipped, state.clip}, true, GL_DECR);
}

// A graphic that is not maskable ignores both kinds of clipping, the scissor rect and the stencil
// level.
void UIRenderer::ApplyState(const State& state, bool maskable) {
    if (state.clipped && maskable) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(std::floor(state.clip.x)), static_cast<GLint>(std::floor(state.clip.y)),
                  static_cast<GLsizei>(std::ceil(state.clip.width)), static_cast<GLsizei>(std::ceil(state.clip.height)));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // Only pixels inside every enclosing mask hold exactly this level. The equality also means
    // overlapping triangles of a mask's shape raise a pixel just once: after the first, the test
    // fails there.
    if (maskable) glStencilFunc(GL_EQUAL, state.stencil, 0xFF);
    else glStencilFunc(GL_ALWAYS, 0, 0xFF);
}

void UIRenderer::DrawGraphic(ui::Graphic& graphic, const State& state, bool stencilOnly, int stencilOp) {
    if (auto* text = dynamic_cast<ui::Text*>(&graphic)) {
        // A text has no part in the stencil passes; it is drawn in the visible ones only.
        if (!stencilOnly) DrawText(*text, state);
        return;
    }
    const auto& source = graphic.meshVertices();
    if (source.empty() || graphic.meshIndices().empty()) return;
    const SceneObject& object = graphic.sceneObject();
    std::vector<Vertex> vertices(source.size());
    bool sdf = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const ui::UIVertex& s = source[i];
        Vertex& v = vertices[i];
        // Vertices are transformed here on the CPU, so the shader needs no matrix per object.
        const Vector3 p = object.TransformPoint(s.position);
        SetVertex(v, p, s.uv0, Color(s.color));
        // The extra mesh channels carry the distance field's parameters: uv1 the band, uv2 the
        // shadow's spread and alpha, uv3 its offset, the normal its colour and the tangent the
        // outline's colour and width.
        v.band[0] = s.uv1.x, v.band[1] = s.uv1.y;
        v.shadow[0] = s.uv2.x, v.shadow[1] = s.uv2.y;
        v.shadowOffset[0] = s.uv3.x, v.shadowOffset[1] = s.uv3.y;
        v.shadowColor[0] = s.normal.x, v.shadowColor[1] = s.normal.y, v.shadowColor[2] = s.normal.z;
        v.outline[0] = s.tangent.x, v.outline[1] = s.tangent.y, v.outline[2] = s.tangent.z, v.outline[3] = s.tangent.w;
        // A single vertex with a real band switches the whole mesh to distance field mode.
        sdf = sdf || s.uv1.x < s.uv1.y;
    }
    if (!sdf) {
        for (auto& v : vertices) {
            for (float& f : v.outline) f = 0;
        }
    }
    std::shared_ptr<Texture> main = graphic.mainTexture();
    std::shared_ptr<Texture> maskTexture;
    Color tint = graphic.canvasRendererColor();
    // The tint is a product of all fades: a renderer alpha of 0.5 in a group at 0.5 draws at 0.25,
    // before the material's tint is multiplied in.
    tint.a *= ui::CanvasGroup::EffectiveAlpha(object);
    if (const auto& material = graphic.material()) {
        // The graphic's own texture wins; the material's is used only when it has none.
        if (!main) main = material->mainTexture();
        maskTexture = material->GetTexture("_MaskTex");
        if (material->HasProperty("_TintColor")) {
            const Color t = material->GetColor("_TintColor");
            tint = Color(tint.r * t.r, tint.g * t.g, tint.b * t.b, tint.a * t.a);
        }
    }
    const float tintValues[4] = {tint.r, tint.g, tint.b, tint.a};
    // A mask's shape must respect the masks around it even if its graphic is not maskable, or it
    // would change the level outside them.
    ApplyState(state, graphic.maskable || stencilOnly);
    // Pixels that fail the test keep their level; those that pass get the given operation.
    glStencilOp(GL_KEEP, GL_KEEP, static_cast<GLenum>(stencilOp));
    if (stencilOnly) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The last argument turns on the shader's discard for stencil passes, so transparent pixels of
    // the shape leave the level alone.
    Submit(vertices, graphic.meshIndices(), TextureFor(main), maskTexture ? TextureFor(maskTexture) : 0,
           sdf ? Mode::Sdf : Mode::Image, tintValues, stencilOnly);
    // Submit may have returned without drawing, but the colour mask and stencil operation are put
    // back in either case for the graphics that follow.
    if (stencilOnly) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void UIRenderer::DrawText(ui::Text& text, const State& state) {
    auto* rt = text.rectTransform();
    if (!rt || text.text().empty()) return;
    const auto layout = ui::TextLayout::Layout(text.text(), ui::TextSettings::Of(text), rt->rect());
    // Counted on every draw and not reset by Draw, so a text with one missing glyph adds 1 per
    // frame.
    missingGlyphs_ += layout.missingGlyphs;
    if (layout.glyphs.empty()) return;
    SceneObject& object = text.sceneObject();
    // The x scale alone sets the glyph resolution. Its sign is dropped, as a mirrored text still
    // needs a positive pixel size.
    const float scale = std::max(1e-4f, std::abs(object.lossyScale().x));
    const Color own = text.color();
    // The glyph quads in local units, each in its run's font, size and colour (a run's colour
    // keeps the text's alpha, so fades reach it).
    ui::VertexHelper mesh;
    for (const auto& g : layout.glyphs) {
        // Font size 20 at scale 1.5 is rasterized at 30 pixels, and units is 20 / 30. A bitmap 30
        // pixels wide then spans 20 local units, which the object's transform turns back into 30
        // pixels, so texels and screen pixels match.
        const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(g.fontSize) * scale)));
        const float units = static_cast<float>(g.fontSize) / static_cast<float>(pixelSize);  // local units per pixel
        const Glyph* glyph = GlyphFor(static_cast<int>(g.style), g.font, pixelSize, g.glyphIndex);
        // Skips glyphs that could not be loaded and blank ones such as spaces.
        if (!glyph || glyph->width == 0) continue;
        Color color = own;
        if (g.colored) {
            const Color run(g.color);
            color = Color(run.r, run.g, run.b, run.a * own.a);
        }
        // The bitmap's left offset counts from the pen position, its top offset upwards from the
        // baseline.
        const float x0 = g.x + static_cast<float>(glyph->left) * units;
        const float y1 = g.baseline + static_cast<float>(glyph->top) * units;
        const float x1 = x0 + static_cast<float>(glyph->width) * units;
        const float y0 = y1 - static_cast<float>(glyph->height) * units;
        const Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
        // Bitmap rows are stored top first, so the smaller v0 belongs to the upper corners.
        const Vector4 uvs[4] = {{glyph->u0, glyph->v1, 0, 0}, {glyph->u0, glyph->v0, 0, 0}, {glyph->u1, glyph->v0, 0, 0},
                                {glyph->u1, glyph->v1, 0, 0}};
        ui::UIVertex quad[4];
        for (int i = 0; i < 4; ++i) {
            quad[i].position = corners[i];
            quad[i].uv0 = uvs[i];
            quad[i].color = Color32(color);
        }
        mesh.AddUIVertexQuad(quad);
    }
    // The object's mesh effects (Shadow, Outline) work on the glyphs as on any graphic's mesh.
    object.ForEachComponent([&](Component& c) {
        // The text itself is passed over. Each effect gets the mesh as the ones before it left it,
        // which is why vertices are read only afterwards.
        if (&c != &text && c.isActiveAndEnabled()) c.OnBuildMesh(mesh);
    });
    const auto& source = mesh.vertices();
    if (source.empty()) return;
    std::vector<Vertex> vertices(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        SetVertex(vertices[i], object.TransformPoint(source[i].position), source[i].uv0, Color(source[i].color));
    }
    Color tint = text.canvasRendererColor();
    tint.a *= ui::CanvasGroup::EffectiveAlpha(object);
    const float tintValues[4] = {tint.r, tint.g, tint.b, tint.a};
    ApplyState(state, text.maskable);
    // Glyphs use neither the material's tint nor its mask texture.
    Submit(vertices, mesh.indices(), atlas_, 0, Mode::Glyph, tintValues, false);
}

void UIRenderer::Submit(const std::vector<Vertex>& vertices, const std::vector<int>& indices, unsigned texture,
                        unsigned mask, Mode mode, const float tint[4], bool alphaClip) {
    std::vector<GLuint> checked;
    checked.reserve(indices.size());
    for (int i : indices) {
        // An index outside the vertices would make GL read past the buffer, so it is left out.
        if (i >= 0 && static_cast<std::size_t>(i) < vertices.size()) checked.push_back(static_cast<GLuint>(i));
    }
    if (checked.empty()) return;
    // The element buffer's binding belongs to the vertex array Draw has bound, while the array
    // buffer's does not; that is why only the latter is bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(checked.size() * sizeof(GLuint)), checked.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture : white_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mask ? mask : white_);
    // The values of Mode are the numbers the fragment shader compares uMode with.
    glUniform1i(uMode_, static_cast<int>(mode));
    glUniform1i(uHasMask_, mask ? 1 : 0);
    glUniform1i(uAlphaClip_, alphaClip ? 1 : 0);
    glUniform4fv(uTint_, 1, tint);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(checked.size()), GL_UNSIGNED_INT, nullptr);
    drawCalls_++;
}

unsigned UIRenderer::TextureFor(const std::shared_ptr<Texture>& texture) { return textures_.Bind(texture, white_); }

// Returns the cached glyph or rasterizes it. The pointer goes into a map, whose entries stay put
// on insertion, but a full atlas clears the map, so use the result before the next call. Null
// means the glyph could not be loaded or is larger than the atlas; such failures are not cached
// and are tried again next time.
const UIRenderer::Glyph* UIRenderer::GlyphFor(int style, int font, int pixelSize, unsigned glyphIndex) {
    const auto key = std::make_tuple(style, font, pixelSize, glyphIndex);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    auto* face = static_cast<FT_Face>(ui::TextLayout::Face(static_cast<ui::FontStyle>(style), font));
    if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
        FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) {
        return nullptr;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    Glyph glyph;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    // Blank glyphs are cached too, but take no room in the atlas.
    if (glyph.width > 0 && glyph.height > 0) {
        if (glyph.width + 1 > kAtlasSize || glyph.height + 1 > kAtlasSize) return nullptr;
        // Glyphs fill rows from left to right. At atlasX_ = 2040 a glyph 10 wide would need 2040 +
        // 10 + 1 = 2051 texels, so a new row starts below the tallest glyph of this one. The spare
        // texel keeps linear filtering from picking up a neighbour.
        if (atlasX_ + glyph.width + 1 > kAtlasSize) {
            atlasX_ = 0;
            atlasY_ += atlasRow_ + 1;
            atlasRow_ = 0;
        }
        if (atlasY_ + glyph.height + 1 > kAtlasSize) {
            // The atlas is full: start it again (glyphs of this frame drawn so far keep their pixels).
            glyphs_.clear();
            atlasX_ = atlasY_ = atlasRow_ = 0;
        }
        // FreeType's pitch may be larger than the width, so the rows are packed tightly before the
        // upload.
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height));
        for (int y = 0; y < glyph.height; ++y) {
            const std::uint8_t* src = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            std::copy(src, src + glyph.width, rows.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
        }
        glBindTexture(GL_TEXTURE_2D, atlas_);
        // The default alignment of 4 would make GL skip bytes after each row whose width is not a
        // multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, atlasX_, atlasY_, glyph.width, glyph.height, GL_RED, GL_UNSIGNED_BYTE, rows.data());
        const float size = static_cast<float>(kAtlasSize);
        glyph.u0 = static_cast<float>(atlasX_) / size;
        glyph.v0 = static_cast<float>(atlasY_) / size;
        glyph.u1 = static_cast<float>(atlasX_ + glyph.width) / size;
        glyph.v1 = static_cast<float>(atlasY_ + glyph.height) / size;
        atlasX_ += glyph.width + 1;
        atlasRow_ = std::max(atlasRow_, glyph.height);
    }
    return &glyphs_.emplace(key, glyph).first->second;
}

std::shared_ptr<Texture2D> UIRenderer::ReadPixels(int width, int height) const {
    auto image = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Alpha is forced to opaque, because blending can leave other values in the framebuffer.
        pixels[i] = Color32(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], 255);
    }
    image->SetPixels32(pixels);
    return image;
}

}  // namespace platform::frontend
