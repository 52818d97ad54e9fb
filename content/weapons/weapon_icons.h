#pragma once
// Weapon icons: each weapon's side silhouette (barrel to the right), drawn
// from its model into one atlas, white so an Image's colour tints it. Loaded
// as sprites by path: weaponIconPath(slot); an icon's place is taken when it
// is loaded, its silhouette drawn when the atlas's pixels are first read (so
// never headless).
#include <string>
#include <vector>

#include "content/weapons/weapon_order.h"

namespace content::weapons {

inline constexpr int kIconWidth = 160, kIconHeight = 64;

// "UI/Sprites/Weapons/<object name>" for a weapon slot; "" for an empty slot.
std::string weaponIconPath(int slot);
// Registers every weapon's icon path with the resources (idempotent).
void registerWeaponIcons();
// Starts drawing every weapon's silhouette on a worker thread now; each icon,
// when first drawn, takes its own (waiting if need be). The windowed start
// calls it, so the first battle's weapon panel finds them drawn.
void drawIconsAhead();
// The silhouette's coverage (kIconWidth x kIconHeight, row 0 at the top, 0-255):
// the side view of the model fitted into the icon with a margin.
std::vector<uint8_t> silhouette(const WeaponDef& w);

}  // namespace content::weapons
