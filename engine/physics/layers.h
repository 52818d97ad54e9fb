#pragma once
// Physics layers. A scene object's layer is an index 0..31; a layer mask has
// bit i set for layer i. The engine names its own few layers (below); the
// game names the rest at start-up (LayerMask::nameLayer) from its one table
// of them. Code that tests a layer by number uses the constants, code that
// looks one up by name uses LayerMask::nameToLayer.
#include <initializer_list>
#include <string_view>

namespace eng {

inline constexpr int kLayerCount = 32;

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;  // named "Ignore Raycast"; left out of the default ray casts
inline constexpr int Water = 4;
inline constexpr int UI = 5;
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

    // Gives `layer` the name (a second name for the same layer is another way
    // to look it up; the first stays its name). A name already on another
    // layer, a layer out of range or an empty name is refused (logged).
    static bool nameLayer(int layer, std::string_view name);
    // The mask of the named layers; unknown names are logged and left out.
    static int getMask(std::initializer_list<std::string_view> names);
    // The layer index of a name, or -1 (logged) for a name no layer has.
    static int nameToLayer(std::string_view name);
    // The name of a layer, or "" for an unnamed or out-of-range index.
    static std::string_view layerToName(int layer);
};

}  // namespace eng
