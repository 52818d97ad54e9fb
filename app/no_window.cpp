// A build without the renderer has no window: the game runs headless.
#include "app/startup.h"

namespace app {

bool tryRunWindowed(const Options&, int&) { return false; }

}  // namespace app
