#pragma once
// Where a banner advert goes on the screen.
#include <cstdint>

namespace game {

enum class BannerPosition : std::int32_t { None = 0, Top = 1, Bottom = 2 };

}  // namespace game
