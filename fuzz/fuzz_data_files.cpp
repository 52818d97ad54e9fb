// The data tables and the player's reward copy as the game reads them at
// start-up, and the data validator over the same files. The first byte picks
// the file the rest of the input replaces in a copy of the shipped data.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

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
        const fs::path root = fs::temp_directory_path() / ("vs-fuzz-data-" + std::to_string(::getpid()));
        fs::remove_all(root);
        Folders out{root / "data", root / "user"};
        fs::create_directories(out.user);
        fs::copy(VS_FUZZ_ASSETS, out.data, fs::copy_options::recursive);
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
