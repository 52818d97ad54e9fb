/*
 * Defines the small value types for geometry and colour, with short operations inline and longer
 * ones only declared. Vectors carry positions and directions, Quaternion carries a rotation, and
 * Matrix4 joins translation, rotation and scale, or holds a projection. Products of rotations or
 * matrices read right to left: in a * b, b acts first. Default construction gives zero vectors,
 * the identity rotation and matrix, and opaque white. Blends clamp t to 0..1 unless their name
 * says unclamped.
 */
#pragma once
// Vectors, quaternions, matrices and colour in the game's conventions:
// y up, left-handed, z forward, angles in degrees, Euler angles applied
// Z, then X, then Y, and read back in [0, 360).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

namespace mathf {
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-6f;
// NaN fails both tests and comes back as NaN.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends give 0 instead of a division by zero. a may be the larger: 2.5 between 10 and 0 gives
// 0.75.
inline float inverseLerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }
// Wraps an angle into [0, 360).
float wrapAngle360(float deg);
// Shortest signed difference b - a in (-180, 180].
float deltaAngle(float a, float b);
float lerpAngle(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
// velocity carries state from one call to the next: the caller keeps one variable per smoothed
// value and passes it back unchanged.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
// The tolerance grows with size but has a floor of 0.000008: at 1000 it is 0.001, and up to a size
// of 8 the floor decides.
inline bool approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}
}  // namespace mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root where only an order matters: a distance under 5 is a squared one under
    // 25.
    float sqrMagnitude() const { return x * x + y * y; }
    // A zero (or almost zero) vector stays zero instead of becoming NaN.
    Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 lerp(Vector2 a, Vector2 b, float t) {
        t = mathf::clamp01(t);
        return a + (b - a) * t;
    }
    // Unsigned angle in degrees between two vectors.
    static float angle(Vector2 a, Vector2 b);
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vector2 converts by itself where a Vector3 is expected; the way back
    // needs xy().
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vector3&) const = default;
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        // A length of 0.00001 or less gives the zero vector, which lookRotation tests for to catch
        // a missing direction.
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    Vector2 xy() const { return {x, y}; }
    static float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Swapping the arguments flips the sign: right cross up is forward, up cross right is back.
    static Vector3 cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 lerp(const Vector3& a, const Vector3& b, float t) { return lerpUnclamped(a, b, mathf::clamp01(t)); }
    static Vector3 lerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDelta);
    static Vector3 project(const Vector3& v, const Vector3& normal);
    static Vector3 projectOnPlane(const Vector3& v, const Vector3& normal);
    static Vector3 reflect(const Vector3& dir, const Vector3& normal);
    // Unsigned angle in degrees between two vectors.
    static float angle(const Vector3& a, const Vector3& b);
    // axis only decides the sign; the size is the plain angle between the two, so the result lies
    // in [-180, 180].
    static float signedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    // Works per component, so the result may be neither input: (1, 5, 0) and (2, 3, 0) give (1, 3,
    // 0).
    static Vector3 min(const Vector3& a, const Vector3& b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vector3 max(const Vector3& a, const Vector3& b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
};
inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

// Homogeneous form for Matrix4: w is 1 for a point, which translation moves, and 0 for a
// direction, which it does not.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// A rotation about a unit axis: x, y and z hold the axis times the sine of the half angle, and w
// holds its cosine. Turning a vector is right only at unit length, which long chains of products
// can lose through rounding.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Inline: every transform and physics pose turns vectors through these.
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        const Vector3 q{x, y, z};
        // Turning forward by 90 degrees about y: q x v is (0.707, 0, 0) and t is (1.414, 0, 0).
        // Then t * w adds (1, 0, 0) and q x t adds (0, 0, -1), which leaves right.
        const Vector3 t = Vector3::cross(q, v) * 2.0f;
        return v + t * w + Vector3::cross(q, t);
    }
    // Compares numbers, not rotations: q and -q differ here although they turn alike, while angle
    // gives 0 for them.
    bool operator==(const Quaternion&) const = default;
    Quaternion normalized() const {
        const float m = std::sqrt(x * x + y * y + z * z + w * w);
        if (m < 1e-12f) return identity();
        return {x / m, y / m, z / m, w / m};
    }
    // Flipping the axis gives the opposite turn. The result has unit length, so it undoes only the
    // rotation: (0, 0, 0, 2) gives (0, 0, 0, 1).
    Quaternion inverse() const { return Quaternion{-x, -y, -z, w}.normalized(); }
    // Euler angles in degrees, each in [0, 360), for the Z-X-Y order.
    Vector3 eulerAngles() const;
    static Quaternion euler(float xDeg, float yDeg, float zDeg);
    static Quaternion euler(const Vector3& e) { return euler(e.x, e.y, e.z); }
    static Quaternion angleAxis(float deg, const Vector3& axis);
    // Rotation whose forward (z) is `forward` and whose up is as close to `up` as possible.
    static Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    static Quaternion fromToRotation(const Vector3& from, const Vector3& to);
    static float dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float angle(const Quaternion& a, const Quaternion& b);
    // slerp turns at an even rate; lerp costs less but moves faster in the middle. Both take the
    // shorter way round.
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDeg);
};

// 4x4 matrix, column-major (m[col][row]), for column vectors.
struct Matrix4 {
    // Starting as the identity matters: ortho writes only six elements, and inverse returns the
    // untouched matrix when there is no inverse.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix4 identity() { return {}; }
    static Matrix4 trs(const Vector3& t, const Quaternion& r, const Vector3& s);
    // fovYDeg is the full vertical angle and aspect is width over height. zNear and zFar must
    // differ, since their difference is a divisor.
    static Matrix4 perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4 operator*(const Matrix4& o) const;
    // For positions; directions go through multiplyVector, which leaves translation out.
    Vector3 multiplyPoint(const Vector3& p) const;
    Vector3 multiplyVector(const Vector3& v) const;
    Vector4 multiply(const Vector4& v) const;
    Matrix4 inverse() const;
    // Sixteen floats, column after column, with the translation at 12, 13 and 14. The pointer
    // lasts only as long as the matrix.
    const float* data() const { return &m[0][0]; }
};

// Channels are not clamped, so sums and scaling can leave 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    // Alpha is scaled too; withAlpha can put it back.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    static Color lerp(const Color& a, const Color& b, float t) {
        t = mathf::clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // From 0xRRGGBB (alpha 1).
    static constexpr Color hex(uint32_t rgb) {
        // 0xff8000 gives red 1, green 128 / 255 or about 0.502, and blue 0; bits above the lower
        // 24 are ignored.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// x and y are the corner with the lowest values. All four edges count as inside, so rectangles
// that touch share the points between them, and a negative width or height contains nothing.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

struct Bounds {
    Vector3 center;
    // Half the size on each axis: a box 2 wide has 1 here.
    Vector3 extents;
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool contains(const Vector3& p) const;
    void encapsulate(const Vector3& p);
    bool operator==(const Bounds&) const = default;
};

}  // namespace eng
