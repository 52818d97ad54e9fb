/*
 * Keeps one table of layer names and scans it in either direction, name to index or index to name.
 * nameLayer appends after checking for conflicts, while getMask resolves through nameToLayer,
 * which logs unknown names. No lock guards the table, so finish naming before concurrent lookups.
 */
#include "engine/physics/layers.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace eng {
namespace {

// Every name and its layer, in the order given: a layer's first name is its name.
std::vector<std::pair<std::string, int>>& names() {
    // Built on first use, so other static initialisers can call in safely.
    static std::vector<std::pair<std::string, int>> n = {{"Default", Layers::Default},
                                                         {"TransparentFX", Layers::TransparentFX},
                                                         {"Ignore Raycast", Layers::IgnoreRaycast},
                                                         {"Water", Layers::Water},
                                                         {"UI", Layers::UI}};
    return n;
}

int lookup(std::string_view name) {
    if (name.empty()) return -1;
    for (const auto& [n, layer] : names())
        if (n == name) return layer;
    return -1;
}

}  // namespace

bool LayerMask::nameLayer(int layer, std::string_view name) {
    if (layer < 0 || layer >= kLayerCount || name.empty()) {
        log::error("physics layer ", layer, " cannot be named \"", name, "\"");
        return false;
    }
    const int had = lookup(name);
    // Repeating a name on its own layer succeeds without adding a duplicate entry.
    if (had == layer) return true;
    if (had >= 0) {
        log::error("physics layer name \"", name, "\" is layer ", had, "'s, not ", layer, "'s");
        return false;
    }
    names().emplace_back(std::string(name), layer);
    return true;
}

int LayerMask::nameToLayer(std::string_view name) {
    int l = lookup(name);
    if (l < 0) log::warning("no physics layer is named \"", name, "\"");
    return l;
}

std::string_view LayerMask::layerToName(int layer) {
    // The returned view points into the table's string, so it may dangle once nameLayer adds
    // another entry.
    for (const auto& [n, l] : names())
        if (l == layer) return n;
    return {};
}

int LayerMask::getMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view n : names) {
        int l = nameToLayer(n);
        // Skipping -1 avoids a negative shift; {"Water", "UI"} gives 16 | 32 = 48.
        if (l >= 0) mask |= 1u << l;
    }
    return static_cast<int>(mask);
}

}  // namespace eng
