#pragma once
// Hangs the game's components on the scenes content lays out and adds the
// game's driver commands. Safe to call more than once.
namespace content {

void wireGame();

}  // namespace content
