/*
 * Tests blocks of four balls against other balls, a box or a segment, and answers with one bit per
 * ball. The same three tests exist twice, with SSE2 intrinsics and as plain loops, and the build
 * picks one set. Both must keep the same order of arithmetic and the same handling of NaN, so a
 * change to one belongs in the other. The vector set reads whole blocks, which the padding of the
 * columns allows, and then masks off the unused lanes.
 */
#include "engine/physics/internal/ball_columns.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::detail {

// push() calls this when the columns are full, so their length stays a multiple of four: the fifth
// ball grows them from 4 to 8. Without that, a four-lane load of the last block would read past
// the end.
void BallColumns::pad() {
    const size_t padded = x_.size() + 4;
    x_.resize(padded);
    y_.resize(padded);
    z_.resize(padded);
    r_.resize(padded);
    bits_.resize(padded);
}

#if defined(__SSE2__)

namespace {
// The lanes of a block that hold balls.
unsigned occupied(size_t n, size_t block) {
    // With 6 balls, block 1 has 2 left and the mask is binary 11. The block must be below
    // blocks(), or the unsigned subtraction wraps and all four lanes count as filled.
    const size_t left = n - block * 4;
    return left >= 4 ? 0xFu : (1u << left) - 1;
}
// Takes the sign bit of each lane; a comparison sets a lane to all ones or all zeros, so that bit
// is its answer.
unsigned lanesOf(__m128 m) {
    return static_cast<unsigned>(_mm_movemask_ps(m));
}
// (x * x + y * y) + z * z, lane by lane.
__m128 length2(__m128 x, __m128 y, __m128 z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
}
}  // namespace

// Holds four balls fixed and walks through `others` one at a time, stopping early once every
// occupied lane has found a partner.
unsigned BallColumns::withinAny(size_t block, const BallColumns& others, float scale) const {
    const size_t i = block * 4;
    const unsigned all = occupied(n_, block);
    const __m128 cx = _mm_loadu_ps(&x_[i]), cy = _mm_loadu_ps(&y_[i]), cz = _mm_loadu_ps(&z_[i]);
    const __m128 grown = _mm_mul_ps(_mm_set1_ps(scale), _mm_loadu_ps(&r_[i]));
    unsigned lanes = 0;
    for (size_t j = 0; j < others.n_ && lanes != all; ++j) {
        const __m128 d2 =
            length2(_mm_sub_ps(_mm_set1_ps(others.x_[j]), cx), _mm_sub_ps(_mm_set1_ps(others.y_[j]), cy),
                    _mm_sub_ps(_mm_set1_ps(others.z_[j]), cz));
        const __m128 reach = _mm_add_ps(grown, _mm_set1_ps(others.r_[j]));
        // Lanes accumulate over the loop; masking with `all` keeps leftover values in the padding
        // from counting and lets the loop's exit test match.
        lanes |= lanesOf(_mm_cmple_ps(d2, _mm_mul_ps(reach, reach))) & all;
    }
    return lanes;
}

unsigned BallColumns::inBox(size_t block, const float lo[3], const float hi[3], float radius, float room,
                            unsigned mask) const {
    const size_t i = block * 4;
    const __m128 r = _mm_add_ps(_mm_loadu_ps(&r_[i]), _mm_set1_ps(radius));
    // For a ball of radius 0.5 with radius 0.5 and room 0.1, g is 1.1001: with hi at 2, a centre
    // at 3.1 is kept and one at 3.2 is clear.
    const __m128 g = _mm_add_ps(_mm_mul_ps(r, _mm_set1_ps(1.0001f)), _mm_set1_ps(room));
    auto outside = [&](const float* c, float l, float h) {
        const __m128 v = _mm_loadu_ps(c);
        // Ordered comparisons are false for NaN, so such a ball is not found clear and stays in
        // the answer if its bits match.
        return _mm_or_ps(_mm_cmplt_ps(v, _mm_sub_ps(_mm_set1_ps(l), g)),
                         _mm_cmpgt_ps(v, _mm_add_ps(_mm_set1_ps(h), g)));
    };
    const __m128 clear = _mm_or_ps(_mm_or_ps(outside(&x_[i], lo[0], hi[0]), outside(&y_[i], lo[1], hi[1])),
                                   outside(&z_[i], lo[2], hi[2]));
    const __m128i on = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&bits_[i])),
                                     _mm_set1_epi32(static_cast<int>(mask)));
    // All ones where the ball shares no bit with `mask`; a mask of 0 therefore drops every ball.
    const __m128 off = _mm_castsi128_ps(_mm_cmpeq_epi32(on, _mm_setzero_si128()));
    // The inversion also sets the bits above the four lanes, and occupied() removes those along
    // with the empty slots.
    return ~lanesOf(_mm_or_ps(clear, off)) & occupied(n_, block);
}

// Finds the point of the segment nearest each centre. From (0, 0, 0) to (4, 0, 0), a ball at (6,
// 0, 0) gives 24 / 16 = 1.5, clamped to 1, so the distance is taken from the far end: 2. A
// zero-length segment has t = 0 and tests against its start.
unsigned BallColumns::meetsSegment(size_t block, const SegmentTerms& s, float radius) const {
    const size_t i = block * 4;
    const __m128 cx = _mm_loadu_ps(&x_[i]), cy = _mm_loadu_ps(&y_[i]), cz = _mm_loadu_ps(&z_[i]);
    const __m128 ax = _mm_set1_ps(s.a[0]), ay = _mm_set1_ps(s.a[1]), az = _mm_set1_ps(s.a[2]);
    const __m128 abx = _mm_set1_ps(s.ab[0]), aby = _mm_set1_ps(s.ab[1]), abz = _mm_set1_ps(s.ab[2]);
    const __m128 dot =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(cx, ax), abx), _mm_mul_ps(_mm_sub_ps(cy, ay), aby)),
                   _mm_mul_ps(_mm_sub_ps(cz, az), abz));
    // clamp(v, 0, 1) as v < 0 ? 0 : (1 < v ? 1 : v), so a NaN stays one.
    const __m128 v = _mm_mul_ps(dot, _mm_set1_ps(s.invLength2));
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 below = _mm_cmplt_ps(v, _mm_setzero_ps()), above = _mm_cmplt_ps(one, v);
    // Selects by mask because the SSE min and max can replace a NaN with the bound. A NaN kept
    // here makes d2 NaN, and the last comparison then rejects the ball.
    const __m128 t = _mm_andnot_ps(below, _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, v)));
    const __m128 d2 = length2(_mm_sub_ps(cx, _mm_add_ps(ax, _mm_mul_ps(abx, t))),
                              _mm_sub_ps(cy, _mm_add_ps(ay, _mm_mul_ps(aby, t))),
                              _mm_sub_ps(cz, _mm_add_ps(az, _mm_mul_ps(abz, t))));
    const __m128 r = _mm_add_ps(_mm_loadu_ps(&r_[i]), _mm_set1_ps(radius));
    return lanesOf(_mm_cmple_ps(d2, _mm_mul_ps(r, r))) & occupied(n_, block);
}

#else

// The bound i < n_ does the work of occupied() in the plain loops, so padding slots are not looked
// at.
unsigned BallColumns::withinAny(size_t block, const BallColumns& others, float scale) const {
    unsigned lanes = 0;
    for (size_t k = 0, i = block * 4; k < 4 && i < n_; ++k, ++i)
        for (size_t j = 0; j < others.n_; ++j) {
            const float dx = others.x_[j] - x_[i], dy = others.y_[j] - y_[i], dz = others.z_[j] - z_[i];
            const float reach = scale * r_[i] + others.r_[j];
            if (dx * dx + dy * dy + dz * dz <= reach * reach) {
                lanes |= 1u << k;
                // One partner is enough, so the remaining balls of `others` are skipped.
                break;
            }
        }
    return lanes;
}

unsigned BallColumns::inBox(size_t block, const float lo[3], const float hi[3], float radius, float room,
                            unsigned mask) const {
    unsigned lanes = 0;
    for (size_t k = 0, i = block * 4; k < 4 && i < n_; ++k, ++i) {
        const float g = (r_[i] + radius) * 1.0001f + room;
        // Written as tests for being outside, so that a NaN centre fails them all and counts as
        // not clear, as in the vector form.
        const bool clear = x_[i] < lo[0] - g || x_[i] > hi[0] + g || y_[i] < lo[1] - g || y_[i] > hi[1] + g ||
                           z_[i] < lo[2] - g || z_[i] > hi[2] + g;
        if ((bits_[i] & mask) != 0 && !clear) lanes |= 1u << k;
    }
    return lanes;
}

unsigned BallColumns::meetsSegment(size_t block, const SegmentTerms& s, float radius) const {
    unsigned lanes = 0;
    for (size_t k = 0, i = block * 4; k < 4 && i < n_; ++k, ++i) {
        const float dx = x_[i] - s.a[0], dy = y_[i] - s.a[1], dz = z_[i] - s.a[2];
        // std::clamp returns a NaN unchanged, which matches the masked selection in the vector
        // form.
        const float t = std::clamp((dx * s.ab[0] + dy * s.ab[1] + dz * s.ab[2]) * s.invLength2, 0.0f, 1.0f);
        const float ex = x_[i] - (s.a[0] + s.ab[0] * t), ey = y_[i] - (s.a[1] + s.ab[1] * t),
                    ez = z_[i] - (s.a[2] + s.ab[2] * t);
        const float r = r_[i] + radius;
        if (ex * ex + ey * ey + ez * ez <= r * r) lanes |= 1u << k;
    }
    return lanes;
}

#endif

}  // namespace eng::detail
