#pragma once
// The one way a program starts the game, shared by the windowed game, the
// headless runner, the autopilot runner and the picture tools:
//
//   app::GameSession session(app::GameSession::Poses::GameplayOnly);  // reset, engine
//   // a window attaches its renderer and input source to session.engine() here
//   session.install();  // scenes, templates, kit, sounds
//   session.start();    // the first scene
//
// The session owns the engine; it goes (and the scenes with it) when the
// session does.
#include <memory>

namespace eng {
class Engine;
}

namespace app {

class GameSession {
  public:
    // Which animators move their bones: all of them (someone looks), or only
    // those gameplay reads (marked alwaysEvaluatePose), as headless runs do;
    // states and events run either way.
    enum class Poses { All, GameplayOnly };

    // Clears the state battles share between sessions and makes the engine.
    explicit GameSession(Poses poses);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    eng::Engine& engine() { return *engine_; }

    // Everything the game needs before its first frame.
    void install();
    // Only the scenes and object templates as built, for pictures of the maps
    // (no game logic, player kit or sounds); start() is not for such a session.
    void installScenes();
    // Loads the first scene, which creates the persistent interface root.
    void start();

  private:
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace app
