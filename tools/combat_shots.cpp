// combat_shots: pictures of the battle's props and feedback for review.
// Starts the first Normal level with a fresh profile in a temporary folder,
// hides the HUD's controls and writes, into <out>:
//   combat_pickups.png   the six pickup kinds on the ground in front of the player
//   combat_numbers.png   floating damage numbers over an enemy 7 m away and one 32 m away:
//                        a normal hit and a head shot on each
//   combat_blast.png     a can going off in front of the player
//
//   SDL_VIDEODRIVER=offscreen build/<dir>/tools/combat_shots docs/images
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/templates/resource_paths.h"
#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "game/battle/battle_flow.h"
#include "game/battle/battle_m.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/drop_item_m.h"
#include "game/enemies/enemy_base.h"
#include "game/enemies/explosive_object.h"
#include "game/player/battle_ui.h"
#include "tools/shot_session.h"

namespace fs = std::filesystem;
using tools::ShotSession;

namespace {

// A point `ahead` metres in front of the player's feet and `side` to its right.
eng::Vector3 inFront(float ahead, float side) {
    game::battleM* b = game::battleM::instance.get();
    eng::SceneObject* p = b ? b->playerObj.get() : nullptr;
    if (!p) return {};
    const eng::Transform& t = p->transform();
    eng::Vector3 f = t.forward(), r = t.right();
    f.y = r.y = 0;
    return t.position() + f.normalized() * ahead + r.normalized() * side;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = argc > 1 ? argv[1] : "docs/images";
    ShotSession s("vs-combat-shots");
    if (!s.profileReady()) return 1;
    eng::Prefs::setInt(game::dataBase::firstEnterGame, 1);
    if (!s.start(out, 1280, 720)) return 1;
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    if (game::dataBase* db = game::dataBase::m_this.get()) db->SetLastLevel(0);
    game::BattleFlow::startGame();
    if (!s.runUntil(15.0f, [] {
            game::battleUI* hud = game::battleUI::instance.get();
            return hud && hud->gameObject()->activeInHierarchy() && game::battleM::instance.get();
        })) {
        std::fprintf(stderr, "the battle did not start\n");
        return 1;
    }
    s.run(3.0f);
    if (game::battleUI* hud = game::battleUI::instance.get())
        for (const char* group : {"right", "left", "topRight"})
            if (eng::SceneObject* g = hud->gameObject()->findChild(group)) g->setActive(false);

    // The pickups, in a row across the view.
    for (int kind = 0; kind < 6; ++kind) game::dropItemM::drop(kind, inFront(3.2f, -1.5f + 0.6f * kind) + eng::Vector3{0, 0.3f, 0});
    s.run(0.4f);
    s.shot("combat_pickups.png");
    s.run(1.0f);

    // Numbers over two living enemies brought in front of the player, one near
    // and one across the map.
    game::battleM* battle = game::battleM::instance.get();
    std::vector<game::EnemyBase*> enemies;
    for (auto& e : battle->listEnemies)
        if (e && enemies.size() < 2) enemies.push_back(e.get());
    if (enemies.size() == 2) {
        enemies[0]->transform().setPosition(inFront(7.0f, 0.8f));
        enemies[1]->transform().setPosition(inFront(32.0f, -4.0f));
        s.run(0.05f);
        for (game::EnemyBase* e : enemies) e->ShowDamageText(26, false);
        s.run(0.1f);
        for (game::EnemyBase* e : enemies) e->ShowDamageText(104, true);
        s.run(0.12f);
        s.shot("combat_numbers.png");
    } else {
        std::fprintf(stderr, "no enemies for the numbers\n");
    }
    s.run(1.5f);

    // A can going off a few metres ahead.
    eng::SceneObject* source = eng::Resources::loadTemplate(content::paths::kCan);
    eng::SceneObject* can =
        source ? eng::SceneObject::instantiate(source, inFront(6.0f, -1.0f), eng::Quaternion::identity()) : nullptr;
    if (can) {
        s.run(0.1f);
        if (auto* x = can->getComponent<game::ExplosiveObject>()) x->ApplyDamage(10000);
        s.run(0.32f);
        s.shot("combat_blast.png");
    } else {
        std::fprintf(stderr, "no can template\n");
    }
    return s.failures() == 0 ? 0 : 1;
}
