#pragma once
// Fitting interface elements designed for a 1280 x 720 screen to the real
// one. With the height fitted (xBili = H / 720), toLeft moves a design x
// (from the centre) so it keeps its share of the screen's width, and
// toFixWidth stretches a design width to the screen's width.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Canvas;
}

namespace game {

class adjustCanvas : public eng::Component {
    VS_COMPONENT(adjustCanvas)
  public:
    static inline eng::Ref<adjustCanvas> m_this;

    eng::Ref<eng::Canvas> canvas;
    float xBili = 1;   // design-to-screen scale when the height fits
    float xBili2 = 1;  // how much wider the screen is than the design
    float left = 0;    // side margin in pixels
    float orgW = 1280, orgH = 720, orgHalfW = 640;

    // The figures for a screen of `w` x `h` pixels (done on creation for the real screen).
    void fit(float w, float h);
    float toLeft(float x) const;
    // The instance a fitting component needs on its first frame (null, logged for `who`, without one).
    static adjustCanvas* required(const char* who, const eng::Component& c);
    float toFixWidth(float w) const;

    void onCreate() override;
    void onDestroy() override;
    void inspect(eng::Inspector& in) override;

  private:
    float screenW_ = 1280;
};

}  // namespace game
