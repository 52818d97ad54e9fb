#pragma once
// Sprites drawn by code into one atlas ("UI/CodeSprites", 512 x 512) and
// registered as resources (Resources::load<Sprite>(path)); the atlas is packed
// at the first use and painted when its pixels are first read:
//
//   UI/Sprites/white                 a white block (plain rectangles use its middle)
//   UI/Sprites/panel_rounded         64 x 64 rounded panel, 9-slice border 24
//   UI/Sprites/panel_rounded_outline 64 x 64 rounded frame 4 wide, 9-slice border 24
//   UI/Sprites/selection_frame       64 x 64 bold rounded frame with a soft glow, 9-slice border 26
//   UI/Sprites/button                96 x 64 rounded button, lighter top, 9-slice border 28
//   UI/Sprites/circle                128 x 128 filled disc
//   UI/Sprites/ring                  128 x 128 ring 8 wide (joystick base)
//   UI/Sprites/ring_thick            128 x 128 ring 16 wide (countdown rings, radial fill)
//   UI/Sprites/knob                  96 x 96 disc with a soft rim (joystick knob)
//   UI/Sprites/star                  128 x 128 five-pointed star, gold with a darker rim
//   UI/Sprites/coin                  64 x 64 gold coin
//   UI/Sprites/heart                 64 x 64 red heart
//   UI/Sprites/arrow                 64 x 64 arrow pointing right (rotate for the others)
//   UI/Sprites/plus, cross, check    64 x 64
//   UI/Sprites/gear                  96 x 96 settings gear
//   UI/Sprites/pause, play           64 x 64
//   UI/Sprites/bullet, grenade       64 x 64
//   UI/Sprites/lock, home            64 x 64
//   UI/Sprites/crosshair             64 x 64 ring with four ticks
//
// All but star, coin and heart are white, so an Image's colour tints them.
#include <string>
#include <vector>

#include "engine/ui/sprite.h"

namespace eng {

class SpriteAtlas;

class UiSprites {
  public:
    static constexpr const char* kPathPrefix = "UI/Sprites/";

    // Registers every path above with Resources (idempotent; the atlas is
    // packed on the first load). The event system calls it when it starts.
    static void registerAll();
    // Starts painting the pictures on a worker thread now, so that the first
    // read of the atlas's pixels finds them ready or waits for them. The
    // windowed start calls it before work that does not need them (opening
    // the window); headless, nothing draws them.
    static void paintAhead();
    // The atlas, packed on first use.
    static SpriteAtlas& atlas();
    // A sprite by short name ("star") or full path ("UI/Sprites/star"); null when unknown.
    static SpritePtr get(const std::string& nameOrPath);
    static const SpritePtr& white();
    // The short names, in atlas order.
    static std::vector<std::string> names();
};

}  // namespace eng
