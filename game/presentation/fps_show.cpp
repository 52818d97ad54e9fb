/*
 * Counts frames and, once updateInterval has passed, shows the average rate and starts a new
 * count. It uses real time, so pausing the game by time scale does not distort the figure.
 */
#include "game/presentation/fps_show.h"

#include <sstream>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"

namespace game {

std::string fpsShow::label(float value) {
    std::ostringstream s;
    s << "fps:" << value;
    return s.str();
}

void fpsShow::onStart() {
    if (eng::SceneObject* t = gameObject()->findChild("Text")) text = t->getComponent<eng::Text>();
    lastInterval = eng::Time::realtimeSinceStartup();
    frames = 0;
}

void fpsShow::onFrame() {
    ++frames;
    float now = eng::Time::realtimeSinceStartup();
    if (now < lastInterval + updateInterval) return;
    // Divides by the time really elapsed, which can exceed the interval: 30 frames in 0.6 seconds
    // give 50.
    fps = static_cast<float>(frames) / (now - lastInterval);
    if (eng::Text* t = text.get()) t->setText(label(fps));
    frames = 0;
    lastInterval = now;
}

void fpsShow::inspect(eng::Inspector& in) {
    in.readOnly("fps", fps);
    in("updateInterval", updateInterval);
}

}  // namespace game
