// Matrix4x4: construction, products, inverse and the camera projections.
#include "platform/math/matrix.h"

#include <cmath>
#include <utility>

namespace platform {

// Builds and applies 4x4 matrices indexed as (row, column) that act on column vectors, so
// translation sits in column 3 and in a * b the right-hand matrix acts first. TRS writes the
// rotated, scaled axes into columns 0 to 2, and rotation and lossyScale read them back from there.
// The projections map a view volume to -1..1 on each axis; a perspective result needs the divide
// by w that MultiplyPoint performs and MultiplyPoint3x4 leaves out.
Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 r = identity();
    r(0, 3) = v.x;
    r(1, 3) = v.y;
    r(2, 3) = v.z;
    return r;
}

// The columns of a rotation matrix are the images of the three unit axes, so rotating those axes
// yields the matrix directly.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    Vector3 c0 = q * Vector3::right();
    Vector3 c1 = q * Vector3::up();
    Vector3 c2 = q * Vector3::forward();
    return {Vector4(c0, 0), Vector4(c1, 0), Vector4(c2, 0), {0, 0, 0, 1}};
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 r = identity();
    r(0, 0) = v.x;
    r(1, 1) = v.y;
    r(2, 2) = v.z;
    return r;
}

// Equals Translate * Rotate * Scale without the two products: a point is scaled, then rotated,
// then moved. With no rotation, scale 2 and position (5, 0, 0), the point (1, 0, 0) lands at (7,
// 0, 0).
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Vector3 c0 = rotation * Vector3::right() * scale.x;
    Vector3 c1 = rotation * Vector3::up() * scale.y;
    Vector3 c2 = rotation * Vector3::forward() * scale.z;
    return {Vector4(c0, 0), Vector4(c1, 0), Vector4(c2, 0), Vector4(position, 1)};
}

// fov is the full vertical angle in degrees. The view looks along -z: with zNear 1 and zFar 3, z =
// -1 maps to depth -1 and z = -3 to depth 1 after the divide. A zero aspect or equal planes would
// divide by zero.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    Matrix4x4 r;
    float f = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    float depth = zNear - zFar;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (zFar + zNear) / depth;
    r(2, 3) = 2.0f * zFar * zNear / depth;
    // Puts -z into w, which makes distant points shrink once x and y are divided by it.
    r(3, 2) = -1.0f;
    return r;
}

// Scales and shifts each axis on its own; left 0 and right 10 give x * 0.2 - 1. w stays 1, so no
// divide is needed, but opposite planes must differ.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r = identity();
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// Yields the transform of an object standing at `from` and facing `to`, which takes local points
// to the outer space; a view matrix goes the other way.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

// Column 0 is not consulted, so a mirrored x axis does not show in the result.
Quaternion Matrix4x4::rotation() const {
    return Quaternion::LookRotation(Vector3(GetColumn(2)), Vector3(GetColumn(1)));
}

// Lengths carry no sign: a scale of (-2, 1, 1) reads back as (2, 1, 1).
Vector3 Matrix4x4::lossyScale() const {
    return {Vector3(GetColumn(0)).magnitude(), Vector3(GetColumn(1)).magnitude(),
            Vector3(GetColumn(2)).magnitude()};
}

// Expands by 2x2 minors: s0 to s5 come from the top two rows, c0 to c5 from the bottom two, and
// each is paired with its complement. For a diagonal of 2, 3, 4, 1 only s0 * c5 = 6 * 4 remains.
float Matrix4x4::determinant() const {
    const Matrix4x4& a = *this;
    float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

Matrix4x4 Matrix4x4::inverse() const {
    // Gauss-Jordan elimination with partial pivoting, in double for accuracy.
    double a[4][8];
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            a[row][col] = (*this)(row, col);
            // The right half starts as the identity and receives the same row operations as the
            // left, so it ends up as the inverse.
            a[row][col + 4] = row == col ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        }
        // A singular matrix, such as a scale with a zero axis, yields the zero matrix. The negated
        // test also catches a NaN pivot.
        if (!(std::fabs(a[pivot][col]) > 1e-30)) return zero();
        if (pivot != col) {
            for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[col][k]);
        }
        double scale = 1.0 / a[col][col];
        for (int k = 0; k < 8; ++k) a[col][k] *= scale;
        // Clears the column above and below the pivot, so no back-substitution is needed.
        for (int row = 0; row < 4; ++row) {
            if (row == col || a[row][col] == 0) continue;
            // Copied first because the loop overwrites a[row][col] while later columns still need
            // its value.
            double factor = a[row][col];
            for (int k = 0; k < 8; ++k) a[row][k] -= factor * a[col][k];
        }
    }
    Matrix4x4 out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) out(row, col) = static_cast<float>(a[row][col + 4]);
    }
    return out;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) out(row, col) = (*this)(col, row);
    }
    return out;
}

bool Matrix4x4::isIdentity() const { return *this == identity(); }

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const Matrix4x4& a = *this;
    float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
    float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
    float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
    float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    // When w is 0 the result is the zero vector instead of infinities.
    float k = w != 0 ? 1.0f / w : 0.0f;
    return {x * k, y * k, z * k};
}

// Ignores the bottom row, so it matches MultiplyPoint only where that row is (0, 0, 0, 1), as in a
// TRS matrix.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaves out column 3, so directions are rotated and scaled but not moved.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            out(row, col) = a(row, 0) * b(0, col) + a(row, 1) * b(1, col) + a(row, 2) * b(2, col) +
                            a(row, 3) * b(3, col);
        }
    }
    return out;
}

// Keeps w undivided, so any perspective divide is left to the caller.
Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

// Any tolerance comes from the Vector4 comparison of each column, and isIdentity inherits it.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.GetColumn(i) != b.GetColumn(i)) return false;
    }
    return true;
}

}  // namespace platform
