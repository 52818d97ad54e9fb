#pragma once
// The autopilot switch: while it is on, every Normal battle scene gets an
// "Autopilot" object with the battle bot, which plays through the same input
// record a person fills. Turning it on in a battle attaches the bot at once;
// turning it off removes it. The driver's "autopilot" command
// ({"on": true|false, "skill": "novice"|"expert"}) and the headless bot
// runner use it.
#include "game/battle/battle_bot.h"

namespace content {

void setAutopilot(bool on);
// The skill of the bots attached from now on, and of the one in the battle.
void setAutopilotSkill(game::BattleBot::Skill skill);
// The switch's scene hook and driver command (once).
void setupAutopilot();

}  // namespace content
