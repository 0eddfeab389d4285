// OpenGL pieces the window's renderers share: building a shader program, a vertex array with
// its buffers, the 1 x 1 white texture, and the textures of the model uploaded on first use and again after each Apply().
// Need a current OpenGL 3.3 core context.
// Depends on: core (log), render (texture).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>

#include "platform/render/texture.h"

namespace platform::frontend {

// The linked program, or 0 with one line logged under `owner`'s name.
unsigned BuildProgram(const char* vertexSource, const char* fragmentSource, std::string_view owner);
unsigned MakeWhiteTexture();

// A float vertex attribute: its component count and its byte offset in the vertex.
struct VertexAttribute {
    int size;
    std::size_t offset;
};
// Makes a vertex array with its vertex and index buffers, all three left bound, with the
// attributes numbered in order over vertices of `stride` bytes.
void MakeVertexArray(unsigned& vao, unsigned& vbo, unsigned& ebo, std::size_t stride,
                     std::initializer_list<VertexAttribute> attributes);

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture's GL name, bound to GL_TEXTURE_2D; `fallback` (not bound) for anything but a
    // non-empty Texture2D.
    unsigned Bind(const std::shared_ptr<Texture>& texture, unsigned fallback);
    // Deletes the GL textures of model textures that are gone.
    void Collect();

private:
    struct Entry {
        std::weak_ptr<Texture> texture;
        unsigned id = 0;
        int applyCount = -1;
    };
    std::map<const Texture*, Entry> entries_;
};

}  // namespace platform::frontend
