#pragma once
// An enemy's magazine: bullets in the magazine and a reserve (negative:
// unlimited). GunAK and GunRocket are the rifle and launcher variants.
#include <cstdint>

#include "engine/core/component.h"

namespace game {

class GunBase : public eng::Component {
    VS_COMPONENT(GunBase)
  public:
    std::int32_t bulletAll = -1;      // reserve; negative = unlimited
    std::int32_t bulletTotal = 30;    // magazine size
    std::int32_t bulletCurrent = 30;  // left in the magazine

    // Spends one bullet when there is one.
    void Shoot() {
        if (bulletCurrent > 0) --bulletCurrent;
    }
    int GetBulletCurrent() const { return bulletCurrent; }
    // Refills the magazine from the reserve (a reserve smaller than one magazine is spent: both become 0).
    void Reload();

    void inspect(eng::Inspector& in) override;
};

class GunAK : public GunBase {
    VS_COMPONENT(GunAK)
};

class GunRocket : public GunBase {
    VS_COMPONENT(GunRocket)
};

}  // namespace game
