#pragma once
// The spawn markers of a battle scene: where the player starts and faces,
// which enemy spawn points the first wave uses, the farthest free spawn
// point for a refill, and where explosive cans and crates go.
//
// Layout read (exact names): "Editor" / "BornPoint" / {"Player", "Enemy", "Can",
// "Crate"}; each "Enemy" marker has a child "Enemy" (the spawn position) and
// a child "patrols" (its descendants are the patrol waypoints).
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/data/enemy_born_info.h"

namespace eng {
class SceneObject;
}

namespace game {

class BornPoint : public eng::Component {
    VS_COMPONENT(BornPoint)
  public:
    static inline eng::Ref<BornPoint> instance;

    eng::Ref<eng::SceneObject> editor;  // not used by the logic
    std::vector<eng::Ref<eng::SceneObject>> playerBornPoint;
    std::vector<eng::Ref<eng::SceneObject>> enemyBornPoint;  // stays empty
    std::vector<eng::Ref<eng::SceneObject>> canBornPoint;    // can markers not used yet
    std::vector<eng::Ref<eng::SceneObject>> crateBornPoint;  // crate markers not used yet
    std::vector<eng::Ref<eng::SceneObject>> enemyPartrs;     // stays empty
    // One per enemy spawn marker; shared with the enemy spawned there (its bUse).
    std::vector<std::shared_ptr<EnemyBornInfo>> enemyBornInfo;

    // Reads the layout under the scene object named "Editor".
    void Init();
    // Reads the layout under editorObj's child "BornPoint".
    void InitByEditor(eng::SceneObject* editorObj);

    // A player spawn index, never the previous one when there are two or more
    // markers; -1 (logged) when the scene has none.
    int GetPlayerPointIndex();
    eng::Vector3 GetRandomPlayerPoint();
    eng::Vector3 GetCurrentPlayerPointEuler();

    // Start points of the first wave: enemyLive distinct spawn points, never
    // the three nearest to the player.
    std::vector<std::shared_ptr<EnemyBornInfo>> GetEnemyInfoBegin(const eng::Vector3& playerPos,
                                                                  int enemyLive);
    // The farthest free spawn point for a refill (the first of the current
    // order when enemyLive reaches the marker count).
    std::shared_ptr<EnemyBornInfo> GetEnemyInfoFar(const eng::Vector3& playerPos, int enemyLive);
    // Sorts enemyBornInfo by distance to the player, nearest first, stably.
    void sortByDistance(const eng::Vector3& playerPos);

    std::vector<eng::SceneObject*> CreateCans();
    std::vector<eng::SceneObject*> CreateCrates();

    // Patrol waypoints of a spawn point: every descendant of its "patrols"
    // (inactive ones too: the marker tree is switched off after reading).
    static std::vector<eng::SceneObject*> patrolRoute(const EnemyBornInfo& info);

    void onCreate() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

  private:
    void read(eng::SceneObject* born);
    std::vector<eng::SceneObject*> placeProps(std::vector<eng::Ref<eng::SceneObject>>& markers, bool cans);
};

}  // namespace game
