/*
 * Provides plain value types with inline arithmetic; they hold no shared state, and their
 * operations return new values except for the compound assignments and Affine2D::Apply. Vector2
 * converts implicitly to Vector3, and Matrix3x4 builds on Vector3: TRS makes a transform,
 * operator* chains them, and Inverse undoes one. Two vertical directions coexist: Rect has y
 * growing upwards, while IntRect and Affine2D work in pixels with y down, so moving between them
 * needs a flip. The Lerp members of the vectors and Color accept t outside 0 to 1, whereas
 * math::Lerp clamps it.
 */
#pragma once
// Small value types shared by the scene, the renderer and the game: 2D/3D vectors, colours,
// rectangles, the pixel rectangle and the 2D affine map the compositor draws with.

#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison of both components, with no tolerance; math::Approximately compares single
    // floats with one.
    constexpr bool operator==(const Vector2&) const = default;

    // Component-wise product.
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // t is not clamped, so it can extrapolate: from (0, 0) to (10, 20) with t = 1.5 gives (15,
    // 30).
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing lengths as long as the other side is
    // squared too: test against 25 for a length of 5.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    // (3, 4) has length 5 and becomes (0.6, 0.8). A length of 1e-5 or less gives the zero vector
    // instead of dividing by almost nothing, so callers cannot count on a unit length.
    Vector2 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // A 2D point sits on the z = 0 plane.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}  // NOLINT: implicit on purpose

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }

    // Drops z without any perspective division.
    constexpr Vector2 ToVector2() const { return {x, y}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;

    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Like the 2D version, t is not clamped and may run past either end.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    // Same cut-off as Vector2: a vector no longer than 1e-5 comes back as zero, not as a unit
    // vector.
    Vector3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Linear colour with straight (not premultiplied) alpha, each channel in [0, 1].
struct Color {
    // A default colour is opaque white, the neutral value for operator*, so tinting with it
    // changes nothing.
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    // From 8-bit channels, as art descriptions give them.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        // 255 maps to 1.0 and 51 to 0.2. Inputs are not clamped, so values outside 0 to 255 leave
        // the channel range.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Alpha is interpolated separately from the colour channels, and t is not clamped.
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Channel-wise tint, alpha included: two colours with alpha 0.5 multiply to alpha 0.25.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
};

// Axis-aligned rectangle: (x, y) is the minimum corner, y grows upwards.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // border shared by two neighbours falls in just one. With a zero or negative size it contains
    // no point.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    // Strict comparisons mean that touching edges do not overlap: for x ranges 0 to 10 and 10 to
    // 15, the test 10 < 10 fails.
    constexpr bool Overlaps(const Rect& o) const {
        return o.XMax() > x && o.x < XMax() && o.YMax() > y && o.y < YMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Half-open pixel rectangle, top-left origin.
struct IntRect {
    // X1 and Y1 lie one past the last pixel, so the width is X1 - X0; the default is empty.
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    constexpr bool Empty() const { return X1 <= X0 || Y1 <= Y0; }
    // Takes the larger minimum and the smaller maximum without normalising. Disjoint inputs give
    // an inverted result: X ranges 0..4 and 6..8 produce X0 = 6, X1 = 4. Check Empty() before
    // using the size.
    constexpr IntRect Intersect(const IntRect& o) const {
        return {X0 > o.X0 ? X0 : o.X0, Y0 > o.Y0 ? Y0 : o.Y0, X1 < o.X1 ? X1 : o.X1, Y1 < o.Y1 ? Y1 : o.Y1};
    }
};

// x' = A*u + C*v + Tx, y' = B*u + D*v + Ty (frame pixels, y down).
struct Affine2D {
    // The defaults form the identity map, which Inverse() relies on for its singular result.
    float A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;
    // The inverse map; *ok is false (and the identity returned) when the map is singular.
    Affine2D Inverse(bool* ok) const {
        float det = A * D - B * C;
        Affine2D r;
        // The limit applies to the determinant, the product of the scales for an unrotated map:
        // scales of 1e-7 on both axes give 1e-14 and count as singular.
        if (std::fabs(det) < 1e-12f) {
            if (ok) *ok = false;
            return r;
        }
        if (ok) *ok = true;
        float id = 1.0f / det;
        r.A = D * id;
        r.B = -B * id;
        r.C = -C * id;
        r.D = A * id;
        // Undoing u -> L*u + T gives L^-1*x - L^-1*T, so the offset must use the already inverted
        // coefficients in r. With A = 2, D = 4, Tx = 10, Ty = 20 and B = C = 0, r.A is 0.5, r.D is
        // 0.25, and both offsets are -5.
        r.Tx = -(r.A * Tx + r.C * Ty);
        r.Ty = -(r.B * Tx + r.D * Ty);
        return r;
    }
    // u and v are copies, so x and y may be the same variables that were passed as input.
    void Apply(float u, float v, float& x, float& y) const {
        x = A * u + C * v + Tx;
        y = B * u + D * v + Ty;
    }
};

namespace math {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
// Expects lo <= hi. A NaN fails both comparisons and is returned unchanged.
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// t is limited to 0..1 here: Lerp(0, 10, 1.5) gives 10, while LerpUnclamped gives 15.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The tolerance is absolute, not relative. Near 1000 neighbouring floats are about 6e-5 apart, so
// the default eps accepts only equal values there; pass a larger one for large numbers.
inline bool Approximately(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }
}  // namespace math

// Affine 3D transform (3 rows of a 4x4 matrix whose last row is 0 0 0 1). Scene transforms
// compose these from position, euler rotation and scale.
struct Matrix3x4 {
    // Indexed as row, then column; columns 0 to 2 hold rotation and scale, column 3 the
    // translation.
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    static constexpr Matrix3x4 Identity() { return {}; }
    // Translation * RotationY * RotationX * RotationZ * Scale (z is applied first).
    static Matrix3x4 TRS(Vector3 t, Vector3 eulerDegrees, Vector3 s) {
        float cx = std::cos(eulerDegrees.x * math::kDeg2Rad), sx = std::sin(eulerDegrees.x * math::kDeg2Rad);
        float cy = std::cos(eulerDegrees.y * math::kDeg2Rad), sy = std::sin(eulerDegrees.y * math::kDeg2Rad);
        float cz = std::cos(eulerDegrees.z * math::kDeg2Rad), sz = std::sin(eulerDegrees.z * math::kDeg2Rad);
        // R = Ry * Rx * Rz
        float r00 = cy * cz + sy * sx * sz, r01 = -cy * sz + sy * sx * cz, r02 = sy * cx;
        // Check with z = 90 degrees alone: r10 is 1 and r00 is 0, so the x axis turns onto the y
        // axis.
        float r10 = cx * sz, r11 = cx * cz, r12 = -sx;
        float r20 = -sy * cz + cy * sx * sz, r21 = sy * sz + cy * sx * cz, r22 = cy * cx;
        Matrix3x4 r;
        // Scale multiplies whole columns because it acts on the input axes before the rotation;
        // multiplying rows would scale after it.
        r.m[0][0] = r00 * s.x;
        r.m[0][1] = r01 * s.y;
        r.m[0][2] = r02 * s.z;
        r.m[0][3] = t.x;
        r.m[1][0] = r10 * s.x;
        r.m[1][1] = r11 * s.y;
        r.m[1][2] = r12 * s.z;
        r.m[1][3] = t.y;
        r.m[2][0] = r20 * s.x;
        r.m[2][1] = r21 * s.y;
        r.m[2][2] = r22 * s.z;
        r.m[2][3] = t.z;
        return r;
    }
    // The right operand acts first: (a * b) applied to a point equals a applied to the result of
    // b, so a parent transform goes on the left.
    Matrix3x4 operator*(const Matrix3x4& o) const {
        Matrix3x4 r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) {
                float v = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
                // The unstored last row is 0 0 0 1, so only the translation column picks up this
                // matrix's own offset. Translations of 3 and 4 along x combine to 4 + 3 = 7.
                if (j == 3) v += m[i][3];
                r.m[i][j] = v;
            }
        }
        return r;
    }
    Vector3 MultiplyPoint(Vector3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    // For directions and offsets: translation is left out, but scale still applies, so the length
    // may change. With a pure translation of 5 along x, (1, 0, 0) stays as it is here, while
    // MultiplyPoint gives (6, 0, 0).
    Vector3 MultiplyVector(Vector3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
    Vector3 Translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    // The inverse; a singular matrix (a zero scale) gives the identity.
    Matrix3x4 Inverse() const {
        float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0],
              h = m[2][1], i = m[2][2];
        // Cofactors of the first row: they give the determinant by expansion and then serve as the
        // first column of the inverse.
        float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
        float det = a * A + b * B + c * C;
        // Unlike Affine2D::Inverse there is no flag, so a caller cannot tell this fallback from a
        // true identity. Very small scales fall under it too: 1e-5 on all three axes gives a
        // determinant of 1e-15.
        if (std::fabs(det) < 1e-12f) return {};
        float inv = 1.0f / det;
        Matrix3x4 r;
        // The remaining entries are the transposed cofactors divided by the determinant, hence the
        // swapped indices and alternating signs.
        r.m[0][0] = A * inv;
        r.m[0][1] = -(b * i - c * h) * inv;
        r.m[0][2] = (b * f - c * e) * inv;
        r.m[1][0] = B * inv;
        r.m[1][1] = (a * i - c * g) * inv;
        r.m[1][2] = -(a * f - c * d) * inv;
        r.m[2][0] = C * inv;
        r.m[2][1] = -(a * h - b * g) * inv;
        r.m[2][2] = (a * e - b * d) * inv;
        // Needs the 3x3 part of r finished first: the new offset is the old translation passed
        // through the inverse and negated. A scale of 2 with an x translation of 10 gives -5.
        Vector3 t = r.MultiplyVector(Translation());
        r.m[0][3] = -t.x;
        r.m[1][3] = -t.y;
        r.m[2][3] = -t.z;
        return r;
    }
};

}  // namespace engine
