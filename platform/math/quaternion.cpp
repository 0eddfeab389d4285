// Quaternion: Euler conversion in z-x-y order, look and from-to rotations, interpolation.
#include "platform/math/quaternion.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Builds, blends and decomposes rotations held as four floats, doing most of the trigonometry in
// double and narrowing at the end. Look rotations go through a basis matrix, or through the
// from-to path when the up hint is no use, and both finish in Normalize, which turns a degenerate
// result into identity. The blending methods first bring both inputs onto the same side, because q
// and -q are the same rotation. The clamped forms only limit t and delegate, and RotateTowards
// converts a step in degrees into such a t.
constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// Degrees wrapped into [0, 360); a value that rounds up to 360 as a float becomes 0.
float WrapDegrees(double degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 here and the next line lifts it to 330.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    wrapped += 0.0;  // -0 reads as 0
    float f = static_cast<float>(wrapped);
    return f >= 360.0f ? 0.0f : f;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    // A quaternion stores the sine and cosine of half the angle: 90 degrees about y alone gives y
    // = w = sin 45 = 0.7071.
    double hx = x * kDeg2Rad * 0.5, hy = y * kDeg2Rad * 0.5, hz = z * kDeg2Rad * 0.5;
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // qy * qx * qz, expanded.
    double qw = cy * cx * cz + sy * sx * sz;
    double qx = cy * sx * cz + sy * cx * sz;
    double qy = sy * cx * cz - cy * sx * sz;
    double qz = cy * cx * sz - sy * sx * cz;
    return {static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz), static_cast<float>(qw)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    // The squares are summed in double so that large or tiny float components neither overflow nor
    // vanish.
    double length = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (length < 1e-12) return identity();
    double half = angle * kDeg2Rad * 0.5;
    // Dividing by the length here normalises the axis within the same multiplication.
    double s = std::sin(half) / length;
    return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
            static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
    // Rotation matrix with columns r, u, f; m[row][col].
    double m00 = r.x, m01 = u.x, m02 = f.x;
    double m10 = r.y, m11 = u.y, m12 = f.y;
    double m20 = r.z, m21 = u.z, m22 = f.z;
    // The trace equals 4w² - 1 for a unit rotation. Each branch takes its root from a component
    // that is large enough, because the others are divided by it and a root near zero would
    // magnify rounding errors.
    double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    if (trace > 0) {
        // s is 4 * qw. For the identity matrix the trace is 3, so s = 4, qw = 1 and the
        // differences give 0.
        double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        // From here on w may be near zero, so the largest diagonal entry picks the component to
        // root. Here s is 4 * qx, and sums of mirrored entries give the other two axes.
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    return Normalize({static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz),
                      static_cast<float>(qw)});
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    // The order of the cross products matters: up × forward gives right, and forward × right then
    // gives an up square to both. Swapping either pair would mirror the basis, which no quaternion
    // can represent.
    Vector3 r = Vector3::Cross(upwards, f);
    // With up parallel to forward, or zero, there is no right vector to normalise, so roll is left
    // to the shortest turn from +z.
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized();
    Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0) return identity();
    float dot = Vector3::Dot(a, b);
    // Nearly opposite directions leave both the cross product and 1 + dot close to zero, so the
    // formula at the end would have no usable axis.
    if (dot < -0.999999f) {
        // Half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        // The first axis vanishes when `from` lies along x; up cannot be parallel to it as well.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // (a × b, 1 + a·b) points along the half-angle quaternion, so normalising replaces any
    // trigonometry. From +x to +y it is (0, 0, 1, 1), which becomes 90 degrees about z.
    return Normalize({c.x, c.y, c.z, 1.0f + dot});
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    float n = Dot(q, q);
    if (n <= 0) return identity();
    // The conjugate divided by the squared length is also the exact inverse of a quaternion that
    // is not unit length.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value makes q and -q count as the same rotation; the cap keeps rounding from
    // pushing acos out of its domain.
    float dot = std::min(std::fabs(Dot(a, b)), 1.0f);
    // acos is unreliable this close to 1, so differences below about 0.16 degrees report as 0.
    // RotateTowards relies on that exact zero.
    return dot > 1.0f - 1e-6f ? 0.0f : static_cast<float>(std::acos(dot) * 2.0 * kRad2Deg);
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    double dot = Dot(a, b);
    Quaternion e = b;
    if (dot < 0) {
        dot = -dot;
        // Negating b keeps its rotation but selects the shorter arc.
        e = {-b.x, -b.y, -b.z, -b.w};
    }
    double wa, wb;
    // sin(theta) approaches zero here and would end in 0/0 for equal inputs; over so short an arc
    // the linear weights are indistinguishable.
    if (dot > 0.9999995) {
        wa = 1.0 - t;
        wb = t;
    } else {
        double theta = std::acos(std::min(dot, 1.0));
        double s = std::sin(theta);
        // With theta = 60 degrees and t = 0.5 both weights are sin 30 / sin 60 = 0.577.
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Normalize({static_cast<float>(a.x * wa + e.x * wb), static_cast<float>(a.y * wa + e.y * wb),
                      static_cast<float>(a.z * wa + e.z * wb), static_cast<float>(a.w * wa + e.w * wb)});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Flipping b's weight has the same effect as negating b in SlerpUnclamped. Unlike there, the
    // turning speed varies with t.
    float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
    float s = 1.0f - t;
    float u = t * sign;
    return Normalize({a.x * s + b.x * u, a.y * s + b.y * u, a.z * s + b.z * u, a.w * s + b.w * u});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Returning `to` lands exactly on the target and avoids dividing by zero below.
    if (angle == 0) return to;
    // With 90 degrees left and a step of 30, t is 1/3; a step larger than the gap is capped at 1
    // and does not overshoot.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    float n = std::sqrt(Dot(q, q));
    // Also catches NaN and overflowed lengths, so callers get a usable rotation.
    if (n < 1e-12f || !std::isfinite(n)) return identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Vector3 Quaternion::eulerAngles() const {
    // Decompose R = Ry * Rx * Rz: R12 = -sin x; R10, R11 = cos x (sin z, cos z);
    // R02, R22 = cos x (sin y, cos y).
    double n = double(x) * x + double(y) * y + double(z) * z + double(w) * w;
    if (n <= 0) return Vector3::zero();
    // Dividing by the squared length lets a quaternion that is not unit length decompose
    // correctly.
    double s = 2.0 / n;
    double xx = x * x * s, yy = y * y * s, zz = z * z * s;
    double xy = x * y * s, xz = x * z * s, yz = y * z * s;
    double wx = w * x * s, wy = w * y * s, wz = w * z * s;
    double r00 = 1.0 - (yy + zz);
    double r02 = xz + wy;
    double r10 = xy + wz;
    double r11 = 1.0 - (xx + zz);
    double r12 = yz - wx;
    double r20 = xz - wy;
    double r22 = 1.0 - (xx + yy);

    double sinX = std::clamp(-r12, -1.0, 1.0);
    // Being a root, cosX is not negative, so x comes out within ±90 degrees before wrapping. atan2
    // also stays accurate near ±90, where asin loses precision.
    double cosX = std::sqrt(r10 * r10 + r11 * r11);
    double ax = std::atan2(sinX, cosX);
    double ay, az;
    if (cosX > 3e-4) {  // below this the float input cannot tell y from z
        ay = std::atan2(r02, r22);
        az = std::atan2(r10, r11);
    } else {
        // Looking straight up or down: only y ± z is defined; put it all in y.
        az = 0;
        // With z taken as 0 the first column is (cos y, 0, -sin y). Euler(90, 50, 20) therefore
        // reads back as (90, 30, 0), the same rotation.
        ay = std::atan2(-r20, r00);
    }
    return {WrapDegrees(ax * kRad2Deg), WrapDegrees(ay * kRad2Deg), WrapDegrees(az * kRad2Deg)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // half runs from 0 to pi, so the angle can reach 360 and s is not negative.
    double half = std::acos(std::clamp(double(q.w), -1.0, 1.0));
    double s = std::sin(half);
    angle = static_cast<float>(half * 2.0 * kRad2Deg);
    // Without a measurable turn the axis is undefined; a fixed unit axis avoids dividing by zero.
    if (s < 1e-6) {
        axis = Vector3::right();
        return;
    }
    axis = {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
}

}  // namespace platform
