/*
 * Holds the display's size, density and safe insets in file-wide variables that all callers share,
 * with setters that filter bad values.
 */
#include "engine/gfx/screen.h"

#include <cmath>

#include "engine/core/log.h"

namespace eng {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
float g_dpi = 96.0f;
ScreenInsets g_insets;

// The finite test is needed because infinity would pass the comparison with 0.
float sane(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}

// Both sides must be valid, so 1920 x 0 changes neither.
void Screen::setResolution(int width, int height) {
    if (width < 1 || height < 1) {
        log::warning("Screen: refusing a size of ", width, " x ", height);
        return;
    }
    g_width = width;
    g_height = height;
}

float Screen::dpi() {
    return g_dpi;
}
// Zero, negative and NaN values leave the old density in place.
void Screen::setDpi(float dpi) {
    if (dpi > 0) g_dpi = dpi;
}

ScreenInsets Screen::safeInsets() {
    return g_insets;
}
void Screen::setSafeInsets(ScreenInsets insets) {
    g_insets = {sane(insets.left), sane(insets.right), sane(insets.top), sane(insets.bottom)};
}

void Screen::reset() {
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
    g_dpi = 96.0f;
    g_insets = {};
}

}  // namespace eng
