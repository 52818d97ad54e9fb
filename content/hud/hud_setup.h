#pragma once
// Puts the battle HUD, the weapon switch panel and the player's input reading
// into the game: the player hooks (input reading, weapon selection, grenade
// stock, bullet counter, the battle's HUD calls) and the HUD layout on every
// battle scene's "UI Canvas". Called once from wireGame().
namespace content {

void setupHud();

}  // namespace content
