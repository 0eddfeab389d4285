// WorldRenderer: draws what the cameras see with OpenGL 3.3 core, before the canvases. The
// enabled cameras without a target texture draw by depth (ties in creation order), each into
// its pixel rect, cleared as its clear flags say (the sky box has no picture of its own: it
// clears to the background colour). A camera draws the renderers on the layers of its culling
// mask: mesh renderers (a material per submesh), skinned mesh renderers (their blend shapes
// mixed in), line renderers (strips facing the camera), particle systems (billboards; soft
// discs unless the material has a texture) and sprite renderers. Materials give the colour
// "_Color", the tint "_TintColor", the fade "_Fade" (of the alpha, where set), the texture
// "_MainTex" with its scale and offset; the mesh's vertex colours multiply in. Meshes are lit by
// one directional light (faces of meshes without normals are lit flat) unless their shader's
// name starts with "Unlit", "Particles", "Sprites" or "UI"; lines, particles and sprites are
// unlit. Transparent materials (alpha below 1, particles, additive shaders) draw after the
// opaque ones, farthest first, without writing depth. No shadows.
// Render() draws one camera into an off-screen target of its target texture's size and reads it
// back with alpha (OffscreenRenderer).
// Depends on: core, render, frontend (GL resources).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/frontend/gl_resources.h"
#include "platform/math/color.h"
#include "platform/math/matrix.h"
#include "platform/math/rect.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/render/texture.h"

namespace platform::frontend {

class WorldRenderer {
public:
    // Needs a current OpenGL 3.3 core context.
    WorldRenderer();
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    bool ok() const { return program_ != 0; }
    // Clears the screen and draws every camera of `engine` on a `width` x `height` screen.
    void Draw(Engine& engine, int width, int height);
    // One camera into an off-screen target of its target texture's size; null without a target.
    std::shared_ptr<Texture2D> Render(Engine& engine, Camera& camera);
    int drawCalls() const { return drawCalls_; }

    struct Vertex {
        float position[3];
        float normal[3];
        float uv[2];
        float color[4];
    };

private:
    struct Batch {
        std::vector<Vertex> vertices;
        std::shared_ptr<const std::vector<Vertex>> shared;  // a mesh's, for all its submeshes
        std::vector<std::uint32_t> indices;
        std::shared_ptr<Texture> texture;  // in place of the material's (sprites)
        Matrix4x4 model = Matrix4x4::identity();
        const Material* material = nullptr;
        Color tint = Color::white();  // of the renderer (sprites) on top of the material's
        bool lit = false;  // meshes only
        bool hasNormals = false;
        bool disc = false;  // particles without a texture
        float distance = 0;  // from the camera, for the transparent order
        int sortingOrder = 0;
        int sequence = 0;
    };

    void DrawCamera(Engine& engine, Camera& camera);
    void Collect(Engine& engine, const Camera& camera, std::vector<Batch>& out);
    void Submit(const Batch& batch);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, white_ = 0;
    int uViewProjection_ = -1, uModel_ = -1, uColor_ = -1, uLit_ = -1, uHasNormals_ = -1, uDisc_ = -1,
        uLight_ = -1, uUvTransform_ = -1, uMain_ = -1;
    int drawCalls_ = 0;
    TextureCache textures_;
};

// The world renderer as the engine's off-screen renderer; `renderer` is null while no window
// draws (Render then answers null).
class WindowOffscreenRenderer : public OffscreenRenderer {
public:
    explicit WindowOffscreenRenderer(Engine& engine) : engine_(engine) {}
    std::shared_ptr<Texture2D> Render(Camera& camera) override {
        return renderer ? renderer->Render(engine_, camera) : nullptr;
    }
    WorldRenderer* renderer = nullptr;

private:
    Engine& engine_;
};

}  // namespace platform::frontend
