/*
 * Answers the driver's "events" command with what has built up since the previous call. Asking
 * consumes the answer: started clips are taken, the gold log is emptied, and the vibration mark
 * moves forward.
 */
#include "content/setup/driver_events.h"


#include <nlohmann/json.hpp>
#include <utility>

#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/driver_commands.h"
#include "game/data/data_base.h"

namespace content {

void setupDriverEvents() {
    eng::DriverCommands::add("events", [](const nlohmann::json&) {
        // Remembers the running total between calls. If 5 were seen before and the count is now 7,
        // the reply says 2.
        static int vibrationsSeen = 0;
        nlohmann::json sounds = nlohmann::json::array();
        if (eng::AudioSystem* audio = eng::AudioSystem::current())
            for (std::string& name : audio->takeStartedClips()) sounds.push_back(std::move(name));
        const int vibrations = eng::App::vibrationCount();
        nlohmann::json costs = nlohmann::json::array();
        // The exchange leaves an empty log behind while the loop walks the old entries.
        for (const game::dataBase::GoldCost& c : std::exchange(game::dataBase::costLog, {}))
            costs.push_back({{"amount", c.amount}, {"paid", c.paid}, {"goldAfter", c.goldAfter}});
        nlohmann::json out = {{"sounds", std::move(sounds)},
                              {"vibrations", vibrations - vibrationsSeen},
                              {"costGold", std::move(costs)}};
        vibrationsSeen = vibrations;
        return out;
    });
}

}  // namespace content
