#pragma once
// Everything the game needs before its first frame: the build list of
// scenes and the resources content code makes.
namespace eng {
class Engine;
}

namespace content {

// Registers the scenes 0-8 and the resources (templates, sprites, sounds).
void installGame(eng::Engine& engine);
// Only the scenes and the object templates, as built, without the game's
// logic, the player's kit or the sounds (the map pictures show them so).
void installScenes(eng::Engine& engine);
// Loads the first scene (index 0), which creates the persistent interface root.
void startGame(eng::Engine& engine);

}  // namespace content
