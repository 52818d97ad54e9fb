#include "game/data/level_control.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/files.h"
#include "engine/core/json_record.h"
#include "engine/core/log.h"
#include "game/data/addition_data.h"
#include "game/data/climb_level_data.h"
#include "game/data/level_data.h"
#include "game/data/reward_data.h"
#include "game/data/validate.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// Appends the rows of the array `member` of the table file at path. A missing
// file, text that is not JSON or lacks the array end the load (logged as
// "error : " + path); a row that does not map is logged and skipped.
template <class T, class Fix>
void loadTable(const fs::path& path, const char* member, std::vector<T>& list, Fix&& fix) {
    const std::string where = path.string();
    std::optional<std::string> text = eng::files::readText(path);
    if (!text) {
        eng::log::error("error : " + where);
        return;
    }
    nlohmann::json j;
    std::string why;
    if (!eng::json::parse(*text, j, why)) {
        eng::log::error("error : " + where, " (not valid JSON: ", why, ")");
        return;
    }
    const auto it = j.is_object() ? j.find(member) : j.end();
    if (it == j.end() || !it->is_array()) {
        eng::log::error("error : " + where, " (no \"", member, "\" array)");
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        T row{};
        std::string why;
        if (!eng::json::fromJson((*it)[i], row, why)) {
            eng::log::error("error : " + where, " (", member, "[", i, "] skipped: ", why, ")");
            continue;
        }
        fix(row);
        list.push_back(std::move(row));
    }
}

}  // namespace

std::string LevelControl::rewardCopyProblem(const std::vector<RewardInfo>& rows, const std::vector<RewardInfo>& packaged) {
    if (rows.empty()) return "it holds no rows";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].getConditionNum < 1) return "row " + std::to_string(i) + " has no condition";
        if (rows[i].getProgress < 0) return "row " + std::to_string(i) + " has a negative progress";
    }
    if (packaged.empty()) return {};
    if (rows.size() != packaged.size()) return "its rows differ from the packaged table";
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id != packaged[i].id || rows[i].name != packaged[i].name)
            return "its rows differ from the packaged table";
    return {};
}

void LevelControl::onCreate() {
    InitMap();
    InitReward();
    InitClimb();
    InitAddition();
    WarnAboutData();
}

void LevelControl::WarnAboutData() {
    // The loaders are lenient (a row that maps is used); what the validator
    // would reject is still worth a line in the log.
    const DataReport report = validateData(eng::App::dataPath());
    for (const std::string& p : report.problems) eng::log::warning("data: ", p);
}

void LevelControl::InitMap() {
    loadTable(eng::App::dataPath() / "Data.json", "TemplateLevel", LevelData::levelDataInfos,
              [](LevelDataInfo&) {});
}

void LevelControl::InitClimb() {
    loadTable(eng::App::dataPath() / "Climb.json", "Climb", ClimbLevelData::climbLevelInfos,
              [](ClimbLevelInfo&) {});
}

void LevelControl::InitAddition() {
    loadTable(eng::App::dataPath() / "Addition.json", "Addition", AdditionData::additionInfos,
              [](AdditionInfo& row) { row.type = row.additionType; });
}

fs::path LevelControl::packagedRewardPath() {
    return eng::App::dataPath() / "Reward.json";
}
fs::path LevelControl::userRewardPath() {
    return eng::App::persistentDataPath() / "Reward.json";
}

void LevelControl::InitReward() {
    pathReward = userRewardPath().string();
    eng::files::removeStaleTemporaries(pathReward);

    const fs::path packagedPath = packagedRewardPath();
    std::vector<RewardInfo> packaged;
    if (std::optional<std::string> text = eng::files::readText(packagedPath)) {
        std::string error;
        if (!eng::json::parseList(*text, packaged, error) || !error.empty())
            eng::log::error("error : " + packagedPath.string(), " (", error, ")");
    } else {
        eng::log::error("error : " + packagedPath.string());
    }

    // The player's copy, unless it is missing or cannot be trusted: then the packaged
    // table starts again and is written over it by CheckTime.
    std::vector<RewardInfo> rows;
    bool useCopy = false;
    if (std::optional<std::string> text = eng::files::readText(pathReward)) {
        std::string error;
        std::string problem;
        if (!eng::json::parseList(*text, rows, error) || !error.empty())
            problem = error.empty() ? "it cannot be read" : error;
        else
            problem = rewardCopyProblem(rows, packaged);
        if (problem.empty())
            useCopy = true;
        else
            eng::log::warning("reward: ", pathReward, " is not usable (", problem,
                              "); starting again from the packaged table");
    }
    RewardData::rewardInfos = useCopy ? std::move(rows) : std::move(packaged);
    RewardData::CheckTime();
}

}  // namespace game
