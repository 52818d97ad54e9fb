// The packed ball scans answer as testing the balls one at a time would, bit
// for bit: the held-body checks before queries and steps rely on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/internal/ball_columns.h"

using eng::detail::BallColumns;
using eng::detail::SegmentTerms;

namespace {

// One ball as the plain reference tests see it; bits is what inBox compares with its mask.
struct Ball {
    float x, y, z, r;
    unsigned bits;
};

// The scale applies to this ball's radius and not to pr. Reach is inclusive, and a NaN makes the
// comparison false, so such a ball is not within. The order of the sums matters, since the packed
// scan must round the same way.
bool within(const Ball& b, const float p[3], float pr, float scale) {
    const float dx = p[0] - b.x, dy = p[1] - b.y, dz = p[2] - b.z;
    const float reach = scale * b.r + pr;
    return dx * dx + dy * dy + dz * dz <= reach * reach;
}

// Asks whether the ball is clear of the grown box and negates that. A NaN coordinate fails every
// comparison, so the ball is not clear and counts as in the box if its bits match, the opposite of
// the other two tests. With radii 1 and 2 and no room, the box grows by 3.0003.
bool inBox(const Ball& b, const float lo[3], const float hi[3], float radius, float room, unsigned mask) {
    const float g = (b.r + radius) * 1.0001f + room;
    const bool clear = b.x < lo[0] - g || b.x > hi[0] + g || b.y < lo[1] - g || b.y > hi[1] + g ||
                       b.z < lo[2] - g || b.z > hi[2] + g;
    return (b.bits & mask) != 0 && !clear;
}

// Finds the nearest point of the segment by clamping t to 0..1, then compares squared distances.
// An invLength2 of 0 forces t to 0, which leaves the start point alone. A NaN passes through the
// clamp and fails the final comparison.
bool meetsSegment(const Ball& b, const SegmentTerms& s, float radius) {
    const float dx = b.x - s.a[0], dy = b.y - s.a[1], dz = b.z - s.a[2];
    const float t = std::clamp((dx * s.ab[0] + dy * s.ab[1] + dz * s.ab[2]) * s.invLength2, 0.0f, 1.0f);
    const float ex = b.x - (s.a[0] + s.ab[0] * t), ey = b.y - (s.a[1] + s.ab[1] * t),
                ez = b.z - (s.a[2] + s.ab[2] * t);
    const float r = b.r + radius;
    return ex * ex + ey * ey + ez * ez <= r * r;
}

// The slots whose lanes are set, block by block.
template <class Test>
std::vector<size_t> slots(const BallColumns& c, Test&& test) {
    // Bit k of a block's answer stands for slot block * 4 + k, so lanes 0101 in block 1 give slots
    // 4 and 6. Slots come out in rising order, which lets the result be compared directly with a
    // list made by looping over the balls.
    std::vector<size_t> out;
    for (size_t block = 0; block < c.blocks(); ++block) {
        const unsigned lanes = test(block);
        EXPECT_EQ(lanes & ~0xFu, 0u);
        for (size_t k = 0; k < 4; ++k)
            if (lanes >> k & 1u) out.push_back(block * 4 + k);
    }
    return out;
}

TEST(BallColumns, PackedScansAgreeWithOneBallAtATime) {
    // The fixed seed repeats the same sequence each run, so the round and query printed on failure
    // can be found again.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-6, 6), rad(0, 2);
    for (int round = 0; round < 300; ++round) {
        std::vector<Ball> balls;
        BallColumns cols;
        const int n = static_cast<int>(rng() % 11);  // empty, partial and whole blocks
        for (int i = 0; i < n; ++i) {
            // Each ball gets one of four bits, while the masks below are any value from 0 to 15,
            // so some masks match nothing.
            Ball b{pos(rng), pos(rng), pos(rng), rad(rng), 1u << (rng() % 4)};
            if (rng() % 17 == 0) b.x = NAN;
            balls.push_back(b);
            cols.push(b.x, b.y, b.z, b.r, b.bits);
        }
        // Some balls leave as a list beside the columns would drop them.
        while (!balls.empty() && rng() % 3 == 0) {
            // The last ball moves into the gap in both containers. Slots are compared by index, so
            // the two must keep the same order.
            const size_t i = rng() % balls.size();
            balls[i] = balls.back();
            balls.pop_back();
            cols.removeSwap(i);
        }
        ASSERT_EQ(cols.size(), balls.size());
        for (int q = 0; q < 20; ++q) {
            const float p[3] = {pos(rng), pos(rng), pos(rng)};
            const float grow = rad(rng);
            // Up to three balls to come within reach of.
            BallColumns others;
            std::vector<Ball> near;
            // Between none and three; with none, no ball may be reported.
            for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
                near.push_back({pos(rng), pos(rng), pos(rng), rad(rng), 0});
                others.push(near.back().x, near.back().y, near.back().z, near.back().r);
            }
            std::vector<size_t> reached;
            for (size_t i = 0; i < balls.size(); ++i)
                for (const Ball& o : near)
                    if (const float c[3] = {o.x, o.y, o.z}; within(balls[i], c, o.r, 2)) {
                        // A ball is listed once however many others it reaches, as its lane is a
                        // single bit.
                        reached.push_back(i);
                        break;
                    }
            ASSERT_EQ(slots(cols, [&](size_t b) { return cols.withinAny(b, others, 2); }), reached)
                << round << " " << q;

            float lo[3], hi[3];
            // The segment starts at p; its direction and inverse squared length are filled in
            // below from the same end point that gives the box its corners.
            SegmentTerms seg{{p[0], p[1], p[2]}, {}, 0};
            for (int a = 0; a < 3; ++a) {
                const float e = pos(rng);
                lo[a] = std::min(p[a], e);
                hi[a] = std::max(p[a], e);
                seg.ab[a] = e - p[a];
            }
            const float l2 = seg.ab[0] * seg.ab[0] + seg.ab[1] * seg.ab[1] + seg.ab[2] * seg.ab[2];
            // Queries 0, 7 and 14 of each round get a zero, which makes the segment act as its
            // start point although ab is not zero.
            seg.invLength2 = q % 7 == 0 ? 0.0f : 1.0f / l2;  // now and then a point
            const unsigned mask = static_cast<unsigned>(rng() % 16);
            std::vector<size_t> boxed, met;
            for (size_t i = 0; i < balls.size(); ++i) {
                if (inBox(balls[i], lo, hi, grow, 1e-4f, mask)) boxed.push_back(i);
                if (meetsSegment(balls[i], seg, grow)) met.push_back(i);
            }
            ASSERT_EQ(slots(cols, [&](size_t b) { return cols.inBox(b, lo, hi, grow, 1e-4f, mask); }), boxed)
                << round << " " << q;
            ASSERT_EQ(slots(cols, [&](size_t b) { return cols.meetsSegment(b, seg, grow); }), met)
                << round << " " << q;
        }
    }
}

// Balls whose radius puts them within a unit in the last place of the point
// or segment: any other order of the sums or products parts from the one-ball test.
TEST(BallColumns, BallsOnTheEdgeAgreeWithTheOneBallTest) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-50, 50), rad(0, 1);
    // These counters hide the function of the same name, which is why the call below is written
    // ::within.
    int within = 0, met = 0;
    for (int round = 0; round < 20000; ++round) {
        Ball b{pos(rng), pos(rng), pos(rng), 0, 1};
        const float p[3] = {pos(rng), pos(rng), pos(rng)}, e[3] = {pos(rng), pos(rng), pos(rng)};
        const float grow = rad(rng);
        const SegmentTerms seg{{p[0], p[1], p[2]},
                               {e[0] - p[0], e[1] - p[1], e[2] - p[2]},
                               1.0f / ((e[0] - p[0]) * (e[0] - p[0]) + (e[1] - p[1]) * (e[1] - p[1]) +
                                       (e[2] - p[2]) * (e[2] - p[2]))};
        const float dx = b.x - p[0], dy = b.y - p[1], dz = b.z - p[2];
        // Solves 2 * r + grow = distance for r: at distance 5 with grow 1 the radius is 2, and the
        // ball just touches the point.
        const float toPoint = (std::sqrt(dx * dx + dy * dy + dz * dz) - grow) / 2;
        float toSegment = 0;
        {
            const float t =
                std::clamp((dx * seg.ab[0] + dy * seg.ab[1] + dz * seg.ab[2]) * seg.invLength2, 0.0f, 1.0f);
            const float ex = b.x - (p[0] + seg.ab[0] * t), ey = b.y - (p[1] + seg.ab[1] * t),
                        ez = b.z - (p[2] + seg.ab[2] * t);
            // The segment test does not scale the radius, so here r is simply the distance less
            // grow.
            toSegment = std::sqrt(ex * ex + ey * ey + ez * ez) - grow;
        }
        // Steps the radius from two representable floats below the computed edge to two above it;
        // step 0 leaves it as computed.
        for (int step = -2; step <= 2; ++step) {
            BallColumns cols;
            Ball near = b;
            near.r = toPoint;
            for (int k = 0; k < std::abs(step); ++k) near.r = std::nextafter(near.r, step < 0 ? -1e9f : 1e9f);
            cols.push(near.x, near.y, near.z, near.r, 1);
            // The reference answer is taken from the same nudged ball that was pushed. With one
            // ball in the columns it sits in lane 0, so the packed answer must be exactly 1 or 0.
            const bool w = ::within(near, p, grow, 2);
            within += w;
            BallColumns point;
            point.push(p[0], p[1], p[2], grow);
            ASSERT_EQ(cols.withinAny(0, point, 2), w ? 1u : 0u) << round << " " << step;

            near.r = toSegment;
            for (int k = 0; k < std::abs(step); ++k) near.r = std::nextafter(near.r, step < 0 ? -1e9f : 1e9f);
            // Replaces the ball in slot 0, so the segment check runs on its own edge radius and
            // not on the one for the point.
            cols.set(0, near.x, near.y, near.z, near.r);
            const bool m = meetsSegment(near, seg, grow);
            met += m;
            ASSERT_EQ(cols.meetsSegment(0, seg, grow), m ? 1u : 0u) << round << " " << step;
        }
    }
    // Both answers came up, many times over.
    EXPECT_GT(within, 20000);
    // There are 20000 rounds of 5 steps, so 100000 answers of each kind. The bounds ask for
    // between a fifth and four fifths of them to be yes; a one-sided result would mean the radii
    // were not at the edge.
    EXPECT_LT(within, 80000);
    EXPECT_GT(met, 20000);
    EXPECT_LT(met, 80000);
}

TEST(BallColumns, EdgesCountAsTheOneBallTestCountsThem) {
    BallColumns cols;
    // A ball of radius 1 at x = 3, so each answer below can be worked out by hand against the
    // origin.
    cols.push(3, 0, 0, 1, 1);
    auto at = [](float x, float r) {
        BallColumns one;
        one.push(x, 0, 0, r);
        return one;
    };
    // The reach is 1 * 1 + 2 = 3, equal to the distance, and equality counts. With 1.99 it falls
    // short, and with scale 2 a radius of 1 is enough again.
    EXPECT_EQ(cols.withinAny(0, at(0, 2), 1), 1u) << "exactly at reach";
    EXPECT_EQ(cols.withinAny(0, at(0, 1.99f), 1), 0u);
    EXPECT_EQ(cols.withinAny(0, at(0, 1), 2), 1u) << "at twice its radius";
    EXPECT_EQ(cols.withinAny(0, at(NAN, 2), 1), 0u);
    EXPECT_EQ(cols.withinAny(0, BallColumns(), 1), 0u) << "nothing to reach";
    // The segment is 4 long, so its inverse squared length is 1/16. Its point nearest the ball is
    // the start, 3 away, which radii of 1 and 2 just cover.
    const SegmentTerms along{{0, 0, 0}, {0, 4, 0}, 1.0f / 16}, nan{{0, 0, 0}, {0, 4, 0}, NAN};
    EXPECT_EQ(cols.meetsSegment(0, along, 2), 1u) << "exactly at reach of its end";
    EXPECT_EQ(cols.meetsSegment(0, along, 1.99f), 0u);
    EXPECT_EQ(cols.meetsSegment(0, nan, 100), 0u) << "a NaN meets nothing";
    // Room past the last ball is no ball, though what lay there would be met.
    cols.push(0, 0, 0, 0, 1);
    // The removed ball lay at the origin in slot 1, where all three scans below would meet it. The
    // remaining ball is too far away for them, so any set bit would come from the emptied lane.
    cols.removeSwap(1);
    EXPECT_EQ(cols.withinAny(0, at(0, 0.5f), 1), 0u);
    EXPECT_EQ(cols.meetsSegment(0, along, 0.5f), 0u);
    const float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    EXPECT_EQ(cols.inBox(0, lo, hi, 0, 0, ~0u), 0u);
    // The box is a single point at the origin. Growing it by (1 + 2) * 1.0001 passes x = 3, while
    // the growth of 1.0001 above does not.
    EXPECT_EQ(cols.inBox(0, lo, hi, 2, 0, 1), 1u);
    EXPECT_EQ(cols.inBox(0, lo, hi, 2, 0, 2), 0u) << "off the mask";
    cols.clear();
    EXPECT_EQ(cols.blocks(), 0u);
}

}  // namespace
