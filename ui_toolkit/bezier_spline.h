// Quadratic Bezier paths: QuibixBezier (curve functions), QuibixBezierSpline (segments through
// nodes, each with one control point, keeping per segment its arc length, plane normal and twist
// so that a follower moves at an even speed and rolls smoothly), QuibixBezierSplineHandle (an
// editing marker for one node) and QuibixSplineFollower (moves its object along a spline).
// Positions are stored in the spline object's local space; queries answer world space unless
// they say otherwise. Angles are radians.
// Depends on: core (scene object, time), math.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

struct QuibixBezier {
    static float Compute(float p0, float p1, float p2, float t);
    static platform::Vector2 Compute(const platform::Vector2& p0, const platform::Vector2& p1, const platform::Vector2& p2, float t);
    static platform::Vector3 Compute(const platform::Vector3& p0, const platform::Vector3& p1, const platform::Vector3& p2, float t);
    static float Derivative(float p0, float p1, float p2, float t);
    static platform::Vector2 Derivative(const platform::Vector2& p0, const platform::Vector2& p1, const platform::Vector2& p2, float t);
    static platform::Vector3 Derivative(const platform::Vector3& p0, const platform::Vector3& p1, const platform::Vector3& p2, float t);
    // From the differences P1 - P0 and P2 - P1.
    static platform::Vector3 DerivativePre(const platform::Vector3& d01, const platform::Vector3& d12, float t);
    // Closed-form arc length over t in [0, 1]; not a number or infinite for degenerate segments.
    static float Length(float p0, float p1, float p2);
    static float Length(const platform::Vector2& p0, const platform::Vector2& p1, const platform::Vector2& p2);
    static float Length(const platform::Vector3& p0, const platform::Vector3& p1, const platform::Vector3& p2);
    // (P1 - P0) x (P2 - P0), not normalised.
    static platform::Vector3 Binormal(const platform::Vector3& p0, const platform::Vector3& p1, const platform::Vector3& p2);
};

class QuibixBezierSpline : public platform::Component {
public:
    class Node {
    public:
        platform::Vector3 position;
        platform::Vector3 ctrlPos;
        float roll = 0;
        platform::Vector3 binormal;
        float length = 0;
        float binormalDiff = 0;
        float t_smooth0 = 0;
        float t_smooth1 = 0;
    };

    std::vector<Node> nodes;
    float totalLength = 0;

    virtual void OnBeforeStore() {}
    virtual void OnAfterLoad();

    void Refresh();
    void RefreshSegment(int segment);
    int GetSegmentCount() const { return static_cast<int>(nodes.size()) - 1; }
    std::vector<Node>& GetNodes() { return nodes; }
    float GetLength() const { return totalLength; }
    // The segment `distance` along the path from (startSegment, startT); out_t is a fraction of
    // that segment's length.
    int GetSegmentAtDistance(float distance, float& out_t, bool wrap, std::int32_t startSegment, float startT) const;
    float GetSmoothT(int segment, float t) const;
    platform::Vector3 GetPosition(int segment, float t) const;
    platform::Vector3 GetDerivative(int segment, float t) const;
    platform::Vector3 GetTangent(int segment, float t) const;
    platform::Vector3 GetBinormal(int segment) const;
    platform::Vector3 GetNormal(int segment, float t) const;
    float GetRollAngle(int segment, float t) const;
    platform::Quaternion GetLocalRotation(int segment, float t, float rollAngle) const;
    platform::Quaternion GetRotation(int segment, float t, float rollAngle) const;
    // On an empty spline the first node is made at the origin with ctrlPos as its control point.
    void AddSegment(const platform::Vector3& nodePos, const platform::Vector3& ctrlPos);
    void RemoveSegments(int segment, int count);

private:
    // Segment indices are clamped into the node list (a caller's bad index never reads outside it).
    int ClampSegment(int segment) const;
    platform::Vector3 LocalDerivative(int segment, float t) const;
};

class QuibixBezierSplineHandle : public platform::Component {
public:
    std::int32_t index = -1;
    QuibixBezierSpline* GetSpline() const;
    void RefreshName();
};

class QuibixSplineFollower : public platform::Component {
public:
    platform::Ref<QuibixBezierSpline> spline;
    float speed = 0;
    bool wrap = true;
    std::int32_t seg_i = 0;
    float seg_t = 0;
    platform::SceneObject* xf = nullptr;

    void OnCreate() override;
    void OnFrame() override;
};
