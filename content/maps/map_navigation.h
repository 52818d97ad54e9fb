#pragma once
// The battle maps' navigation meshes made ahead, when the game is built: each
// battle scene is loaded as the game loads it, and its mesh is written to a
// folder in the navigation store's file format. Installed with the data, that
// folder is the store's read-only layer (NavSystem::setPackagedFolder), so a
// new player's first battle reads its mesh instead of building it.
#include <filesystem>
#include <string>
#include <vector>

namespace content::maps {

// Writes one mesh file per battle map into `folder` (made if missing; other
// files there are left alone). Uses the data folder set in eng::App. Returns
// the problems met (a map without a walkable mesh, a file that could not be
// written); empty when every map's file is there.
std::vector<std::string> bakeBattleNavigation(const std::filesystem::path& folder);

}  // namespace content::maps
