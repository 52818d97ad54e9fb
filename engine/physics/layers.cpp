#include "engine/physics/layers.h"

#include <array>

#include "engine/core/log.h"

namespace eng {
namespace {

constexpr std::array<std::string_view, kLayerCount> kNames = [] {
    std::array<std::string_view, kLayerCount> n{};
    n[Layers::Default] = "Default";
    n[Layers::TransparentFX] = "TransparentFX";
    n[Layers::IgnoreRaycast] = "Ignore Raycast";
    n[Layers::Water] = "Water";
    n[Layers::UI] = "UI";
    n[Layers::Gun] = "Gun";
    n[Layers::NPCs] = "NPCs";
    n[Layers::Ragdoll] = "Ragdoll";
    n[Layers::Player] = "Player";
    n[Layers::Items] = "Items";
    n[Layers::Enemy] = "Enemy";
    n[Layers::Triggers] = "Triggers";
    n[Layers::PlayerTrigger] = "PlayerTrigger";
    n[Layers::Environment] = "Environment";
    n[Layers::EnemyHead] = "EnemyHead";
    n[Layers::Grenade] = "Grenade";
    n[Layers::Pickup] = "Pickup";
    n[Layers::PlayerLean] = "PlayerLean";
    return n;
}();

int lookup(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (kNames[static_cast<size_t>(i)] == name) return i;
    if (name == "Weapon") return Layers::Gun;
    return -1;
}

}  // namespace

int LayerMask::nameToLayer(std::string_view name) {
    int l = lookup(name);
    if (l < 0) log::warning("no physics layer is named \"", name, "\"");
    return l;
}

std::string_view LayerMask::layerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return kNames[static_cast<size_t>(layer)];
}

int LayerMask::getMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view n : names) {
        int l = nameToLayer(n);
        if (l >= 0) mask |= 1u << l;
    }
    return static_cast<int>(mask);
}

}  // namespace eng
