// The windowed game: the strike executable's path when it is not asked to run headless.
#include "app/options.h"
#include "app/startup.h"
#include "app/window_app.h"
#include "content/audio/sound_synth.h"
#include "content/screens/screen_sounds.h"
#include "game/battle/battle_flow.h"

namespace app {

bool tryRunWindowed(const Options& o, int& exitCode) {
    WindowOptions w;
    w.width = o.width;
    w.height = o.height;
    w.fullscreen = o.fullscreen;
    w.gles = o.gles;
    w.stats = o.stats;
    w.touch = o.touch;
    w.screenshotAfterSeconds = o.screenshotAfter;
    w.screenshotFile = o.screenshotFile;
    // From the first scene straight on to the home scene and its music, which
    // is synthesised while the window opens.
    content::audio::makeAhead(content::screens::sound::kHomeMusic);
    w.onStarted = [](eng::Engine&) { game::BattleFlow::enterHome(); };
    int rc = runWindowed(w);
    if (rc == kNoWindow) return false;
    shutdownPlatform();
    exitCode = rc;
    return true;
}

}  // namespace app
