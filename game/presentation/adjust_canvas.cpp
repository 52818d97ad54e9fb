/*
 * Works out how a 1280 x 720 layout maps to the real screen. fit must run before the conversions,
 * since toLeft and toFixWidth use the figures it stores; onCreate does this once.
 */
#include "game/presentation/adjust_canvas.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/gfx/screen.h"
#include "engine/ui/canvas.h"

namespace game {

void adjustCanvas::onCreate() {
    m_this = this;
    if (!canvas) canvas = gameObject()->getComponent<eng::Canvas>();
    fit(static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height()));
}

void adjustCanvas::onDestroy() {
    if (m_this.get() == this) m_this.reset();
}

adjustCanvas* adjustCanvas::required(const char* who, const eng::Component& c) {
    adjustCanvas* a = m_this.get();
    if (!a) eng::log::warning(who, ": no adjustCanvas; ", c.gameObject()->name(), " keeps its layout");
    return a;
}

// At 1600 x 720, xBili is 1, left is 160 and xBili2 is 1.25. On a screen narrower than the
// design's shape, left is negative.
void adjustCanvas::fit(float w, float h) {
    screenW_ = w;
    xBili = h / orgH;
    left = (w - orgW * xBili) * 0.5f;
    xBili2 = w / (xBili * orgW);
}

// With those figures x = 320 gives 1200 pixels, less 160 and 640, so 400.
float adjustCanvas::toLeft(float x) const {
    return ((orgHalfW + x) / orgW * screenW_ - left) / xBili - orgHalfW;
}

float adjustCanvas::toFixWidth(float w) const {
    return xBili2 * w;
}

void adjustCanvas::inspect(eng::Inspector& in) {
    in.readOnly("xBili", xBili);
    in.readOnly("xBili2", xBili2);
    in.readOnly("left", left);
}

}  // namespace game
