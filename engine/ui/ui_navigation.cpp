/*
 * Chooses the box a directional push leads to and times the repeats of a held push. The search
 * keeps no state, while NavRepeat remembers the held direction between calls, so it must also be
 * fed the empty pushes to notice a release.
 */
#include "engine/ui/ui_navigation.h"

#include <cmath>

namespace eng {

namespace {

Vector2 unit(MoveDirection d) {
    switch (d) {
        case MoveDirection::Left:
            return {-1, 0};
        case MoveDirection::Right:
            return {1, 0};
        case MoveDirection::Up:
            return {0, 1};
        case MoveDirection::Down:
            break;
    }
    return {0, -1};
}

}  // namespace

int nearestInDirection(const Rect& from, MoveDirection d, const std::vector<Rect>& boxes, int skip) {
    const Vector2 dir = unit(d);
    const Vector2 origin = from.center();
    int best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (static_cast<int>(i) == skip) continue;
        const Vector2 to = boxes[i].center() - origin;
        const float along = Vector2::dot(to, dir);
        if (along <= 0.5f) continue;  // level with it or behind
        const float across = std::fabs(to.x * dir.y - to.y * dir.x);
        // A box 100 along and 10 across scores 120 and beats one 60 along and 40 across, which
        // scores 140.
        const float score = along + 2.0f * across;
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

std::optional<MoveDirection> NavRepeat::directionOf(Vector2 v) const {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || v.magnitude() < deadZone) return std::nullopt;
    if (std::fabs(v.x) >= std::fabs(v.y)) return v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
    return v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}

std::optional<MoveDirection> NavRepeat::update(Vector2 v, float dt) {
    const std::optional<MoveDirection> now = directionOf(v);
    // A change of direction without a release counts as a new push: it moves at once and waits the
    // full delay again. A release returns no move.
    if (now != held_) {
        held_ = now;
        heldFor_ = 0;
        nextAt_ = delay;
        return now;
    }
    if (!now) return std::nullopt;
    heldFor_ += std::isfinite(dt) && dt > 0 ? dt : 0.0f;
    if (heldFor_ < nextAt_) return std::nullopt;
    nextAt_ += interval > 0 ? interval : 0.1f;
    // With the default times, a first frame of 1 s gives 0.4 + 0.12 = 0.52, already past, so the
    // next move is set to 1.12.
    if (nextAt_ <= heldFor_) nextAt_ = heldFor_ + interval;  // a long frame repeats once, not many times
    return now;
}

}  // namespace eng
