/*
 * Pins down the quadratic Bezier formulas and the spline component built on them, using shapes
 * whose answers can be worked out by hand. A node holds the start of a segment and its control
 * point, and the next node's position closes the segment. Refresh derives lengths and binormals
 * from the nodes, and the distance, roll and orientation queries then read that state. A handle
 * and a follower are tested last as users of a spline found through the hierarchy or set by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/test_engine.h"
#include "ui_toolkit/bezier_spline.h"

using platform::SceneObject;
using platform::Vector3;
using platform::testing::TestEngine;

namespace {

constexpr float kPi = 3.1415927f;

struct SplineFixture : ::testing::Test {
    // Each Step advances a quarter of a second, a fraction that floats hold exactly.
    TestEngine t{0.25};
    QuibixBezierSpline* spline = nullptr;
    void SetUp() override { spline = t->CreateObject("Spline")->AddComponent<QuibixBezierSpline>(); }
    // Straight segments along x of length 2 each (control points midway).
    void Straight(int segments) {
        // Nodes are edited directly here, so Refresh must run afterwards or the derived lengths
        // would not match them.
        spline->nodes.clear();
        // The bound is inclusive because n segments need n + 1 nodes.
        for (int i = 0; i <= segments; ++i) {
            QuibixBezierSpline::Node n;
            n.position = Vector3(2.0f * i, 0, 0);
            n.ctrlPos = Vector3(2.0f * i + 1, 0, 0);
            spline->nodes.push_back(n);
        }
        spline->Refresh();
    }
};

TEST(Bezier, CurveFunctionsAndArcLength) {
    Vector3 p0(0, 0, 0), p1(1, 1, 0), p2(2, 0, 0);
    // The exact length of this parabola is sqrt(2) + ln(1 + sqrt(2)), about 1.4142 + 0.8814.
    EXPECT_NEAR(QuibixBezier::Length(p0, p1, p2), 2.2956f, 1e-3f);
    EXPECT_EQ(QuibixBezier::Compute(p0, p1, p2, 0.5f), Vector3(1, 0.5f, 0));
    EXPECT_EQ(QuibixBezier::Derivative(p0, p1, p2, 0.0f), Vector3(2, 2, 0));
    // The Pre form takes the two control differences ready made: at t = 1 it gives 2 * (p2 - p1).
    EXPECT_EQ(QuibixBezier::DerivativePre(p1 - p0, p2 - p1, 1.0f), Vector3(2, -2, 0));
    // The raw cross product (1, 1, 0) x (1, -1, 0), not scaled to unit length; the nodes store it
    // normalised.
    EXPECT_EQ(QuibixBezier::Binormal(p0, p1, p2), Vector3(0, 0, -2));
    EXPECT_FLOAT_EQ(QuibixBezier::Compute(0.0f, 1.0f, 2.0f, 0.25f), 0.5f);
    EXPECT_FALSE(std::isfinite(QuibixBezier::Length(p0, Vector3(1, 0, 0), p2)));  // degenerate closed form
}

TEST_F(SplineFixture, RefreshDerivesLengthsBinormalsAndTotals) {
    spline->AddSegment(Vector3(2, 0, 0), Vector3(1, 1, 0));  // first node made at the origin
    ASSERT_EQ(spline->GetSegmentCount(), 1);
    EXPECT_NEAR(spline->nodes[0].length, 2.2956f, 1e-3f);
    EXPECT_EQ(spline->nodes[0].binormal, Vector3(0, 0, -1));
    EXPECT_NEAR(spline->GetLength(), 2.2956f, 1e-3f);
    spline->AddSegment(Vector3(4, 0, 0), Vector3(3, 0, 0));  // straight: the straight distance
    EXPECT_FLOAT_EQ(spline->nodes[1].length, 2);
    EXPECT_EQ(spline->nodes[1].binormal, Vector3(0, 0, 0));
    EXPECT_NEAR(spline->GetLength(), 4.2956f, 1e-3f);
    // Removing the curved first segment leaves the straight one, so the total falls from 4.2956 to
    // 2.
    spline->RemoveSegments(0, 1);
    EXPECT_EQ(spline->GetSegmentCount(), 1);
    EXPECT_FLOAT_EQ(spline->GetLength(), 2);
    // No segment starts at the last node, so its length is 0.
    EXPECT_EQ(spline->nodes.back().length, 0);
}

TEST_F(SplineFixture, DistancesStopAtTheEndsOrWrap) {
    Straight(3);  // total 6
    struct Case {
        float distance;
        bool wrap;
        int startSeg;
        float startT;
        int wantSeg;
        float wantT;
    };
    // Distances count from startSeg and startT. Starting halfway along segment 1 is x = 3, and 1
    // more reaches x = 4, reported as the end of segment 1 rather than the start of segment 2.
    // Going back 2.5 from x = 5 gives 2.5, a quarter into segment 1. With wrap, 13 loses two whole
    // lengths of 6 and leaves 1.
    const Case cases[] = {
        {1, false, 0, 0, 0, 0.5f},  {3, false, 0, 0, 1, 0.5f},   {7, false, 0, 0, 2, 1},
        {-1, false, 0, 0, 0, 0},    {7, true, 0, 0, 0, 0.5f},    {-1, true, 0, 0, 2, 0.5f},
        {1, false, 1, 0.5f, 1, 1},  {-2.5f, false, 2, 0.5f, 1, 0.25f}, {13, true, 0, 0, 0, 0.5f},
    };
    for (const auto& c : cases) {
        float tOut = -1;
        int seg = spline->GetSegmentAtDistance(c.distance, tOut, c.wrap, c.startSeg, c.startT);
        EXPECT_EQ(seg, c.wantSeg) << c.distance << " wrap " << c.wrap;
        EXPECT_NEAR(tOut, c.wantT, 1e-5f) << c.distance << " wrap " << c.wrap;
    }
}

TEST_F(SplineFixture, SmoothTEndsAtZeroAndOne) {
    spline->AddSegment(Vector3(2, 0, 0), Vector3(0.1f, 3, 0));
    // The control point lies on the end node, so the derivative vanishes at t = 1; the remapping
    // must still give exactly 1 there.
    spline->AddSegment(Vector3(3, 0, 0), Vector3(3, 0, 0));
    for (int s = 0; s < 2; ++s) {
        EXPECT_FLOAT_EQ(spline->GetSmoothT(s, 0), 0);
        EXPECT_FLOAT_EQ(spline->GetSmoothT(s, 1), 1);
    }
}

TEST_F(SplineFixture, RollTurnsTheShorterWay) {
    Straight(1);
    spline->nodes[0].roll = 0;
    spline->nodes[1].roll = 3 * kPi / 2;
    // From 0 to 270 degrees the short way is -90, so halfway is -45. The end reads -90, the same
    // angle as 270.
    EXPECT_NEAR(spline->GetRollAngle(0, 0.5f), -kPi / 4, 1e-5f);
    EXPECT_NEAR(spline->GetRollAngle(0, 1), -kPi / 2, 1e-5f);
}

TEST_F(SplineFixture, OrientationLooksAlongTheCurveAndQueriesAreInWorldSpace) {
    spline->AddSegment(Vector3(2, 0, 0), Vector3(1, 1, 0));
    spline->sceneObject().SetLocalPosition(Vector3(0, 5, 0));
    EXPECT_EQ(spline->GetPosition(0, 0.5f), Vector3(1, 5.5f, 0));
    EXPECT_EQ(spline->GetTangent(0, 0.5f), Vector3(1, 0, 0));
    // The normal points to the inside of the bend, which is downward for an arch.
    EXPECT_EQ(spline->GetNormal(0, 0.5f), Vector3(0, -1, 0));
    platform::Quaternion q = spline->GetLocalRotation(0, 0.5f, 0);
    // Local z maps to the tangent and local y to the binormal, not to the normal.
    EXPECT_EQ(q * Vector3(0, 0, 1), Vector3(1, 0, 0));
    EXPECT_EQ(q * Vector3(0, 1, 0), Vector3(0, 0, -1));
    platform::Quaternion rolled = spline->GetLocalRotation(0, 0.5f, kPi / 2);
    EXPECT_EQ(rolled * Vector3(0, 0, 1), Vector3(1, 0, 0));  // a roll turns about the forward axis
}

TEST_F(SplineFixture, HandleNamesItsNodeAndFindsItsSpline) {
    SceneObject* node = t->CreateObject("Handle", &spline->sceneObject());
    auto* handle = node->AddComponent<QuibixBezierSplineHandle>();
    handle->index = 5;
    handle->RefreshName();
    // The number in the name is not the index itself: index 5 gives 2.
    EXPECT_EQ(node->name(), "SplineNode[2]");
    EXPECT_EQ(handle->GetSpline(), spline);
}

TEST_F(SplineFixture, FollowerMovesAtItsSpeedAndWrapsOrStops) {
    Straight(2);  // 0 .. 4 along x
    spline->sceneObject().SetLocalPosition(Vector3(0, 5, 0));
    SceneObject* rider = t->CreateObject("Rider", &spline->sceneObject());
    auto* follower = rider->AddComponent<QuibixSplineFollower>();
    follower->spline = spline;
    follower->speed = 1;
    t.Step(4);  // one second
    EXPECT_EQ(rider->position(), Vector3(1, 5, 0));
    t.Step(16);  // five seconds: wrapped past the end
    EXPECT_EQ(rider->position(), Vector3(1, 5, 0));
    EXPECT_EQ(follower->seg_i, 0);
    follower->wrap = false;
    t.Step(16);
    // One more trip of 4 from x = 1 would reach 5, so without wrap the follower is held at the
    // end, with t = 1 on the last segment.
    EXPECT_EQ(rider->position(), Vector3(4, 5, 0));
    EXPECT_EQ(follower->seg_i, 1);
    EXPECT_FLOAT_EQ(follower->seg_t, 1);
}

}  // namespace
