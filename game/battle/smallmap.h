#pragma once
// The minimap: one red dot per living enemy (and in Climb mode one for the
// guide character), placed by the enemy's offset from the player in the
// player's own frame (right = x, forward = y), in world units, shortened to
// the farthest distance seen at the last rebuild.
//
// The rebuild takes a snapshot of the enemy list and pairs dot i with enemy
// i for good, so dots and enemies stay in step until the next rebuild even if
// the list changes meanwhile; the dot of an enemy that is gone or inactive is
// hidden. An enemy at the player's own position sits at the centre.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class SceneObject;
class RectTransform;
}

namespace game {

class smallmap : public eng::Component {
    VS_COMPONENT(smallmap)
  public:
    static inline eng::Ref<smallmap> m_this;

    std::vector<eng::Ref<eng::SceneObject>> list;
    eng::Ref<eng::SceneObject> playerObj;
    eng::Ref<eng::SceneObject> pointRed;  // the dot template
    eng::Ref<eng::SceneObject> pointRoot;
    std::vector<eng::Ref<eng::SceneObject>> listBase;  // the enemies shown, as at the last rebuild
    eng::Ref<eng::SceneObject> guiderNpc;
    bool bShowPointGuider = false;
    eng::Ref<eng::SceneObject> pointGuider;
    float maxWidth = 78;
    float maxDis = 0;
    float para = 0;
    std::int32_t state = 0;

    void onCreate() override;
    void onDestroy() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

    // Rebuilds on the battle's living enemies: the battle manager's list in
    // Normal mode, the Climb rules' in Climb mode.
    void UpdateSmallMapList() { Init(); }
    void EnterGame() { state = 1; }
    void UpdateState() { state = 1; }
    void free();
    void UpdateGuider(bool bState);
    void LeaveClimb();
    void Init();
    // Rebuilds on these enemies. Dots come from the "PointRed" pool when it
    // is set up, else they are copies of pointRed.
    void rebuild(const std::vector<eng::SceneObject*>& enemies);

    // Where a target at p shows for a player at q facing f with right r.
    static eng::Vector2 placement(const eng::Vector3& p, const eng::Vector3& q, const eng::Vector3& f,
                                  const eng::Vector3& r, float maxDis, float* ratio = nullptr);

  private:
    void destroyDots();
    // The dots' parent and its rectangle, asked once per frame for them all.
    struct DotParent {
        bool known = false;
        eng::RectTransform* rect = nullptr;
        eng::Rect area;
    };
    void place(eng::SceneObject* dot, const eng::Vector3& target, DotParent& parent);
    eng::SceneObject* findPlayer();
    eng::SceneObject* takeDot();
    static std::vector<eng::SceneObject*> battleEnemies();
};

}  // namespace game
