// Layer names, indices and masks.
#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsTest;
namespace GameLayers = physics_test::GameLayers;

namespace {

// Checks the two-way mapping between layer names and indices, and the int masks built from it. The
// fixture names the game layers beforehand and collects messages in `logged`; the tests compare
// its running size, so a lookup added ahead of such a check can shift the expected count.
class LayerTest : public PhysicsTest {};

TEST_F(LayerTest, NamesAndIndicesMatchBothWays) {
    // The engine's own layers, and those the fixture named as a game would.
    const std::pair<const char*, int> table[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},        {"UI", 5},
        {"Gun", 8},     {"Ragdoll", 10},      {"Player", 11},        {"Enemy", 13},       {"Triggers", 14},
        {"Environment", 16},
    };
    for (auto [name, index] : table) {
        EXPECT_EQ(LayerMask::nameToLayer(name), index) << name;
        EXPECT_EQ(LayerMask::layerToName(index), name) << index;
    }
    EXPECT_TRUE(logged.empty());

    EXPECT_EQ(LayerMask::layerToName(3), "");
    EXPECT_EQ(LayerMask::layerToName(31), "");
    EXPECT_EQ(LayerMask::layerToName(-1), "");
    EXPECT_EQ(LayerMask::layerToName(32), "");
    EXPECT_EQ(LayerMask::nameToLayer("player"), -1) << "names are exact";
    EXPECT_EQ(LayerMask::nameToLayer(""), -1);
    // Six lookups above miss but just two messages are expected, so some misses have to stay
    // silent.
    EXPECT_EQ(logged.size(), 2u);
}

TEST_F(LayerTest, NamingALayerKeepsEveryNameOnOneLayer) {
    EXPECT_TRUE(LayerMask::nameLayer(GameLayers::Gun, "Weapon"));
    EXPECT_EQ(LayerMask::nameToLayer("Weapon"), GameLayers::Gun) << "a second name finds the layer too";
    EXPECT_EQ(LayerMask::layerToName(GameLayers::Gun), "Gun") << "the first name stays the layer's name";
    EXPECT_TRUE(LayerMask::nameLayer(GameLayers::Enemy, "Enemy")) << "naming again is harmless";
    EXPECT_TRUE(logged.empty());

    struct Refused {
        int layer;
        const char* name;
    };
    // Two names already held by other layers, an index on either side of the valid 0 to 31, and an
    // empty name for the unnamed layer 30.
    for (Refused r : {Refused{GameLayers::Player, "Enemy"}, Refused{GameLayers::Player, "Ignore Raycast"},
                      Refused{32, "Beyond"}, Refused{-1, "Before"}, Refused{30, ""}})
        EXPECT_FALSE(LayerMask::nameLayer(r.layer, r.name)) << r.layer << " " << r.name;
    EXPECT_EQ(logged.size(), 5u) << "each refusal is logged";
    // A refused call must change nothing: "Enemy" still finds 13, not 11, and layer 30 stays
    // nameless.
    EXPECT_EQ(LayerMask::nameToLayer("Enemy"), GameLayers::Enemy);
    EXPECT_EQ(LayerMask::layerToName(GameLayers::Player), "Player");
    EXPECT_EQ(LayerMask::layerToName(30), "");
}

TEST_F(LayerTest, MasksAreBuiltFromNames) {
    EXPECT_EQ(LayerMask::getMask({"Default", "Ragdoll"}), (1 << 0) | (1 << 10));
    // Enemy is layer 13, and 1 << 13 is 8192.
    EXPECT_EQ(LayerMask::getMask({"Enemy"}), 8192);
    EXPECT_EQ(LayerMask::getMask({}), 0);
    EXPECT_EQ(LayerMask::getMask({"Player", "Nope"}), 1 << 11) << "unknown names are left out";
    // The one message belongs to "Nope"; the empty list before it must log nothing.
    EXPECT_EQ(logged.size(), 1u);

    LayerMask m = LayerMask::getMask({"Player", "Enemy"});
    EXPECT_TRUE(m.contains(GameLayers::Player));
    EXPECT_FALSE(m.contains(Layers::Default));
    // Shifting an int by -1 or 40 is undefined in C++, so out-of-range layers need an answer of
    // their own.
    EXPECT_FALSE(m.contains(-1));
    EXPECT_FALSE(m.contains(40));
    LayerMask all = Physics::kAllLayers;
    EXPECT_TRUE(all.contains(31));
    EXPECT_FALSE(LayerMask(Physics::kDefaultRaycastLayers).contains(Layers::IgnoreRaycast));
    // Bit 31 is the sign bit, so this mask is a negative int.
    EXPECT_EQ(LayerMask::bit(31), static_cast<int>(0x80000000u));
    EXPECT_EQ(LayerMask::bit(32), 0);
}

}  // namespace
