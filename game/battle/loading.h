#pragma once
// The loading panel on the persistent interface root: a scene load in the
// background behind a row of dots that fills in 3.9 s, with the new scene held
// back until 4 s have passed. The battle start (loadDone) hides it again.
//
// The component sits on the panel itself (creation deactivates it). Dots come
// from the "LoadingPoint" pool when the pools have its template, else they are
// copies of dotTemplate; loadDone hands every dot back and empties the list, so dots
// never pile up over loads, and a dot destroyed meanwhile is simply skipped. A
// load asked for while one is running is ignored.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
struct AsyncLoad;
class SceneObject;
}  // namespace eng

namespace game {

class loading : public eng::Component {
    VS_COMPONENT(loading)
  public:
    static inline eng::Ref<loading> instance;

    static constexpr float timeLast = 4.0f;
    static constexpr int AdsInterval = -1;
    // Seconds the bar takes to fill.
    static constexpr float kFillSeconds = 3.9f;
    // A scene that never calls loadDone (it has no battle start) gets the
    // panel hidden this long after it took over.
    static constexpr float kDoneSafetySeconds = 10.0f;

    eng::Ref<eng::SceneObject> root;  // parent of the dots
    std::shared_ptr<eng::AsyncLoad> operation;
    std::vector<eng::Ref<eng::SceneObject>> list;
    float timeCount = 0;
    std::int32_t nextIndex = -1;
    std::int32_t count = 0;
    std::int32_t countMax = 92;
    float interver = 10;
    std::int32_t nowCount = 0;
    std::int32_t adsCounter = 0;
    float targetValue = 0;
    // The dot copied when no pool is set.
    eng::Ref<eng::SceneObject> dotTemplate;

    void onCreate() override;
    void onDestroy() override;
    void onFrame() override;
    void inspect(eng::Inspector& in) override;

    // Starts loading the scene with that build index behind the panel.
    void loadScane(int index);
    // The new battle has started: hide the panel and hand the dots back.
    void loadDone();
    // True from loadScane until loadDone.
    bool loadingNow() const { return busy_; }
    // Liveliness of the dots placed, for tests and the driver.
    int liveDots() const;

    void ClearAdsCounter() { adsCounter = 0; }

  private:
    eng::SceneObject* takeDot();
    void giveDot(eng::SceneObject* dot);
    bool busy_ = false;
    float sinceActivated_ = -1;  // seconds since the held scene took over (-1: not yet)
};

}  // namespace game
