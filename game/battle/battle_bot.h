#pragma once
// The autopilot: plays a battle through the same input record a person
// fills (movement and look axes, the fire, aim and reload buttons), seeing
// only what a player sees. It knows where the enemies are the way the
// minimap shows them, but aims and fires only at enemies in its line of
// sight (a ray from the camera). It turns toward the nearest visible enemy,
// fires once its aim is on, reloads, moves between cover and hunts the rest,
// and fights from cover once badly hurt. Rocket soldiers in view are shot
// first; melee zombies are kept at a distance (it backs off to open ground
// while firing); a boss is strafed. An explosive in view with two or more
// enemies beside it (and the player out of its reach) is shot instead of
// them. Out of touch with the enemies, or hurt, it walks over a health
// pickup it needs (below 60 % of its hit points) or ammunition when its
// reserve runs low.
//
// Two skills: the expert (the default) reacts in 0.3 s, aims true and plans
// its cover against every enemy's line of sight. The novice plays like a
// first-time player: 0.4 s to react, a slower hand with a wandering aim, and
// no knowledge beyond the minimap's dots: it weighs cover only against the
// enemies it has seen lately and looks where it walks until one comes into
// view.
//
// Every decision draws on the scene alone (no random numbers), so a battle
// with the same seed plays the same way.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Collider;
}  // namespace eng

namespace kit {
class FPSPlayer;
class InputControl;
class SmoothMouseLook;
class WeaponBehavior;
}  // namespace kit

namespace game {

class EnemyBase;
class ExplosiveObject;

class BattleBot : public eng::Component {
    VS_COMPONENT(BattleBot)
  public:
    enum class Mode { Waiting, Fight, Hunt, Cover, Pickup, Done };
    enum class Skill { Novice, Expert };

    static const char* skillName(Skill s);
    // "novice" or "expert"; nullopt for anything else.
    static std::optional<Skill> skillFromName(const std::string& name);
    // Sets the tuning below to the skill's values.
    void setSkill(Skill s);
    Skill skill() const { return skill_; }

    // Tuning.
    float sightRange = 45;      // metres (about what a phone screen shows clearly)
    float reactionTime = 0.3f;  // a target is in view this long before the first shot
    float aimGain = 0.3f;       // share of the aim error corrected per frame
    float maxTurn = 8.0f;       // degrees per frame
    float hurtShare = 0.45f;    // below this share of its hit points it fights from cover
    float planInterval = 0.6f;  // seconds between movement plans
    float zoomBeyond = 14.0f;   // aims down the sights at targets farther than this
    float keepAway = 7.0f;      // backs off from a melee enemy (zombie) nearer than this
    float strafeSwitch = 1.2f;  // seconds between changes of side while strafing a boss
    float aimWander = 0;        // degrees the aim drifts around the mark
    float memory = 0;           // seconds an enemy out of view still counts for cover (0: all count)
    bool preAim = true;         // looks toward the nearest enemy before it is in view
    float healBelow = 0.6f;     // share of its hit points under which it goes for health
    float pickupRange = 30;     // metres of path it walks for a pickup

    // Statistics of the battle.
    int triggerPulls = 0;
    int reloads = 0;
    int plans = 0;
    float secondsInCover = 0;
    int barrelShots = 0;  // trigger pulls at explosives
    int pickupRuns = 0;   // routes planned to a pickup

    Mode mode() const { return mode_; }
    static const char* modeName(Mode m);

    void onStart() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    struct Threat {
        EnemyBase* enemy = nullptr;
        eng::Vector3 position;  // its feet
        eng::Vector3 aim;       // where to shoot (head close by, chest otherwise)
        float distance = 0;
        bool visible = false;
        bool melee = false;     // strikes up close (zombies, zombie bosses)
        bool priority = false;  // shot first when in view (rocket soldiers)
        bool boss = false;      // strafed while fighting (the armed boss, zombie bosses)
    };
    // An enemy's chest or head, found by name: its collider's centre is the
    // mark, else the object's position.
    struct Part {
        eng::Ref<eng::SceneObject> object;  // set when the enemy has the part
        eng::Ref<eng::Collider> box;        // set when the part had a collider
        bool lost() const;                  // found once and gone since
        eng::Vector3 position(const eng::Vector3& fallback) const;
    };
    // The parts found are kept while the scene's structure (objects, names,
    // components) stays as it was, which is most frames.
    struct Parts {
        bool looked = false;
        std::uint64_t structure = 0;
        Part chest, head;
        bool melee = false;  // a zombie that strikes (not one that spits)
    };
    // The first of `names` below the enemy.
    static Part findPart(const EnemyBase& e, std::initializer_list<const char*> names);
    const Parts& partsOf(const EnemyBase& e);
    void perceive(const eng::Vector3& eye);
    bool known(const Threat& t) const;
    // How the sight checks below treat their rays: cast for the answer;
    // skipped (the world left as the rays would leave it, the answer no);
    // or probed (no ray cast: the count is of the rays that would change the
    // world, none meaning the checks may be left out altogether).
    enum class Rays { Cast, Skip, Probe };
    int lineOfSight(const eng::Vector3& from, const EnemyBase& e, const eng::Vector3& to,
                    Rays rays = Rays::Cast) const;
    int exposureAt(const eng::Vector3& foot, Rays rays = Rays::Cast) const;
    int viewFrom(const eng::Vector3& foot, Rays rays = Rays::Cast) const;
    void plan(const eng::Vector3& foot, bool hurt);
    // Plans a way out from melee enemies that are too close; false when none is.
    bool planKeepAway(const eng::Vector3& foot);
    float meleeGap(const eng::Vector3& foot) const;
    // The explosive worth a shot now (null when none): in view, intact, two or
    // more enemies within its reach, the player outside it.
    const ExplosiveObject* barrelTarget(const eng::Vector3& eye, const eng::Vector3& foot) const;
    // Routes to a pickup the player needs; false when there is none within reach.
    bool planPickup(const eng::Vector3& foot);
    bool pathTo(const eng::Vector3& from, const eng::Vector3& to, std::vector<eng::Vector3>& corners,
                float* length) const;
    // Where a route from `from` starts on the walkable mesh (`from` itself off it),
    // and a route from such a start: one start serves all of a plan's spots.
    static eng::Vector3 routeStart(const eng::Vector3& from);
    bool pathFrom(const eng::Vector3& start, const eng::Vector3& to, std::vector<eng::Vector3>& corners,
                  float* length) const;
    eng::Vector2 steer(const eng::Vector3& foot, float yaw);
    eng::Vector2 lookToward(const eng::Vector3& eye, const eng::Vector3& point, float yaw, float pitch,
                            float* error, eng::Vector2 drift = {}) const;

    eng::Ref<kit::FPSPlayer> player_;
    eng::Ref<kit::SmoothMouseLook> look_;
    std::vector<Threat> threats_;
    const Threat* target_ = nullptr;
    eng::Ref<EnemyBase> targetRef_;
    float targetSeen_ = 0;   // seconds the current target has been in view
    float sinceSeen_ = 100;  // seconds since any enemy was in view
    float nextPlan_ = 0;
    std::vector<eng::Vector3> route_;
    eng::Vector3 goal_;
    bool moving_ = false;
    eng::Vector3 stuckFrom_;
    float stuckTime_ = 0;
    bool jump_ = false;
    float dodgeTime_ = 0;    // seconds left of a side step out of a stuck spot
    float dodgeSide_ = 1;    // +1 right, -1 left
    float strafeTime_ = 0;   // seconds on the current strafing side
    float strafeSide_ = 1;
    int fireFrames_ = 0;  // frames the trigger has been held in this burst
    int restFrames_ = 0;  // frames left before the next burst
    bool prevFire_ = false;
    bool prevReload_ = false;
    bool prevSwitch_ = false;
    Mode mode_ = Mode::Waiting;
    Skill skill_ = Skill::Expert;
    float clock_ = 0;                                     // seconds of play, for the aim's drift
    std::unordered_map<const EnemyBase*, float> seenAt_;  // when each enemy was last in view
    std::unordered_map<const EnemyBase*, Parts> parts_;
};

}  // namespace game
