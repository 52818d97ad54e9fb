#pragma once
// The size of the display the cameras draw to, in pixels (origin bottom-left).
// The windowed app sets it from the window's drawable size and again on every
// resize; headless runs keep 1280 x 720 unless a runner or a test sets another.
#include "engine/core/math.h"

namespace eng {

// Pixels at each edge that display cut-outs or rounded corners may hide.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class Screen {
  public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int width();
    static int height();
    static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    // Sizes below 1 pixel are refused (logged) and the old size is kept.
    static void setResolution(int width, int height);
    // Dots per inch of the display (96 on the desktop unless the window reports one).
    static float dpi();
    static void setDpi(float dpi);
    // The safe area's insets (all 0 on the desktop; the platform layer sets
    // them where the display has a cut-out). Negative or non-finite values count as 0.
    static ScreenInsets safeInsets();
    static void setSafeInsets(ScreenInsets insets);
    static void reset();
};

}  // namespace eng
