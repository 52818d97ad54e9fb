// Layer names, indices and masks.
#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsTest;

namespace {

class LayerTest : public PhysicsTest {};

TEST_F(LayerTest, NamesAndIndicesMatchBothWays) {
    const std::pair<const char*, int> table[] = {
        {"Default", 0},  {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},        {"UI", 5},
        {"Gun", 8},      {"NPCs", 9},          {"Ragdoll", 10},       {"Player", 11},      {"Items", 12},
        {"Enemy", 13},   {"Triggers", 14},     {"PlayerTrigger", 15}, {"Environment", 16}, {"EnemyHead", 17},
        {"Grenade", 18}, {"Pickup", 19},       {"PlayerLean", 20},
    };
    for (auto [name, index] : table) {
        EXPECT_EQ(LayerMask::nameToLayer(name), index) << name;
        EXPECT_EQ(LayerMask::layerToName(index), name) << index;
    }
    // The layers the game's code tests by number.
    EXPECT_EQ(Layers::Player, 11);
    EXPECT_EQ(Layers::Enemy, 13);
    EXPECT_EQ(Layers::PlayerLean, 20);
    EXPECT_EQ(LayerMask::nameToLayer("Weapon"), Layers::Gun) << "the other name of the weapon layer";
    EXPECT_TRUE(logged.empty());

    EXPECT_EQ(LayerMask::layerToName(3), "");
    EXPECT_EQ(LayerMask::layerToName(31), "");
    EXPECT_EQ(LayerMask::layerToName(-1), "");
    EXPECT_EQ(LayerMask::layerToName(32), "");
    EXPECT_EQ(LayerMask::nameToLayer("player"), -1) << "names are exact";
    EXPECT_EQ(LayerMask::nameToLayer(""), -1);
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(LayerTest, MasksAreBuiltFromNames) {
    EXPECT_EQ(LayerMask::getMask({"Default", "NPCs"}), (1 << 0) | (1 << 9));
    EXPECT_EQ(LayerMask::getMask({"Enemy"}), 8192);
    EXPECT_EQ(LayerMask::getMask({}), 0);
    EXPECT_EQ(LayerMask::getMask({"Player", "Nope"}), 1 << 11) << "unknown names are left out";
    EXPECT_EQ(logged.size(), 1u);

    LayerMask m = LayerMask::getMask({"Player", "Enemy"});
    EXPECT_TRUE(m.contains(Layers::Player));
    EXPECT_FALSE(m.contains(Layers::Default));
    EXPECT_FALSE(m.contains(-1));
    EXPECT_FALSE(m.contains(40));
    LayerMask all = Physics::kAllLayers;
    EXPECT_TRUE(all.contains(31));
    EXPECT_FALSE(LayerMask(Physics::kDefaultRaycastLayers).contains(Layers::IgnoreRaycast));
    EXPECT_EQ(LayerMask::bit(31), static_cast<int>(0x80000000u));
    EXPECT_EQ(LayerMask::bit(32), 0);
}

}  // namespace
