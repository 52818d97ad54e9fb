/*
 * Refills an enemy's magazine from a reserve that is either endless or pays one full magazine per
 * reload.
 */
#include "game/enemies/gun_base.h"

namespace game {

void GunBase::Reload() {
    if (bulletAll < 0) {
        bulletCurrent = bulletTotal;
    } else if (bulletAll >= bulletTotal) {
        // Rounds still loaded are not credited: a reserve of 70 with size 30 drops to 40.
        bulletCurrent = bulletTotal;
        bulletAll -= bulletTotal;
    } else {
        bulletAll = 0;
        bulletCurrent = 0;
    }
}

void GunBase::inspect(eng::Inspector& in) {
    in("bulletAll", bulletAll);
    in("bulletTotal", bulletTotal);
    in("bulletCurrent", bulletCurrent);
}

}  // namespace game
