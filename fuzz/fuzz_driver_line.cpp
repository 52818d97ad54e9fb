// One request line of the automation driver, on an engine without a game:
// every line gets an answer that is one line of valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/driver.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static eng::Engine* engine = [] {
        eng::log::setStderrLevel(eng::LogLevel::Error);
        eng::Prefs::open("");  // in memory: nothing touches the disk
        return new eng::Engine();
    }();
    std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string::npos) line.resize(line.find('\n'));
    app::Driver driver(*engine, 1.0f / 60.0f);
    const std::string answer = app::Driver::answerText(driver.handleLine(line));
    if (answer.find('\n') != std::string::npos) std::abort();
    const nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("ok")) std::abort();
    return 0;
}
