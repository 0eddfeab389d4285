/*
 * Tests decoding, encoding and pixel access of textures, and the rectangle arithmetic of sprites.
 * Images are encoded in memory by stb_image_write and handed to LoadImage as bytes, so no files
 * are needed. A small PNG with six distinct pixels serves most tests, because each pixel shows
 * where it landed and what a format preserved. Row 0 of a texture is the bottom row of the image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <stb/stb_image_write.h>

#include "platform/core/log.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

using platform::Color32;
using platform::Rect;
using platform::Texture2D;
using platform::TextureFormat;

namespace {

// Write callback for stb, with the output vector as its context. It appends, so the result is
// complete however many pieces the encoder delivers.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// A 3 x 2 PNG, top row red, green, blue; bottom row white, black, half-transparent grey.
std::vector<std::uint8_t> SmallPng() {
    const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                 255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 128};
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(Append, &out, 3, 2, 4, rgba, 3 * 4);
    return out;
}

TEST(Texture2D, DecodesAPngBottomRowFirst) {
    Texture2D tex;
    ASSERT_TRUE(tex.LoadImage(SmallPng()));
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.height(), 2);
    EXPECT_EQ(tex.format(), TextureFormat::RGBA32);
    EXPECT_EQ(tex.GetPixel32(0, 1), Color32(255, 0, 0, 255));  // top-left of the image
    EXPECT_EQ(tex.GetPixel32(2, 1), Color32(0, 0, 255, 255));
    EXPECT_EQ(tex.GetPixel32(0, 0), Color32(255, 255, 255, 255));
    EXPECT_EQ(tex.GetPixel32(2, 0), Color32(128, 128, 128, 128));
    // Each coordinate is clamped on its own: 9 to the last column, 2, and -4 to row 0.
    EXPECT_EQ(tex.GetPixel32(9, -4), tex.GetPixel32(2, 0));  // clamped
}

TEST(Texture2D, EncodeToPngRoundTrips) {
    Texture2D a;
    ASSERT_TRUE(a.LoadImage(SmallPng()));
    Texture2D b;
    ASSERT_TRUE(b.LoadImage(a.EncodeToPNG()));
    EXPECT_EQ(a.GetPixels32(), b.GetPixels32());
    EXPECT_TRUE(Texture2D().EncodeToPNG().empty());
}

TEST(Texture2D, DecodesAJpeg) {
    std::vector<std::uint8_t> rgb(16 * 16 * 3, 200);
    std::vector<std::uint8_t> jpeg;
    stbi_write_jpg_to_func(Append, &jpeg, 16, 16, 3, rgb.data(), 95);
    Texture2D tex;
    ASSERT_TRUE(tex.LoadImage(jpeg));
    EXPECT_EQ(tex.width(), 16);
    // JPEG is lossy, so the grey may be off by a few levels. It carries no alpha, and the pixel
    // reads as opaque.
    EXPECT_NEAR(tex.GetPixel32(8, 8).r, 200, 3);
    EXPECT_EQ(tex.GetPixel32(8, 8).a, 255);
}

TEST(Texture2D, SmallFormatsKeepWhatTheyCanHold) {
    Texture2D alpha(1, 1, TextureFormat::Alpha8);
    // Loading takes over the image's size but keeps the texture's format: the 1 x 1 texture
    // becomes 3 x 2 at one byte per texel. Colour is not stored and reads back as white.
    ASSERT_TRUE(alpha.LoadImage(SmallPng()));
    EXPECT_EQ(alpha.format(), TextureFormat::Alpha8);
    EXPECT_EQ(alpha.rawData().size(), 6u);
    EXPECT_EQ(alpha.GetPixel32(2, 0), Color32(255, 255, 255, 128));

    Texture2D packed(1, 1, TextureFormat::ARGB4444);
    ASSERT_TRUE(packed.LoadImage(SmallPng()));
    EXPECT_EQ(packed.rawData().size(), 12u);
    EXPECT_EQ(packed.GetPixel32(0, 1), Color32(255, 0, 0, 255));
    // 128 is held as 8 of 15, and 8 * 17 = 136. Full 255 is held as 15 and comes back exactly.
    EXPECT_EQ(packed.GetPixel32(2, 0), Color32(136, 136, 136, 136));  // 4 bits a channel
}

TEST(Texture2D, RejectsBadBytesAndLeavesTheTextureAsItWas) {
    platform::LogCapture log;
    Texture2D tex(4, 4);
    tex.SetPixel(1, 1, platform::Color::red());
    std::vector<std::uint8_t> png = SmallPng();
    // Forty bytes include the complete PNG header with its size but no pixel data, so decoding
    // fails after the dimensions are known. Even then the texture must keep its own.
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + 40);
    const std::vector<std::vector<std::uint8_t>> bad = {{}, {1, 2, 3, 4, 5, 6, 7, 8}, truncated};
    for (const auto& bytes : bad) {
        EXPECT_FALSE(tex.LoadImage(bytes));
        EXPECT_EQ(tex.width(), 4);
        EXPECT_EQ(tex.GetPixel32(1, 1), Color32(255, 0, 0, 255));
    }
    EXPECT_GE(log.lines().size(), 3u);
}

TEST(Texture2D, SetPixelsNeedsOneColourPerTexel) {
    platform::LogCapture log;
    Texture2D tex(2, 2);
    EXPECT_FALSE(tex.SetPixels32(std::vector<Color32>(3)));
    EXPECT_TRUE(tex.SetPixels32(std::vector<Color32>(4, Color32(1, 2, 3, 4))));
    EXPECT_EQ(tex.GetPixel32(1, 1), Color32(1, 2, 3, 4));
    // One texel over the limit in a single direction gives an empty texture.
    Texture2D tooBig(Texture2D::kMaxSize + 1, 1);
    EXPECT_EQ(tooBig.width(), 0);
}

TEST(Sprite, ClampsItsRectAndGivesItsUVs) {
    auto tex = std::make_shared<Texture2D>(100, 50);
    auto sprite = platform::Sprite::Create(tex, Rect(50, 0, 80, 50), {0.5f, 0}, 100, {5, 0, 5, 0});
    // The texture is 100 wide, so a rect starting at 50 keeps 50 of its 80. The later values use
    // the clamped rect: inner edges (50 + 5) / 100 and (100 - 5) / 100, pivot 0.5 * 50 = 25, and
    // size 50 / 100 = 0.5 units.
    EXPECT_EQ(sprite->rect(), Rect(50, 0, 50, 50));
    EXPECT_EQ(sprite->outerUV(), platform::Vector4(0.5f, 0, 1, 1));
    EXPECT_EQ(sprite->innerUV(), platform::Vector4(0.55f, 0, 0.95f, 1));
    EXPECT_EQ(sprite->pivot(), platform::Vector2(25, 0));
    EXPECT_EQ(sprite->size(), platform::Vector2(0.5f, 0.5f));
}

}  // namespace
