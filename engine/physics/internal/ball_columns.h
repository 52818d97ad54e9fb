#pragma once
// Balls kept as columns (centre x, y, z, radius and a word of bits), for the
// scans that test many balls against one point or one segment. The tests
// take a block of four balls at a time (bit k of an answer: ball 4 * block + k
// passes; slots past the last ball never do). Where the processor can, the
// four lanes go at once; each does the one-ball test's operations in the same
// order, so every answer is the one the balls tested one by one would give,
// bit for bit.
#include <cstddef>
#include <vector>

namespace eng::detail {

// A segment a-b as the tests take it: a, b - a, and 1 / |b - a|^2 (0 for a point).
struct SegmentTerms {
    float a[3];
    float ab[3];
    float invLength2;
};

class BallColumns {
  public:
    size_t size() const { return n_; }
    size_t blocks() const { return (n_ + 3) / 4; }
    void clear() { n_ = 0; }
    void push(float x, float y, float z, float r, unsigned bits = 0) {
        if (n_ == x_.size()) pad();
        set(n_, x, y, z, r);
        bits_[n_++] = bits;
    }
    void set(size_t i, float x, float y, float z, float r) {
        x_[i] = x;
        y_[i] = y;
        z_[i] = z;
        r_[i] = r;
    }
    void setBits(size_t i, unsigned bits) { bits_[i] = bits; }
    // The last ball takes slot i (as a list kept beside it does on a swap-remove).
    void removeSwap(size_t i) {
        const size_t last = --n_;
        if (i == last) return;
        set(i, x_[last], y_[last], z_[last], r_[last]);
        bits_[i] = bits_[last];
    }

    unsigned bits(size_t i) const { return bits_[i]; }

    // The balls (c, r) within reach of some ball (p, pr) of `others` at
    // `scale` times their radius: d = p - c, (d.x * d.x + d.y * d.y) + d.z * d.z
    // against (scale * r + pr) squared.
    unsigned withinAny(size_t block, const BallColumns& others, float scale) const;

    // The balls whose bits meet `mask` and that are not clear of the box lo-hi:
    // a ball (c, r) is clear when on some axis c lies below lo - g or above
    // hi + g, with g = (r + radius) * 1.0001 + room (a NaN never is).
    unsigned inBox(size_t block, const float lo[3], const float hi[3], float radius, float room,
                   unsigned mask) const;

    // The balls (c, r) the segment comes within r + radius of: with
    // t = clamp((c - a) . ab * invLength2, 0, 1), |c - (a + ab * t)|^2 <= (r + radius)^2.
    unsigned meetsSegment(size_t block, const SegmentTerms& s, float radius) const;

  private:
    void pad();  // room for one more block

    // Each column is padded to a whole number of blocks.
    std::vector<float> x_, y_, z_, r_;
    std::vector<unsigned> bits_;
    size_t n_ = 0;
};

}  // namespace eng::detail
