// bake_navmesh DATA_DIR OUT_DIR: makes the battle maps' navigation mesh files
// from the game data in DATA_DIR into OUT_DIR (a build step; the files are
// installed with the data as the navigation store's read-only layer).
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/maps/map_navigation.h"
#include "engine/core/app.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bake_navmesh DATA_DIR OUT_DIR\n");
        return 2;
    }
    eng::App::setPlatform(eng::Platform::Headless);
    eng::App::setDataPath(argv[1]);
    eng::log::setStderrLevel(eng::LogLevel::Error);
    const auto problems = content::maps::bakeBattleNavigation(argv[2]);
    for (const std::string& p : problems) std::fprintf(stderr, "bake_navmesh: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}
