// Compares a frame with a reference PNG in tests/frontend/references/ (mean channel difference
// at most 2/255, no channel off by more than 32/255), or remakes the reference when
// TR_REMAKE_REFERENCES=1 (tools/make_references.sh). A differing frame is written next to the
// test program as <name>-actual.png.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace tests {

// Gives false when the picture could not be encoded or the file could not be opened or written. A
// missing folder counts as such a failure, since ofstream creates none.
inline bool WritePng(const platform::Texture2D& image, const std::string& path) {
    const auto png = image.EncodeToPNG();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out) && !png.empty();
}

// The ASSERT macros return only from this function, so after a failure here the calling test goes
// on.
inline void ExpectLikeReferenceImage(const platform::Texture2D& shot, const std::string& name) {
    const std::string path = std::string(TR_SOURCE_DIR) + "/tests/frontend/references/" + name + ".png";
    const char* remake = std::getenv("TR_REMAKE_REFERENCES");
    // Only the exact value "1" remakes; with any other value the frame is compared.
    if (remake && std::string(remake) == "1") {
        ASSERT_TRUE(WritePng(shot, path)) << path;
        std::printf("remade %s\n", path.c_str());
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no reference " << path << " (tools/make_references.sh makes it)";
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::Texture2D reference;
    ASSERT_TRUE(reference.LoadImage(bytes));
    // Equal sizes are needed before the loop, which uses one index for both pixel arrays.
    ASSERT_EQ(reference.width(), shot.width());
    ASSERT_EQ(reference.height(), shot.height());
    const auto want = reference.GetPixels32();
    const auto got = shot.GetPixels32();
    double sum = 0;
    int worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The bytes widen to int before subtracting, so the differences can be negative until abs.
        // Alpha is not compared.
        const int d[3] = {std::abs(want[i].r - got[i].r), std::abs(want[i].g - got[i].g), std::abs(want[i].b - got[i].b)};
        for (int v : d) {
            sum += v;
            worst = std::max(worst, v);
        }
    }
    // The mean catches a slight shift of the whole frame, the largest difference a small spot. One
    // channel off by 60 in a 100 by 100 picture gives a mean of 60 / 30000 = 0.002, yet fails
    // through worst. Exactly 2 and 32 still pass.
    const double mean = sum / (3.0 * static_cast<double>(want.size()));
    if (mean > 2.0 || worst > 32) {
        const std::string actual = std::string(TR_TEST_OUTPUT_DIR) + "/" + name + "-actual.png";
        WritePng(shot, actual);
        ADD_FAILURE() << name << ": mean difference " << mean << "/255, largest " << worst << "/255; this frame is "
                      << actual;
    }
}

}  // namespace tests
