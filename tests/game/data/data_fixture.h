/*
 * Gives each data test its own files and clean static state. SetUp() makes a unique folder, points
 * the application paths and the preferences into it, empties the tables and starts collecting log
 * lines, and TearDown() undoes this in a safe order. The tables, paths and preferences are static,
 * so without both halves one test would see what another left.
 */
#pragma once
// A clean slate for the data tests: a fresh engine, a preferences store and a
// user data folder in a new temporary folder, the packaged data folder pointing
// at the shipped assets, empty tables and hooks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "game/data/addition_data.h"
#include "game/data/climb_level_data.h"
#include "game/data/last_data_manager.h"
#include "game/data/level_control.h"
#include "game/data/level_data.h"
#include "game/data/reward_data.h"

namespace game::test {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The stream closes on return, so the bytes can be read back at once.
inline void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline void clearTables() {
    LevelData::levelDataInfos.clear();
    ClimbLevelData::climbLevelInfos.clear();
    ClimbLevelData::floor_ = 1;
    ClimbLevelData::currentFloorData.reset();
    AdditionData::additionInfos.clear();
    RewardData::rewardInfos.clear();
    RewardData::indexShow = 0;
    LevelControl::pathReward.clear();
}

class DataTest : public ::testing::Test {
  protected:
    eng::Engine engine;
    fs::path tmp;
    fs::path userDir;
    std::vector<std::string> errors;  // error and warning lines logged during the test
    int logId = 0;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vs-data-XXXXXX").string();
        // mkdtemp() writes the final name into the string itself, so the path is copied only
        // afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        tmp = tmpl;
        userDir = tmp / "user";
        fs::create_directories(userDir);
        eng::App::reset();
        eng::App::setDataPath(VS_TEST_ASSETS);
        eng::App::setPersistentDataPath(userDir);
        eng::Prefs::open((tmp / "prefs.db").string());
        clearTables();
        LastDataManager::Reset();
        // The callback holds this fixture's address, so TearDown() has to remove it before the
        // object dies.
        logId = eng::log::addListener([this](eng::LogLevel level, const std::string& m) {
            if (level != eng::LogLevel::Info) errors.push_back(m);
        });
    }

    void TearDown() override {
        eng::log::removeListener(logId);
        eng::Prefs::close();
        clearTables();
        eng::App::reset();
        // With an error code, a failed clean-up does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }

    bool logged(const std::string& part) const {
        for (const auto& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace game::test
