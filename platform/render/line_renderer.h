// LineRenderer: a polyline drawn as a strip with widths and colours along it.
// Depends on: render (renderer), math (curve, gradient).
#pragma once

#include <vector>

#include "platform/math/curve.h"
#include "platform/math/gradient.h"
#include "platform/render/renderer.h"

namespace platform {

class LineRenderer : public Renderer {
public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points are at the origin; extra points are dropped. Negative counts read 0.
    void SetPositionCount(int count);
    // An index outside [0, positionCount) is ignored (and reads the origin).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<Vector3>& positions() const { return positions_; }

    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    int numCornerVertices = 0;
    int numCapVertices = 0;

    // Width and colour at t in [0, 1] along the line (linear between start and end).
    float WidthAt(float t) const;
    Color ColorAt(float t) const;

    // Box of the points grown by the widest width; bounds() answers it as it stands when the
    // points are in world space, else transformed by the object.
    Bounds localBounds() const override;
    Bounds bounds() const override;

private:
    std::vector<Vector3> positions_;
};

}  // namespace platform
