/*
 * Registers the names of the kit's layers with LayerMask, from one constant table.
 */
#include "kit/kit_layers.h"

#include <utility>

namespace kit::layers {

void nameLayers() {
    // A layer may have several rows: Gun has two, so layer 8 is registered under both names.
    static constexpr std::pair<int, const char*> kNames[] = {
        {Gun, "Gun"},           {Gun, "Weapon"},         {NPCs, "NPCs"},
        {Ragdoll, "Ragdoll"},   {Player, "Player"},      {Items, "Items"},
        {Enemy, "Enemy"},       {Triggers, "Triggers"},  {PlayerTrigger, "PlayerTrigger"},
        {Environment, "Environment"}, {EnemyHead, "EnemyHead"}, {Grenade, "Grenade"},
        {Pickup, "Pickup"},     {PlayerLean, "PlayerLean"},
    };
    for (auto [layer, name] : kNames) LayerMask::nameLayer(layer, name);
}

}  // namespace kit::layers
