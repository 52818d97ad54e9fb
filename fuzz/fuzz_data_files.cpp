// The data tables and the player's reward copy as the game reads them at
// start-up, and the data validator over the same files. The first byte picks
// the file the rest of the input replaces in a copy of the shipped data.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/data/addition_data.h"
#include "game/data/climb_level_data.h"
#include "game/data/level_control.h"
#include "game/data/level_data.h"
#include "game/data/reward_data.h"
#include "game/data/validate.h"
#include "game/data/validate_user.h"

namespace fs = std::filesystem;

namespace {

struct Folders {
    fs::path data, user;
};

const Folders& folders() {
    static const Folders f = [] {
        eng::log::setStderrLevel(eng::LogLevel::Error);
        // In memory when the system offers it: every reward save syncs its file.
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path root = base / ("vs-fuzz-data-" + std::to_string(::getpid()));
        fs::remove_all(root);
        static fs::path made = root;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(made, ignored);
        });
        Folders out{root / "data", root / "user"};
        fs::create_directories(out.user);
        fs::create_directories(out.data / "maps");
        // A small copy of the shipped data (a few rows of each table, bare
        // maps), so that each input costs little besides the file it replaces.
        const auto shipped = [](const char* name) {
            std::ifstream in(fs::path(VS_FUZZ_ASSETS) / name, std::ios::binary);
            return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
        };
        const auto write = [&](const fs::path& p, const nlohmann::json& j) { std::ofstream(p) << j.dump(); };
        for (const auto& [file, member] : {std::pair<const char*, const char*>{"Data.json", "TemplateLevel"},
                                           {"Climb.json", "Climb"},
                                           {"Addition.json", "Addition"}}) {
            nlohmann::json j = shipped(file);
            auto& rows = j[member];
            if (rows.size() > 3) rows.erase(rows.begin() + 3, rows.end());
            write(out.data / file, j);
        }
        write(out.data / "Reward.json", shipped("Reward.json"));
        const nlohmann::json bareMap = {{"player", {{{"pos", {0, 0, 0}}}}}, {"enemy", {{{"pos", {4, 0, 4}}}}}};
        for (int v = 0; v < 6; ++v) write(out.data / "maps" / ("map_" + std::to_string(v) + ".json"), bareMap);
        eng::App::setDataPath(out.data);
        eng::App::setPersistentDataPath(out.user);
        return out;
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folders& f = folders();
    if (size < 1) return 0;
    static const char* const files[] = {"Data.json", "Climb.json", "Addition.json", "Reward.json", "maps/map_0.json"};
    constexpr size_t kFiles = sizeof files / sizeof files[0];
    const size_t which = data[0] % (kFiles + 1);
    // The last choice is the player's reward copy; the others replace a packaged file.
    const fs::path target = which == kFiles ? f.user / "Reward.json" : f.data / files[which];
    std::string original;
    if (which < kFiles) {
        std::ifstream in(target, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }

    game::LevelData::levelDataInfos.clear();
    game::ClimbLevelData::climbLevelInfos.clear();
    game::AdditionData::additionInfos.clear();
    game::RewardData::rewardInfos.clear();
    game::LevelControl::InitMap();
    game::LevelControl::InitClimb();
    game::LevelControl::InitAddition();
    game::LevelControl::InitReward();
    (void)game::validateData(f.data);
    (void)game::unplayableReason(f.data);
    (void)game::validateUser(f.user, f.data);

    if (which < kFiles) {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << original;
    }
    fs::remove(f.user / "Reward.json");  // each input starts from no reward copy
    return 0;
}
