/*
 * Checks the geometry of the circle and rounded rectangle, the layout of a capped bar, a colour
 * cycle, and the copying of a shape. The mesh tests set a shape up, call Rebuild or step a frame,
 * and compare vertices by index, so they fix the vertex order as well as the outline; total
 * triangle area serves as a check on the whole. The bar and the cycle are driven by calling their
 * handlers directly after their fields are set. For copying, the shapes' components must be
 * registered first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/application.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "foundation/object_copier.h"
#include "ui_toolkit/ui_shapes.h"
#include "ui_toolkit/ui_shapes_components.h"
#include "canvas_test_support.h"

using platform::Color;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

struct ShapeFixture : CanvasFixture {
    template <typename G>
    G* Make(Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
        return MakeGraphic<G>("Shape", size, pivot);
    }
};

// Sums half the absolute cross product of each triangle, so winding does not matter. Overlapping
// triangles count twice, which is why a match with the expected area also speaks against overlaps.
// Indices left over after the last full triple are ignored.
float TriangleArea(const Graphic& g) {
    const auto& v = g.meshVertices();
    const auto& idx = g.meshIndices();
    float area = 0;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector3 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// x and y may differ by the tolerance, but z must be exactly 0: the shapes are flat.
void ExpectNear(const Vector3& got, Vector2 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_EQ(got.z, 0.0f);
}

TEST_F(ShapeFixture, CircleHalfDiscRunsCounterClockwiseInQuadOrder) {
    auto* circle = Make<UICircle>({100, 100});
    // Half of the default 32 segments are drawn: 16 of 180 / 16 = 11.25 degrees each.
    circle->SetFillAmount(0.5f);
    circle->SetColor(Color(1, 0, 0, 1));
    circle->Rebuild();
    const auto& v = circle->meshVertices();
    const auto& idx = circle->meshIndices();
    ASSERT_EQ(v.size(), 16u * 3u);  // Simple: three vertices and one triangle per segment
    ASSERT_EQ(idx.size(), 16u * 3u);
    // First piece: previous outer, new outer (11.25 degrees), centre; triangle (first, first + 2, first + 1).
    float a = 11.25f * 3.14159265f / 180;
    ExpectNear(v[0].position, {50, 0});
    ExpectNear(v[1].position, {50 * std::cos(a), 50 * std::sin(a)});
    ExpectNear(v[2].position, {0, 0});
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[1], 2);
    EXPECT_EQ(idx[2], 1);
    // The 16th segment starts at vertex 15 * 3 = 45, so 46 is its new outer point.
    ExpectNear(v[46].position, {-50, 0});  // the last new outer point: the negative x axis
    // Fill texture mode maps the circle onto the texture; other channels are zero.
    EXPECT_NEAR(v[0].uv0.x, 1, 1e-5f);
    EXPECT_NEAR(v[0].uv0.y, 0.5f, 1e-5f);
    EXPECT_NEAR(v[2].uv0.x, 0.5f, 1e-5f);
    EXPECT_EQ(v[0].color, platform::Color32(255, 0, 0, 255));
    EXPECT_EQ(v[0].normal, Vector3(0, 0, 0));
    EXPECT_EQ(v[0].tangent, Vector4(0, 0, 0, 0));
    EXPECT_EQ(v[0].uv1, Vector4(0, 0, 0, 0));
    // Sixteen straight-edged triangles cover about 3902 against 3927 for the true half disc; the
    // tolerance of 40 leaves room for that.
    EXPECT_NEAR(TriangleArea(*circle), 3.14159f * 2500 / 2, 40);
}

TEST_F(ShapeFixture, CircleWithFewerThanTwoSegmentsDrawsOneSpanningTheFill) {
    auto* circle = Make<UICircle>({100, 100});
    circle->SetFillAmount(0.05f);  // 0.05 x 32 = 1.6
    circle->Rebuild();
    const auto& v = circle->meshVertices();
    ASSERT_EQ(v.size(), 3u);
    // 1.6 comes down to a single segment, which still spans the whole fill: 0.05 x 360 = 18
    // degrees.
    float a = 18.0f * 3.14159265f / 180;
    ExpectNear(v[1].position, {50 * std::cos(a), 50 * std::sin(a)});
}

TEST_F(ShapeFixture, CircleIsCentredOnThePivotWithTheSmallerSideAsDiameter) {
    // The pivot is the rect's bottom-left corner, so the circle lies around that corner and not in
    // the middle of the rect. The radius is half of 100, and 4 segments step by 90 degrees; vertex
    // 4 is the second segment's new outer point, at 180 degrees.
    auto* circle = Make<UICircle>({200, 100}, {0, 0});
    circle->SetResolution(4);
    circle->Rebuild();
    const auto& v = circle->meshVertices();
    ExpectNear(v[0].position, {50, 0});
    ExpectNear(v[1].position, {0, 50});
    ExpectNear(v[4].position, {-50, 0});
}

TEST_F(ShapeFixture, CircleBorderRingUsesFourVerticesPerSegmentAndSegmentUvs) {
    auto* circle = Make<UICircle>({100, 100});
    circle->SetResolution(4);
    circle->SetShapeFillMode(UICircle::ShapeFillMode::Border);
    // The border is a fraction of the radius: 0.2 x 50 = 10, so the inner points lie at 40.
    circle->SetBorderSize(0.2f);
    circle->SetTextureFillMode(UICircle::TextureFillMode::Segment);
    circle->Rebuild();
    const auto& v = circle->meshVertices();
    const auto& idx = circle->meshIndices();
    ASSERT_EQ(v.size(), 16u);
    ASSERT_EQ(idx.size(), 24u);
    ExpectNear(v[0].position, {50, 0});
    ExpectNear(v[1].position, {0, 50});
    ExpectNear(v[2].position, {0, 40});
    ExpectNear(v[3].position, {40, 0});
    EXPECT_EQ((std::vector<int>(idx.begin(), idx.begin() + 6)), (std::vector<int>{0, 2, 1, 0, 3, 2}));
    const Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(Vector2(v[j].uv0.x, v[j].uv0.y), uv[j]) << j;
    }
    // The four outer points form a square of area 2 x 50 x 50 = 5000 and the inner ones 3200,
    // which leaves 1800.
    EXPECT_NEAR(TriangleArea(*circle), 2 * (50 * 50 - 40 * 40), 1e-1f);  // the ring through the four points
}

TEST_F(ShapeFixture, SettersOnlyMarkTheMeshWhenTheValueChanges) {
    auto* circle = Make<UICircle>({100, 100});
    // This step lets the first build happen, so that the count taken next is settled. 32 and 1 are
    // the values the circle already has.
    t.Step();
    int builds = circle->meshBuildCount();
    circle->SetResolution(32);
    circle->SetFillAmount(1);
    t.Step();
    EXPECT_EQ(circle->meshBuildCount(), builds);
    circle->SetResolution(16);
    t.Step();
    EXPECT_EQ(circle->meshBuildCount(), builds + 1);
}

TEST_F(ShapeFixture, RoundedRectWithZeroRadiiTilesTheRectangle) {
    auto* rect = Make<UIRoundedRect>({100, 60});
    rect->Rebuild();
    // Four corners of 8 steps with 4 vertices each, plus five straight pieces of 4: 128 + 20 =
    // 148. Corners of zero radius add no area, so the total stays 100 x 60.
    EXPECT_EQ(rect->meshVertices().size(), 4u * 8u * 4u + 5u * 4u);
    EXPECT_NEAR(TriangleArea(*rect), 6000, 1e-2f);
    // The centre piece's first vertex is the bottom-left corner, uv (0, 0).
    const auto& v = rect->meshVertices();
    // Skips the 128 corner vertices and the four pieces before the centre one, which starts at
    // 144.
    const auto& first = v[4 * 8 * 4 + 4 * 4];
    ExpectNear(first.position, {-50, -30});
    EXPECT_NEAR(first.uv0.x, 0, 1e-6f);
    EXPECT_NEAR(first.uv0.y, 0, 1e-6f);
}

TEST_F(ShapeFixture, RoundedRectRadiiAreClampedToHalfTheSmallerSide) {
    auto* rect = Make<UIRoundedRect>({100, 60});
    rect->SetCornerRadii({80, 80, 80, 80});
    EXPECT_EQ(rect->cornerRadii(), (std::array<float, 4>{30, 30, 30, 30}));
    // An empty argument leaves the radii as they are; it does not set them to zero.
    rect->SetCornerRadii({});
    EXPECT_EQ(rect->cornerRadii()[0], 30);
    rect->SetCornerResolution(16);
    rect->Rebuild();
    // Four quarter discs of radius 30 and the straight pieces: a stadium 100 x 60.
    EXPECT_NEAR(TriangleArea(*rect), 40 * 60 + 3.14159f * 900, 15);
}

TEST_F(ShapeFixture, RoundedRectBorderWithZeroRadiusDrawsAQuarterDiscOfTheBorderWidth) {
    auto* rect = Make<UIRoundedRect>({100, 60});
    rect->SetShapeFillMode(UIRoundedRect::ShapeFillMode::Border);
    rect->SetBorderSize(4);
    rect->SetCornerResolution(1);
    rect->Rebuild();
    const auto& v = rect->meshVertices();
    // Bottom-left corner, one step from 0 to 90 degrees: outer points on the corner, inner at -4.
    ExpectNear(v[0].position, {-50, -30});
    ExpectNear(v[1].position, {-50, -30});
    ExpectNear(v[2].position, {-50, -26});
    ExpectNear(v[3].position, {-46, -30});
    // Borders: left, top, right and bottom strips of width 4.
    std::size_t strips = 4 * 4;
    EXPECT_EQ(v.size(), 4u * 4u + strips);
}

TEST_F(ShapeFixture, CappedBarLaysOutCapsAndMiddleAlongTheLongerSide) {
    SceneObject* bar = t->CreateObject("Bar", canvasObject);
    bar->AddComponent<RectTransform>()->SetSizeDelta({300, 40});
    auto* capped = bar->AddComponent<UICappedBar>();
    RectTransform* pieces[3];
    for (auto*& p : pieces) p = t->CreateObject("Piece", bar)->AddComponent<RectTransform>();
    capped->cap1 = pieces[0];
    capped->fill = pieces[1];
    capped->cap2 = pieces[2];
    // Called by hand because the pieces were assigned after the component was added.
    capped->OnRectChanged();
    EXPECT_EQ(pieces[0]->rect().size(), Vector2(40, 40));
    // The fill is 300 - 40 = 260 long, not 220: it runs from the middle of one square cap to the
    // middle of the other, reaching 20 under each.
    EXPECT_EQ(pieces[1]->rect().size(), Vector2(260, 40));
    EXPECT_EQ(pieces[2]->rect().size(), Vector2(40, 40));
    EXPECT_EQ(pieces[0]->pivot(), Vector2(0, 0.5f));
    EXPECT_EQ(pieces[1]->anchoredPosition(), Vector2(0, 0));
    EXPECT_EQ(pieces[2]->anchorMin(), Vector2(1, 0));
}

TEST_F(ShapeFixture, CappedBarSquareFlexibleIsVerticalAndAbsentPiecesAreSkipped) {
    SceneObject* bar = t->CreateObject("Bar", canvasObject);
    bar->AddComponent<RectTransform>()->SetSizeDelta({50, 50});
    auto* capped = bar->AddComponent<UICappedBar>();
    auto* cap2 = t->CreateObject("Cap2", bar)->AddComponent<RectTransform>();
    capped->cap2 = cap2;
    // Equal sides are treated as vertical, so the second cap is anchored along the top edge. The
    // first cap and the fill are still null here and have to be passed over.
    capped->OnRectChanged();
    EXPECT_EQ(cap2->anchorMin(), Vector2(0, 1));
    EXPECT_EQ(cap2->anchorMax(), Vector2(1, 1));
    EXPECT_EQ(cap2->rect().size(), Vector2(50, 50));
}

TEST_F(ShapeFixture, ColourCycleSwingsOnGlobalRealTime) {
    SceneObject* o = t->CreateObject("Icon", canvasObject);
    o->AddComponent<RectTransform>();
    auto* image = o->AddComponent<Image>();
    auto* cycle = o->AddComponent<ImageColourCycle>();
    cycle->duration = 2;
    cycle->colorStart = Color(1, 0, 0, 1);
    cycle->colorEnd = Color(0, 1, 0, 0);
    struct Case {
        double time;
        Color want;
    };
    // With a duration of 2 the colour takes 2 seconds to reach the end and 2 to come back, a
    // period of 4: halfway at 1, the end at 2, the start at 4, the end again at 6.
    const Case cases[] = {{0, {1, 0, 0, 1}}, {1, {0.5f, 0.5f, 0, 0.5f}}, {2, {0, 1, 0, 0}}, {4, {1, 0, 0, 1}}, {6, {0, 1, 0, 0}}};
    for (const auto& c : cases) {
        // The clock is moved by a difference, so it is given what is still lacking to reach the
        // case's time; the cases must therefore be in rising order.
        t.AdvanceReal(c.time - t->realtimeSinceStartup());
        ASSERT_NEAR(t->realtimeSinceStartup(), c.time, 1e-9);
        cycle->OnFrame();
        EXPECT_EQ(image->color(), c.want) << c.time;
    }
    // Time still stands at 6, so the end colour is due, but the image keeps its own alpha of 0.25.
    cycle->applyAlpha = false;
    image->SetColor(Color(0, 0, 0, 0.25f));
    cycle->OnFrame();
    EXPECT_EQ(image->color(), Color(0, 1, 0, 0.25f));
    // A zero duration gives the start colour, although the clock stood at the end colour a moment
    // ago.
    cycle->duration = 0;
    cycle->OnFrame();
    EXPECT_EQ(image->color(), Color(1, 0, 0, 0.25f));
}

}  // namespace

TEST_F(ShapeFixture, ACopiedRowKeepsItsShapes) {
    // Has to run before Duplicate, which needs the copiers to carry the shapes' settings over.
    RegisterUIShapesComponents();  // registers the shapes' copiers with their loaders
    auto* rect = Make<UIRoundedRect>({200, 40});
    // Four different radii, so that a mixed-up order would show. All are below 20, half the
    // smaller side, so clamping leaves them alone.
    rect->SetCornerRadii({4, 8, 12, 16});
    rect->SetBorderSize(3);
    rect->SetColor({0, 1, 0, 1});
    SceneObject* copy = ObjectCopier::Duplicate(rect->sceneObject(), rect->sceneObject().parent());
    auto* copied = copy->GetComponent<UIRoundedRect>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->cornerRadii(), (std::array<float, 4>{4, 8, 12, 16}));
    EXPECT_EQ(copied->borderSize(), 3);
    EXPECT_EQ(copied->color().g, 1);
}
