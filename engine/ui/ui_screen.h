#pragma once
// The size of the screen the interface lays itself out for, in pixels. With the
// graphics module built this is eng::Screen (the windowed app sets it from the
// window's drawable size); otherwise a size of its own. Headless runs keep
// 1280 x 720 unless a runner or a test sets another.
#include "engine/core/math.h"

namespace eng {

class UiScreen {
  public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int width();
    static int height();
    static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    // Sizes below 1 pixel are refused (logged) and the old size is kept.
    static void setSize(int width, int height);
    static void reset() { setSize(kDefaultWidth, kDefaultHeight); }
};

}  // namespace eng
