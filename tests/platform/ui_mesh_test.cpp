/*
 * Checks when a graphic's mesh is built and what geometry it holds, for filled, sliced and
 * aspect-preserving images, for text, and for the bare VertexHelper. A change marks the graphic, a
 * later engine step makes that mark count, and the first read after it builds the mesh and runs
 * the modifiers. Tests therefore change a property, step, and then read vertices or the build
 * count. Area turns a mesh into one number, so fill shapes can be compared without fixing how they
 * are cut into triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/vertex_helper.h"

using platform::Color;
using platform::Color32;
using platform::Component;
using platform::Rect;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

// A mesh modifier: sees the graphic's mesh after it was built and doubles the vertex count.
class Outline : public Component {
public:
    int calls = 0;
    int vertsSeen = 0;
    // The stream form has three vertices per triangle, so a quad's 4 vertices and 2 triangles
    // become 6. The shifted copy is appended to what vh already holds, giving 4 + 6 = 10 vertices
    // and 6 + 6 = 12 indices.
    void OnBuildMesh(VertexHelper& vh) override {
        ++calls;
        // Taken before the copy is appended, so it counts the graphic's own vertices.
        vertsSeen = vh.currentVertCount();
        std::vector<UIVertex> stream;
        vh.GetUIVertexStream(stream);
        for (auto& v : stream) v.position += Vector3(1, -1, 0);
        vh.AddUIVertexTriangleStream(stream);
    }
};

// Adds up half the absolute cross product of each triangle, so winding does not matter but
// overlapping triangles count twice. An empty mesh gives 0, and writing the limit as i + 2 < size
// avoids an unsigned subtraction that would wrap on an empty list.
float Area(const Graphic& g) {
    const auto& v = g.meshVertices();
    const auto& idx = g.meshIndices();
    float area = 0;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// SetUp does not step the engine, so a graphic made in a test has not been through a UI stage
// until that test steps.
struct MeshFixture : ::testing::Test {
    TestEngine t;
    SceneObject* canvasObject = nullptr;
    void SetUp() override {
        t->Service<platform::AppInfo>().SetScreenSize(800, 600);
        canvasObject = t->CreateObject("Canvas");
        canvasObject->AddComponent<Canvas>();
    }
    template <typename G>
    G* Make(Vector2 size) {
        SceneObject* o = t->CreateObject("Graphic", canvasObject);
        o->AddComponent<RectTransform>()->SetSizeDelta(size);
        return o->AddComponent<G>();
    }
};

TEST_F(MeshFixture, GraphicBuildsAtTheUiStageAndModifiersRunAfterIt) {
    auto* image = Make<Image>({100, 50});
    auto* outline = image->sceneObject().AddComponent<Outline>();
    EXPECT_EQ(image->meshBuildCount(), 0);
    t.Step();
    // Asking for the build count is itself a read that brings the mesh up to date, which is why
    // the modifier has run once by the next line.
    EXPECT_EQ(image->meshBuildCount(), 1);
    EXPECT_EQ(outline->calls, 1);
    EXPECT_EQ(outline->vertsSeen, 4);
    ASSERT_EQ(image->meshVertices().size(), 10u);  // quad + the outline's 6-vertex stream
    // Vertex 0 is the lower-left corner and vertex 2 the upper-right, measured from the centred
    // pivot, so a 100 x 50 rect gives (-50, -25) and (50, 25).
    EXPECT_EQ(image->meshVertices()[0].position, Vector3(-50, -25, 0));
    EXPECT_EQ(image->meshVertices()[2].position, Vector3(50, 25, 0));

    t.Step(2);  // nothing changed: no rebuild
    EXPECT_EQ(image->meshBuildCount(), 1);

    // Two calls before one step lead to a single rebuild.
    image->SetColor(Color::red());
    image->SetColor(Color::red());
    t.Step();
    EXPECT_EQ(image->meshBuildCount(), 2);
    EXPECT_EQ(image->meshVertices()[0].color, Color32(255, 0, 0, 255));

    image->rectTransform()->SetSizeDelta({200, 50});  // a size change rebuilds
    t.Step();
    EXPECT_EQ(image->meshBuildCount(), 3);
    EXPECT_EQ(image->meshVertices()[2].position, Vector3(100, 25, 0));
}

TEST_F(MeshFixture, AMeshIsBuiltOnceByItsFirstReaderAfterAStage) {
    auto* image = Make<Image>({100, 50});
    auto* outline = image->sceneObject().AddComponent<Outline>();
    t.Step(3);
    EXPECT_EQ(outline->calls, 0);  // nobody read it: nothing was built
    // This first read builds the mesh and the index read after it reuses the result, so the
    // modifier is called once although three stages have passed.
    EXPECT_EQ(image->meshVertices().size(), 10u);
    EXPECT_EQ(image->meshIndices().size(), 12u);
    EXPECT_EQ(outline->calls, 1);
    EXPECT_EQ(image->meshBuildCount(), 1);

    // A mark after the latest stage leaves the last mesh until a stage has run.
    image->SetColor(Color::red());
    // Still white: reading does not apply a pending change by itself, and the dirty flag stays set
    // until the step below.
    EXPECT_EQ(image->meshVertices()[0].color, Color32(255, 255, 255, 255));
    EXPECT_TRUE(image->verticesDirty());
    t.Step();
    EXPECT_FALSE(image->verticesDirty());
    EXPECT_EQ(image->meshVertices()[0].color, Color32(255, 0, 0, 255));
    EXPECT_EQ(image->meshBuildCount(), 2);
    EXPECT_EQ(outline->calls, 2);
}

TEST_F(MeshFixture, FilledImagesCoverTheirFillAmount) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        float area;  // of a 100 x 100 rect (radial fills sweep angles: whole eighths cover whole eighths)
    };
    // The expected area is the amount times 10000. For example, 0.625 of a full turn is five
    // eighths, 6250, and half of Radial90 sweeps 45 degrees from a corner, which cuts the square
    // along its diagonal into 5000.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, 2500},  {Image::FillMethod::Vertical, 1, 0.5f, 5000},
        {Image::FillMethod::Radial360, 0, 0.25f, 2500},   {Image::FillMethod::Radial360, 2, 0.625f, 6250},
        {Image::FillMethod::Radial180, 0, 0.5f, 5000},    {Image::FillMethod::Radial90, 0, 0.5f, 5000},
        {Image::FillMethod::Radial360, 0, 1.0f, 10000},   {Image::FillMethod::Radial360, 0, 0.0f, 0},
    };
    for (const auto& c : cases) {
        // A new image per case keeps fill settings from leaking into the next. Earlier images stay
        // on the canvas but do not disturb the result, since Area reads one graphic.
        auto* image = Make<Image>({100, 100});
        image->SetType(Image::Type::Filled);
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        t.Step();
        EXPECT_NEAR(Area(*image), c.area, 1.0f) << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
    }
}

TEST_F(MeshFixture, HorizontalFillFromTheRightKeepsTheRightEdgeAndItsUVs) {
    auto tex = std::make_shared<platform::Texture2D>(64, 32);
    auto* image = Make<Image>({100, 100});
    // The sprite covers 32 of the texture's 64 columns, so its u coordinates run from 0 to 0.5.
    image->SetSprite(platform::Sprite::Create(tex, Rect(0, 0, 32, 32)));
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Horizontal);
    // Origin 1 fills from the right, so at 0.5 the quad keeps x from 0 to 50. Its left edge lies
    // midway through the sprite, at u 0.25, and its right edge at u 0.5.
    image->SetFillOrigin(1);
    image->SetFillAmount(0.5f);
    t.Step();
    const auto& v = image->meshVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position, Vector3(0, -50, 0));
    EXPECT_FLOAT_EQ(v[0].uv0.x, 0.25f);  // the sprite is the left half of the texture
    EXPECT_FLOAT_EQ(v[2].uv0.x, 0.5f);
    EXPECT_EQ(image->fillAmount(), 0.5f);
    // Amounts above 1 are clamped when set, so the getter can be read without a step.
    image->SetFillAmount(3);
    EXPECT_EQ(image->fillAmount(), 1.0f);
}

TEST_F(MeshFixture, SlicedImageKeepsItsBordersAndCanSkipTheCentre) {
    auto tex = std::make_shared<platform::Texture2D>(30, 30);
    auto* image = Make<Image>({200, 100});
    // Borders of 10 split the image into nine pieces. These keep their size in the 200 x 100 rect,
    // which leaves a stretched centre of 180 x 80.
    image->SetSprite(platform::Sprite::Create(tex, Rect(0, 0, 30, 30), {0.5f, 0.5f}, 100, {10, 10, 10, 10}));
    image->SetType(Image::Type::Sliced);
    t.Step();
    // Nine quads with four vertices of their own make 36; dropping the centre removes one quad and
    // leaves 32.
    EXPECT_EQ(image->meshVertices().size(), 36u);
    EXPECT_NEAR(Area(*image), 20000, 0.5f);
    image->SetFillCenter(false);
    t.Step();
    EXPECT_EQ(image->meshVertices().size(), 32u);
    EXPECT_NEAR(Area(*image), 20000 - 180 * 80, 0.5f);
}

TEST_F(MeshFixture, PreserveAspectFitsTheSpriteInsideTheRect) {
    auto tex = std::make_shared<platform::Texture2D>(20, 10);
    auto* image = Make<Image>({100, 100});
    image->SetSprite(platform::Sprite::Create(tex));
    image->SetPreserveAspect(true);
    t.Step();
    // A 20 x 10 texture is twice as wide as high, so it fills the 100 width and takes a height of
    // 50, centred between -25 and 25.
    EXPECT_EQ(image->meshVertices()[0].position, Vector3(-50, -25, 0));
    EXPECT_EQ(image->meshVertices()[2].position, Vector3(50, 25, 0));
}

TEST_F(MeshFixture, TextBuildsNoMeshAndMeasuresWithTheFont) {
    auto* text = Make<Text>({100, 100});
    text->SetText("abcd\nab");
    text->SetFontSize(20);
    t.Step();
    EXPECT_TRUE(text->meshVertices().empty());
    // The comparisons below depend on font measurements, so the test stops here if there is no
    // font.
    ASSERT_TRUE(TextLayout::FontAvailable(FontStyle::Normal));
    // The widest line decides the width, here "abcd" rather than "ab", while the height is that of
    // two single lines.
    EXPECT_FLOAT_EQ(text->preferredWidth(), TextLayout::PreferredWidth("abcd", TextSettings::Of(*text)));
    EXPECT_FLOAT_EQ(text->preferredHeight(), 2 * TextLayout::PreferredHeight("a", TextSettings::Of(*text)));
}

TEST(VertexHelper, RejectsTrianglesThatNameNoVertex) {
    // The capture has to exist before the bad triangles are added in order to catch their message.
    platform::LogCapture log;
    VertexHelper vh;
    vh.AddQuad(Rect(0, 0, 1, 1), Color32(1, 2, 3, 4));
    EXPECT_EQ(vh.currentIndexCount(), 6);
    // The quad owns vertices 0 to 3, so 4 is one past the end and -1 lies before the start. Both
    // triangles are dropped whole, leaving the index count at the quad's 6.
    vh.AddTriangle(0, 1, 4);
    vh.AddTriangle(-1, 0, 1);
    EXPECT_EQ(vh.currentIndexCount(), 6);
    EXPECT_TRUE(log.Contains("names no vertex"));
    platform::Mesh mesh;
    vh.FillMesh(mesh);
    EXPECT_EQ(mesh.vertexCount(), 4);
    EXPECT_EQ(mesh.triangles().size(), 6u);
    EXPECT_EQ(mesh.bounds().size(), Vector3(1, 1, 0));
}

}  // namespace
