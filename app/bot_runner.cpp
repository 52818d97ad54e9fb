#include "app/bot_runner.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "content/game_setup.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#if defined(VS_HAS_ENGINE_ANIM)
#include "engine/anim/animator.h"
#endif
#if defined(VS_HAS_GAME) && defined(VS_HAS_KIT)
#include "game/battle/battle_bot.h"
#include "game/battle/battle_m.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/data/level_data.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"
#define VS_BOT_AVAILABLE 1
#endif

namespace app {

#if VS_BOT_AVAILABLE
namespace {

namespace fs = std::filesystem;

constexpr int kFirstBattleScene = 2;
constexpr float kTailSeconds = 8.0f;  // frames run after the outcome (results, revive countdown)

struct RunResult {
    nlohmann::ordered_json summary;
    int kills = 0;
    int headShots = 0;
    bool brokeRule = false;
};

std::string outcomeOf(const kit::FPSPlayer* p) {
    if (game::LastDataManager::bWin) return "win";
    if (game::LastDataManager::bPlayerDie) return p && p->hitPoints >= 1 ? "timeout" : "loss";
    return "";
}

RunResult playOne(eng::Engine& engine, int level, unsigned long long seed, float dt, int run, float cap) {
    RunResult r;
    eng::Random::seed(seed);
    eng::Time::setTimeScale(1.0f);
    game::dataBase* db = game::dataBase::m_this.get();
    const int index = level - 1;
    const int variant = index >= 0 && index < 6 ? index : eng::Random::range(0, 6);
    if (db) {
        db->SetLastLevel(index);
        db->SetLastMap(variant);
    }
    game::LastDataManager::gameMode = game::GameMode::NORMAL;
    engine.scenes().loadSceneImmediate(kFirstBattleScene + variant);
    eng::SceneObject::create("Autopilot")->addComponent<game::BattleBot>();

    const double start = engine.time().time;
    double nextReport = start + 1.0;
    float limit = 600.0f;
    std::string outcome;
    long long tailFrames = -1;
    for (long long frame = 0;; ++frame) {
        engine.step(dt);
        game::battleM* bm = game::battleM::instance.get();
        kit::FPSPlayer* p = game::findPlayerComponent();
        if (bm && bm->hasMap) limit = bm->mapCurrent.limitTime * 60.0f + 60.0f;
        const double t = engine.time().time - start;
        if (engine.time().time >= nextReport && outcome.empty()) {
            nextReport += 1.0;
            auto* bot = eng::SceneObject::find("Autopilot");
            auto* b = bot ? bot->getComponent<game::BattleBot>() : nullptr;
            int alive = 0;
            if (bm)
                for (auto& e : bm->listEnemies) alive += e ? 1 : 0;
            std::printf("run %d t=%.0fs hp=%.0f kills=%d/%d alive=%d created=%d mode=%s\n", run, t,
                        p ? p->hitPoints : 0.0f, bm ? bm->killedCount : 0,
                        bm ? bm->mapCurrent.enemyCountAll : 0, alive, bm ? bm->createdCount : 0,
                        b ? game::BattleBot::modeName(b->mode()) : "-");
            std::fflush(stdout);
        }
        if (outcome.empty()) {
            outcome = outcomeOf(p);
            if (outcome.empty() && t > limit) outcome = "stalled";
            if (outcome.empty() && cap >= 0 && t >= cap) outcome = "stopped";
            if (!outcome.empty()) {
                r.summary["gameTime"] = std::round(t * 100) / 100;
                tailFrames = static_cast<long long>(kTailSeconds / dt);
            }
        } else if (--tailFrames <= 0) {
            break;
        }
        if (engine.quitRequested()) break;
    }
    game::battleM* bm = game::battleM::instance.get();
    kit::FPSPlayer* p = game::findPlayerComponent();
    nlohmann::ordered_json s;
    s["run"] = run;
    s["level"] = level;
    s["seed"] = seed;
    s["scene"] = kFirstBattleScene + variant;
    s["outcome"] = outcome;
    r.kills = bm ? bm->killedCount : 0;
    r.headShots = bm ? bm->headShootCount : 0;
    s["kills"] = r.kills;
    s["headShots"] = r.headShots;
    s["enemiesCreated"] = bm ? bm->createdCount : 0;
    s["maxAlive"] = bm ? bm->maxAliveCount : 0;
    s["enemyNumLive"] = bm ? bm->mapCurrent.everyLivingCount : 0;
    s["enemyNumAll"] = bm ? bm->mapCurrent.enemyCountAll : 0;
    s["playerHitPoints"] = p ? std::max(0.0, std::round(static_cast<double>(p->hitPoints) * 10) / 10) : 0.0;
    s["gameTime"] = r.summary.value("gameTime", 0.0);
    if (bm && (bm->maxAliveCount > bm->mapCurrent.everyLivingCount ||
               bm->createdCount > bm->mapCurrent.enemyCountAll))
        r.brokeRule = true;
    r.summary = s;
    return r;
}

// A throwaway profile folder for battles that must not touch the player's own.
struct ScratchProfile {
    fs::path dir;
    ScratchProfile() {
        std::string tmpl = (fs::temp_directory_path() / "strike-bot-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~ScratchProfile() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

}  // namespace

int runBot(const Options& o) {
    ScratchProfile scratch;
    if (o.userDir.empty() && !scratch.dir.empty()) {
        eng::App::setPersistentDataPath(scratch.dir);
        eng::Prefs::open((scratch.dir / "prefs.db").string());
    }
    if (o.level < 1 || o.level > game::kLevelCount) {
        std::fprintf(stderr, "strike: --level must be 1 to %d\n", game::kLevelCount);
        return 2;
    }
    int rc = 0;
    // Every battle session starts from the same shared state (a second session in one process too).
    game::LastDataManager::Reset();
    {
        eng::Engine engine;
#if defined(VS_HAS_ENGINE_ANIM)
        eng::Animator::setGlobalPoseEvaluation(false);
#endif
        content::installGame(engine);
        content::startGame(engine);
        for (int i = 0; i < 3; ++i) engine.step(o.dt);
        game::dataBase* db = game::dataBase::m_this.get();
        const int killsBefore = db ? db->GetKillNum() : 0;
        const int headsBefore = db ? db->GetHeadShootNum() : 0;
        const unsigned long long seed = o.seed.value_or(1);
        int wins = 0, kills = 0, heads = 0;
        bool broke = false;
        for (int run = 0; run < std::max(o.runs, 1); ++run) {
            RunResult r = playOne(engine, o.level, seed + static_cast<unsigned long long>(run), o.dt, run + 1,
                                  o.seconds);
            std::printf("%s\n", r.summary.dump().c_str());
            std::fflush(stdout);
            wins += r.summary["outcome"] == "win" ? 1 : 0;
            // A battle cut short never reached its results, so the profile has not counted it.
            if (r.summary["outcome"] != "stopped" && r.summary["outcome"] != "stalled") {
                kills += r.kills;
                heads += r.headShots;
            }
            broke = broke || r.brokeRule;
        }
        db = game::dataBase::m_this.get();
        int profileKills = db ? db->GetKillNum() - killsBefore : 0;
        int profileHeads = db ? db->GetHeadShootNum() - headsBefore : 0;
        nlohmann::ordered_json totals;
        totals["runs"] = std::max(o.runs, 1);
        totals["wins"] = wins;
        totals["kills"] = kills;
        totals["headShots"] = heads;
        totals["profileKills"] = profileKills;
        totals["profileHeadShots"] = profileHeads;
        totals["rulesKept"] = !broke;
        std::printf("%s\n", nlohmann::ordered_json{{"totals", totals}}.dump().c_str());
        std::fflush(stdout);
        if (broke || profileKills != kills || profileHeads != heads) rc = 1;
    }
    if (o.userDir.empty() && !scratch.dir.empty()) eng::Prefs::close();
    return rc;
}

#else

int runBot(const Options&) {
    std::fprintf(stderr, "strike: this build has no battle to play\n");
    return 2;
}

#endif

}  // namespace app
