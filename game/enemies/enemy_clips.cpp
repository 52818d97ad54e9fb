/*
 * Shows in the inspector, read-only, whether each of the four sound slots is filled.
 */
#include "game/enemies/enemy_clips.h"

namespace game {

void EnemyClips::inspect(eng::Inspector& in) {
    in.readOnly("attack0", attack0 != nullptr);
    in.readOnly("attack1", attack1 != nullptr);
    in.readOnly("attack2", attack2 != nullptr);
    in.readOnly("behit", behit != nullptr);
}

}  // namespace game
