/*
 * Forwards the interface size to the graphics screen when that module is built in, and otherwise
 * keeps it in two file variables.
 */
#include "engine/ui/ui_screen.h"

#include "engine/core/log.h"
#ifdef VS_UI_HAS_GFX
#include "engine/gfx/screen.h"
#endif

namespace eng {

#ifdef VS_UI_HAS_GFX
int UiScreen::width() {
    return Screen::width();
}
int UiScreen::height() {
    return Screen::height();
}
void UiScreen::setSize(int width, int height) {
    Screen::setResolution(width, height);
}
#else
namespace {
int g_width = UiScreen::kDefaultWidth;
int g_height = UiScreen::kDefaultHeight;
}  // namespace

int UiScreen::width() {
    return g_width;
}
int UiScreen::height() {
    return g_height;
}

void UiScreen::setSize(int width, int height) {
    // One bad side refuses the whole call: 0 x 720 leaves both old values in place.
    if (width < 1 || height < 1) {
        log::warning("UiScreen: ignoring screen size ", width, "x", height);
        return;
    }
    g_width = width;
    g_height = height;
}
#endif

}  // namespace eng
