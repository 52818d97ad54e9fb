/*
 * Runs one scene load at a time behind a panel of dots. loadScane starts the load with activation
 * held back, onFrame adds the dots and later lets the scene in, and loadDone hides the panel and
 * gives the dots back. busy_ spans the time between loadScane and loadDone and turns away a second
 * request. If no loadDone arrives after the scene is in, onFrame makes the call itself.
 */
#include "game/battle/loading.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/methods.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/pool_behaviour.h"

namespace game {

// loadScane schedules this method by its name in a string, so a rename must change both places.
VS_METHOD(loading, ClearAdsCounter);

void loading::onCreate() {
    instance = this;
    gameObject()->setActive(false);
    eng::Time::setTimeScale(1.0f);
}

void loading::onDestroy() {
    // Clears the reference only while it still points here, so a newer panel that has taken over
    // stays registered.
    if (instance.get() == this) instance.reset();
}

eng::SceneObject* loading::takeDot() {
    eng::SceneObject* parent = root ? root.get() : gameObject();
    PoolBehaviour* pools = PoolBehaviour::instance.get();
    if (pools && pools->loadingPointPrefab) return pools->AddLoadingPoint({0, 0}, &parent->transform());
    if (!dotTemplate) return nullptr;
    return eng::SceneObject::instantiate(dotTemplate.get(), parent, false);
}

void loading::giveDot(eng::SceneObject* dot) {
    if (PoolBehaviour* pools = PoolBehaviour::instance.get())
        pools->RemoveLoadingPoint(dot);
    else
        dot->destroy();
}

void loading::loadScane(int index) {
    if (busy_) {
        eng::log::warning("loading: scene ", nextIndex, " is still loading; ignoring the load of scene ",
                          index);
        return;
    }
    auto& scenes = eng::Engine::get().scenes();
    // Checked before anything is changed, so a refused index leaves the panel hidden and busy_
    // false.
    if (!scenes.hasScene(index)) {
        eng::log::error("loading: scene ", index, " is not in the build list");
        return;
    }
    timeCount = 0;
    nextIndex = index;
    count = 0;
    nowCount = 0;
    sinceActivated_ = -1;
    busy_ = true;
    // A load always runs at normal speed (a paused or slowed game would hold it).
    eng::Time::setTimeScale(1.0f);
    gameObject()->setActive(true);
    operation = scenes.loadSceneAsync(index);
    // Without this the new scene could take over as soon as it was loaded; onFrame lifts the hold
    // once timeCount passes timeLast.
    operation->allowSceneActivation = false;
    invoke("ClearAdsCounter", 2.0f);
}

void loading::onFrame() {
    if (!busy_) return;
    timeCount += eng::Time::deltaTime();
    // A hair of slack so that 117 frames of 1/60 s count as the 1.95 s they are.
    const float filled = timeCount * static_cast<float>(countMax) / kFillSeconds + 1e-3f;
    // At 1.95 s the bar stands at 1.95 * 92 / 3.9 = 46 dots; without the slack, rounding could
    // leave 45.999 and floor to 45. The cap holds the row at countMax once it is full.
    count = std::min(countMax, static_cast<std::int32_t>(std::floor(filled)));
    // Places only the slots reached since the last frame, so one long frame may add several. A
    // slot for which no dot could be had is passed over and not tried again.
    for (int i = nowCount; i < count; ++i) {
        eng::SceneObject* dot = takeDot();
        if (!dot) continue;
        dot->setActive(true);
        dot->transform().setLocalRotation(eng::Quaternion::identity());
        // With the default spacing of 10 and 92 dots, the row runs from -455 for dot 0 to 455 for
        // dot 91, centred on the parent.
        if (auto* rt = eng::RectTransform::of(dot)) rt->setAnchoredPosition({interver * i - 455.0f, 0.0f});
        list.emplace_back(dot);
    }
    // countMax can be edited during a load; if it drops, count falls with it, and max keeps slots
    // that are already filled from getting a second dot.
    nowCount = std::max(nowCount, count);
    if (timeCount > timeLast && operation) {
        operation->allowSceneActivation = true;
    }
    if (operation && operation->isDone) {
        if (sinceActivated_ < 0) sinceActivated_ = 0;
        // Counted in unscaled time, so a new scene that pauses or slows the game cannot put off
        // the hiding of the panel.
        sinceActivated_ += eng::Time::unscaledDeltaTime();
        if (sinceActivated_ > kDoneSafetySeconds) {
            eng::log::warning("loading: scene ", nextIndex, " started no battle; hiding the loading panel");
            loadDone();
        }
    }
}

void loading::loadDone() {
    // Harmless when no load is running: the list is then empty and the panel is just hidden again.
    busy_ = false;
    operation.reset();
    sinceActivated_ = -1;
    gameObject()->setActive(false);
    for (auto& dot : list)
        if (auto* d = dot.get()) giveDot(d);
    list.clear();
}

int loading::liveDots() const {
    int n = 0;
    for (auto& dot : list)
        if (dot && dot->activeSelf()) ++n;
    return n;
}

void loading::inspect(eng::Inspector& in) {
    in.readOnly("timeCount", timeCount);
    in.readOnly("nextIndex", nextIndex);
    in.readOnly("count", count);
    in("countMax", countMax);
    in("interver", interver);
    in.readOnly("nowCount", nowCount);
    in.readOnly("adsCounter", adsCounter);
    in.readOnly("listSize", static_cast<int>(list.size()));
    in.readOnly("loading", busy_);
    in.readOnly("held", operation && !operation->allowSceneActivation);
}

}  // namespace game
