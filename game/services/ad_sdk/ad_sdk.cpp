/*
 * Plays the part of an ad network inside the game. A request joins a queue with its answer already
 * chosen and a due time on the SDK's own clock; update() advances that clock, delivers the due
 * answers and runs the countdown of the advert on screen. An Available answer adds a zone and ad
 * id to offered_, showAd takes that pair out and fills showing_, and finish() empties showing_ and
 * reports to the reward listener. Banners share the queue but go straight to banner_ when their
 * answer arrives.
 */
#include "game/services/ad_sdk/ad_sdk.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/services/ad_sdk/ad_sdk_system.h"

namespace game::adsdk {

const char* outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Completed:
            return "completed";
        case Outcome::Skipped:
            return "skipped";
        case Outcome::Failed:
            return "failed";
    }
    return "failed";
}

const char* requestAnswerName(RequestAnswer a) {
    switch (a) {
        case RequestAnswer::Available:
            return "available";
        case RequestAnswer::NoAd:
            return "noad";
        case RequestAnswer::Error:
            return "error";
        case RequestAnswer::NoNetwork:
            return "nonetwork";
        case RequestAnswer::Expiring:
            return "expiring";
    }
    return "noad";
}

std::optional<Outcome> outcomeFromName(const std::string& name) {
    // Compares with the names outcomeName gives, so both directions share one spelling; the match
    // is exact, including case.
    for (Outcome o : {Outcome::Completed, Outcome::Skipped, Outcome::Failed})
        if (name == outcomeName(o)) return o;
    return std::nullopt;
}

std::optional<RequestAnswer> requestAnswerFromName(const std::string& name) {
    for (RequestAnswer a : {RequestAnswer::Available, RequestAnswer::NoAd, RequestAnswer::Error,
                            RequestAnswer::NoNetwork, RequestAnswer::Expiring})
        if (name == requestAnswerName(a)) return a;
    return std::nullopt;
}

AdSdk& AdSdk::get() {
    static AdSdk sdk;
    return sdk;
}

void AdSdk::initialize(const std::string& appKey) {
    // An empty key returns early and leaves any earlier key in place. Being initialised means
    // nothing more than holding a non-empty key.
    if (appKey.empty()) {
        eng::log::error("ad SDK: initialised without an application key; adverts stay off");
        return;
    }
    appKey_ = appKey;
    eng::log::info("ad SDK: initialised (test adverts)");
}

void AdSdk::ensurePumped() {
    // Without a current engine this does nothing, and update() has to be called directly for
    // answers to arrive.
    if (auto* e = eng::Engine::current()) e->system<AdSdkSystem>();
}

void AdSdk::requestAd(const std::string& zoneId, bool /*cached*/, RequestCallbacks callbacks) {
    ++requests_;
    Pending p;
    p.kind = Pending::Kind::Advert;
    // A request made at clock 10.0 is answered by the first update that brings the clock to 10.25
    // or later. The answer is chosen now, so a setBehaviour call in between does not alter it.
    p.zoneId = zoneId;
    p.due = clock_ + kAnswerDelay;
    // A network that was never initialised has nothing to give.
    p.answer = initialized() ? behaviour_.request : RequestAnswer::Error;
    p.advert = std::move(callbacks);
    pending_.push_back(std::move(p));
    ensurePumped();
}

void AdSdk::showAd(const std::string& zoneId, const std::string& adId, const ShowOptions& options) {
    // Zone and id must both match: an id offered for one zone cannot be shown under another.
    auto it = std::find(offered_.begin(), offered_.end(), std::make_pair(zoneId, adId));
    if (it == offered_.end() || showing_) {
        // Nothing to show (or another advert is on screen): the show ends at once.
        eng::log::warning("ad SDK: cannot show advert ", adId,
                          showing_ ? " (another advert is showing)" : "");
        // The listener runs before showAd returns. An offer refused because another advert is
        // showing stays in offered_ and can be tried again.
        if (rewardListener_) rewardListener_(AdFinish{zoneId, adId, Outcome::Failed});
        return;
    }
    // An offer is good for one show, so a second showAd with the same id is reported failed.
    offered_.erase(it);
    ShowingAd ad;
    ad.zoneId = zoneId;
    ad.adId = adId;
    ad.options = options;
    ad.duration = kAdvertSeconds;
    ad.failing = behaviour_.outcome == Outcome::Failed;
    showing_ = ad;
    ++shown_;
    ensurePumped();
}

void AdSdk::setRewardListener(std::function<void(const AdFinish&)> listener) {
    rewardListener_ = std::move(listener);
}

void AdSdk::requestBannerAd(const std::string& zoneId, BannerType type, Gravity vertical, Gravity horizontal,
                            BannerCallbacks callbacks) {
    ++requests_;
    Pending p;
    p.kind = Pending::Kind::Banner;
    p.zoneId = zoneId;
    p.due = clock_ + kAnswerDelay;
    p.answer = initialized() ? behaviour_.request : RequestAnswer::Error;
    if (p.answer == RequestAnswer::Expiring) p.answer = RequestAnswer::NoAd;  // banners do not expire
    p.banner = std::move(callbacks);
    p.bannerView = BannerView{zoneId, type, vertical, horizontal};
    pending_.push_back(std::move(p));
    ensurePumped();
}

void AdSdk::hideBannerView(const std::string& zoneId) {
    if (!banner_ || banner_->zoneId != zoneId) return;
    banner_.reset();
    if (hiddenCallback_) {
        // Taken out before the call, so it runs once and may itself request or hide a banner.
        auto cb = std::exchange(hiddenCallback_, nullptr);
        cb();
    }
}

void AdSdk::closeShowing() {
    if (!showing_) return;
    if (showing_->failing) {
        finish(Outcome::Failed);
    } else {
        // Closing at 3 s of a 5 s advert reports Skipped. A failing advert is reported Failed
        // however long it was up.
        finish(showing_->elapsed >= showing_->duration ? Outcome::Completed : Outcome::Skipped);
    }
}

void AdSdk::applicationResumed() {
    if (resumeListener_) resumeListener_();
}

void AdSdk::finish(Outcome outcome) {
    if (!showing_) return;
    AdFinish report{showing_->zoneId, showing_->adId, outcome};
    // Emptied before the listener runs, so the listener can show another advert straight away. The
    // report therefore holds its own copies of the ids.
    showing_.reset();
    if (rewardListener_) {
        auto listener = rewardListener_;  // it may replace itself
        listener(report);
    }
}

void AdSdk::update(float realDt) {
    // The negated test also catches NaN, which fails every comparison, so the clock never runs
    // backwards or turns into NaN.
    if (!(realDt > 0)) realDt = 0;
    clock_ += realDt;

    // Answers that are due, in request order (a callback may make new requests).
    std::vector<Pending> due;
    // Due entries leave pending_ before any callback runs, because a callback that makes a request
    // grows the vector and would invalidate the iterator. Such a new request waits for a later
    // update.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= clock_) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) {
        if (p.kind == Pending::Kind::Advert) {
            auto& cb = p.advert;
            switch (p.answer) {
                case RequestAnswer::Available: {
                    std::string id = "test-ad-" + std::to_string(nextAdId_++);
                    // Offered before the callback runs, so the callback may call showAd with this
                    // id at once.
                    offered_.emplace_back(p.zoneId, id);
                    if (cb.onAdAvailable) cb.onAdAvailable(id);
                    break;
                }
                case RequestAnswer::NoAd:
                    if (cb.onNoAdAvailable) cb.onNoAdAvailable();
                    break;
                case RequestAnswer::Error:
                    if (cb.onError) cb.onError(initialized() ? "test network error" : "SDK not initialised");
                    break;
                case RequestAnswer::NoNetwork:
                    if (cb.onNoNetwork) cb.onNoNetwork();
                    break;
                case RequestAnswer::Expiring: {
                    // The id uses up a number but is not added to offered_, so showing it ends as
                    // Failed.
                    std::string id = "test-ad-" + std::to_string(nextAdId_++);
                    if (cb.onExpiring) cb.onExpiring(id);
                    break;
                }
            }
        } else {
            auto& cb = p.banner;
            switch (p.answer) {
                case RequestAnswer::Available:
                    banner_ = p.bannerView;
                    hiddenCallback_ = cb.onHideBannerView;
                    if (cb.onRequestFilled) cb.onRequestFilled();
                    break;
                case RequestAnswer::NoAd:
                case RequestAnswer::Expiring:
                    if (cb.onNoAdAvailable) cb.onNoAdAvailable();
                    break;
                case RequestAnswer::Error:
                    if (cb.onError) cb.onError(initialized() ? "test network error" : "SDK not initialised");
                    break;
                case RequestAnswer::NoNetwork:
                    if (cb.onNoNetwork) cb.onNoNetwork();
                    break;
            }
        }
    }

    // The advert on screen.
    if (showing_) {
        showing_->elapsed += realDt;
        // failing was fixed when the advert was shown, while the Skipped outcome is read from
        // behaviour_ on each update, so switching to it during an advert still takes effect. With
        // the present constants an advert left alone ends at 0.5 s when failing, 1 s when skipped
        // and 5 s when completed.
        if (showing_->failing) {
            if (showing_->elapsed >= kFailAfter) finish(Outcome::Failed);
        } else if (behaviour_.outcome == Outcome::Skipped && showing_->elapsed >= kSkipAfter) {
            finish(Outcome::Skipped);
        } else if (showing_->elapsed >= showing_->duration) {
            finish(Outcome::Completed);
        }
    }
}

// Drops waiting requests without answering them and the advert on screen without a report. The
// listeners go too, so they must be set again, as must the key, and ad ids start over from 1.
void AdSdk::reset() {
    appKey_.clear();
    behaviour_ = Behaviour{};
    pending_.clear();
    offered_.clear();
    showing_.reset();
    banner_.reset();
    hiddenCallback_ = nullptr;
    rewardListener_ = nullptr;
    resumeListener_ = nullptr;
    clock_ = 0;
    nextAdId_ = 1;
    requests_ = 0;
    shown_ = 0;
}

}  // namespace game::adsdk
