// A battle map's layout file, as the scene builder reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/maps/map_layout.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::log::setStderrLevel(eng::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)content::maps::parseMapLayout(text, "fuzz.json");
    return 0;
}
