#pragma once
// Key-framed clips for each enemy kind, as plain data: per bone (path under
// the rig's "Model") a list of rotation keys, optional position keys, and the
// clip's events (method name and time in seconds). The animation states map
// the integer parameter "AniState" to these clips; the zombies' stagger plays
// on the trigger "AniHit", deaths on the trigger "Die".
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace content::anim {

struct RotKey {
    float time;
    eng::Vector3 euler;
};
struct PosKey {
    float time;
    eng::Vector3 position;
};
struct BoneTrack {
    std::string path;  // e.g. "Hips/Spine/Chest"
    std::vector<RotKey> rotation;
    std::vector<PosKey> position;
};
struct ClipEvent {
    std::string function;
    float time = 0;  // seconds into the clip
};
struct ClipDef {
    std::string name;
    float length = 1;
    bool loop = true;
    std::vector<BoneTrack> tracks;
    std::vector<ClipEvent> events;
};
struct StateDef {
    std::string clip;
    int aniState = -1;        // value of "AniState" that selects it (-1: none)
    std::string trigger;      // or a trigger that plays it once
};
// A state reached from another one while a float parameter is above (or
// below) a threshold; it plays one pass and hands back to the "AniState" states.
struct BranchDef {
    std::string from;
    std::string to;
    std::string param;
    bool above = true;
    float threshold = 0;
};
struct ControllerDef {
    std::string name;
    std::vector<ClipDef> clips;
    std::vector<StateDef> states;  // the first is the default state
    std::vector<BranchDef> branches;
    std::vector<std::string> intParams{"AniState"};
    std::vector<std::string> floatParams;
    std::vector<std::string> triggers;

    const ClipDef* clip(const std::string& name) const;
};

enum class Kind { RifleSoldier, RocketSoldier, Zombie, RangedZombie, ZombieBoss, ZombieBossRanged, Boss };

// The controller of a kind (built once, shared by every copy).
const ControllerDef& controllerFor(Kind kind);

// Bone paths under "Model" (e.g. "Hips/Spine/Chest/RightUpperArm").
std::string bonePath(const std::string& boneName);

}  // namespace content::anim
