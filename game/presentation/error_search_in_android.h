#pragma once
// An on-screen log viewer for reading the log on a device: messages of the
// kinds switched on that contain filterStr are appended, one a line, to a
// label in a scroll view. Only the last 64 KiB of whole lines are kept.
// Developer builds only: in release builds it listens to nothing.
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class ScrollRect;
class Text;
}  // namespace eng

namespace game {

class ErrorSearchInAndroid : public eng::Component {
    VS_COMPONENT(ErrorSearchInAndroid)
  public:
    static constexpr size_t kMaxBytes = 64 * 1024;

    std::string filterStr;
    bool log_ = true, warning = true, error_ = true;
    eng::Color colorStr = eng::Color::white();
    int fontsize = 50;
    std::string m_logs;
    eng::Vector2 m_scroll;

    // One message of a kind: kept when it passes the filter and its kind is on.
    void capture(eng::LogLevel level, const std::string& message);
    // Listening to the log (developer builds, while enabled).
    bool listening() const { return listener_ != 0; }

    void onEnable() override;
    void onDisable() override;
    void onLateFrame() override;
    void inspect(eng::Inspector& in) override;

  private:
    void buildView();
    int listener_ = 0;
    bool dirty_ = false;
    eng::Ref<eng::ScrollRect> view_;
    eng::Ref<eng::Text> label_;
};

}  // namespace game
