#include "app/bot_runner.h"

#include "app/demo_report.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_session.h"
#include "content/autopilot.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/battle/battle_bot.h"
#include "game/battle/battle_flow.h"
#include "game/battle/battle_m.h"
#include "game/battle/battle_state_json.h"
#include "game/battle/loading.h"
#include "game/battle/revive.h"
#include "game/battle/settlement.h"
#include "game/enemies/enemy_state.h"
#include "game/services/ad_sdk/ad_sdk.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/data/level_data.h"
#include "game/enemies/player_ref.h"
#include "kit/fps_player.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// How long the player looks at an offer or a results screen before tapping.
constexpr float kReadSeconds = 1.0f;
// An advert still on screen after this long is closed with its close button.
constexpr float kAdvertPatience = 15.0f;
// A load that has not reached its battle after this long is a stall, and so
// is a results screen that offers no way on.
constexpr float kLoadPatience = 30.0f;
constexpr float kResultsPatience = 60.0f;

struct RunResult {
    nlohmann::ordered_json summary;
    int kills = 0;
    int headShots = 0;
    bool reachedResults = false;
    bool brokeRule = false;
    bool stalled = false;  // a battle or its results screen that never went on
};

std::string outcomeOf(const kit::FPSPlayer* p) {
    if (game::LastDataManager::bWin) return "win";
    if (game::LastDataManager::bPlayerDie) return p && p->hitPoints >= 1 ? "timeout" : "loss";
    return "";
}

// FNV-1a over the battle state as the driver sees it (positions, hit points,
// counters): two runs of one seed print the same hashes frame by frame.
unsigned long long stateHash() {
    unsigned long long h = 14695981039346656037ull;
    for (unsigned char c : game::battleStateJson().dump()) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool shown(const eng::Component* c) {
    return c && c->gameObject()->activeInHierarchy();
}

// Taps a button the way a finger would: at its centre, through the interface.
bool tap(const eng::Component* button) {
    if (!shown(button)) return false;
    eng::RectTransform* rt = eng::RectTransform::of(button->gameObject());
    return rt && eng::UiEventSystem::get().pressAt(eng::UiEventSystem::screenCenterOf(*rt));
}

// One battle as a player meets it: the loading panel, the fight (the
// autopilot plays it), the revive offer (taken), the results screen (after
// its interstitial), and the tap on "next level" (or "restart") that starts
// the next battle's load. A battle cut short by --seconds, or one that never
// ends, leaves without results.
class RunPilot {
  public:
    // `seed` is the one this battle was started with; `nextSeed` is set before
    // the tap that starts the next one.
    RunPilot(eng::Engine& engine, const Options& o, int run, unsigned long long seed, unsigned long long nextSeed)
        : engine_(engine), o_(o), run_(run), seed_(seed), nextSeed_(nextSeed) {}

    RunResult play() {
        enum class Phase { Loading, Battle, Results, Done } phase = Phase::Loading;
        const double loadStart = now();
        double battleStart = 0, clockStart = 0, nextReport = 0, offerSeen = -1, resultsQuiet = -1,
               advertSince = -1, resultsStart = 0;
        float limit = 600.0f;
        long long frame = 0;
        while (phase != Phase::Done && !engine_.quitRequested()) {
            engine_.step(o_.dt);
            if (o_.stateHashEvery > 0 && ++frame % o_.stateHashEvery == 0)
                std::printf("state run=%d frame=%lld hash=%016llx\n", run_, frame, stateHash());
            game::battleM* bm = game::battleM::instance.get();
            kit::FPSPlayer* p = game::findPlayerComponent();
            const game::loading* load = game::loading::instance.get();
            if (phase == Phase::Loading) {
                if (bm && bm->hasMap && !(load && load->loadingNow())) {
                    phase = Phase::Battle;
                    battleStart = clockStart = now();
                    nextReport = battleStart + 1.0;
                    level_ = bm->mapCurrent.levelIndex + 1;
                    scene_ = engine_.scenes().activeScene()->buildIndex();
                } else if (now() - loadStart > kLoadPatience) {
                    outcome_ = "stalled";
                    phase = Phase::Done;
                }
                continue;
            }
            const double t = now() - battleStart;
            if (bm && bm->hasMap) limit = bm->mapCurrent.limitTime * 60.0f;
            if (phase == Phase::Battle) {
                if (now() >= nextReport) {
                    nextReport += 1.0;
                    report(t, bm, p);
                }
                // The outcome of the fight; a revive clears it and the fight goes on.
                if (std::string o = outcomeOf(p); !o.empty() && outcome_.empty()) {
                    outcome_ = o;
                    gameTime_ = t;
                } else if (o.empty()) {
                    outcome_.clear();
                }
                game::Revive* revive = game::Revive::instance.get();
                if (revive && revive->bCount && shown(revive)) {
                    if (offerSeen < 0) offerSeen = now();
                    if (now() - offerSeen >= kReadSeconds && tap(revive->buttonRevive.get())) {
                        ++revives_;
                        offerSeen = -1;
                        clockStart = now();  // the revive restarts the level's timer
                    }
                }
                if (shown(game::settlement::m_this.get())) {
                    phase = Phase::Results;
                    resultsStart = now();
                    takeFigures(bm, p);
                } else if (outcome_.empty() && o_.seconds >= 0 && t >= o_.seconds) {
                    cutShort("stopped", t, bm, p);
                    phase = Phase::Done;
                } else if (now() - clockStart > limit + 30.0f) {
                    cutShort("stalled", t, bm, p);
                    phase = Phase::Done;
                }
                continue;
            }
            // Results: wait for the advert to end, read the screen, tap on.
            if (now() - resultsStart > kResultsPatience) {
                std::fprintf(stderr, "strike: run %d: the results screen offers no way on\n", run_);
                then_ = "stuck";
                phase = Phase::Done;
                continue;
            }
            if (game::adsdk::AdSdk::get().showing()) {
                if (advertSince < 0) advertSince = now();
                if (now() - advertSince > kAdvertPatience) game::adsdk::AdSdk::get().closeShowing();
                resultsQuiet = -1;
                continue;
            }
            game::settlement* results = game::settlement::m_this.get();
            if (!shown(results) || !shown(results->restart.get())) continue;
            if (resultsQuiet < 0) resultsQuiet = now();
            if (now() - resultsQuiet < kReadSeconds) continue;
            const bool next = !o_.repeat && shown(results->nextLevel.get());
            eng::Random::seed(nextSeed_);  // the next battle's scene variant and its fight
            if (tap(next ? results->nextLevel.get() : results->restart.get())) {
                then_ = next ? "nextLevel" : "restart";
                phase = Phase::Done;
            }
        }
        return finish();
    }

  private:
    double now() const { return engine_.time().time; }

    void report(double t, const game::battleM* bm, const kit::FPSPlayer* p) const {
        if (o_.demo) return;  // the demo says one line per level, at its end
        auto* botObject = eng::SceneObject::find("Autopilot");
        auto* bot = botObject ? botObject->getComponent<game::BattleBot>() : nullptr;
        int alive = 0;
        if (bm)
            for (auto& e : bm->listEnemies) alive += e ? 1 : 0;
        const eng::Vector3 at = p ? p->transform().position() : eng::Vector3{};
        std::printf("run %d t=%.0fs hp=%.0f kills=%d/%d alive=%d created=%d mode=%s at=%.0f,%.0f\n", run_, t,
                    p ? p->hitPoints : 0.0f, bm ? bm->stats.killed : 0, bm ? bm->mapCurrent.enemyCountAll : 0,
                    alive, bm ? bm->createdCount : 0, bot ? game::BattleBot::modeName(bot->mode()) : "-", at.x,
                    at.z);
        std::fflush(stdout);
    }

    void takeFigures(const game::battleM* bm, const kit::FPSPlayer* p) {
        reachedResults_ = true;
        figures(bm, p);
        const game::dataBase* db = game::dataBase::m_this.get();
        // What the screen shows: the level's best stars after a win, none after a loss.
        if (db && level_ >= 1 && outcome_ == "win") stars_ = db->GetStarsLightAlliance(level_ - 1);
        if (const game::settlement* s = game::settlement::m_this.get()) shownGold_ = s->shownGold();
    }

    void cutShort(const char* why, double t, const game::battleM* bm, const kit::FPSPlayer* p) {
        // A battle that never ends is worth a look: the whole battle state goes
        // to stderr (the demo's to the log, its line says "stalled").
        if (std::string(why) == "stalled") {
            const std::string state = game::battleStateJson().dump();
            if (o_.demo)
                eng::log::info("run ", run_, " stalled: ", state);
            else
                std::fprintf(stderr, "strike: run %d stalled: %s\n", run_, state.c_str());
        }
        outcome_ = why;
        gameTime_ = t;
        figures(bm, p);
    }

    void figures(const game::battleM* bm, const kit::FPSPlayer* p) {
        kills_ = bm ? bm->stats.killed : 0;
        headShots_ = bm ? bm->stats.headShots : 0;
        created_ = bm ? bm->createdCount : 0;
        maxAlive_ = bm ? bm->maxAliveCount : 0;
        kinds_.clear();
        if (bm)
            for (size_t t = 0; t < bm->createdByType.size(); ++t)
                if (bm->createdByType[t] > 0)
                    kinds_[game::enemyTypeName(static_cast<game::EnemyType>(t))] = bm->createdByType[t];
        live_ = bm ? bm->mapCurrent.everyLivingCount : 0;
        all_ = bm ? bm->mapCurrent.enemyCountAll : 0;
        hitPoints_ = p ? std::max(0.0, std::round(static_cast<double>(p->hitPoints) * 10) / 10) : 0.0;
    }

    RunResult finish() const {
        RunResult r;
        nlohmann::ordered_json& s = r.summary;
        s["run"] = run_;
        s["level"] = level_;
        s["seed"] = seed_;
        s["scene"] = scene_;
        s["outcome"] = outcome_;
        s["revives"] = revives_;
        s["kills"] = kills_;
        s["headShots"] = headShots_;
        s["enemiesCreated"] = created_;
        s["kindsCreated"] = kinds_;
        s["maxAlive"] = maxAlive_;
        s["enemyNumLive"] = live_;
        s["enemyNumAll"] = all_;
        s["playerHitPoints"] = hitPoints_;
        s["gameTime"] = std::round(gameTime_ * 100) / 100;
        if (reachedResults_) {
            s["stars"] = stars_;
            s["gold"] = shownGold_;
            s["then"] = then_;
        }
        r.kills = kills_;
        r.headShots = headShots_;
        r.reachedResults = reachedResults_;
        r.brokeRule = maxAlive_ > live_ || created_ > all_ || then_ == "stuck";
        r.stalled = outcome_ == "stalled" || then_ == "stuck";
        return r;
    }

    eng::Engine& engine_;
    const Options& o_;
    int run_;
    unsigned long long seed_, nextSeed_;
    int level_ = 0, scene_ = -1, revives_ = 0, stars_ = 0, shownGold_ = 0;
    int kills_ = 0, headShots_ = 0, created_ = 0, maxAlive_ = 0, live_ = 0, all_ = 0;
    nlohmann::ordered_json kinds_ = nlohmann::ordered_json::object();  // created, by kind name
    double hitPoints_ = 0, gameTime_ = 0;
    bool reachedResults_ = false;
    std::string outcome_, then_;
};

// A lifetime counter after adding n, as the profile keeps it: it stops at the
// 32-bit maximum instead of wrapping.
long long savedCount(long long before, long long n) {
    return std::min<long long>(before + n, std::numeric_limits<std::int32_t>::max());
}

constexpr const char* kScratchPrefix = "strike-bot-";

// Removes throwaway profiles left behind by runs that were killed: their
// folder names carry the process id, and that process no longer runs.
void removeStaleScratch(const fs::path& tmp) {
    std::error_code ec;
    for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kScratchPrefix, 0) != 0) continue;
        const std::string rest = name.substr(std::string(kScratchPrefix).size());
        char* stop = nullptr;
        const long pid = std::strtol(rest.c_str(), &stop, 10);
        if (pid <= 0 || !stop || *stop != '-' || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code rm;
        fs::remove_all(it->path(), rm);
    }
}

// A throwaway profile folder for battles that must not touch the player's
// own: made only when asked for, removed at the end (and, after a crash, by
// the next run).
struct ScratchProfile {
    fs::path dir;
    void make() {
        std::error_code ec;
        const fs::path tmp = fs::temp_directory_path(ec);
        if (ec) return;
        removeStaleScratch(tmp);
        std::string tmpl = (tmp / (kScratchPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (::mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~ScratchProfile() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

}  // namespace

int runBot(const Options& o) {
    if (o.level < 1 || o.level > game::kLevelCount) {
        std::fprintf(stderr, "strike: --level must be 1 to %d\n", game::kLevelCount);
        return 2;
    }
    ScratchProfile scratch;
    if (o.userDir.empty()) scratch.make();
    if (!scratch.dir.empty()) {
        eng::App::setPersistentDataPath(scratch.dir);
        eng::Prefs::open((scratch.dir / "prefs.db").string());
    }
    int rc = 0;
    {
        // Every session starts from the same shared state (a second one in this process too).
        GameSession session(GameSession::Poses::GameplayOnly);
        session.install();
        session.start();
        eng::Engine& engine = session.engine();
        // Nobody looks at the interface: it is laid out only where a tap reads it.
        eng::UiEventSystem::get().setLayoutEveryFrame(false);
        for (int i = 0; i < 3; ++i) engine.step(o.dt);
        game::dataBase* db = game::dataBase::m_this.get();
        const int killsBefore = db ? db->GetKillNum() : 0;
        const int headsBefore = db ? db->GetHeadShootNum() : 0;
        const unsigned long long seed = o.seed.value_or(1);
        const int runs = std::max(o.runs, 1);
        int wins = 0, kills = 0, heads = 0;
        bool broke = false, stalled = false;
        content::setAutopilotSkill(game::BattleBot::skillFromName(o.skill).value_or(game::BattleBot::Skill::Expert));
        content::setAutopilot(true);
        // The first battle starts as the home screen's play button starts it.
        auto startLevel = [&](int levelIndex, unsigned long long s) {
            eng::Random::seed(s);
            eng::Time::setTimeScale(1.0f);
            if (db) db->SetLastLevel(levelIndex);
            game::LastDataManager::gameMode = game::GameMode::NORMAL;
            game::BattleFlow::startGame();
        };
        // On the throwaway profile the first level is the newest unlocked one,
        // so that winning it unlocks the next as it would for a player.
        if (db && o.userDir.empty() && db->GetCurrentLevel() < o.level - 1) db->SetCurrentLevel(o.level - 1);
        startLevel(o.level - 1, seed);
        for (int run = 0; run < runs && !engine.quitRequested(); ++run) {
            const unsigned long long runSeed = seed + static_cast<unsigned long long>(run);
            RunPilot pilot(engine, o, run + 1, runSeed, runSeed + 1);
            RunResult r = pilot.play();
            std::printf("%s\n", o.demo ? demoLine(r.summary).c_str() : r.summary.dump().c_str());
            std::fflush(stdout);
            wins += r.summary["outcome"] == "win" ? 1 : 0;
            stalled = stalled || r.stalled;
            // A battle cut short never reached its results, so the profile has not counted it.
            if (r.reachedResults) {
                kills += r.kills;
                heads += r.headShots;
            } else if (run + 1 < runs) {
                // Cut short: the same level again, as from the home screen.
                const int level = r.summary["level"].get<int>();
                startLevel(level >= 1 ? level - 1 : o.level - 1, runSeed + 1);
            }
            broke = broke || r.brokeRule;
            if (r.summary.value("then", "") == "stuck") break;
        }
        content::setAutopilot(false);
        content::setAutopilotSkill(game::BattleBot::Skill::Expert);
        db = game::dataBase::m_this.get();
        int profileKills = db ? db->GetKillNum() - killsBefore : 0;
        int profileHeads = db ? db->GetHeadShootNum() - headsBefore : 0;
        nlohmann::ordered_json totals;
        totals["skill"] = o.skill;
        totals["runs"] = runs;
        totals["wins"] = wins;
        totals["kills"] = kills;
        totals["headShots"] = heads;
        totals["profileKills"] = profileKills;
        totals["profileHeadShots"] = profileHeads;
        totals["rulesKept"] = !broke;
        totals["stalled"] = stalled;
        // The profile's lifetime counters stop at their maximum: compare with that.
        const bool countsAgree = (db ? db->GetKillNum() : 0) == (db ? savedCount(killsBefore, kills) : 0) &&
                                 (db ? db->GetHeadShootNum() : 0) == (db ? savedCount(headsBefore, heads) : 0);
        // A stalled battle, a broken rule or totals that do not add up fail the run.
        const char* failure = stalled ? "a battle stalled"
                              : broke ? "a battle broke its level's rules"
                              : !countsAgree ? "the profile's totals differ from the battles'"
                                             : nullptr;
        if (failure) rc = 1;
        if (failure && !o.demo) std::fprintf(stderr, "strike: %s\n", failure);
        if (!o.demo)
            std::printf("%s\n", nlohmann::ordered_json{{"totals", totals}}.dump().c_str());
        else if (failure)
            std::printf("Demo failed: %s (%d of %d levels won)\n", failure, wins, runs);
        else
            std::printf("Demo: %d of %d levels won\n", wins, runs);
        std::fflush(stdout);
    }
    if (!scratch.dir.empty()) eng::Prefs::close();
    return rc;
}

}  // namespace app
