#pragma once
// The start panel shown in the home scene until the full home screen exists:
// the game's name, the level the player is on and a button that starts it
// (the same steps as the home screen's play in Normal mode).
namespace content {

// Registers the panel with the home scene's builders. Safe to call more than once.
void installStartPanel();

}  // namespace content
