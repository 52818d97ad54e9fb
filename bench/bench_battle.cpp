// links: strike_app
// One frame of a Normal battle on the first battle map with 8, 20 and 50
// rifle soldiers alive: their state machines, sight rays and shots, the
// navigation crowd chasing the player, physics (the player's capsule, the
// soldiers' bodies and hit boxes), animation states without poses (as the
// headless runner runs them) and the battle's own bookkeeping. The player
// stands still and takes no damage, so the battle never ends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/game_session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "game/battle/battle_m.h"
#include "game/battle/born_point.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Battle {
    app::GameSession session{app::GameSession::Poses::GameplayOnly};
    eng::Engine& engine = session.engine();
    game::battleM* bm = nullptr;

    explicit Battle(int soldiers) {
        eng::log::setStderrLevel(eng::LogLevel::Error);
        session.install();
        session.start();
        for (int i = 0; i < 3; ++i) engine.step(kDt);
        eng::Random::seed(11);
        if (auto* db = game::dataBase::m_this.get()) {
            db->SetLastLevel(0);
            db->SetLastMap(0);
        }
        game::LastDataManager::gameMode = game::GameMode::NORMAL;
        engine.scenes().loadSceneImmediate(2);
        engine.step(kDt);
        bm = game::battleM::instance.get();
        kit::FPSPlayer* p = game::findPlayerComponent();
        if (p) p->invulnerable = true;
        game::BornPoint* bp = game::BornPoint::instance.get();
        if (!bm || !bp || bp->enemyBornInfo.empty()) return;
        // More soldiers than the level's wave: the extra ones stand beside the markers.
        for (int i = static_cast<int>(bm->listEnemies.size()); i < soldiers; ++i) {
            const auto& marker = bp->enemyBornInfo[static_cast<size_t>(i) % bp->enemyBornInfo.size()];
            auto info = std::make_shared<game::EnemyBornInfo>(*marker);
            float ring = static_cast<float>(i / static_cast<int>(bp->enemyBornInfo.size()));
            info->pos_x += 1.5f * ring;
            info->pos_z += 1.0f * ring;
            bm->createEnemy(info);
        }
        // Let the crowd wake up and start moving.
        for (int i = 0; i < 120; ++i) engine.step(kDt);
    }
    int alive() const {
        int n = 0;
        if (bm)
            for (auto& e : bm->listEnemies) n += e ? 1 : 0;
        return n;
    }
};

// Besides the mean, the median frame ("median_us"): on a shared machine a
// preempted frame weighs on the mean, and the peer crowd reports medians too.
void BM_BattleFrame(benchmark::State& state) {
    Battle battle(static_cast<int>(state.range(0)));
    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        battle.engine.step(kDt);
        frames.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2), frames.end());
    state.counters["median_us"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
    state.counters["soldiers"] = battle.alive();
}
BENCHMARK(BM_BattleFrame)->Arg(8)->Arg(20)->Arg(50)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
