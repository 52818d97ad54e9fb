#include "game/battle/top_time.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "game/audio/bgmusic_m.h"
#include "game/battle/battle_m.h"
#include "game/data/level_data.h"

namespace game {

void topTime::onCreate() {
    m_this = this;
    if (auto* t = gameObject()->findChild("Text")) m_text = t->getComponent<eng::Text>();
    if (!m_text) eng::log::error("topTime: no Text child");
}

void topTime::onDestroy() {
    if (m_this.get() == this) m_this.reset();
}

std::string topTime::format(int minute, int second) {
    return std::to_string(minute) + ":" + (second < 10 ? "0" : "") + std::to_string(second);
}

void topTime::show() {
    if (auto* t = m_text.get()) t->setText(format(minute, second));
    remainderTime = minute * 60 + second;
}

void topTime::enterGame(const MapInfo& ma) {
    count = 0;
    state = 1;
    // Whole minutes of the limit (a broken limit gives no time at all).
    const float limit = std::isfinite(ma.limitTime) && ma.limitTime > 0 ? ma.limitTime : 0.0f;
    minute = static_cast<std::int32_t>(std::min(limit, 100000.0f));
    second = 0;
    allSecound = minute * 60;
    show();
}

void topTime::onFrame() {
    if (state != 1) return;
    count += eng::Time::deltaTime();
    if (count <= 1.0f) return;
    count -= 1.0f;
    if (second <= 0) {
        if (minute <= 0) {
            timeEnd();
            return;
        }
        minute -= 1;
        second = 59;
    } else {
        second -= 1;
        if (second <= 9 && minute == 0) {
            if (auto* music = bgmusicM::instance.get()) music->playTopTimeAS();
        }
    }
    show();
}

void topTime::timeEnd() {
    state = 0;
    if (battleM* battle = battleM::instance.get()) battle->lose();
}

void topTime::inspect(eng::Inspector& in) {
    in("count", count);
    in("minute", minute);
    in("second", second);
    in("allSecound", allSecound);
    in("remainderTime", remainderTime);
    in("state", state);
    in.readOnly("timeStar", GetRemainderTimeStar());
}

}  // namespace game
