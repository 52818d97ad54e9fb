/*
 * Registers itself before hiding its object, so m_this can be used to call enter() later.
 */
#include "game/presentation/black_screen.h"

#include "engine/core/scene_object.h"

namespace game {

void blackScreen::onCreate() {
    m_this = this;
    gameObject()->setActive(false);
}

void blackScreen::onDestroy() {
    if (m_this.get() == this) m_this.reset();
}

void blackScreen::enter() {
    gameObject()->setActive(true);
}

}  // namespace game
