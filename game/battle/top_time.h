#pragma once
// The level timer of a Normal battle: counts the level's limit down in whole
// seconds (shown as m:ss), ticks through the last ten seconds and ends the
// battle as a loss one second after 0:00 (battleM::lose). Child "Text" shows it;
// through the last kWarnSeconds it turns red and pulses once a second.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Text;
}

namespace game {

struct MapInfo;

class topTime : public eng::Component {
    VS_COMPONENT(topTime)
  public:
    static inline eng::Ref<topTime> m_this;
    static constexpr int kWarnSeconds = 10;
    static constexpr eng::Color kWarnColour{1.0f, 0.22f, 0.16f, 1.0f};

    eng::Ref<eng::Text> m_text;
    float count = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t allSecound = 0;
    std::int32_t remainderTime = 0;
    std::int32_t state = 0;

    void onCreate() override;
    void onDestroy() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

    void enterGame(const MapInfo& ma);
    void leaveGame() {
        state = 0;
        showWarning();
    }
    // The countdown is in its last kWarnSeconds (the warning shows).
    bool lowTime() const { return state == 1 && remainderTime <= kWarnSeconds; }
    // Finished with at least half of the limit left.
    bool GetRemainderTimeStar() const { return remainderTime >= allSecound / 2; }

    static std::string format(int minute, int second);

  private:
    void show();
    void showWarning();
    void timeEnd();
    eng::Color baseColour_ = eng::Color::white();
};

}  // namespace game
