/*
 * Loads the battle scenes one after another in an engine of its own, with the navigation store
 * pointed at the given folder, and gathers what goes wrong. A log listener turns warnings and
 * errors into the returned list.
 */
#include "content/maps/map_navigation.h"

#include "content/maps/map_layout.h"
#include "content/scene_list.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"

namespace content::maps {

std::vector<std::string> bakeBattleNavigation(const std::filesystem::path& folder) {
    std::vector<std::string> problems;
    const int listener = eng::log::addListener([&](eng::LogLevel level, const std::string& message) {
        if (level >= eng::LogLevel::Warning) problems.push_back(message);
    });
    const std::filesystem::path storeBefore = eng::NavSystem::storeFolder();
    eng::NavSystem::setStoreFolder(folder);
    {
        eng::Engine engine;
        registerSceneList(engine.scenes());
        for (int v = 0; v < kBattleVariants; ++v) {
            engine.scenes().loadSceneImmediate(kFirstBattleScene + v);
            if (!eng::NavMesh::available())
                problems.push_back("battle map " + std::to_string(v) + " has no navigation mesh");
        }
        // Storing is finished while the folder and the listener are still in place, so a problem
        // logged here is still reported.
        eng::NavSystem::get().finishStoring();
    }
    eng::NavSystem::setStoreFolder(storeBefore);
    eng::log::removeListener(listener);
    return problems;
}

}  // namespace content::maps
