// The windowed game opens the sound device and is heard: SDL's disk audio
// driver writes the mix to a file (stereo 32-bit floats in real time), so the
// music, the shots and the switches can be checked in what the player hears.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/window_app.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/battle_flow.h"
#include "game/data/data_base.h"
#include "game/data/last_data_manager.h"
#include "game/player/battle_ui.h"
#include "kit/player_weapons.h"
#include "kit/weapon_behavior.h"

namespace fs = std::filesystem;

namespace {

// Loudness of a stretch of the mix file (bytes [from, to)).
struct Level {
    double rms = 0, peak = 0;
    bool finite = true;
};

class SoundDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vs-sound-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        eng::App::setPersistentDataPath(dir_);
        eng::Prefs::open((dir_ / "prefs.db").string());
        eng::Prefs::setInt(game::dataBase::firstEnterGame, 1);
        eng::Prefs::setInt(game::dataBase::autoMaticFire, 0);  // the fire button is on screen
    }
    void TearDown() override {
        eng::Prefs::close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // Plays the windowed game, calling `step(frame)` after every frame until it
    // returns false; the mix lands in <dir>/<name>. False when no window opened.
    bool play(const std::string& name, const std::function<bool(eng::Engine&, int)>& step) {
        mix_ = dir_ / name;
        setenv("SDL_DISKAUDIOFILE", mix_.c_str(), 1);
        app::WindowOptions o;
        o.width = 640;
        o.height = 360;
        int frame = 0;
        bool going = true;
        o.onFrame = [&](eng::Engine& e) {
            if (going && !step(e, frame++)) going = false;
            if (!going) e.requestQuit();
        };
        opened_ = false;
        o.onStarted = [this](eng::Engine& e) {
            opened_ = e.system<eng::AudioSystem>().hasDevice();
            game::BattleFlow::enterHome();
        };
        return app::runWindowed(o) != app::kNoWindow;
    }

    // Where the mix file has got to (bytes written so far).
    uintmax_t written() const {
        std::error_code ec;
        uintmax_t n = fs::file_size(mix_, ec);
        return ec ? 0 : n;
    }

    Level level(uintmax_t from, uintmax_t to) const {
        std::ifstream in(mix_, std::ios::binary);
        std::vector<float> s((to - from) / sizeof(float));
        in.seekg(static_cast<std::streamoff>(from));
        in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * sizeof(float)));
        s.resize(static_cast<size_t>(in.gcount()) / sizeof(float));
        Level l;
        double sum = 0;
        for (float v : s) {
            if (!std::isfinite(v)) l.finite = false;
            sum += static_cast<double>(v) * v;
            l.peak = std::max(l.peak, static_cast<double>(std::fabs(v)));
        }
        l.rms = s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
        return l;
    }

    fs::path dir_, mix_;
    bool opened_ = false;
};

// Seconds of frames at the window's 60 a second.
constexpr int frames(float seconds) {
    return static_cast<int>(seconds * 60);
}

void holdFire(bool down) {
    game::battleUI* hud = game::battleUI::instance.get();
    eng::SceneObject* fire = hud ? hud->gameObject()->findChild("right/attack") : nullptr;
    if (!fire) return;
    eng::Vector2 at = eng::UiEventSystem::screenCenterOf(*eng::RectTransform::of(fire));
    eng::Input::injectTouch(7, down ? eng::TouchPhase::Began : eng::TouchPhase::Ended, at.x, at.y);
}

bool battleRunning() {
    kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get();
    game::battleUI* hud = game::battleUI::instance.get();
    return pw && pw->current() && hud && hud->gameObject()->activeInHierarchy() &&
           game::LastDataManager::gameMode == game::GameMode::NORMAL;
}

constexpr double kSilence = 1e-5;

TEST_F(SoundDeviceTest, TheHomeMusicAndTheBattleShotsAreHeardWithoutClipping) {
    // Home music for 1.5 s; then the first level: the music stopped after a
    // second and a half, then a second and a half with the fire button held.
    uintmax_t homeFrom = 0, homeTo = 0, fireFrom = 0, fireTo = 0;
    int running = -1, roundsBefore = -1, roundsAfter = -1;
    auto rounds = [] {
        kit::PlayerWeapons* pw = kit::PlayerWeapons::m_this.get();
        kit::WeaponBehavior* w = pw ? pw->current() : nullptr;
        return w ? w->bulletsLeft + w->ammo : -1;
    };
    bool ok = play("both_on.raw", [&](eng::Engine&, int f) {
        if (f == frames(0.5f)) homeFrom = written();
        if (f == frames(2.0f)) {
            homeTo = written();
            game::LastDataManager::gameMode = game::GameMode::NORMAL;
            if (game::dataBase* db = game::dataBase::m_this.get()) db->SetLastLevel(0);
            game::BattleFlow::startGame();
        }
        if (f > frames(2.0f) && running < 0 && battleRunning()) running = f;
        if (running < 0) return f < frames(30.0f);
        if (f == running + frames(1.5f)) {
            // The music stops so that the shots stand out against what is left.
            if (game::bgmusicM* m = game::bgmusicM::instance.get()) m->stopBG();
        }
        if (f == running + frames(2.5f)) {
            fireFrom = written();
            roundsBefore = rounds();
            holdFire(true);
        }
        if (f == running + frames(4.0f)) {
            fireTo = written();
            roundsAfter = rounds();
            holdFire(false);
            return false;
        }
        return true;
    });
    if (!ok) GTEST_SKIP() << "no offscreen window on this machine";
    ASSERT_TRUE(opened_) << "the sound device opens with the window";
    ASSERT_GT(running, 0) << "the battle started";
    ASSERT_LT(roundsAfter, roundsBefore) << "the weapon fired";
    // (A slow build's frames take longer than their game time while the device
    // plays in real time, so the stretches are compared with fixed levels.)
    Level home = level(homeFrom, homeTo), fire = level(fireFrom, fireTo), all = level(0, written());
    EXPECT_GT(home.rms, 0.005) << "the home music plays";
    EXPECT_GT(fire.rms, 0.01) << "the shots are heard";
    EXPECT_TRUE(all.finite);
    EXPECT_LT(all.peak, 0.999) << "nothing reaches full scale";
}

TEST_F(SoundDeviceTest, TheSwitchesSilenceWhatTheyShould) {
    // Music off mutes the listener: nothing at all is heard, the interface's sounds neither.
    eng::Prefs::setInt(game::dataBase::musicOpen, 0);
    uintmax_t from = 0;
    bool ok = play("music_off.raw", [&](eng::Engine&, int f) {
        if (f == frames(0.3f)) from = written();
        if (f == frames(0.6f))
            if (game::bgmusicM* m = game::bgmusicM::instance.get()) m->playButtonSound();
        return f < frames(1.5f);
    });
    if (!ok) GTEST_SKIP() << "no offscreen window on this machine";
    EXPECT_LT(level(from, written()).peak, kSilence);

    // Sound effects off: with the music stopped, a button press makes no sound;
    // with them on, the same press is heard.
    for (bool effects : {false, true}) {
        SCOPED_TRACE(effects ? "effects on" : "effects off");
        eng::Prefs::setInt(game::dataBase::musicOpen, 1);
        game::dataBase* db = game::dataBase::m_this.get();
        uintmax_t pressAt = 0;
        play(effects ? "effects_on.raw" : "effects_off.raw", [&](eng::Engine&, int f) {
            game::bgmusicM* m = game::bgmusicM::instance.get();
            if (f == frames(0.3f) && m) {
                m->stopBG();
                if ((db = game::dataBase::m_this.get())) db->musicEffectOpen = effects ? 1 : 0;
            }
            if (f == frames(0.8f) && m) {
                pressAt = written();
                m->playButtonSound();
            }
            return f < frames(1.3f);
        });
        ASSERT_GT(pressAt, 0u);
        Level after = level(pressAt, written());
        if (effects)
            EXPECT_GT(after.peak, 0.003);
        else
            EXPECT_LT(after.peak, kSilence);
    }
}

}  // namespace
