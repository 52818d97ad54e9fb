#pragma once
// The picture tools' window: a fixed-size window without vsync that falls
// back to the offscreen driver where there is no display, with eng::Screen
// set to its size. Kept to this header so that each tool stays one source
// file in the build.
#include <cstdio>

#include "engine/gfx/screen.h"
#include "engine/render/window.h"

namespace tools {

// Opens `window` at width x height; false (said on stderr) when it cannot be had.
inline bool openShotWindow(eng::Window& window, int width, int height) {
    eng::WindowConfig cfg;
    cfg.width = width;
    cfg.height = height;
    cfg.resizable = false;
    cfg.vsync = false;
    cfg.allowOffscreenFallback = true;
    if (!window.open(cfg)) {
        std::fprintf(stderr, "no window: %s\n", window.error().c_str());
        return false;
    }
    eng::Screen::setResolution(window.drawableWidth(), window.drawableHeight());
    return true;
}

}  // namespace tools
