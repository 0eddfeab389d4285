/*
 * Builds the GL objects for drawing and keeps GL copies of model textures in step with their
 * sources. Programs and vertex arrays are handed to the caller, while TextureCache owns the names
 * it generates. Bind creates or refreshes a copy on demand, and Collect frees the copies whose
 * source has expired. The cache holds weak references, so it does not prolong a texture's life.
 */
#include "platform/frontend/gl_resources.h"

#include <epoxy/gl.h>

#include <string>

#include "platform/core/log.h"

namespace platform::frontend {
namespace {

// Returns 0 on failure, after logging the compiler's message (cut to fit the buffer) and deleting
// the shader.
unsigned Compile(GLenum type, const char* source, std::string_view owner) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint done = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (done) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    Log(std::string(owner) + ": a shader did not compile: " + log);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

unsigned BuildProgram(const char* vertexSource, const char* fragmentSource, std::string_view owner) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, owner);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, owner);
    // Both stages are compiled before this test, so errors in both reach the log in one run.
    // Whichever stage did compile is deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion and lives until its program is deleted, so
    // this suits both outcomes of the link.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return program;
    Log(std::string(owner) + ": the program did not link");
    glDeleteProgram(program);
    return 0;
}

unsigned MakeWhiteTexture() {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter needs mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
}

void MakeVertexArray(unsigned& vao, unsigned& vbo, unsigned& ebo, std::size_t stride,
                     std::initializer_list<VertexAttribute> attributes) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    // Bound before the buffers because the vertex array records the index buffer binding, and each
    // attribute records the array buffer bound when its pointer is set.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    GLuint index = 0;
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(index);
        // Locations follow list order from 0. For example, {2, 0} and {4, 8} with a stride of 24
        // put two floats at location 0 and four at location 1.
        glVertexAttribPointer(index++, a.size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(a.offset));
    }
}

// Runs GL calls, so the context must still be current when the cache is destroyed.
TextureCache::~TextureCache() {
    for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.id);
}

void TextureCache::Collect() {
    std::erase_if(entries_, [](auto& item) {
        if (!item.second.texture.expired()) return false;
        // The GL name is deleted before its entry is erased, as the entry holds the only record of
        // it here.
        glDeleteTextures(1, &item.second.id);
        return true;
    });
}

unsigned TextureCache::Bind(const std::shared_ptr<Texture>& texture, unsigned fallback) {
    // The cast gives null for a null pointer as well as for other texture types, so both get the
    // fallback.
    auto* image = dynamic_cast<Texture2D*>(texture.get());
    if (!image || image->width() <= 0 || image->height() <= 0) return fallback;
    // A first use inserts an empty entry, whose lock() gives null and so takes the reset branch
    // below.
    Entry& entry = entries_[texture.get()];
    if (entry.texture.lock() != texture) {  // a new texture at a freed one's address
        if (entry.id) glDeleteTextures(1, &entry.id);
        // Resetting also puts applyCount back to -1, so a count left by the former texture cannot
        // suppress the upload.
        entry = {};
        entry.texture = texture;
    }
    if (!entry.id) glGenTextures(1, &entry.id);
    glBindTexture(GL_TEXTURE_2D, entry.id);
    // Equal counts skip the upload. Filter and wrap settings are sent under the same test as the
    // pixels.
    if (entry.applyCount != image->applyCount()) {
        entry.applyCount = image->applyCount();
        const auto pixels = image->GetPixels32();
        // Rows are read without padding. This is context state and stays at 1 afterwards.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width(), image->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        const bool point = image->filterMode == FilterMode::Point;
        const GLint wrap = image->wrapMode == TextureWrapMode::Repeat   ? GL_REPEAT
                           : image->wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                                        : GL_CLAMP_TO_EDGE;
        // Only level 0 is uploaded, so neither choice uses mipmaps; every mode but Point becomes
        // linear.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }
    return entry.id;
}

}  // namespace platform::frontend
