#pragma once
// The set-up the interface picture tools (hud_shots, screens_shots) share: a
// throwaway profile in a temporary folder, an offscreen window of a fixed
// size, and the game's session (app::GameSession) with the renderer drawing
// its interface, started on its first scene. A tool makes the session, tunes the
// profile (prefs, random seed), calls start(), steps the game and takes its
// pictures; the session tears everything down and removes the profile when it
// goes, on early returns too.
//
// Kept to this header so that each tool stays one source file in the build.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/game_session.h"
#include "app/window_ui.h"
#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "tools/shot_window.h"

namespace tools {

class ShotSession {
  public:
    static constexpr float kDt = 1.0f / 60.0f;

    // Offscreen video, silent audio and a fresh profile in
    // <temp>/<prefix>-XXXXXX with its prefs open; see profileReady().
    explicit ShotSession(const std::string& prefix) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) return;
        profile_ = tmpl;
        eng::App::setDataPath(VS_SOURCE_ASSETS);
        eng::App::setPersistentDataPath(profile_);
        eng::Prefs::open((profile_ / "prefs.db").string());
    }
    ShotSession(const ShotSession&) = delete;
    ShotSession& operator=(const ShotSession&) = delete;

    ~ShotSession() {
        if (session_) {
            engine().system<eng::Renderer>().detach();
            session_.reset();
        }
        window_.close();
        if (profile_.empty()) return;
        eng::Prefs::close();
        std::error_code ec;
        std::filesystem::remove_all(profile_, ec);
    }

    bool profileReady() const { return !profile_.empty(); }

    // Opens the width x height window, makes `out`, starts the engine with the
    // interface drawing and the game, and runs half a second; false (said on
    // stderr) when the window or the renderer cannot be had.
    bool start(const std::filesystem::path& out, int width, int height) {
        if (!openShotWindow(window_, width, height)) return false;
        out_ = out;
        std::filesystem::create_directories(out_);
        session_ = std::make_unique<app::GameSession>(app::GameSession::Poses::All);
        eng::Renderer& renderer = engine().system<eng::Renderer>();
        if (!renderer.attach(window_)) {
            std::fprintf(stderr, "the renderer did not start on %s\n", window_.glVersion().c_str());
            return false;
        }
        app::installInterfaceDrawing(renderer);
        session_->install();
        session_->start();
        run(0.5f);
        return true;
    }

    eng::Engine& engine() { return session_->engine(); }

    // Steps the game `seconds` at the fixed frame time.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) engine().step(kDt);
    }

    // Steps until `done` or `seconds` have passed; false on time out.
    bool runUntil(float seconds, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            if (done()) return true;
            engine().step(kDt);
        }
        return done();
    }

    // Writes <out>/<name> and says so on stdout; a picture that could not be
    // written counts in failures().
    bool shot(const std::string& name) {
        const std::filesystem::path file = out_ / name;
        const bool ok = engine().system<eng::Renderer>().screenshot(file.string());
        std::printf("%s: %s\n", ok ? "wrote" : "FAILED", file.string().c_str());
        if (!ok) ++failures_;
        return ok;
    }

    int failures() const { return failures_; }

  private:
    std::filesystem::path profile_, out_;
    eng::Window window_;  // outlives the session's engine and its renderer
    std::unique_ptr<app::GameSession> session_;
    int failures_ = 0;
};

}  // namespace tools
