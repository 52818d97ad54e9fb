/*
 * Lets the driver and the command line choose how the test ad SDK behaves. adsCommand applies the
 * fields it is given, closes the advert on request and then reports the SDK's state, so a request
 * without any of its fields is a plain query. configureFromCommandLine makes the same two choices
 * from option strings, and registerAdsDriverCommand makes the command available as "ads".
 */
#include "game/services/ad_sdk/ad_sdk_driver.h"

#include "engine/core/driver_commands.h"
#include "game/services/ad_sdk/ad_sdk.h"
#include "game/services/ads_manager.h"
#include "game/services/tapsell_ads.h"

namespace game::adsdk {

nlohmann::json adsCommand(const nlohmann::json& request) {
    AdSdk& sdk = AdSdk::get();
    // A copy, stored only after every field has passed its check: a bad value throws and leaves
    // the SDK's behaviour unchanged.
    Behaviour b = sdk.behaviour();
    if (request.contains("ready")) {
        if (!request["ready"].is_boolean()) throw eng::DriverError("ads: \"ready\" must be true or false");
        b.request = request["ready"].get<bool>() ? RequestAnswer::Available : RequestAnswer::NoAd;
    }
    // Read after "ready", so it wins when both are given: ready true with request "noad" ends as
    // NoAd.
    if (request.contains("request")) {
        auto a = request["request"].is_string() ? requestAnswerFromName(request["request"].get<std::string>())
                                                : std::nullopt;
        if (!a)
            throw eng::DriverError("ads: \"request\" must be available, noad, error, nonetwork or expiring");
        b.request = *a;
    }
    if (request.contains("outcome")) {
        auto o = request["outcome"].is_string() ? outcomeFromName(request["outcome"].get<std::string>())
                                                : std::nullopt;
        if (!o) throw eng::DriverError("ads: \"outcome\" must be completed, skipped or failed");
        b.outcome = *o;
    }
    sdk.setBehaviour(b);
    // Done before the answer is built, so the answer describes the state after the close. Anything
    // but true is ignored rather than refused.
    if (request.contains("close") && request["close"].is_boolean() && request["close"].get<bool>())
        sdk.closeShowing();

    nlohmann::json out;
    out["ready"] = b.ready();
    out["request"] = requestAnswerName(b.request);
    out["outcome"] = outcomeName(b.outcome);
    if (const auto& ad = sdk.showing()) {
        // The zone ids are account settings: the answer names the kind instead.
        const auto& ids = TapsellAds::settings();
        const char* kind = ad->zoneId == ids.INSTANT_AD_ZONE_ID     ? "rewarded"
                           : ad->zoneId == ids.INTERSTITIAL_ZONE_ID ? "interstitial"
                                                                    : "other";
        out["showing"] = {
            {"kind", kind}, {"ad", ad->adId}, {"remaining", ad->remaining()}, {"failing", ad->failing}};
    } else {
        out["showing"] = nullptr;
    }
    if (const auto& banner = sdk.banner())
        out["banner"] = banner->vertical == Gravity::Bottom ? "bottom" : "top";
    else
        out["banner"] = nullptr;
    out["requests"] = sdk.requestCount();
    out["shown"] = sdk.shownCount();
    auto* tapsell = dynamic_cast<TapsellAds*>(AdsManager::Instance().provider());
    // False as well when the provider is not a TapsellAds, since the cast then gives null.
    out["rewardedInFlight"] = tapsell && tapsell->showingRewardedVideo();
    return out;
}

// An empty string leaves its choice as it was. Nothing is stored until both have passed, so a
// valid ads value is dropped when the outcome is bad; error is written only when the result is
// false.
bool configureFromCommandLine(const std::string& ads, const std::string& outcome, std::string& error) {
    Behaviour b = AdSdk::get().behaviour();
    if (ads == "ready") {
        b.request = RequestAnswer::Available;
    } else if (ads == "none") {
        b.request = RequestAnswer::NoAd;
    } else if (!ads.empty()) {
        error = "--ads must be ready or none";
        return false;
    }
    if (!outcome.empty()) {
        auto o = outcomeFromName(outcome);
        if (!o) {
            error = "--ad-outcome must be completed, skipped or failed";
            return false;
        }
        b.outcome = *o;
    }
    AdSdk::get().setBehaviour(b);
    return true;
}

void registerAdsDriverCommand() {
    eng::DriverCommands::add("ads", adsCommand);
}

}  // namespace game::adsdk
