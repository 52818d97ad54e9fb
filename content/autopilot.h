#pragma once
// The autopilot switch: while it is on, every Normal battle scene gets an
// "Autopilot" object with the battle bot, which plays through the same input
// record a person fills. Turning it on in a battle attaches the bot at once;
// turning it off removes it. The driver's "autopilot" command
// ({"on": true|false}) and the headless bot runner use it.
namespace content {

void setAutopilot(bool on);
// The switch's scene hook and driver command (once).
void setupAutopilot();

}  // namespace content
