/*
 * Draws the scene by turning the renderers on a camera's layers into batches of vertices, indices
 * and material, then sending them through one shader program and one pair of streamed buffers.
 * Draw clears the screen and visits the cameras by depth; Render points the same DrawCamera at a
 * temporary framebuffer and reads the pixels back. DrawCamera sets the rect and the GL state, has
 * Collect fill the batches, splits them into opaque and transparent and passes them to Submit,
 * which relies on the program and vertex array being bound already. Batches hold plain material
 * pointers, so they must not outlive that DrawCamera call.
 */
#include "platform/frontend/world_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/frontend/gl_resources.h"
#include "platform/core/scene_object.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace platform::frontend {
namespace {

// The attribute locations 0 to 3 follow the field order of Vertex, and both must change together.
// vShape carries the raw coordinates beside the transformed vUv, so a material's texture scale or
// offset does not move or resize the soft disc.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform vec4 uUvTransform;  // scale xy, offset zw
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec2 vShape;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // The model's scale is kept out of the normal by the inverse transpose of its upper 3x3.
    vNormal = transpose(inverse(mat3(uModel))) * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vShape = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// The disc fades by distance from the quad's centre: full alpha up to 0.35, none from 1.0 on, so
// the corners at about 1.41 vanish. Lit colours are scaled by 0.5 facing away from the light and
// up to 1.1 facing it. The discard also keeps nearly clear fragments of the opaque pass from
// writing depth.
const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec2 vShape;
in vec4 vColor;
uniform sampler2D uMain;
uniform vec4 uColor;
uniform int uLit;
uniform int uHasNormals;
uniform int uDisc;
uniform vec3 uLight;  // the direction the light travels
out vec4 fragColor;
void main() {
    vec4 c = texture(uMain, vUv) * vColor * uColor;
    if (uDisc == 1) c.a *= 1.0 - smoothstep(0.35, 1.0, length(vShape * 2.0 - 1.0));
    if (uLit == 1) {
        // Without normals a face is lit flat; the world is left-handed, so dy x dx faces the eye.
        vec3 n = uHasNormals == 1 ? normalize(vNormal) : normalize(cross(dFdy(vWorld), dFdx(vWorld)));
        float diffuse = max(dot(n, -uLight), 0.0);
        c.rgb *= 0.5 + 0.6 * diffuse;
    }
    if (c.a < 0.004) discard;
    fragColor = c;
}
)";

// substr cuts the prefix length down to the text's own, so a text shorter than the prefix compares
// unequal instead of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Matches prefixes with case: "Unlit/Transparent" counts, "Custom/Unlit" does not.
bool Unlit(const std::string& shader) {
    return StartsWith(shader, "Unlit") || StartsWith(shader, "Particles") || StartsWith(shader, "Sprites") ||
           StartsWith(shader, "UI");
}
// Unlike the prefixes above, the word may stand anywhere in the name. The answer picks the blend
// function and also puts the material in the transparent pass.
bool Additive(const std::string& shader) { return shader.find("Additive") != std::string::npos; }

// Components are not clamped, so factors above 1 carry through to the shader.
Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The colour a material draws with: "_Color" (white when unset) times "_TintColor", its alpha
// times "_Fade" where that is set.
Color MaterialColor(const Material& m) {
    Color c = m.HasProperty("_Color") ? m.GetColor("_Color") : Color::white();
    if (m.HasProperty("_TintColor")) c = Multiply(c, m.GetColor("_TintColor"));
    if (m.HasProperty("_Fade")) c.a *= m.GetFloat("_Fade");
    return c;
}

// Decides from the material alone; the alpha of its texture and of the vertex colours is not
// looked at. With a "_Color" alpha of 0.8, a tint alpha of 0.5 and a fade of 0.5 the product is
// 0.2, which is below 0.999 and so transparent.
bool Transparent(const Material& m) {
    const std::string& s = m.shader();
    return MaterialColor(m).a < 0.999f || StartsWith(s, "Particles") || Additive(s) ||
           s.find("Transparent") != std::string::npos;
}

// A function static, because batches keep only a pointer to it. Collect's push gives it to batches
// that arrive without a material, which are the meshes, since the other kinds fall back to
// UnlitMaterial.
const Material& DefaultMaterial() {
    static const Material material("Standard");
    return material;
}
const Material& UnlitMaterial() {
    static const Material material("Unlit/Transparent");
    return material;
}

// Each ancestor is multiplied in from the left, so the object's own transform acts first and the
// root's last. A child at x = 1 under a parent at x = 10 with scale 2 ends at 10 + 2 * 1 = 12.
Matrix4x4 WorldMatrix(const SceneObject& object) {
    Matrix4x4 m = Matrix4x4::TRS(object.localPosition(), object.localRotation(), object.localScale());
    for (const SceneObject* p = object.parent(); p; p = p->parent()) {
        m = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    }
    return m;
}

// The normal defaults to zero for geometry that is not lit; such batches leave hasNormals false,
// so the shader does not normalize a zero vector.
WorldRenderer::Vertex MakeVertex(const Vector3& p, const Vector2& uv, const Color& c, const Vector3& n = {}) {
    return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
}

// Joins the last four vertices, so it must be called after they are pushed and with at least four
// present. They are expected as two pairs, each pair being one side of the quad. A line strip
// gains one pair per point: with six vertices the base is 2, which reuses the previous point's
// pair.
void AddQuad(std::vector<WorldRenderer::Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    const auto base = static_cast<std::uint32_t>(vertices.size() - 4);
    indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
}

}  // namespace

// A failed build leaves program_ at 0 and returns early, which makes ok() false. The other GL
// names then stay 0 as well, and the destructor skips them.
WorldRenderer::WorldRenderer() {
    program_ = BuildProgram(kVertexShader, kFragmentShader, "WorldRenderer");
    if (!program_) return;
    uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    uModel_ = glGetUniformLocation(program_, "uModel");
    uColor_ = glGetUniformLocation(program_, "uColor");
    uLit_ = glGetUniformLocation(program_, "uLit");
    uHasNormals_ = glGetUniformLocation(program_, "uHasNormals");
    uDisc_ = glGetUniformLocation(program_, "uDisc");
    uLight_ = glGetUniformLocation(program_, "uLight");
    uUvTransform_ = glGetUniformLocation(program_, "uUvTransform");
    uMain_ = glGetUniformLocation(program_, "uMain");

    // The components add up to 3 + 3 + 2 + 4 floats, the whole of Vertex, in the order of the
    // shader's locations.
    MakeVertexArray(vao_, vbo_, ebo_, sizeof(Vertex),
                    {{3, offsetof(Vertex, position)}, {3, offsetof(Vertex, normal)}, {2, offsetof(Vertex, uv)},
                     {4, offsetof(Vertex, color)}});
    glBindVertexArray(0);

    // Stands in for batches that have no texture of their own and none from the material, so the
    // shader can sample in every case.
    white_ = MakeWhiteTexture();
}

// The GL names belong to the context they were made in, so that context must still be current
// here.
WorldRenderer::~WorldRenderer() {
    if (white_) glDeleteTextures(1, &white_);
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

// Leaves the framebuffer binding alone and draws into whatever is bound. The clear comes before
// the ok() test, so a failed shader still gives a cleanly cleared screen.
void WorldRenderer::Draw(Engine& engine, int width, int height) {
    drawCalls_ = 0;
    // glClear obeys the scissor box and the depth mask, so both are reset first; a leftover box
    // would clear only part of the screen.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, std::max(1, width), std::max(1, height));
    Color clear(0, 0, 0, 1);
    // The main camera's background also fills the parts of the screen that no camera's rect
    // covers.
    if (Camera* camera = Camera::main()) clear = camera->backgroundColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ok()) return;
    textures_.Collect();
    std::vector<Camera*> cameras;
    for (Camera* c : Camera::allCameras()) {
        if (!c->targetTexture) cameras.push_back(c);
    }
    // Higher depths draw later and so on top. The stable sort keeps cameras of equal depth in the
    // order allCameras gives.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* camera : cameras) DrawCamera(engine, *camera);
    // DrawCamera leaves the viewport at its camera's rect, so the full one is put back for
    // whatever draws next.
    glViewport(0, 0, std::max(1, width), std::max(1, height));
}

namespace {

// A framebuffer with colour and depth renderbuffers of `samples` samples each (1: plain).
struct OffscreenTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    // Leaves the new framebuffer bound. The caller has to save the earlier binding before
    // constructing one.
    OffscreenTarget(int width, int height, int samples) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        // Zero samples asks for plain storage. Passing 1 would make a multisampled buffer, which
        // glReadPixels cannot read.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH_COMPONENT24, width,
                                         height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    ~OffscreenTarget() {
        glDeleteRenderbuffers(1, &depth);
        glDeleteRenderbuffers(1, &color);
        glDeleteFramebuffers(1, &fbo);
    }
    // A copy would delete the same GL names twice.
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    // Binding is a lasting side effect that Render depends on: the target checked last is the one
    // that gets drawn into.
    bool complete() const {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

}  // namespace

// Answers null for a failed shader, a camera without a target, a size out of range or an
// incomplete framebuffer. The caller's framebuffer binding is restored, but the viewport and clear
// colour stay changed.
std::shared_ptr<Texture2D> WorldRenderer::Render(Engine& engine, Camera& camera) {
    if (!ok() || !camera.targetTexture) return nullptr;
    const int width = camera.targetTexture->width(), height = camera.targetTexture->height();
    // Checked before any allocation, since the size feeds both the GL storage and the byte buffers
    // below.
    if (width <= 0 || height <= 0 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize) return nullptr;
    GLint previous = 0, maxSamples = 1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The target's anti-aliasing draws into a multisampled buffer, resolved into the plain one.
    const int samples = std::clamp(camera.targetTexture->antiAliasing, 1, std::max(1, static_cast<int>(maxSamples)));
    OffscreenTarget resolved(width, height, 1);
    std::unique_ptr<OffscreenTarget> multisampled;
    if (samples > 1) multisampled = std::make_unique<OffscreenTarget>(width, height, samples);
    std::shared_ptr<Texture2D> image;
    // The order matters: the multisampled target is checked second and so stays bound for drawing.
    // Without one, the plain target is bound and drawn into directly.
    if (resolved.complete() && (!multisampled || multisampled->complete())) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
        // Clears the whole image to transparent black, so pixels outside the camera's rect come
        // back with alpha 0.
        glClearColor(0, 0, 0, 0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawCamera(engine, camera);
        // Blitting from many samples to one averages them, and GL asks for rectangles of equal
        // size here. The blit obeys the scissor test, which DrawCamera has left off.
        if (multisampled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled->fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.fbo);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, resolved.fbo);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        // Rows are packed without padding. Under an alignment of 8, a row of 3 pixels would take
        // 16 bytes instead of 12 and overrun the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // GL returns the bottom row first, and the pixels go into the image in that order.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        std::vector<Color32> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = Color32(bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]);
        }
        image = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
        image->SetPixels32(pixels);
    } else {
        Log("WorldRenderer: the off-screen target could not be made");
    }
    // Runs on failure too, and before the targets are destroyed at the end of the function, so
    // neither of them is bound when it is deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

// Expects the destination framebuffer to be bound and ok() to be true. On a normal return the
// depth test, the scissor test and the vertex array are off again and depth writes are on.
void WorldRenderer::DrawCamera(Engine& engine, Camera& camera) {
    const Rect pixels = camera.pixelRect();
    // Each value is rounded on its own to the nearest pixel, halves away from zero: a width of
    // 640.5 becomes 641.
    const int x = static_cast<int>(std::lround(pixels.x)), y = static_cast<int>(std::lround(pixels.y));
    const int w = static_cast<int>(std::lround(pixels.width)), h = static_cast<int>(std::lround(pixels.height));
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // The viewport does not limit glClear; the scissor box does, so one camera's clear cannot wipe
    // another camera's part of the screen.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    // Nothing keeps colour and depth, Depth keeps the colour already drawn, and the remaining
    // flags clear both. The background's own alpha is used only for a target texture, whose pixels
    // are read back with alpha.
    if (camera.clearFlags != CameraClearFlags::Nothing) {
        GLbitfield bits = GL_DEPTH_BUFFER_BIT;
        if (camera.clearFlags != CameraClearFlags::Depth) {
            const Color& bg = camera.backgroundColor;
            glClearColor(bg.r, bg.g, bg.b, camera.targetTexture ? bg.a : 1.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        glDepthMask(GL_TRUE);
        glClear(bits);
    }
    std::vector<Batch> batches;
    Collect(engine, camera, batches);
    const Vector3 eye = camera.sceneObject().position();
    // Zero means Collect set no distance, as for sprites, which are measured from their model's
    // position. Squared distances are enough, since they are only compared.
    for (auto& b : batches) {
        if (b.distance == 0) b.distance = (b.model.GetPosition() - eye).sqrMagnitude();
    }
    std::vector<const Batch*> opaque, transparent;
    // The lists point into batches, which must not grow or be reordered from here on. The
    // renderer's tint counts too, so a half-faded sprite goes to the transparent list even if its
    // material is opaque.
    for (const auto& b : batches) {
        (b.disc || Transparent(*b.material) || b.tint.a < 0.999f ? transparent : opaque).push_back(&b);
    }
    // sortingOrder outranks distance, so a near batch of order 0 is drawn before a far one of
    // order 1. Equal batches stay in the order Collect found them.
    std::stable_sort(transparent.begin(), transparent.end(), [](const Batch* a, const Batch* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->distance > b->distance;
    });
    const Matrix4x4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    glUseProgram(program_);
    glBindVertexArray(vao_);
    // The matrix data is handed over without transposing, so its elements must be stored column by
    // column, as the shader's matrix * vector products expect.
    glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, viewProjection.m.data());
    // Sampler unit 0 is the unit Submit makes active before it binds a texture.
    glUniform1i(uMain_, 0);
    const Vector3 light = Vector3(0.35f, -0.75f, 0.55f).normalized();
    glUniform3f(uLight_, light.x, light.y, light.z);
    // Both sides of a face are drawn, so mirrored scales and sprites seen from behind do not
    // disappear.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // With LEQUAL, of two surfaces at the same depth the one drawn later shows.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const Batch* b : opaque) Submit(*b);
    glEnable(GL_BLEND);
    // Transparent batches are still tested against the opaque depth, but write none, so they do
    // not hide one another.
    glDepthMask(GL_FALSE);
    for (const Batch* b : transparent) {
        // Additive light leaves the destination's alpha as it is. Otherwise alpha accumulates with
        // a factor of ONE: drawing 0.5 over an empty target stores 0.5, where GL_SRC_ALPHA would
        // store 0.25.
        if (Additive(b->material->shader())) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        Submit(*b);
    }
    // A depth mask left off would make later depth clears do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// Makes one batch per line, particle system or sprite and one per submesh of a mesh. Lines and
// particles are built in world space with an identity model; sprites and meshes keep local
// vertices and carry a world matrix.
void WorldRenderer::Collect(Engine& engine, const Camera& camera, std::vector<Batch>& out) {
    const SceneObject& eye = camera.sceneObject();
    const Vector3 eyePosition = eye.position();
    const Vector3 right = eye.right(), up = eye.up();
    int sequence = 0;
    // The common exit for all kinds of renderer, which guarantees that every batch in out has a
    // material; DrawCamera and Submit dereference it unchecked.
    auto push = [&](Batch&& batch, const Renderer& r) {
        batch.sortingOrder = r.sortingOrder;
        batch.sequence = sequence++;
        if (!batch.material) batch.material = &DefaultMaterial();
        out.push_back(std::move(batch));
    };
    for (Renderer* r : engine.FindComponents<Renderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        const SceneObject& object = r->sceneObject();
        // Masking with 31 keeps the shift within the mask's bits: layer 33 tests bit 1.
        if ((camera.cullingMask & (1 << (object.layer() & 31))) == 0) continue;
        const auto& materials = r->sharedMaterials();
        // Indexes past the end repeat the last material: with two materials, submesh 3 uses index
        // 1. An empty list or entry gives null, which the callers or push replace.
        auto materialAt = [&](std::size_t i) -> const Material* {
            if (materials.empty()) return nullptr;
            return materials[std::min(i, materials.size() - 1)].get();
        };

        if (auto* line = dynamic_cast<LineRenderer*>(r)) {
            std::vector<Vector3> points = line->positions();
            if (!line->useWorldSpace) {
                for (auto& p : points) p = object.TransformPoint(p);
            }
            // The first point is repeated to close the strip. Two points are left alone, since
            // closing them would only run back over the same segment.
            if (line->loop && points.size() > 2) points.push_back(points.front());
            if (points.size() < 2) continue;
            Batch batch;
            batch.material = materialAt(0) ? materialAt(0) : &UnlitMaterial();
            const std::size_t n = points.size();
            for (std::size_t i = 0; i < n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n - 1);
                // The direction at an inner point runs from its previous to its next neighbour,
                // which bends the strip evenly at corners; the two ends use their single segment.
                const Vector3 along = points[std::min(i + 1, n - 1)] - points[i == 0 ? 0 : i - 1];
                // An orthographic camera looks along one direction everywhere; a perspective one
                // sees each point from its own angle.
                const Vector3 toEye = camera.orthographic ? -eye.forward() : eyePosition - points[i];
                // Perpendicular to both the line and the view, so the strip shows its full width.
                // A width of 0.2 puts the two vertices 0.1 to either side.
                Vector3 side = Vector3::Cross(along, toEye).normalized() * (line->WidthAt(t) * 0.5f);
                const Color c = line->ColorAt(t);
                batch.vertices.push_back(MakeVertex(points[i] - side, {t, 0}, c));
                batch.vertices.push_back(MakeVertex(points[i] + side, {t, 1}, c));
                if (i > 0) AddQuad(batch.vertices, batch.indices);
            }
            // The model is identity here, so its position would say nothing about where the line
            // is; the centre of the bounds is used.
            batch.distance = (line->bounds().center - eyePosition).sqrMagnitude();
            push(std::move(batch), *r);
            continue;
        }
        if (auto* particles = dynamic_cast<ParticleSystemRenderer*>(r)) {
            const auto* system = object.GetComponent<ParticleSystem>();
            if (!system || system->particles().empty()) continue;
            Batch batch;
            batch.material = materialAt(0) ? materialAt(0) : &UnlitMaterial();
            batch.disc = !batch.material->mainTexture();
            const bool local = system->main.simulationSpace == ParticleSystemSimulationSpace::Local;
            // The visible height at distance 1: a 60 degree field of view gives about 1.155, hence
            // about 11.55 at distance 10. A maxParticleSize of 0.5 then limits a particle there to
            // about 5.77. Zero or less means no limit.
            const float viewScale = 2.0f * std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
            Vector3 centre;
            for (const Particle& p : system->particles()) {
                const Vector3 at = local ? object.TransformPoint(p.position) : p.position;
                float size = system->CurrentSize(p);
                if (particles->maxParticleSize > 0) {
                    const float viewHeight = camera.orthographic ? 2 * camera.orthographicSize
                                                                 : (at - eyePosition).magnitude() * viewScale;
                    size = std::min(size, viewHeight * particles->maxParticleSize);
                }
                const Color c = system->CurrentColor(p);
                // Offsets along the camera's own axes turn each quad towards it.
                const Vector3 dx = right * (size * 0.5f), dy = up * (size * 0.5f);
                batch.vertices.push_back(MakeVertex(at - dx - dy, {0, 0}, c));
                batch.vertices.push_back(MakeVertex(at - dx + dy, {0, 1}, c));
                batch.vertices.push_back(MakeVertex(at + dx - dy, {1, 0}, c));
                batch.vertices.push_back(MakeVertex(at + dx + dy, {1, 1}, c));
                AddQuad(batch.vertices, batch.indices);
                centre += at;
            }
            // The system sorts as one batch by the mean position of its particles. Empty systems
            // were skipped above, so the divisor is at least 1.
            centre = centre * (1.0f / static_cast<float>(system->particles().size()));
            batch.distance = (centre - eyePosition).sqrMagnitude();
            push(std::move(batch), *r);
            continue;
        }
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) {
            if (!sprite->sprite) continue;
            const Sprite& s = *sprite->sprite;
            const Vector2 size = s.size(), pivot = s.normalizedPivot();
            // Places the pivot at the object's origin: a width of 2 with pivot 0.5 spans -1 to 1,
            // and with pivot 0 spans 0 to 2.
            const float x0 = -pivot.x * size.x, x1 = x0 + size.x, y0 = -pivot.y * size.y, y1 = y0 + size.y;
            Vector4 uv = s.outerUV();
            // Flipping swaps texture edges only, so the quad itself stays in place.
            if (sprite->flipX) std::swap(uv.x, uv.z);
            if (sprite->flipY) std::swap(uv.y, uv.w);
            Batch batch;
            batch.material = materialAt(0) ? materialAt(0) : &UnlitMaterial();
            batch.model = WorldMatrix(object);
            // The colour goes into the tint instead of the vertices, where the transparency test
            // in DrawCamera would not see it.
            batch.tint = sprite->color;
            batch.texture = s.texture();
            const Color white = Color::white();
            batch.vertices.push_back(MakeVertex({x0, y0, 0}, {uv.x, uv.y}, white));
            batch.vertices.push_back(MakeVertex({x0, y1, 0}, {uv.x, uv.w}, white));
            batch.vertices.push_back(MakeVertex({x1, y0, 0}, {uv.z, uv.y}, white));
            batch.vertices.push_back(MakeVertex({x1, y1, 0}, {uv.z, uv.w}, white));
            AddQuad(batch.vertices, batch.indices);
            push(std::move(batch), *r);
            continue;
        }

        // Meshes: a mesh filter's, or a skinned renderer's with its blend shapes mixed in.
        std::shared_ptr<const Mesh> mesh;
        if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r)) {
            if (!skinned->sharedMesh) continue;
            // Only meshes with blend shapes are baked, anew for each camera; others are shared
            // without a copy.
            mesh = skinned->sharedMesh->blendShapeCount() > 0 ? std::make_shared<const Mesh>(skinned->BakeMesh())
                                                               : skinned->sharedMesh;
        } else if (auto* filter = object.GetComponent<MeshFilter>()) {
            mesh = filter->sharedMesh();
        }
        if (!mesh || mesh->vertices.empty()) continue;
        const std::size_t count = mesh->vertices.size();
        // An attribute counts only if it has one entry per vertex. Otherwise the defaults apply:
        // zero coordinates, white, and flat lighting in place of normals.
        const bool normals = mesh->normals.size() == count, uvs = mesh->uv.size() == count,
                   colors = mesh->colors.size() == count;
        // Held by shared pointer, so a mesh with several submeshes is converted once and every
        // batch refers to the same array.
        auto vertices = std::make_shared<std::vector<Vertex>>();
        vertices->reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            vertices->push_back(MakeVertex(mesh->vertices[i], uvs ? mesh->uv[i] : Vector2::zero(),
                                           colors ? mesh->colors[i] : Color::white(),
                                           normals ? mesh->normals[i] : Vector3::zero()));
        }
        const Matrix4x4 model = WorldMatrix(object);
        const float distance = (r->bounds().center - eyePosition).sqrMagnitude();
        for (int sub = 0; sub < mesh->subMeshCount(); ++sub) {
            const auto& triangles = mesh->GetTriangles(sub);
            // The vertex list may have shrunk since the triangles were set: such a submesh is skipped.
            const bool inside = std::all_of(triangles.begin(), triangles.end(), [count](int i) {
                return i >= 0 && static_cast<std::size_t>(i) < count;
            });
            // all_of is true for an empty list, hence the separate test. One index out of range
            // drops the whole submesh, as GL would read past the vertex buffer.
            if (triangles.empty() || !inside) continue;
            Batch batch;
            batch.shared = vertices;
            batch.indices.assign(triangles.begin(), triangles.end());
            batch.material = materialAt(static_cast<std::size_t>(sub));
            batch.model = model;
            batch.lit = true;
            batch.hasNormals = normals;
            batch.distance = distance;
            push(std::move(batch), *r);
        }
    }
}

// Needs the program, vertex array, blending and depth state from DrawCamera, and changes only
// per-batch uniforms, the texture and the buffers.
void WorldRenderer::Submit(const Batch& batch) {
    const std::vector<Vertex>& vertices = batch.shared ? *batch.shared : batch.vertices;
    if (vertices.empty() || batch.indices.empty()) return;
    const Material& material = *batch.material;
    const Color color = Multiply(MaterialColor(material), batch.tint);
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, batch.model.m.data());
    glUniform4f(uColor_, color.r, color.g, color.b, color.a);
    // Both must agree: a mesh with an unlit shader is drawn unlit, and a line or sprite stays
    // unlit whatever its shader.
    glUniform1i(uLit_, batch.lit && !Unlit(material.shader()) ? 1 : 0);
    glUniform1i(uHasNormals_, batch.hasNormals ? 1 : 0);
    glUniform1i(uDisc_, batch.disc ? 1 : 0);
    const Vector2 scale = material.mainTextureScale(), offset = material.mainTextureOffset();
    glUniform4f(uUvTransform_, scale.x, scale.y, offset.x, offset.y);
    glActiveTexture(GL_TEXTURE0);
    // The batch's own texture goes before the material's, so a sprite shows its picture with any
    // material.
    const unsigned texture = textures_.Bind(batch.texture ? batch.texture : material.mainTexture(), white_);
    if (texture == white_) glBindTexture(GL_TEXTURE_2D, white_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    // The element buffer binding belongs to the bound vertex array, so vao_ must be bound when
    // this runs.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    // Each upload replaces the buffer's whole storage, so the same two buffers serve batches of
    // any size while GL keeps the data of earlier draws intact.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices.size() * sizeof(std::uint32_t)),
                 batch.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indices.size()), GL_UNSIGNED_INT, nullptr);
    // Reset by Draw only, so off-screen renders add to the count as well.
    ++drawCalls_;
}

}  // namespace platform::frontend
