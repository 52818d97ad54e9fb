#pragma once
// Where the selection goes when the direction pad, the left stick or an arrow
// key is pushed, by screen geometry, and how a held push repeats.
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/selectable.h"

namespace eng {

// The index in `boxes` of the box nearest to `from` in direction `d`, or -1
// when none lies that way. A box counts when its centre is beyond `from`'s
// centre in that direction; the nearest is the one with the least distance
// along the direction plus twice its distance across it (so the next control
// in a row or column wins over a closer one off to the side). Equal scores go
// to the lower index. `skip` (the box of `from` itself) is never chosen.
int nearestInDirection(const Rect& from, MoveDirection d, const std::vector<Rect>& boxes, int skip = -1);

// Turns a held direction (a stick, a pad, keys) into moves: one when the push
// begins, another after `delay` seconds of holding, then one every `interval`.
// Pushes shorter than `deadZone` are no push; the larger axis gives the direction.
class NavRepeat {
  public:
    float deadZone = 0.5f;
    float delay = 0.4f;
    float interval = 0.12f;

    // `v` the push now (y up), `dt` real seconds since the last call; the move
    // to make this frame, if any.
    std::optional<MoveDirection> update(Vector2 v, float dt);
    // The direction of a push, or none inside the dead zone.
    std::optional<MoveDirection> directionOf(Vector2 v) const;

  private:
    std::optional<MoveDirection> held_;
    float heldFor_ = 0;
    float nextAt_ = 0;
};

}  // namespace eng
