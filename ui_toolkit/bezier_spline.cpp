/*
 * Evaluates paths made of quadratic Bezier segments and moves objects along them at a steady
 * speed. Segment s runs from node s to node s + 1 and bends towards node s's control point.
 * Refresh caches lengths, binormals and smoothing factors in the nodes, and the distance and
 * orientation queries read that cache, so it must run after nodes are edited directly. A follower
 * turns speed into distance each frame, finds the segment and length fraction, smooths that
 * fraction into a curve parameter and places itself there.
 */
#include "ui_toolkit/bezier_spline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Vectors no longer than 0.00001 become zero instead of being divided by a tiny length.
Vector3 SafeNormalize(const Vector3& v) {
    float m = v.magnitude();
    return m > 0.00001f ? v / m : Vector3(0, 0, 0);
}

// Closed form of the integral of sqrt(A*t*t + B*t + C) for t from 0 to 1. A must be above zero: a
// control point exactly midway between the ends gives A = 0 and a result that is not finite, which
// RefreshSegment replaces.
float LengthFrom(float A, float B, float C) {
    float S = 2 * std::sqrt(A + B + C);
    float A2 = std::sqrt(A);
    float A32 = 2 * A * A2;
    float C2 = 2 * std::sqrt(C);
    float BA = B / A2;
    return (A32 * S + A2 * B * (S - C2) + (4 * C * A - B * B) * std::log((2 * A2 + BA + S) / (BA + C2))) / (4 * A32);
}

}  // namespace

// ================================================================================= QuibixBezier

float QuibixBezier::Compute(float p0, float p1, float p2, float t) {
    float u = 1 - t;
    return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}
Vector2 QuibixBezier::Compute(const Vector2& p0, const Vector2& p1, const Vector2& p2, float t) {
    float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}
Vector3 QuibixBezier::Compute(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
    float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}
float QuibixBezier::Derivative(float p0, float p1, float p2, float t) { return (2 - 2 * t) * (p1 - p0) + 2 * t * (p2 - p1); }
Vector2 QuibixBezier::Derivative(const Vector2& p0, const Vector2& p1, const Vector2& p2, float t) {
    return (p1 - p0) * (2 - 2 * t) + (p2 - p1) * (2 * t);
}
Vector3 QuibixBezier::Derivative(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
    return (p1 - p0) * (2 - 2 * t) + (p2 - p1) * (2 * t);
}
// Takes the differences p1 - p0 and p2 - p1 ready made, for callers that evaluate one segment at
// many t.
Vector3 QuibixBezier::DerivativePre(const Vector3& d01, const Vector3& d12, float t) {
    return d01 * (2 - 2 * t) + d12 * (2 * t);
}
float QuibixBezier::Length(float p0, float p1, float p2) {
    // The derivative is 2*a*t + b; squaring it gives the three coefficients handed to LengthFrom.
    float a = p0 - 2 * p1 + p2, b = 2 * (p1 - p0);
    return LengthFrom(4 * a * a, 4 * a * b, b * b);
}
float QuibixBezier::Length(const Vector2& p0, const Vector2& p1, const Vector2& p2) {
    Vector2 a = p0 - p1 * 2 + p2, b = (p1 - p0) * 2;
    return LengthFrom(4 * Vector2::Dot(a, a), 4 * Vector2::Dot(a, b), Vector2::Dot(b, b));
}
float QuibixBezier::Length(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    Vector3 a = p0 - p1 * 2 + p2, b = (p1 - p0) * 2;
    return LengthFrom(4 * Vector3::Dot(a, a), 4 * Vector3::Dot(a, b), Vector3::Dot(b, b));
}
// Normal of the plane through the three points, not normalised. It is one vector for the whole
// segment, and zero when the points lie on a line.
Vector3 QuibixBezier::Binormal(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    return Vector3::Cross(p1 - p0, p2 - p0);
}

// =========================================================================== QuibixBezierSpline

void QuibixBezierSpline::OnAfterLoad() {
    // The node list always exists here; a loaded spline is refreshed.
    Refresh();
}

// With 4 nodes the last segment is 2, so 7 becomes 2 and -5 becomes 0. Fewer than two nodes also
// give 0, so callers that read node s + 1 must check the node count themselves.
int QuibixBezierSpline::ClampSegment(int segment) const {
    int last = std::max(0, static_cast<int>(nodes.size()) - 2);
    return std::clamp(segment, 0, last);
}

void QuibixBezierSpline::RefreshSegment(int s) {
    if (s < 0 || s + 1 >= static_cast<int>(nodes.size())) return;
    Node& node = nodes[static_cast<std::size_t>(s)];
    Vector3 p0 = node.position, p1 = node.ctrlPos, p2 = nodes[static_cast<std::size_t>(s) + 1].position;
    float length = QuibixBezier::Length(p0, p1, p2);
    // For evenly spaced points on a line, the chord is the exact length.
    if (!std::isfinite(length)) length = (p2 - p0).magnitude();
    node.length = length;
    node.binormal = SafeNormalize(QuibixBezier::Binormal(p0, p1, p2));
    if (s == 0) {
        node.binormalDiff = 0;
    } else {
        const Vector3& b = node.binormal;
        Vector3 v = SafeNormalize(Vector3::Cross(b, p1 - p0));
        const Vector3& p = nodes[static_cast<std::size_t>(s) - 1].binormal;
        // Signed angle from this binormal to the previous segment's, measured around the starting
        // direction. It reads the previous node's cached binormal, so segments have to be
        // refreshed in ascending order.
        node.binormalDiff = std::atan2(Vector3::Dot(v, p), Vector3::Dot(b, p));
    }
    constexpr float kTiny = 8 * std::numeric_limits<float>::min();
    float L0 = (p1 - p0).magnitude();
    if (L0 < kTiny) {
        node.t_smooth0 = 3;
    } else {
        // The curve's speed at t = 0 is 2 * L0, so a starting slope of length / (2 * L0) makes the
        // smoothed speed there equal to the segment length. The cap limits the slope to 3.
        float q = length / (6 * L0);
        node.t_smooth0 = q < 0 ? 0 : 3 * std::min(q, 1.0f);
    }
    float L1 = (p2 - p1).magnitude();
    if (L1 < kTiny) {
        node.t_smooth1 = 3;
    } else {
        float q = length / (6 * L1);
        node.t_smooth1 = q < 0 ? 3 : 3 * (1 - std::min(q, 1.0f));
    }
}

void QuibixBezierSpline::Refresh() {
    totalLength = 0;
    for (int s = 0; s < GetSegmentCount(); ++s) {
        RefreshSegment(s);
        totalLength += nodes[static_cast<std::size_t>(s)].length;
    }
    if (!nodes.empty()) {
        // The last node starts no segment, so stale values from before a removal must not remain
        // in it.
        Node& last = nodes.back();
        last.length = 0;
        last.binormal = Vector3(0, 0, 0);
        last.binormalDiff = 0;
    }
}

// Walks from a starting point by a signed distance; startT and out_t are fractions of a segment's
// length, not curve parameters. With lengths 2 and 3, starting at segment 0, t 0.5 and moving 2
// gives a = 3, which leaves 1 in segment 1 and out_t = 1/3. Without wrap the walk stops at either
// end of the path.
int QuibixBezierSpline::GetSegmentAtDistance(float distance, float& out_t, bool wrap, std::int32_t startSegment,
                                             float startT) const {
    int count = GetSegmentCount();
    if (count <= 0) {
        out_t = 0;
        return 0;
    }
    int seg = ClampSegment(startSegment);
    auto len = [&](int i) { return nodes[static_cast<std::size_t>(i)].length; };
    float a = len(seg) * startT + distance;
    // Also protects the loops below: with wrap and a total length of zero, subtracting lengths
    // would never bring a down.
    if (!std::isfinite(a) || !(totalLength > 0)) {
        out_t = 0;
        return seg;
    }
    // Whole laps of a wrapping path end where they began.
    if (wrap && std::fabs(a) > totalLength) a = std::fmod(a, totalLength);
    if (a >= 0) {
        // The comparison is strict, so a distance that ends exactly on a joint stays in the
        // earlier segment with t = 1.
        while (a > len(seg)) {
            a -= len(seg);
            ++seg;
            if (seg >= count) {
                if (!wrap) {
                    out_t = 1;
                    return count - 1;
                }
                seg = 0;
            }
        }
    } else {
        // Going back adds the length of the segment being entered. With lengths 2 and 3 and wrap,
        // -0.5 from the start lands in segment 1 at 2.5 of 3.
        while (a < 0) {
            --seg;
            if (seg < 0) {
                if (!wrap) {
                    out_t = 0;
                    return 0;
                }
                seg = count - 1;
            }
            a += len(seg);
        }
    }
    out_t = len(seg) > 0 ? a / len(seg) : 0;
    return seg;
}

// Cubic from 0 to 1 whose slope is t_smooth0 at the start and 3 - t_smooth1 at the end. For a
// straight, evenly spaced segment of length 2 the factors are 1 and 2, and the result is t itself.
float QuibixBezierSpline::GetSmoothT(int segment, float t) const {
    if (nodes.empty()) return t;
    const Node& n = nodes[static_cast<std::size_t>(ClampSegment(segment))];
    float u = 1 - t;
    return t * t * t + u * u * t * n.t_smooth0 + u * t * t * n.t_smooth1;
}

// Result is in world space. An empty spline answers with its object's position, a single node with
// that node.
Vector3 QuibixBezierSpline::GetPosition(int segment, float t) const {
    if (nodes.empty()) return sceneObject().position();
    if (nodes.size() == 1) return sceneObject().TransformPoint(nodes[0].position);
    std::size_t s = static_cast<std::size_t>(ClampSegment(segment));
    return sceneObject().TransformPoint(QuibixBezier::Compute(nodes[s].position, nodes[s].ctrlPos, nodes[s + 1].position, t));
}

Vector3 QuibixBezierSpline::LocalDerivative(int segment, float t) const {
    if (nodes.size() < 2) return Vector3(0, 0, 0);
    std::size_t s = static_cast<std::size_t>(ClampSegment(segment));
    return QuibixBezier::Derivative(nodes[s].position, nodes[s].ctrlPos, nodes[s + 1].position, t);
}

Vector3 QuibixBezierSpline::GetDerivative(int segment, float t) const {
    return sceneObject().TransformDirection(LocalDerivative(segment, t));
}

Vector3 QuibixBezierSpline::GetTangent(int segment, float t) const {
    Vector3 d = GetDerivative(segment, t);
    return d.magnitude() < 0.00001f ? Vector3(0, 0, 0) : d.normalized();
}

Vector3 QuibixBezierSpline::GetBinormal(int segment) const {
    if (nodes.empty()) return Vector3(0, 0, 0);
    return sceneObject().TransformDirection(nodes[static_cast<std::size_t>(ClampSegment(segment))].binormal);
}

// Perpendicular to both the binormal and the direction of travel; zero on a straight segment,
// whose binormal is zero.
Vector3 QuibixBezierSpline::GetNormal(int segment, float t) const {
    if (nodes.empty()) return Vector3(0, 0, 0);
    Vector3 local = Vector3::Cross(nodes[static_cast<std::size_t>(ClampSegment(segment))].binormal, LocalDerivative(segment, t));
    return SafeNormalize(sceneObject().TransformDirection(local));
}

float QuibixBezierSpline::GetRollAngle(int segment, float t) const {
    if (nodes.size() < 2) return nodes.empty() ? 0 : nodes[0].roll;
    std::size_t s = static_cast<std::size_t>(ClampSegment(segment));
    float r0 = nodes[s].roll, r1 = nodes[s + 1].roll, k = nodes[s + 1].binormalDiff;
    // Brings the roll difference, including the turn between the binormals, into the range -pi to
    // pi so the roll takes the short way. From 0 to 3*pi/2 with k = 0, x is 5*pi/2, wraps to pi/2,
    // and the roll ends at -pi/2, the same orientation.
    float x = r1 + k + kPi - r0;
    x = x - std::floor(x / kTwoPi) * kTwoPi;
    x = std::clamp(x, 0.0f, kTwoPi);
    return r0 + (x - kPi) * t;
}

Quaternion QuibixBezierSpline::GetLocalRotation(int segment, float t, float rollAngle) const {
    Vector3 up = nodes.empty() ? Vector3(0, 0, 0) : nodes[static_cast<std::size_t>(ClampSegment(segment))].binormal;
    Quaternion look = Quaternion::LookRotation(LocalDerivative(segment, t), up);
    // Rotation about z by rollAngle in radians; on the right of the product it turns about the
    // look rotation's own z axis.
    Quaternion roll(0, 0, std::sin(rollAngle / 2), std::cos(rollAngle / 2));
    return look * roll;
}

Quaternion QuibixBezierSpline::GetRotation(int segment, float t, float rollAngle) const {
    return sceneObject().rotation() * GetLocalRotation(segment, t, rollAngle);
}

void QuibixBezierSpline::AddSegment(const Vector3& nodePos, const Vector3& ctrlPos) {
    if (nodes.empty()) nodes.push_back(Node{});
    // The control point belongs to the node where the new segment starts, the former last one. On
    // an empty spline that is a default node added first, so the first call yields two nodes and
    // one segment.
    nodes.back().ctrlPos = ctrlPos;
    Node node;
    node.position = nodePos;
    nodes.push_back(node);
    int s = GetSegmentCount() - 1;
    RefreshSegment(s);
    // Adds just the new length, so totalLength must be up to date before the call.
    totalLength += nodes[static_cast<std::size_t>(s)].length;
}

void QuibixBezierSpline::RemoveSegments(int segment, int count) {
    int size = static_cast<int>(nodes.size());
    int first = std::clamp(segment, 0, size);
    // A range past the end is cut short and a negative count removes nothing: with 5 nodes,
    // segment 3 and count 10 remove nodes 3 and 4.
    int last = std::clamp(first + std::max(count, 0), first, size);
    nodes.erase(nodes.begin() + first, nodes.begin() + last);
    // The nodes on either side of the gap now form a new segment, so cached values have to be
    // rebuilt.
    Refresh();
}

// ===================================================================== QuibixBezierSplineHandle

QuibixBezierSpline* QuibixBezierSplineHandle::GetSpline() const {
    platform::SceneObject* parent = sceneObject().parent();
    return parent ? parent->GetComponent<QuibixBezierSpline>() : nullptr;
}

// Integer division gives two neighbouring indices the same number: 4 and 5 both become
// SplineNode[2].
void QuibixBezierSplineHandle::RefreshName() { sceneObject().SetName("SplineNode[" + std::to_string(index / 2) + "]"); }

// ========================================================================= QuibixSplineFollower

void QuibixSplineFollower::OnCreate() {
    seg_i = 0;
    seg_t = 0;
    xf = &sceneObject();
    if (auto* s = spline.get()) xf->SetPosition(s->GetPosition(0, 0));
}

void QuibixSplineFollower::OnFrame() {
    QuibixBezierSpline* s = spline.get();
    if (!s || s->GetSegmentCount() <= 0) return;
    if (!xf) xf = &sceneObject();
    float dt = static_cast<float>(platform::Time::deltaTime());
    // seg_t is both start and output; that works because startT is passed by value and copied
    // before out_t is written. A negative speed moves backwards.
    seg_i = s->GetSegmentAtDistance(speed * dt, seg_t, wrap, seg_i, seg_t);
    // The smoothed value stays local: seg_t must remain a length fraction, since the next frame
    // continues from it.
    float t = s->GetSmoothT(seg_i, seg_t);
    xf->SetPosition(s->GetPosition(seg_i, t));
    xf->SetLocalRotation(s->GetLocalRotation(seg_i, t, s->GetRollAngle(seg_i, seg_t)));
}
