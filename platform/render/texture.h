// Textures: `Texture` (the base of everything a material or raw image can show), `Texture2D`
// (pixels in memory, decoded from PNG/JPEG bytes with stb) and `RenderTexture` (a target the
// front end draws into; the model keeps only its size and format).
// Pixels are stored bottom row first, as the engine addresses them: GetPixel(0, 0) is the
// lower-left texel.
// Depends on: core (log), math (Color, Color32).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/color.h"

namespace platform {

enum class TextureFormat { Alpha8, ARGB4444, RGB24, RGBA32, ARGB32, RGB565, RGBAHalf };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    int anisoLevel = 1;

protected:
    int width_ = 0;
    int height_ = 0;
};

class Texture2D : public Texture {
public:
    // Largest side a texture may have; a decode or resize past it fails.
    static constexpr int kMaxSize = 16384;

    Texture2D() = default;
    // A texture of the given size, every texel transparent black. A size outside [0, kMaxSize]
    // logs one line and gives an empty texture.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    // Pixels in the texture's own format, bottom row first.
    const std::vector<std::uint8_t>& rawData() const { return data_; }
    static int BytesPerPixel(TextureFormat format);

    // Decodes PNG or JPEG bytes into this texture (RGBA32 unless the texture's format keeps
    // fewer channels: Alpha8, ARGB4444, RGB24). Answers false, logging one line and leaving the
    // texture as it was, for bytes that are not an image or too large.
    bool LoadImage(const std::vector<std::uint8_t>& bytes, bool markNonReadable = false);
    bool LoadImage(const std::uint8_t* bytes, std::size_t size, bool markNonReadable = false);
    // PNG bytes of the texture (8-bit RGBA); empty for an empty texture.
    std::vector<std::uint8_t> EncodeToPNG() const;

    bool Resize(int width, int height);
    bool Resize(int width, int height, TextureFormat format, bool mipChain);

    // Texel access; coordinates are clamped to the texture.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    Color32 GetPixel32(int x, int y) const;
    std::vector<Color32> GetPixels32() const;
    // Needs width * height colours; other counts log one line and change nothing.
    bool SetPixels32(const std::vector<Color32>& colors);
    std::vector<Color> GetPixels() const;
    bool SetPixels(const std::vector<Color>& colors);
    // Marks the texels as uploaded; counted so tests can see it.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    int applyCount() const { return applyCount_; }
    bool isReadable() const { return readable_; }

private:
    void Store(int x, int y, Color32 c);
    Color32 Fetch(int x, int y) const;

    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    bool readable_ = true;
    int applyCount_ = 0;
    std::vector<std::uint8_t> data_;
};

enum class RenderTextureFormat { ARGB32, Depth, ARGBHalf, RGB565, ARGB4444, Default };

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depth = 24, RenderTextureFormat format = RenderTextureFormat::Default);
    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }
    bool IsCreated() const { return created_; }
    bool Create() { created_ = width_ > 0 && height_ > 0; return created_; }
    void Release() { created_ = false; }
    int antiAliasing = 1;

private:
    int depth_;
    RenderTextureFormat format_;
    bool created_ = false;
};

}  // namespace platform
