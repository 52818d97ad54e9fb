#include "game/player/automatic_fire.h"
#include "soldier_fixture.h"

namespace player_test {

// The soldier stands at the player's height: the crosshair at eye height is
// on his neck, between the chest's hit box and the head's.
TEST_F(SoldierTest, AutoFireShootsASoldierInTheCrosshairAt5And20And40Metres) {
    eng::SceneObject::create("AutoFire")->addComponent<game::AutoMaticFire>();
    game::LastDataManager::isAutoMaticFire = true;
    rig.playerWeapons->behaviorAt(rig.playerWeapons->currentWeapon)->semiAuto = false;
    for (float d : {5.0f, 20.0f, 40.0f}) {
        SCOPED_TRACE(d);
        eng::SceneObject* s = soldier(d);
        auto* body = s->getComponent<game::CharacterDamage>();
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
