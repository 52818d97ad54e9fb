#pragma once
// The game's 32 physics layers. A scene object's layer is an index 0..31; a
// layer mask has bit i set for layer i. Names are the project's settings:
// code that tests a layer by number uses the constants below, code that
// looks one up by name uses LayerMask::nameToLayer.
#include <initializer_list>
#include <string_view>

namespace eng {

inline constexpr int kLayerCount = 32;

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int Gun =
    8;  // the weapons in the player's hands and thrown grenades ("Weapon" is accepted too)
inline constexpr int NPCs = 9;
inline constexpr int Ragdoll = 10;
inline constexpr int Player = 11;  // the player's body
inline constexpr int Items = 12;
inline constexpr int Enemy = 13;  // enemy hit boxes, head included: weapons and blasts damage this layer
inline constexpr int Triggers = 14;
inline constexpr int PlayerTrigger = 15;
inline constexpr int Environment = 16;
inline constexpr int EnemyHead = 17;
inline constexpr int Grenade = 18;
inline constexpr int Pickup = 19;
inline constexpr int PlayerLean = 20;  // the player's lean collider
}  // namespace Layers

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int v) : value(v) {}
    constexpr operator int() const { return value; }
    constexpr bool contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (static_cast<unsigned>(value) >> layer & 1u) != 0;
    }
    static constexpr int bit(int layer) {
        return layer >= 0 && layer < kLayerCount ? static_cast<int>(1u << layer) : 0;
    }

    // The mask of the named layers; unknown names are logged and left out.
    static int getMask(std::initializer_list<std::string_view> names);
    // The layer index of a name, or -1 (logged) for a name no layer has.
    static int nameToLayer(std::string_view name);
    // The name of a layer, or "" for an unnamed or out-of-range index.
    static std::string_view layerToName(int layer);
};

}  // namespace eng
