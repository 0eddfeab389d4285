/*
 * Checks the mesh an SDF image builds: how many vertices it has, and which colours, band limits
 * and offsets travel in the spare vertex channels. The tests meet a plain quad, a quad that also
 * carries outline and shadow data, and a five-vertex fan for four-colour lists. A test sets
 * fields, calls Rebuild and then reads the vertices, so Rebuild has to follow each change that the
 * mesh is to show.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>

#include "foundation/quibix_extensions.h"
#include "platform/app/application.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "ui_toolkit/sdf_image.h"
#include "canvas_test_support.h"

using platform::Color;
using platform::Color32;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

struct SdfFixture : CanvasFixture {
    static std::shared_ptr<platform::Sprite> MakeSprite(int w, int h) {
        return platform::Sprite::Create(std::make_shared<platform::Texture2D>(w, h));
    }
    // The default argument is evaluated on each call, so images do not share a sprite. Pass
    // nullptr for an image without one.
    SdfImage* Make(Vector2 size, std::shared_ptr<platform::Sprite> sprite = MakeSprite(100, 100)) {
        auto* image = MakeGraphic<SdfImage>("Sdf", size);
        image->SetSprite(std::move(sprite));
        return image;
    }
};

TEST_F(SdfFixture, WithoutASpriteTheImagesOwnMeshIsBuilt) {
    auto* image = Make({50, 50}, nullptr);
    image->Rebuild();
    ASSERT_EQ(image->meshVertices().size(), 4u);
    // The SDF forms keep their band in uv1, so zeros there show that the basic image mesh was
    // used.
    EXPECT_EQ(image->meshVertices()[0].uv1, Vector4(0, 0, 0, 0));
}

TEST_F(SdfFixture, DefaultsGiveThePlainFormWithTheBandForTheScreenSize) {
    auto* image = Make({50, 50});  // drawn at half its texture's diagonal
    image->shadowColor = Color(1, 0, 0, 1);
    image->shadowSpread = 0.3f;  // with a zero offset the shadow is not carried
    image->Rebuild();
    const auto& v = image->meshVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(image->meshIndices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    const Vector2 corners[4] = {{-25, -25}, {-25, 25}, {25, 25}, {25, -25}};
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Vector2(v[i].position.x, v[i].position.y), corners[i]) << i;
        EXPECT_EQ(Vector2(v[i].uv0.x, v[i].uv0.y), uvs[i]) << i;
        // Half the texture's size gives a band of 0.5 - 0.25 to 0.5 + 0.25.
        EXPECT_NEAR(v[i].uv1.x, 0.25f, 1e-5f);
        EXPECT_NEAR(v[i].uv1.y, 0.75f, 1e-5f);
        EXPECT_EQ(v[i].uv2, Vector4(0, 0, 0, 0));
        EXPECT_EQ(v[i].uv3, Vector4(0, 0, 0, 0));
        EXPECT_EQ(v[i].normal, SdfImage::s_DefaultNormal);
        EXPECT_EQ(v[i].tangent, SdfImage::s_DefaultTangent);
    }
    // The band widens as the image shrinks; the cap keeps it within 0.01 to 0.99.
    auto* tiny = Make({10, 10});  // a tenth: the band is capped
    tiny->Rebuild();
    EXPECT_NEAR(tiny->meshVertices()[0].uv1.x, 0.01f, 1e-5f);
    EXPECT_NEAR(tiny->meshVertices()[0].uv1.y, 0.99f, 1e-5f);
}

TEST_F(SdfFixture, AnOutlineAloneGivesTheFullFormOnFourCorners) {
    auto* image = Make({50, 50});
    image->SetColor(Color(0, 0, 1, 1));
    // The outline alone switches the vertex layout. Shadow spread and alpha now travel in uv2 and
    // the shadow colour in the normal, even though the shadow offset is still zero; the plain form
    // drops them.
    image->outlineScale = 0.5f;
    image->outlineColor = Color(1, 1, 0, 0.5f);
    image->shadowColor = Color(0.2f, 0.4f, 0.6f, 0.8f);
    image->shadowSpread = 0.3f;
    image->Rebuild();
    const auto& v = image->meshVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(image->meshIndices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    // The rect's diagonal, about 70.71, turns lengths into fractions: the tangent's w is 0.5 /
    // 70.71 = 0.0071, and the offset (10, -20) becomes about (0.141, -0.283).
    float S = std::sqrt(2.0f) * 50;
    for (const auto& vert : v) {
        EXPECT_EQ(vert.color, Color32(0, 0, 255, 255));
        EXPECT_NEAR(vert.uv2.x, 0.3f, 1e-6f);
        EXPECT_NEAR(vert.uv2.y, 0.8f, 1e-6f);
        EXPECT_EQ(vert.normal, Vector3(0.2f, 0.4f, 0.6f));
        EXPECT_EQ(vert.tangent, Vector4(1, 1, 0, 0.5f / S));
        EXPECT_EQ(vert.uv3, Vector4(0, 0, 0, 0));
    }
    image->shadowOffset = Vector2(10, -20);
    image->Rebuild();
    EXPECT_EQ(image->meshVertices()[0].uv3, Vector4(10 / S, -20 / S, 0, 0));
}

TEST_F(SdfFixture, AFourColourListMakesACentredFanInCornerOrder) {
    auto* image = Make({50, 50});
    image->SetColor(Color(0, 1, 0, 1));
    // The lists run top-left, top-right, bottom-right, bottom-left, while the vertices run centre,
    // bottom-left, top-left, top-right, bottom-right. List entry 0 therefore lands on vertex 2,
    // and the last entry on vertex 1.
    const Color tl(1, 0, 0, 1), tr(0, 1, 0, 1), br(0, 0, 1, 1), bl(1, 1, 1, 1);
    image->shadowColors = {tl, tr, br, bl};
    image->Rebuild();
    const auto& v = image->meshVertices();
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(image->meshIndices(), (std::vector<int>{0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4}));
    EXPECT_EQ(Vector2(v[0].position.x, v[0].position.y), Vector2(0, 0));
    EXPECT_EQ(Vector2(v[0].uv0.x, v[0].uv0.y), Vector2(0.5f, 0.5f));
    // Each channel is 1 in two of the four colours, so each averages 2 / 4 = 0.5.
    EXPECT_EQ(v[0].normal, Vector3(0.5f, 0.5f, 0.5f));  // the mean of the four
    EXPECT_EQ(v[1].normal, Vector3(1, 1, 1));             // bottom-left
    EXPECT_EQ(v[2].normal, Vector3(1, 0, 0));             // top-left
    EXPECT_EQ(v[3].normal, Vector3(0, 1, 0));             // top-right
    EXPECT_EQ(v[4].normal, Vector3(0, 0, 1));             // bottom-right
    for (const auto& vert : v) EXPECT_EQ(vert.color, Color32(0, 255, 0, 255));

    image->colors = {tl, tr, br, bl};  // the fill gradient overrides the graphic's colour
    image->Rebuild();
    EXPECT_EQ(image->meshVertices()[2].color, Color32(255, 0, 0, 255));
    // The shadow list has to be emptied as well, because it is enough by itself to keep the fan;
    // only then can the short colour list be seen to give four vertices.
    image->shadowColors.clear();
    image->colors = {tl, tr, br};  // three entries: no gradient
    EXPECT_FALSE(image->UsingGradient());
    image->Rebuild();
    EXPECT_EQ(image->meshVertices().size(), 4u);
}

TEST_F(SdfFixture, PreserveAspectCentresAWideSpriteInATallRect) {
    auto* image = Make({100, 200}, MakeSprite(200, 100));
    // The result is min x, min y, max x, max y. The sprite is twice as wide as it is high, so the
    // width of 100 allows a height of 50, centred as -25..25; without the aspect the whole rect is
    // used.
    EXPECT_EQ(image->GetDrawingDimensions(true), Vector4(-50, -25, 50, 25));
    EXPECT_EQ(image->GetDrawingDimensions(false), Vector4(-50, -100, 50, 100));
}

TEST_F(SdfFixture, TheFillTableSetsTheSpriteOfAnSdfImage) {
    auto* image = Make({50, 50});
    auto sprite = MakeSprite(10, 10);
    // std::any keeps the exact type it is given, here a shared pointer to a Sprite, and a cast to
    // any other type would not match it.
    QuibixExtensions::Set(image, std::any(sprite));
    EXPECT_EQ(image->sprite(), sprite);
}

}  // namespace
