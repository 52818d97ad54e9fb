#pragma once
// The player's battle fixture with the rifle soldier as the battle makes him
// (the content template with its kind's components) and the game's shot rules.
#include "content/setup/enemy_kinds.h"
#include "content/templates/resource_paths.h"
#include "content/templates/templates.h"
#include "engine/core/resources.h"
#include "game/enemies/character_damage.h"
#include "game/enemies/enemy.h"
#include "game/enemies/weapon_hits.h"
#include "kit/npc_ai.h"
#include "player_fixture.h"

namespace player_test {

class SoldierTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        content::registerTemplates();
        game::installWeaponHitRules();
        tpl = eng::Resources::loadTemplate(content::paths::kEnemyRifle);
        ASSERT_NE(tpl, nullptr);
        content::makeEnemyKind(tpl);
    }
    // A soldier `d` metres ahead facing the player; idle (no orders to crouch
    // or take cover) unless `awake`.
    eng::SceneObject* soldier(float d, float hitPoints = 1e6f, bool awake = false) {
        auto* s = eng::SceneObject::instantiate(tpl, {0, 0, d}, eng::Quaternion::euler(0, 180, 0));
        if (!awake) {
            s->getComponent<game::Enemy>()->setEnabled(false);
            s->getComponent<kit::AI>()->setEnabled(false);
        }
        s->getComponent<game::CharacterDamage>()->hitPoints = hitPoints;
        return s;
    }
    eng::SceneObject* tpl = nullptr;
};

}  // namespace player_test
