#pragma once
// Checks the content the game code relies on: per battle map the spawn
// marker counts against the level table, every marker and waypoint on
// walkable ground reachable from every player start, the scene objects each
// scene must carry, the templates under their resource paths with their named
// parts, and the clips' events.
#include <string>
#include <vector>

namespace eng {
class SceneObject;
}
namespace content::maps {
class WalkGrid;
}

namespace content {

struct ValidationReport {
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    bool ok() const { return errors.empty(); }
    std::string text() const;
};

// Largest `enemyNumLive` of the level table in `dataFolder`/Data.json;
// `fallback` (noted in the report) when the file is missing or unreadable.
int largestEnemiesAlive(const std::string& dataFolder, int fallback, ValidationReport& report);

// Checks one marker tree ("Editor" object): counts, children, and — when a
// grid is given — that every marker stands on it, connected to every player marker.
void checkMarkerTree(const std::string& where, const eng::SceneObject* editor, int enemiesAlive,
                     const maps::WalkGrid* grid, ValidationReport& report);

// The whole check. Needs a running engine with the scene list and templates
// registered (validateContentCommand does that).
ValidationReport validateContent();

// `strike --validate-content`: prints the report; 0 when it passes, 1 otherwise.
int validateContentCommand();

}  // namespace content
