/*
 * Runs a countdown from enterGame to a timeout loss, one displayed second at a time. onFrame
 * gathers frame time in count and steps minute and second; show then refreshes the text and
 * remainderTime, from which lowTime picks the warning look. The clock runs only while state is 1,
 * and timeEnd or leaveGame stops it.
 */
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
    if (!m_text)
        eng::log::error("topTime: no Text child");
    else
        baseColour_ = m_text->color();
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
    // The fraction is cut, so 2.7 gives 2:00. The cap keeps minute * 60 at 6,000,000 at most, well
    // inside 32 bits.
    minute = static_cast<std::int32_t>(std::min(limit, 100000.0f));
    second = 0;
    allSecound = minute * 60;
    show();
    showWarning();
}

void topTime::showWarning() {
    eng::Text* t = m_text.get();
    if (!t) return;
    const bool warn = lowTime();
    t->setColor(warn ? kWarnColour : baseColour_);
    // Each second's tick swells the figure, and it settles until the next.
    const float pulse = warn ? 0.22f * std::max(0.0f, 1.0f - 3.0f * count) : 0.0f;
    // During the warning the scale is 1.22 at count 0 and back to 1 from a third of a second on.
    t->transform().setLocalScale(eng::Vector3::one() * (1.0f + pulse));
}

void topTime::onFrame() {
    if (state != 1) return;
    count += eng::Time::deltaTime();
    showWarning();
    if (count <= 1.0f) return;
    // Subtracting keeps the excess, so the clock does not drift; after a long frame the next
    // frames catch up one second each.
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
    // Must precede showWarning: lowTime is then false, and the normal colour and size return.
    state = 0;
    showWarning();
    if (battleM* battle = battleM::instance.get()) battle->lose(LossCause::TimeOut);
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
