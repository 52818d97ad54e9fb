// The game's layer table as the engine's registry knows it after start-up.
#include <gtest/gtest.h>

#include <utility>

#include "engine/physics/layers.h"
#include "kit/kit_layers.h"

namespace {

namespace L = kit::layers;

TEST(KitLayers, EveryLayerOfTheTableIsNamedBothWays) {
    L::nameLayers();
    const std::pair<const char*, int> table[] = {
        {"Default", L::Default},         {"Ignore Raycast", L::IgnoreRaycast}, {"UI", L::UI},
        {"Gun", L::Gun},                 {"NPCs", L::NPCs},                    {"Ragdoll", L::Ragdoll},
        {"Player", L::Player},           {"Items", L::Items},                  {"Enemy", L::Enemy},
        {"Triggers", L::Triggers},       {"PlayerTrigger", L::PlayerTrigger},  {"Environment", L::Environment},
        {"EnemyHead", L::EnemyHead},     {"Grenade", L::Grenade},              {"Pickup", L::Pickup},
        {"PlayerLean", L::PlayerLean},
    };
    for (auto [name, index] : table) {
        EXPECT_EQ(eng::LayerMask::nameToLayer(name), index) << name;
        EXPECT_EQ(eng::LayerMask::layerToName(index), name) << index;
    }
    EXPECT_EQ(eng::LayerMask::nameToLayer("Weapon"), L::Gun) << "the weapon layer's other name";
    // The numbers the scenes' objects and the saved masks were made with.
    EXPECT_EQ(L::Player, 11);
    EXPECT_EQ(L::Enemy, 13);
    EXPECT_EQ(L::PlayerLean, 20);
}

}  // namespace
