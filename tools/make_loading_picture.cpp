// Draws the packaged default loading picture, assets/Common/DefaultLoadingScreen.jpg (540x960,
// portrait): a night sky from deep blue to violet with stars, a moon, and the red trail of a
// rocket climbing from the bottom left. Deterministic; the output is committed.
// Build and run from the repository root:
//   g++ -std=c++20 -O2 -o /tmp/make_loading_picture tools/make_loading_picture.cpp && /tmp/make_loading_picture
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

int main() {
    const int w = 540, h = 960;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 3));
    auto put = [&](int x, int y, float r, float g, float b, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 3)];
        p[0] = static_cast<std::uint8_t>(p[0] + (r - p[0]) * a);
        p[1] = static_cast<std::uint8_t>(p[1] + (g - p[1]) * a);
        p[2] = static_cast<std::uint8_t>(p[2] + (b - p[2]) * a);
    };
    for (int y = 0; y < h; ++y) {
        float t = static_cast<float>(y) / h;
        for (int x = 0; x < w; ++x) put(x, y, 20 + 70 * t, 18 + 10 * t, 60 + 60 * t, 1);
    }
    std::uint32_t seed = 12345;
    auto rnd = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 220; ++i) {
        int x = static_cast<int>(rnd() % w), y = static_cast<int>(rnd() % (h * 3 / 4));
        float a = 0.4f + (rnd() % 60) / 100.0f;
        put(x, y, 255, 255, 230, a);
        if (rnd() % 5 == 0) put(x + 1, y, 255, 255, 230, a * 0.6f);
    }
    for (int y = 90; y < 250; ++y)
        for (int x = 330; x < 490; ++x) {
            float d = std::hypot(x - 410.0f, y - 170.0f);
            if (d < 70) put(x, y, 245, 240, 210, std::fmin(1.0f, 70 - d));
        }
    // The trail: a curve from the lower left towards the upper middle, with the rocket at its tip.
    for (int s = 0; s <= 600; ++s) {
        float u = s / 600.0f;
        float cx = 60 + 230 * u + 40 * std::sin(u * 3.0f), cy = 930 - 560 * u;
        float radius = 4 + 16 * u;
        for (int dy = -22; dy <= 22; ++dy)
            for (int dx = -22; dx <= 22; ++dx) {
                float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
                if (d < radius) put(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy, 250, 120 + 100 * u, 60, 0.05f + 0.1f * u);
            }
    }
    for (int y = 300; y < 380; ++y)
        for (int x = 300; x < 340; ++x) {
            float half = (y - 300) < 20 ? (y - 300) : 20;
            if (std::fabs(x - 320.0f) < half) put(x, y, 235, 235, 245, 1);
        }
    if (!stbi_write_jpg("assets/Common/DefaultLoadingScreen.jpg", w, h, 3, px.data(), 85)) {
        std::fprintf(stderr, "could not write assets/Common/DefaultLoadingScreen.jpg\n");
        return 1;
    }
    return 0;
}
