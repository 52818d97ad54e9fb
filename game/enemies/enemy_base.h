#pragma once
// The common enemy component: the behaviour state machine (current and
// previous state, one handler per state run every frame, the guarded change
// that makes death final, the skill override, the reaction to a won battle),
// the damage range against the player, the sight and attack distances,
// turning to the player, and the loot roll on death. Each enemy kind fills
// in the handlers.
//
// Handler convention: a handler runs every frame while `state` holds its
// value; its entry actions run on the first frame on which `preState`
// differs from `state`, and that frame sets `preState` = `state`.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/enemies/enemy_state.h"
#include "kit/kit_layers.h"

namespace eng {
class Animator;
class AudioSource;
class NavMeshAgent;
class SceneObject;
}  // namespace eng

namespace game {

class SkillBase;

class EnemyBase : public eng::Component {
    VS_COMPONENT(EnemyBase)
  public:
    std::string aniStateLayer0 = "AniState";
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Component> hpTextScr;  // not used by the logic
    eng::Ref<eng::SceneObject> playerObj;
    eng::Ref<eng::AudioSource> enemyAudio;
    eng::Ref<eng::SceneObject> canvasInfoObj;  // floating damage numbers hang here
    eng::Ref<eng::NavMeshAgent> agent;
    EnemyType enemyType = EnemyType::WITH_AK;
    EnemyState preState = EnemyState::NONE;
    EnemyState state = EnemyState::NONE;
    bool bAttack = false;        // engaged with the player
    float minAp = 0, maxAp = 0;  // damage range of one hit on the player
    float toPlayerDis = 1000;
    float toFindDis = 0;  // sight range
    float toAttackDis = 0;
    std::vector<eng::Ref<SkillBase>> skills;

    // Sight layer mask: every layer but the enemy hit boxes.
    static constexpr int kSightMask = ~eng::LayerMask::bit(kit::layers::Enemy);

    bool dying() const { return state == EnemyState::DIE || preState == EnemyState::DIE; }

    // Sets the state unless the enemy is dying.
    void ChangeState(EnemyState toState);
    // Faces the player about the vertical axis (toward 2P - C, heights levelled).
    void LookAtPlayer();
    // Turns `t` about the vertical to face the player as seen past the camera.
    static void TurnToPlayer(eng::Transform& t, const eng::SceneObject* player);
    // Height a body's loot falls from: its "shadow" child's, which is hidden
    // (logged and the body's own height when there is none).
    static float lootHeight(eng::SceneObject* body);
    // The loot roll on death: the drop kind and where it falls from (1.5 m
    // above the body's shadow, which hides), or none. The pickup itself is
    // the drop manager's to make.
    struct Drop {
        int kind = 0;
        eng::Vector3 position;
    };
    std::optional<Drop> DropItem();
    // The drop kind for a roll (Climb: a value in [0, 1); otherwise a whole
    // number 0..99); -1 for nothing.
    static int lootKindClimb(float draw);
    static int lootKindNormal(int draw);

    // Handlers, in slot order (all empty here).
    virtual void Init() {}
    virtual void ReviveState() {}
    virtual void DieState() {}
    virtual void RunAway() {}
    virtual void ReloadState() {}
    virtual void CastSkill() {}
    virtual void FireMoveState() {}
    virtual void FireState() {}
    virtual void TraceState() {}
    virtual void WalkState() {}
    virtual void IdleState() {}
    virtual void BeAttack() {}
    // A hit's damage: a floating number over the enemy (kinds add their own reactions).
    virtual void ShowDamageText(float damage, bool bHeadShoot) { showDamageNumber(damage, bHeadShoot); }
    // Takes a number from the "HPText" pool, puts it on canvasInfoObj and starts it.
    void showDamageNumber(float damage, bool bHeadShoot);
    virtual void WhenPlayerDie() {}
    // Whether a hit that leaves the enemy at or under its revive threshold
    // sends it into REVIVE (revivable zombies that are not reviving already).
    virtual bool CanStartRevive() const { return false; }

    // The per-frame step: the won-battle override, the dispatch, the skill override.
    void step();

    void onStart() override;
    void onFrame() override;
    void onCloned(const eng::CloneMap& map) override;
    void inspect(eng::Inspector& in) override;

  protected:
    bool entering() const { return preState != state; }
    void setAniState(int value);
    void stopAgent();
    void startAgent(float speed);
    bool headFor(const eng::Vector3& target);
    eng::Vector3 playerPosition() const;

    // The sight test every kind shares. Not seen while the player is dead. An
    // enemy not yet alerted feels a player nearer than closeDistance (Close:
    // the caller reacts) and does not see one almost straight behind it (the
    // dot of its forward and the way to the player below behindDot). Otherwise
    // seen when the ray from `origin` (length toFindDis, every layer but the
    // enemy hit boxes) first meets the player. Sets lookDir (normalised) and
    // toPlayerDis. A caller that reads the answer only for a player nearer
    // than `usedBelow` gets Hidden beyond it without the ray's walk (the world
    // is still brought up to date along the ray, as the ray would).
    enum class Sight { Hidden, Close, Seen };
    Sight sightTest(float closeDistance, float behindDot, const eng::Vector3& origin, eng::Vector3& lookDir,
                    float usedBelow = std::numeric_limits<float>::infinity());
    // `usedBelow` for a caller that reads the answer while toPlayerDis <= x.
    static float upTo(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }
    // Runs the handler of `state`.
    void dispatch();
};

}  // namespace game
