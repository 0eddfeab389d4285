/*
 * Keeps 2D texture pixels in one byte buffer and converts them between storage formats, 8-bit
 * colours and image files. Store and Fetch are the two places that know each format's byte layout;
 * loading, encoding and the pixel accessors go through them. Resize sets the size, format and
 * buffer length together, so the offsets those two compute stay inside the buffer. Decoded images
 * reach the buffer only after their size has been checked.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace platform {
namespace {

// Zero is allowed, which makes an empty texture a valid size; LoadImage refuses zero separately.
bool SizeOk(int w, int h) { return w >= 0 && h >= 0 && w <= Texture2D::kMaxSize && h <= Texture2D::kMaxSize; }

// Scales 0..255 to 0..15, rounding to nearest: 128 gives 2047 / 255 = 8. From4 turns that into
// 136, and 15 back into exactly 255, so a value that has been through once no longer changes.
std::uint8_t To4(std::uint8_t v) { return static_cast<std::uint8_t>((v * 15 + 127) / 255); }
std::uint8_t From4(std::uint8_t v) { return static_cast<std::uint8_t>(v * 17); }

}  // namespace

int Texture2D::BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::Alpha8: return 1;
        case TextureFormat::ARGB4444: return 2;
        case TextureFormat::RGB565: return 2;
        case TextureFormat::RGB24: return 3;
        case TextureFormat::RGBAHalf: return 8;
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32: return 4;
    }
    return 4;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) {
    Resize(width, height, format, mipChain);
}

bool Texture2D::Resize(int width, int height) { return Resize(width, height, format_, mipChain_); }

// Old texels are discarded, not scaled: the whole buffer is refilled with zeros. A refused size
// returns before any field changes.
bool Texture2D::Resize(int width, int height, TextureFormat format, bool mipChain) {
    if (!SizeOk(width, height)) {
        Log("Texture2D: size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    mipChain_ = mipChain;
    // The cast comes first so the product is computed in size_t; 16384 x 16384 at 8 bytes is 2^31,
    // one past what a 32-bit int holds.
    data_.assign(static_cast<std::size_t>(width) * height * BytesPerPixel(format), 0);
    return true;
}

bool Texture2D::LoadImage(const std::vector<std::uint8_t>& bytes, bool markNonReadable) {
    return LoadImage(bytes.data(), bytes.size(), markNonReadable);
}

// Every check and the decode itself come before Resize, so a failure leaves the texture untouched.
// The size limit is there because stb takes the length as an int.
bool Texture2D::LoadImage(const std::uint8_t* bytes, std::size_t size, bool markNonReadable) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        Log("Texture2D.LoadImage: no image bytes");
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so an oversized image is refused before memory for its pixels is
    // allocated.
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
        Log(std::string("Texture2D.LoadImage: not a PNG or JPEG image (") + stbi_failure_reason() + ")");
        return false;
    }
    if (!SizeOk(w, h) || w == 0 || h == 0) {
        Log("Texture2D.LoadImage: image size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range");
        return false;
    }
    stbi_set_flip_vertically_on_load_thread(1);  // bottom row first
    unsigned char* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    // The flip setting belongs to the thread, not the call, so it is reset before the failure
    // check; otherwise later stb loads on this thread would be flipped too.
    stbi_set_flip_vertically_on_load_thread(0);
    if (!pixels) {
        Log(std::string("Texture2D.LoadImage: decode failed (") + stbi_failure_reason() + ")");
        return false;
    }
    // RGB565, ARGB32 and RGBAHalf textures switch to RGBA32 here. The kept formats lose channels
    // in Store, such as all but alpha for Alpha8.
    TextureFormat target = format_;
    if (target != TextureFormat::Alpha8 && target != TextureFormat::ARGB4444 && target != TextureFormat::RGB24) {
        target = TextureFormat::RGBA32;
    }
    Resize(w, h, target, mipChain_);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * w + x) * 4;
            Store(x, y, Color32(p[0], p[1], p[2], p[3]));
        }
    }
    // stb allocated this buffer, so it must be freed here, after the last texel is copied.
    stbi_image_free(pixels);
    readable_ = !markNonReadable;
    ++applyCount_;
    return true;
}

// Fetch expands any format to RGBA first, so an Alpha8 texture encodes as white with its alpha.
std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> out;
    if (width_ == 0 || height_ == 0) return out;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Color32 c = Fetch(x, height_ - 1 - y);  // PNG rows run top first
            std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    }
    // The writer passes its output to the callback, which appends it to the vector given as
    // context. The last argument is the row stride in bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* buffer = static_cast<std::vector<std::uint8_t>*>(context);
            auto* bytes = static_cast<std::uint8_t*>(data);
            buffer->insert(buffer->end(), bytes, bytes + size);
        },
        &out, width_, height_, 4, rgba.data(), width_ * 4);
    return out;
}

// Does no range check: callers must pass coordinates inside the texture, as the loops here and the
// test in SetPixel do.
void Texture2D::Store(int x, int y, Color32 c) {
    std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * BytesPerPixel(format_);
    std::uint8_t* p = data_.data() + i;
    switch (format_) {
        case TextureFormat::Alpha8: p[0] = c.a; break;
        case TextureFormat::ARGB4444: {
            // Alpha takes the top four bits, then red, green and blue. memcpy writes the value in
            // the machine's byte order, and Fetch reads it back the same way.
            std::uint16_t v = static_cast<std::uint16_t>((To4(c.a) << 12) | (To4(c.r) << 8) | (To4(c.g) << 4) | To4(c.b));
            std::memcpy(p, &v, 2);
            break;
        }
        case TextureFormat::RGB565: {
            // Drops the low bits and the alpha: red 200 is kept as 25, which Fetch returns as 25 *
            // 255 / 31 = 205.
            std::uint16_t v = static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
            std::memcpy(p, &v, 2);
            break;
        }
        case TextureFormat::RGB24: p[0] = c.r; p[1] = c.g; p[2] = c.b; break;
        case TextureFormat::ARGB32: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; break;
        case TextureFormat::RGBAHalf:  // kept as bytes in the first four slots; enough for a model
        case TextureFormat::RGBA32: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; break;
    }
}

// Coordinates outside the texture read the nearest edge texel, so (-1, 0) gives (0, 0). The empty
// case must return first, since clamping needs a width and height of at least 1.
Color32 Texture2D::Fetch(int x, int y) const {
    if (width_ == 0 || height_ == 0) return Color32(0, 0, 0, 0);
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * BytesPerPixel(format_);
    const std::uint8_t* p = data_.data() + i;
    switch (format_) {
        case TextureFormat::Alpha8: return Color32(255, 255, 255, p[0]);
        case TextureFormat::ARGB4444: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return Color32(From4((v >> 8) & 15), From4((v >> 4) & 15), From4(v & 15), From4((v >> 12) & 15));
        }
        case TextureFormat::RGB565: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return Color32(static_cast<std::uint8_t>(((v >> 11) & 31) * 255 / 31),
                           static_cast<std::uint8_t>(((v >> 5) & 63) * 255 / 63),
                           static_cast<std::uint8_t>((v & 31) * 255 / 31), 255);
        }
        case TextureFormat::RGB24: return Color32(p[0], p[1], p[2], 255);
        case TextureFormat::ARGB32: return Color32(p[1], p[2], p[3], p[0]);
        case TextureFormat::RGBAHalf:
        case TextureFormat::RGBA32: return Color32(p[0], p[1], p[2], p[3]);
    }
    return Color32(0, 0, 0, 0);
}

Color Texture2D::GetPixel(int x, int y) const { return Color(Fetch(x, y)); }
Color32 Texture2D::GetPixel32(int x, int y) const { return Fetch(x, y); }

// Unlike reads, writes outside the texture are ignored, so they can't overwrite edge texels.
void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Store(x, y, Color32(color));
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out;
    out.reserve(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.push_back(Fetch(x, y));
    return out;
}

// Colours run row by row from the bottom, the order GetPixels32 returns, so its result can be
// passed straight back.
bool Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    if (colors.size() != static_cast<std::size_t>(width_) * height_) {
        Log("Texture2D.SetPixels32: " + std::to_string(colors.size()) + " colours for " + std::to_string(width_) +
            "x" + std::to_string(height_) + " texels");
        return false;
    }
    std::size_t i = 0;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) Store(x, y, colors[i++]);
    return true;
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    for (const auto& c : GetPixels32()) out.emplace_back(c);
    return out;
}

// Converts to 8 bits per channel first, then relies on SetPixels32 for the count check.
bool Texture2D::SetPixels(const std::vector<Color>& colors) {
    std::vector<Color32> c32;
    c32.reserve(colors.size());
    for (const auto& c : colors) c32.emplace_back(c);
    return SetPixels32(c32);
}

// Clearing readable_ lasts until a later LoadImage sets it again; passing false leaves it as it
// is.
void Texture2D::Apply(bool, bool makeNoLongerReadable) {
    ++applyCount_;
    if (makeNoLongerReadable) readable_ = false;
}

// Out-of-range sizes are clamped without a log line: 20000 becomes 16384 and -5 becomes 0. With a
// zero side, Create() answers false.
RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depth_(depth), format_(format) {
    width_ = std::clamp(width, 0, Texture2D::kMaxSize);
    height_ = std::clamp(height, 0, Texture2D::kMaxSize);
}

}  // namespace platform
