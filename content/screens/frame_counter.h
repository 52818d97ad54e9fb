#pragma once
// The on-screen frame counter (`--stats`): "fps:" and the rate in the top
// left corner, above every other canvas, kept across scene loads.
namespace content {

void addFrameCounter();

}  // namespace content
