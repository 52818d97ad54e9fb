/*
 * These tests pin down the conventions and edge cases of the vector, quaternion, angle and matrix
 * helpers. Most compare results within a tolerance through the two helpers below, one measuring
 * the distance between points and the other the angle between rotations. Two tests compare raw
 * float bits instead, because replays depend on exact results: the sign of a zero and the order of
 * a sum count there. A change that is only mathematically equivalent can therefore still fail.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/math.h"

using namespace eng;

namespace {
::testing::AssertionResult near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    // A NaN distance compares false here, so a result with a NaN in it fails instead of slipping
    // through.
    if (Vector3::distance(a, b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}
// Same rotation (q and -q are the same).
::testing::AssertionResult same(const Quaternion& a, const Quaternion& b, float degrees = 0.01f) {
    float angle = Quaternion::angle(a, b);
    // The angle is used because q and -q turn everything alike while their components all differ
    // in sign.
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << angle << " degrees apart";
}
}  // namespace

TEST(Math, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    const Case cases[] = {
        {{-90, 0, 0}, {270, 0, 0}},         {{0, -90, 0}, {0, 270, 0}}, {{0, 0, -30}, {0, 0, 330}},
        {{0, 450, 0}, {0, 90, 0}},          {{0, 360, 0}, {0, 0, 0}},   {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::euler(c.in).eulerAngles();
        EXPECT_TRUE(near(e, c.out, 2e-3f)) << c.in.x << " " << c.in.y << " " << c.in.z;
        // The tolerance above would let -0.0005 pass for 0, so the half-open range is checked on
        // its own.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
    }
}

TEST(Math, EulerRoundTripsThroughQuaternions) {
    // Pitch beyond +-90 reads back as another triple for the same rotation.
    for (float x : {-89.0f, -45.0f, 0.0f, 30.0f, 89.0f, 90.0f, 135.0f, 200.0f})
        for (float y : {0.0f, 45.0f, 179.0f, 270.0f, -60.0f})
            for (float z : {0.0f, 15.0f, -120.0f, 181.0f}) {
                // Rotations are compared, not triples: a pitch of 135 with no yaw or roll is the
                // same turn as (45, 180, 180).
                Quaternion q = Quaternion::euler(x, y, z);
                EXPECT_TRUE(same(Quaternion::euler(q.eulerAngles()), q)) << x << " " << y << " " << z;
            }
    // Inside the principal range the angles themselves come back.
    EXPECT_TRUE(near(Quaternion::euler(30, 60, 10).eulerAngles(), {30, 60, 10}, 2e-3f));
    // At a pitch of 90, yaw and roll turn about the same line, so only their combination is
    // defined. The expected answer puts it all in yaw and leaves roll at 0, with a looser
    // tolerance because the angles are badly conditioned there.
    EXPECT_TRUE(near(Quaternion::euler(90, 30, 0).eulerAngles(), {90, 30, 0}, 0.05f));
}

TEST(Math, AxesAndRotationOrder) {
    // Left-handed, y up, z forward.
    EXPECT_TRUE(near(Quaternion::euler(0, 90, 0) * Vector3::forward(), {1, 0, 0}));
    // A positive pitch tips forward downwards: y is -sin 30 and z is cos 30.
    EXPECT_TRUE(near(Quaternion::euler(30, 0, 0) * Vector3::forward(), {0, -0.5f, 0.8660254f}));
    EXPECT_TRUE(near(Quaternion::euler(0, 0, 90) * Vector3::right(), {0, 1, 0}));
    // Z first, then X, then Y.
    Quaternion zxy = Quaternion::angleAxis(40, Vector3::up()) * Quaternion::angleAxis(20, Vector3::right()) *
                     Quaternion::angleAxis(10, Vector3::forward());
    EXPECT_TRUE(same(Quaternion::euler(20, 40, 10), zxy));
    EXPECT_TRUE(
        near(Quaternion::euler(20, 40, 10).inverse() * (Quaternion::euler(20, 40, 10) * Vector3{1, 2, 3}),
             {1, 2, 3}));
}

TEST(Math, TurnsByZeroKeepTheSignsOfTheirZeros) {
    // Replays depend on the bits: a turn by +0 or -0 (an Euler angle left at
    // zero) gives the zeros the sine would, for axes of either sign.
    auto bits = [](const Quaternion& q) {
        // Comparing the bits is needed because == treats +0 and -0 as equal.
        return std::array<uint32_t, 4>{std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
                                       std::bit_cast<uint32_t>(q.z), std::bit_cast<uint32_t>(q.w)};
    };
    for (float deg : {0.0f, -0.0f})
        for (Vector3 axis : {Vector3::up(), Vector3::down(), Vector3{1, -2, 0.5f}}) {
            const Vector3 a = axis.normalized();
            const float h = deg * mathf::kDeg2Rad * 0.5f;
            // The reference takes the plain route through sine, which keeps the sign of a zero.
            // With deg = -0 the sine is -0, and an axis with y = -1 turns that into +0.
            const Quaternion bySine{a.x * std::sin(h), a.y * std::sin(h), a.z * std::sin(h), std::cos(h)};
            EXPECT_EQ(bits(Quaternion::angleAxis(deg, axis)), bits(bySine)) << deg << " " << axis.y;
        }
}

TEST(Math, LookRotationFacesItsTarget) {
    for (Vector3 dir : {Vector3{1, 0, 0}, Vector3{0, 0, -1}, Vector3{1, 1, 1}, Vector3{-3, 0.5f, 2},
                        Vector3{0, 1, 0}, Vector3{0, -1, 0}}) {
        Quaternion q = Quaternion::lookRotation(dir);
        EXPECT_TRUE(near(q * Vector3::forward(), dir.normalized())) << dir.x << " " << dir.y << " " << dir.z;
        // Straight up and straight down are left out because the direction is then parallel to the
        // up axis and "no roll" has no meaning.
        if (std::fabs(dir.normalized().y) < 0.99f) {
            EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f);  // no roll
            EXPECT_GT((q * Vector3::up()).y, 0.0f);
        }
    }
    // A zero vector has no direction to face, so the answer is the identity.
    EXPECT_TRUE(same(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity()));
    Quaternion r = Quaternion::euler(10, 250, 0);
    // Passing the rotated up axis as well fixes the roll, so the whole rotation can be recovered.
    EXPECT_TRUE(same(Quaternion::lookRotation(r * Vector3::forward(), r * Vector3::up()), r));
}

TEST(Math, SlerpAnglesAndHelpers) {
    Quaternion a = Quaternion::identity(), b = Quaternion::euler(0, 90, 0);
    EXPECT_TRUE(same(Quaternion::slerp(a, b, 0.5f), Quaternion::euler(0, 45, 0)));
    EXPECT_TRUE(same(Quaternion::slerp(a, b, 2.0f), b));  // clamped
    // The short way round even when the quaternions have opposite signs.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(same(Quaternion::slerp(a, negB, 0.5f), Quaternion::euler(0, 45, 0)));
    EXPECT_NEAR(Quaternion::angle(a, b), 90.0f, 1e-3f);
    EXPECT_TRUE(same(Quaternion::rotateTowards(a, b, 30), Quaternion::euler(0, 30, 0)));
    EXPECT_TRUE(near(Quaternion::fromToRotation({1, 0, 0}, {0, 0, 1}) * Vector3{1, 0, 0}, {0, 0, 1}));
    // Opposite vectors have a zero cross product and so give no axis. Any perpendicular one will
    // do, and only where the vector ends up is checked.
    EXPECT_TRUE(near(Quaternion::fromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3{1, 0, 0}, {-1, 0, 0}));

    EXPECT_FLOAT_EQ(mathf::wrapAngle360(-90), 270);
    EXPECT_FLOAT_EQ(mathf::wrapAngle360(720), 0);
    // Floats near 360 are about 3e-5 apart, so -1e-7 + 360 rounds to 360 itself, which the range
    // excludes.
    EXPECT_LT(mathf::wrapAngle360(-1e-7f), 360.0f);
    EXPECT_FLOAT_EQ(mathf::deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(mathf::deltaAngle(10, 350), -20);
    // Half a turn comes back as +180, not -180.
    EXPECT_FLOAT_EQ(mathf::deltaAngle(0, 180), 180);
    // The result is not wrapped: the short way from 350 to 10 is +20, and half of it gives 360,
    // not 0.
    EXPECT_FLOAT_EQ(mathf::lerpAngle(350, 10, 0.5f), 360);
    // Equal ends would divide by zero, and the result is 0 whatever the value.
    EXPECT_FLOAT_EQ(mathf::inverseLerp(2, 2, 5), 0);
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
    EXPECT_FLOAT_EQ(Vector3::angle({1, 0, 0}, {0, 1, 0}), 90);
    // The cross product of the two vectors is (0, -1, 0), against the given axis, hence the minus
    // sign.
    EXPECT_FLOAT_EQ(Vector3::signedAngle({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90);
}

// World matrices feed the physics and so every replay: a product must keep
// each element's sum in its order, ((0 + a0 b0) + a1 b1) + ..., to the bit.
TEST(Math, MatrixProductsKeepTheirSumsInOrder) {
    // A fixed start value and wrapping unsigned arithmetic give the same matrices on each run, so
    // a failure can be repeated.
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits less 2^23 fit a float exactly, and dividing by a power of two stays
        // exact. The values run from -8 to just under 8.
        return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 20);
    };
    for (int round = 0; round < 200; ++round) {
        Matrix4 a, b;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                // Each seventh round fills the bottom row of a with -0. Against positive factors
                // the products are all -0, and a sum that starts at the first product would end as
                // -0, while one that starts at +0 ends as +0.
                a.m[c][r] = round % 7 == 0 && r == 3 ? -0.0f : next();
                b.m[c][r] = next();
            }
        Matrix4 p = a * b;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float sum = 0;
                // The first index is the column, so this walks row r of a and column c of b.
                for (int k = 0; k < 4; ++k) sum += a.m[k][r] * b.m[c][k];
                EXPECT_EQ(std::bit_cast<uint32_t>(p.m[c][r]), std::bit_cast<uint32_t>(sum)) << c << "," << r;
            }
    }
}

TEST(Math, MatricesMatchTransformMath) {
    Vector3 t{1, 2, 3}, s{2, 3, 4};
    Quaternion r = Quaternion::euler(30, 45, 60);
    Matrix4 m = Matrix4::trs(t, r, s);
    Vector3 p{0.5f, -1, 2};
    // The order is scale, then rotate, then translate. Swapping the first two would give another
    // point, since the scale is not uniform.
    Vector3 expected = t + r * Vector3::scale(s, p);
    EXPECT_TRUE(near(m.multiplyPoint(p), expected));
    // A vector is a direction, so the translation is left out.
    EXPECT_TRUE(near(m.multiplyVector(p), r * Vector3::scale(s, p)));
    EXPECT_TRUE(near(m.inverse().multiplyPoint(expected), p));
    Matrix4 id = m * m.inverse();
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) EXPECT_NEAR(id.m[c][row], c == row ? 1.0f : 0.0f, 1e-5f);
    // A zero scale on x flattens space and makes the determinant 0, so there is no true inverse.
    Matrix4 singular = Matrix4::trs(t, r, {0, 1, 1});
    EXPECT_TRUE(near(singular.inverse().multiplyPoint(p), p));  // identity fallback, no NaN
}
