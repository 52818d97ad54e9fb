#pragma once
// The driver's "ads" command: sets what the test network answers and how a
// shown advert ends, and reports what is on screen.
//   {"cmd":"ads", "ready":true|false, "outcome":"completed|skipped|failed",
//    "request":"available|noad|error|nonetwork|expiring", "close":true}
// Every argument is optional ("ready" false means "noad"; "request" names the
// other answers; "close" presses the advert's close button). The answer:
//   {"ready", "request", "outcome", "showing": null | {"kind", "ad", "remaining", "failing"},
//    "banner": null | "top" | "bottom", "requests", "shown", "rewardedInFlight"}
#include <nlohmann/json.hpp>
#include <string>

namespace game::adsdk {

nlohmann::json adsCommand(const nlohmann::json& request);
// The command line's `--ads ready|none` and `--ad-outcome completed|skipped|failed`
// (either may be empty: left as it is). False with `error` set for a bad value.
bool configureFromCommandLine(const std::string& ads, const std::string& outcome, std::string& error);
// Adds "ads" to eng::DriverCommands (safe to call more than once).
void registerAdsDriverCommand();

}  // namespace game::adsdk
