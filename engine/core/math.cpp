/*
 * Carries out the angle, vector, quaternion, matrix and box arithmetic that is too long to inline.
 * Angles enter and leave in degrees, with radians used only around the trigonometry. Rotations
 * pass through two helpers: toMatrix expands a unit quaternion for eulerAngles and trs, and
 * fromBasis turns three axes back into a quaternion for lookRotation. Nothing is kept between
 * calls; the velocity of smoothDamp lives with the caller.
 */
#include "engine/core/math.h"

namespace eng {

namespace mathf {
float wrapAngle360(float deg) {
    // fmod keeps the sign of its input: -90 stays -90 and then becomes 270.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod of a tiny negative can round up to 360
    return r;
}
float deltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    // From 350 to 10, d is -340 and becomes 20; exactly -180 becomes 180.
    if (d <= -180.0f) d += 360.0f;
    return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) and stays at most 1 for x of 0 or more, so a long time step cannot
    // throw the value outwards.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True once the step has reached or passed the target; it then stops there, with no velocity
    // left to carry it on.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}
}  // namespace mathf

float Vector2::angle(Vector2 a, Vector2 b) {
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    return std::acos(mathf::clamp(dot(a, b) / d, -1.0f, 1.0f)) * mathf::kRad2Deg;
}

Vector3 Vector3::moveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
}
Vector3 Vector3::project(const Vector3& v, const Vector3& n) {
    float s = dot(n, n);
    // With no usable normal the projection is zero, so projectOnPlane returns v unchanged.
    if (s < 1e-12f) return {};
    return n * (dot(v, n) / s);
}
Vector3 Vector3::projectOnPlane(const Vector3& v, const Vector3& n) { return v - project(v, n); }
// n must be of unit length: with length 2 the term taken off would be four times too large.
Vector3 Vector3::reflect(const Vector3& dir, const Vector3& n) { return dir - n * (2.0f * dot(dir, n)); }
float Vector3::angle(const Vector3& a, const Vector3& b) {
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0;
    return std::acos(mathf::clamp(dot(a, b) / d, -1.0f, 1.0f)) * mathf::kRad2Deg;
}
float Vector3::signedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float a = angle(from, to);
    // The cross product shows which way the turn goes: from forward to right about up it points
    // up, giving +90, and the reverse order gives -90.
    float s = dot(axis, cross(from, to));
    return s < 0 ? -a : a;
}

namespace {
// A turn about an axis already of unit length.
Quaternion turnAbout(const Vector3& a, float deg) {
    // A quaternion stores the half angle, so a 90 degree turn holds the sine and cosine of 45.
    float h = deg * mathf::kDeg2Rad * 0.5f;
    // A turn by 0 (Euler angles about one axis) needs no sine: sin(±0) is ±0
    // and cos(±0) is 1, exactly.
    if (h == 0.0f) return {a.x * h, a.y * h, a.z * h, 1.0f};
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}
}  // namespace

Quaternion Quaternion::angleAxis(float deg, const Vector3& axis) { return turnAbout(axis.normalized(), deg); }

Quaternion Quaternion::euler(float xDeg, float yDeg, float zDeg) {
    // Applied Z first, then X, then Y: q = qY * qX * qZ.
    // The axes are of unit length already (normalizing them gives the same bits).
    Quaternion qx = turnAbout(Vector3::right(), xDeg);
    Quaternion qy = turnAbout(Vector3::up(), yDeg);
    Quaternion qz = turnAbout(Vector3::forward(), zDeg);
    return qy * qx * qz;
}

namespace {
// Rotation matrix rows of a unit quaternion.
void toMatrix(const Quaternion& q, float r[3][3]) {
    // These formulas hold only for unit length, so eulerAngles and trs normalize first.
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r[0][0] = 1 - 2 * (yy + zz); r[0][1] = 2 * (xy - wz);     r[0][2] = 2 * (xz + wy);
    r[1][0] = 2 * (xy + wz);     r[1][1] = 1 - 2 * (xx + zz); r[1][2] = 2 * (yz - wx);
    r[2][0] = 2 * (xz - wy);     r[2][1] = 2 * (yz + wx);     r[2][2] = 1 - 2 * (xx + yy);
}
Quaternion fromBasis(const Vector3& xa, const Vector3& ya, const Vector3& za) {
    // Columns are the rotated axes.
    float m00 = xa.x, m01 = ya.x, m02 = za.x;
    float m10 = xa.y, m11 = ya.y, m12 = za.y;
    float m20 = xa.z, m21 = ya.z, m22 = za.z;
    float tr = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times a component that is at least 0.5 in size, which keeps the
    // divisor away from zero. A half turn about y has trace -1 and lands in the m11 branch, where
    // s is 4 and y is 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    float r[3][3];
    toMatrix(normalized(), r);
    // This element is minus the sine of the x angle; rounding may push it past 1, where asin gives
    // NaN.
    float sx = mathf::clamp(-r[1][2], -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(r[0][2], r[2][2]);
        ez = std::atan2(r[1][0], r[1][1]);
    } else {
        // With x near 90 or -90, the y and z turns share an axis and only their combination can be
        // read. All of it goes to y: (90, 30, 10) comes back as about (90, 20, 0).
        ey = std::atan2(-r[2][0], r[0][0]);
        ez = 0;
    }
    return {mathf::wrapAngle360(ex * mathf::kRad2Deg), mathf::wrapAngle360(ey * mathf::kRad2Deg),
            mathf::wrapAngle360(ez * mathf::kRad2Deg)};
}

Quaternion Quaternion::lookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() < 1e-10f) return identity();
    // In this left-handed space up cross forward points right. Crossing f with r below then gives
    // an up square to both, already of unit length.
    Vector3 r = Vector3::cross(up, f);
    if (r.sqrMagnitude() < 1e-10f) {
        // Forward is parallel to up: pick any perpendicular right.
        r = Vector3::cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::forward(), f);
    }
    r = r.normalized();
    Vector3 u = Vector3::cross(f, r);
    return fromBasis(r, u, f);
}

Quaternion Quaternion::fromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::dot(a, b);
    if (d > 0.999999f) return identity();
    if (d < -0.999999f) {
        // Opposite vectors have no cross product to turn about, so any axis square to a will do;
        // the second try covers a lying along x.
        Vector3 axis = Vector3::cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::cross(a, b);
    // The cross product has length sin and w is 1 + cos of the angle, which normalizes to the
    // half-angle form: at 90 degrees both are 1 and become 0.707. A zero input gives identity.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float Quaternion::angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    // Angles below about 0.16 degrees count as 0, so rotateTowards then jumps to its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * mathf::kRad2Deg;
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = mathf::clamp01(t);
    Quaternion b = bIn;
    float d = dot(a, b);
    // Negating b keeps its rotation but makes the blend take the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Rotations this close would divide by a sine near zero below.
    if (d > 0.9995f) return lerp(a, b, t);
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quaternion Quaternion::lerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = mathf::clamp01(t);
    Quaternion b = bIn;
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

Quaternion Quaternion::rotateTowards(const Quaternion& from, const Quaternion& to, float maxDeg) {
    float a = angle(from, to);
    // The zero test guards the division when maxDeg is negative. A limit of 30 on a gap of 90 goes
    // a third of the way.
    if (a <= maxDeg || a == 0.0f) return to;
    return slerp(from, to, maxDeg / a);
}

Matrix4 Matrix4::trs(const Vector3& t, const Quaternion& q, const Vector3& s) {
    float r[3][3];
    toMatrix(q.normalized(), r);
    Matrix4 o;
    for (int c = 0; c < 3; ++c) {
        float sc = c == 0 ? s.x : (c == 1 ? s.y : s.z);
        // Scaling whole columns makes scale act first, then rotation, then the translation in
        // column 3.
        for (int row = 0; row < 3; ++row) o.m[c][row] = r[row][c] * sc;
        o.m[c][3] = 0;
    }
    o.m[3][0] = t.x;
    o.m[3][1] = t.y;
    o.m[3][2] = t.z;
    o.m[3][3] = 1;
    return o;
}

Matrix4 Matrix4::perspective(float fovYDeg, float aspect, float n, float f) {
    // Left-handed view space (camera looks down +z) into GL clip space.
    float t = 1.0f / std::tan(fovYDeg * mathf::kDeg2Rad * 0.5f);
    Matrix4 o;
    // A new Matrix4 is the identity, and its leftover 1 in m[3][3] would add to w.
    for (auto& c : o.m)
        for (float& v : c) v = 0;
    o.m[0][0] = t / aspect;
    o.m[1][1] = t;
    // After division by w, which holds view z, depth n lands on -1 and f on 1. With n = 1 and f =
    // 3 the terms are 2 and -3, so z = 3 gives 3 / 3.
    o.m[2][2] = (f + n) / (f - n);
    o.m[2][3] = 1.0f;
    o.m[3][2] = -2.0f * f * n / (f - n);
    return o;
}

Matrix4 Matrix4::ortho(float l, float r, float b, float t, float n, float f) {
    Matrix4 o;
    // Each range maps onto -1 to 1: with l = 0 and r = 800, x is scaled by 1/400 and moved by -1.
    // Elements not written keep their identity values, so w stays 1.
    o.m[0][0] = 2.0f / (r - l);
    o.m[1][1] = 2.0f / (t - b);
    o.m[2][2] = 2.0f / (f - n);
    o.m[3][0] = -(r + l) / (r - l);
    o.m[3][1] = -(t + b) / (t - b);
    o.m[3][2] = -(f + n) / (f - n);
    return o;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    // Each element is the same sum in the same order as ever, ((0 + a0 b0) +
    // a1 b1) + ..., written a column at a time so the four rows go together.
    Matrix4 out;
    for (int c = 0; c < 4; ++c) {
        const float b0 = o.m[c][0], b1 = o.m[c][1], b2 = o.m[c][2], b3 = o.m[c][3];
        for (int r = 0; r < 4; ++r)
            out.m[c][r] = (((0.0f + m[0][r] * b0) + m[1][r] * b1) + m[2][r] * b2) + m[3][r] * b3;
    }
    return out;
}

Vector4 Matrix4::multiply(const Vector4& v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
            m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Vector3 Matrix4::multiplyPoint(const Vector3& p) const {
    Vector4 r = multiply({p.x, p.y, p.z, 1});
    // A projection leaves w other than 1 and needs the division; a w of almost zero is left
    // undivided.
    if (std::fabs(r.w) > 1e-12f && r.w != 1.0f) return {r.x / r.w, r.y / r.w, r.z / r.w};
    return {r.x, r.y, r.z};
}

Vector3 Matrix4::multiplyVector(const Vector3& v) const {
    // w = 0 drops the translation column.
    Vector4 r = multiply({v.x, v.y, v.z, 0});
    return {r.x, r.y, r.z};
}

Matrix4 Matrix4::inverse() const {
    const float* a = data();
    float inv[16];
    // inv collects the cofactors, already transposed, so only the division by the determinant
    // remains. Indexes follow memory, column by column: a[12] is m[3][0].
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4 out;
    // A matrix that cannot be inverted gives the identity, with no other sign to the caller. The
    // test is absolute: a uniform scale of 1e-7 has determinant 1e-21 and falls under it.
    if (std::fabs(det) < 1e-20f) return out;
    det = 1.0f / det;
    float* o = &out.m[0][0];
    for (int i = 0; i < 16; ++i) o[i] = inv[i] * det;
    return out;
}

bool Bounds::contains(const Vector3& p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}
void Bounds::encapsulate(const Vector3& p) {
    // The present corners always count, so a default Bounds keeps the origin inside. With x from
    // -1 to 1, adding 3 gives centre 1 and extent 2.
    Vector3 lo = Vector3::min(min(), p), hi = Vector3::max(max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

}  // namespace eng
