/*
 * Reads the advert configuration and checks the form of each value, not whether the network
 * accepts it. load() starts from the built-in defaults, lets a registered resource replace the
 * whole record, then repairs malformed fields one by one, so a single bad value does not discard
 * the good ones.
 */
#include "game/services/tapsell_settings.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace game {

bool TapsellSettings::isKey(const std::string& s) {
    if (s.size() != kKeyLength) return false;
    for (char c : s)
        if (c < 'a' || c > 'z') return false;
    return true;
}

bool TapsellSettings::isZoneId(const std::string& s) {
    if (s.size() != kZoneIdLength) return false;
    for (char c : s) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// The names returned here are the strings load() compares against, so a new field needs an entry
// in both places.
std::vector<std::string> TapsellSettings::malformedFields() const {
    std::vector<std::string> bad;
    if (!isKey(TAPSEL_KEY)) bad.emplace_back("TAPSEL_KEY");
    if (!isZoneId(INSTANT_AD_ZONE_ID)) bad.emplace_back("INSTANT_AD_ZONE_ID");
    if (!isZoneId(BANNER_ZONE_ID)) bad.emplace_back("BANNER_ZONE_ID");
    if (!isZoneId(INTERSTITIAL_ZONE_ID)) bad.emplace_back("INTERSTITIAL_ZONE_ID");
    return bad;
}

TapsellSettings TapsellSettings::load() {
    TapsellSettings s;
    // A missing resource is a normal case: the defaults stay and no error is logged.
    if (eng::Resources::has<TapsellSettings>(kResourcePath)) {
        if (auto r = eng::Resources::load<TapsellSettings>(kResourcePath)) s = *r;
    }
    const TapsellSettings fallback;
    // The list of names is built before the loop, so repairing fields does not disturb it.
    for (const auto& field : s.malformedFields()) {
        eng::log::error("ad settings: ", field, " does not have its form; using the placeholder");
        if (field == "TAPSEL_KEY") s.TAPSEL_KEY = fallback.TAPSEL_KEY;
        if (field == "INSTANT_AD_ZONE_ID") s.INSTANT_AD_ZONE_ID = fallback.INSTANT_AD_ZONE_ID;
        if (field == "BANNER_ZONE_ID") s.BANNER_ZONE_ID = fallback.BANNER_ZONE_ID;
        if (field == "INTERSTITIAL_ZONE_ID") s.INTERSTITIAL_ZONE_ID = fallback.INTERSTITIAL_ZONE_ID;
    }
    return s;
}

}  // namespace game
