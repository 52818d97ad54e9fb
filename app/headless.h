#pragma once
#include "app/options.h"

namespace app {

// Runs the game with no window and no sound device at a fixed frame time,
// never sleeping: the driver on stdin, the demo, or a plain run.
int runHeadless(const Options& o);

}  // namespace app
