#include "content/setup/enemy_kinds.h"
#include "content/templates/resource_paths.h"
#include "content/templates/templates.h"
#include "engine/core/resources.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/enemy.h"
#include "kit/npc_ai.h"
#include "game/enemies/weapon_hits.h"
#include "game/player/automatic_fire.h"
#include "player_fixture.h"

namespace player_test {

// The rifle soldier as the battle makes it, standing in front of the player at
// the player's eye height: the crosshair is on his neck.
class AutoFireSoldierTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        content::registerTemplates();
        game::installWeaponHitRules();
        eng::SceneObject::create("AutoFire")->addComponent<game::AutoMaticFire>();
        tpl = eng::Resources::loadTemplate(content::paths::kEnemyRifle);
        ASSERT_NE(tpl, nullptr);
        content::makeEnemyKind(tpl);
    }
    eng::SceneObject* tpl = nullptr;
};

TEST_F(AutoFireSoldierTest, ASoldierInTheCrosshairIsFiredOnAt5And20And40Metres) {
    game::LastDataManager::isAutoMaticFire = true;
    rig.playerWeapons->behaviorAt(rig.playerWeapons->currentWeapon)->semiAuto = false;
    for (float d : {5.0f, 20.0f, 40.0f}) {
        SCOPED_TRACE(d);
        auto* s = eng::SceneObject::instantiate(tpl, {0, 0, d}, eng::Quaternion::euler(0, 180, 0));
        // He stands idle (no orders to crouch or take cover) through the test.
        s->getComponent<game::Enemy>()->setEnabled(false);
        s->getComponent<kit::AI>()->setEnabled(false);
        auto* body = s->getComponent<game::CharacterDamage>();
        body->hitPoints = 1e6f;
        frames(2);
        int firing = 0;
        for (int i = 0; i < 30; ++i) {
            frames(1);
            if (input->fireHold) ++firing;
        }
        EXPECT_GT(firing, 20);
        EXPECT_LT(body->hitPoints, 1e6f) << "the shots landed";
        s->destroyImmediate();
        frames(1);
    }
}

}  // namespace player_test
