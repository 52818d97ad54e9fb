#pragma once
// The advertising network's configuration: the application key and the three
// ad zones. The shipped values are placeholders of the right form (our test
// network accepts any key); a release build puts the real ones in the
// resource "Settings/TapsellSettings". The values are secrets of the account:
// nothing writes them to the log.
#include <string>
#include <vector>

#include "engine/core/json_record.h"

namespace game {

struct TapsellSettings {
    static constexpr const char* kResourcePath = "Settings/TapsellSettings";
    static constexpr size_t kKeyLength = 70;     // lowercase letters
    static constexpr size_t kZoneIdLength = 24;  // hexadecimal digits

    std::string TAPSEL_KEY = "veltranestriketestadvertsplaceholderkeyxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    std::string INSTANT_AD_ZONE_ID = "000000000000000000000a01";
    std::string BANNER_ZONE_ID = "000000000000000000000b02";
    std::string INTERSTITIAL_ZONE_ID = "000000000000000000000c03";

    // The configured record (the resource when content or a release build
    // registered one), checked for form; a malformed field falls back to its
    // placeholder with an error naming the field, never its value.
    static TapsellSettings load();

    static bool isKey(const std::string& s);
    static bool isZoneId(const std::string& s);
    // Names of the fields whose value does not have its form.
    std::vector<std::string> malformedFields() const;
};

}  // namespace game

VS_JSON_RECORD(game::TapsellSettings, TAPSEL_KEY, INSTANT_AD_ZONE_ID, BANNER_ZONE_ID, INTERSTITIAL_ZONE_ID)
