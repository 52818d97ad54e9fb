/*
 * Ties one engine's lifetime to a session and passes each set-up step on to the content functions.
 */
#include "app/game_session.h"

#include "content/setup/game_setup.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "game/data/last_data_manager.h"

namespace app {

GameSession::GameSession(Poses poses) {
    game::LastDataManager::Reset();
    eng::Animator::setGlobalPoseEvaluation(poses == Poses::All);
    engine_ = std::make_unique<eng::Engine>();
}

GameSession::~GameSession() {
    // The engine goes before the process-wide pose switch returns to its default, so it ends under
    // the mode it ran with.
    engine_.reset();
    eng::Animator::setGlobalPoseEvaluation(true);
}

void GameSession::install() { content::installGame(*engine_); }

void GameSession::installScenes() { content::installScenes(*engine_); }

void GameSession::start() { content::startGame(*engine_); }

}  // namespace app
