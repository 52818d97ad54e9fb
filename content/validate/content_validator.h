#pragma once
// Checks the content the game code relies on: per battle map the spawn
// marker counts against the level table, every marker and waypoint on the
// navigation mesh and reachable from every player start, the scene objects each
// scene must carry, the templates under their resource paths with their named
// parts, and the clips' events.
#include <string>
#include <vector>

#include "engine/core/math.h"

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

// How the checks decide that a marker stands on walkable ground and can be
// walked to from another one.
class Reachability {
public:
    virtual ~Reachability() = default;
    virtual bool onGround(const eng::Vector3& p) const = 0;
    virtual bool reachable(const eng::Vector3& from, const eng::Vector3& to) const = 0;
};

// On a walk grid made from the map's solids (builds without navigation).
class GridReachability : public Reachability {
public:
    explicit GridReachability(const maps::WalkGrid& grid) : grid_(grid) {}
    bool onGround(const eng::Vector3& p) const override;
    bool reachable(const eng::Vector3& from, const eng::Vector3& to) const override;

private:
    const maps::WalkGrid& grid_;
};

// On the navigation mesh in use: a marker is on the mesh when the mesh passes
// within a few centimetres of it, and reachable when a path to it is
// complete and ends at it.
class NavReachability : public Reachability {
public:
    bool onGround(const eng::Vector3& p) const override;
    bool reachable(const eng::Vector3& from, const eng::Vector3& to) const override;
    static bool available();
};

// Checks one marker tree ("Editor" object): counts, children, and — when a
// reachability is given — that every marker and waypoint stands on walkable
// ground and can be reached from every player marker.
void checkMarkerTree(const std::string& where, const eng::SceneObject* editor, int enemiesAlive,
                     const Reachability* reach, ValidationReport& report);

// The whole check. Needs a running engine with the scene list and templates
// registered (validateContentCommand does that).
ValidationReport validateContent();

// `strike --validate-content`: prints the report; 0 when it passes, 1 otherwise.
int validateContentCommand();

}  // namespace content
