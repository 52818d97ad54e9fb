/*
 * Runs the table loader on shipped, altered, broken and absent JSON files and checks which rows
 * arrive, what is logged and what happens to the player's own reward file. load() goes through the
 * LevelControl component and reads all tables, while the reward tests call InitReward() directly
 * after preparing the user folder. Results are read from the static tables that the fixture
 * empties around each test. The last tests cover the expiry of collected rewards and the time text
 * that it depends on.
 */
#include "game/data/level_control.h"

#include <chrono>
#include <regex>

#include "data_fixture.h"
#include "engine/core/json_record.h"

namespace game::test {
namespace {

using namespace std::chrono_literals;
using Clock = RewardData::Clock;

class LoaderTest : public DataTest {
  protected:
    fs::path userReward() const { return userDir / "Reward.json"; }
    // Uses EXPECT because the ASSERT macros return nothing and cannot stand in a function with a
    // result. On a parse error the caller still gets the rows read so far.
    static std::vector<RewardInfo> readRows(const fs::path& p) {
        std::vector<RewardInfo> rows;
        std::string error;
        EXPECT_TRUE(eng::json::parseList(slurp(p), rows, error)) << error;
        EXPECT_EQ(error, "");
        return rows;
    }
    // Expected values are taken from the shipped file, so a change to its rows does not break the
    // tests.
    static std::vector<RewardInfo> packagedRows() {
        return readRows(fs::path(VS_TEST_ASSETS) / "Reward.json");
    }
    // There is no construction bracket here, so the loading is done when addComponent() returns
    // and the tables can be checked on the next line.
    void load() { eng::SceneObject::create("PersistentRoot")->addComponent<LevelControl>(); }
};

TEST_F(LoaderTest, LoadsEveryShippedTableBeforeTheFirstFrame) {
    load();
    EXPECT_EQ(LevelData::levelDataInfos.size(), 180u);
    EXPECT_GE(ClimbLevelData::climbLevelInfos.size(), 100u);
    ASSERT_EQ(AdditionData::additionInfos.size(), 11u);
    for (const AdditionInfo& a : AdditionData::additionInfos) EXPECT_EQ(a.type, a.additionType);
    EXPECT_EQ(RewardData::rewardInfos.size(), packagedRows().size());
    EXPECT_EQ(LevelControl::pathReward, userReward().string());
    // The message is only evaluated on failure, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A row the loader accepts but the validator rejects still loads, with a warning.
TEST_F(LoaderTest, RowsTheValidatorRejectsLoadWithAWarning) {
    const fs::path data = tmp / "data";
    fs::create_directories(data);
    // The test works on a copy because it edits Data.json, and the shipped assets must stay as
    // they are.
    fs::copy(VS_TEST_ASSETS, data, fs::copy_options::recursive);
    std::string text = slurp(data / "Data.json");
    const auto at = text.find("\"enemyNumLive\"");
    ASSERT_NE(at, std::string::npos);
    // Finds the digits after the first enemyNumLive in the file and replaces the whole number,
    // however many digits it has, with 0. The first match belongs to the first row, hence
    // TemplateLevel[0] in the expected warning.
    const auto value = text.find_first_of("0123456789", at);
    text.replace(value, text.find_first_not_of("0123456789", value) - value, "0");
    spit(data / "Data.json", text);
    eng::App::setDataPath(data);
    load();
    EXPECT_EQ(LevelData::levelDataInfos.size(), 180u);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("data: Data.json: TemplateLevel[0] (map 1 level 1): enemyNumLive 0"), std::string::npos)
        << errors[0];
}

// A save cut off between writing and renaming leaves a temporary file; the
// next start removes it (a fresh one may be another copy's save in progress).
TEST_F(LoaderTest, UnfinishedSavesAreRemovedAtStart) {
    const fs::path old = userDir / ".Reward.json.tmp-Ab12Cd";
    const fs::path fresh = userDir / ".Reward.json.tmp-Ef34Gh";
    const fs::path other = userDir / ".other.json.tmp-Ij56Kl";
    // The three files differ in one respect each: fresh is too young to be removed, and other is
    // old enough but belongs to a different file name.
    for (const fs::path& p : {old, fresh, other}) spit(p, "[{\"id\": 0");
    // Five minutes back is old enough for removal. The fresh file keeps the time it was written
    // with.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    fs::last_write_time(old, longAgo);
    fs::last_write_time(other, longAgo);
    LevelControl::InitReward();
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(userReward()));
}

TEST_F(LoaderTest, FirstStartWritesThePackagedRewardTable) {
    ASSERT_FALSE(fs::exists(userReward()));
    LevelControl::InitReward();
    ASSERT_TRUE(fs::exists(userReward()));
    // Compared with the packaged rows written out again, not with the packaged file, whose layout
    // may differ.
    EXPECT_EQ(slurp(userReward()), eng::json::toJsonText(packagedRows()));
}

TEST_F(LoaderTest, MissingOrBrokenTableIsLoggedWithItsPath) {
    const fs::path data = tmp / "data";
    fs::create_directories(data);
    // Three kinds of damage at once: a row with text where a number belongs, a table cut off in
    // the middle, and Data.json and Reward.json absent altogether.
    spit(data / "Climb.json",
         "{\"Climb\": [{\"floor_\": 1, \"enemyAK\": 2}, {\"floor_\": \"two\"}, {\"floor_\": 3}]}");
    spit(data / "Addition.json", "{\"Addition\": ");
    eng::App::setDataPath(data);
    load();
    EXPECT_TRUE(logged("error : " + (data / "Data.json").string()));
    EXPECT_TRUE(logged("error : " + (data / "Addition.json").string()));
    EXPECT_TRUE(logged("error : " + (data / "Reward.json").string()));
    EXPECT_TRUE(LevelData::levelDataInfos.empty());
    ASSERT_EQ(ClimbLevelData::climbLevelInfos.size(), 2u);  // the bad row is skipped, the others kept
    // Skipping the bad row moves floor 3 up to index 1 in memory, while the logged Climb[1] counts
    // the rows as they stand in the file.
    EXPECT_EQ(ClimbLevelData::climbLevelInfos[1].floor_, 3);
    EXPECT_TRUE(logged("Climb[1]"));
}

TEST_F(LoaderTest, KeepsThePlayersProgress) {
    auto rows = packagedRows();
    rows[1].getProgress = 1;
    rows[1].getedLevel = {"12"};
    rows[2].getState = true;
    rows[2].getProgress = rows[2].getConditionNum;
    // Two minutes is well inside the ten minutes a collected reward lasts, so an expiry check
    // would leave the row as it is.
    rows[2].timeStr = RewardData::TimeText(Clock::now() - 2min);
    spit(userReward(), eng::json::toJsonText(rows));
    // A temporary file left by an interrupted save is ignored.
    spit(userDir / ".Reward.json.tmp-AbC123", "[{\"id\": 0, \"na");
    LevelControl::InitReward();
    // Both the table in memory and the file must match the saved progress exactly, so loading may
    // neither reset nor rewrite a detail.
    EXPECT_EQ(eng::json::toJsonText(RewardData::rewardInfos), eng::json::toJsonText(rows));
    EXPECT_EQ(slurp(userReward()), eng::json::toJsonText(rows));
}

TEST_F(LoaderTest, AnInterruptedFirstSaveLosesNothing) {
    // The crash came after the temporary file was started and before the rename:
    // there is no reward file yet, only a half-written temporary one.
    spit(userDir / ".Reward.json.tmp-x1y2z3", "[{\"id\": 0, \"name\": \"newp");
    LevelControl::InitReward();
    EXPECT_EQ(eng::json::toJsonText(RewardData::rewardInfos), eng::json::toJsonText(packagedRows()));
    // The reward file now exists and parses, so the next start no longer depends on the packaged
    // table.
    EXPECT_EQ(readRows(userReward()).size(), packagedRows().size());
}

TEST_F(LoaderTest, UnusableRewardCopyFallsBackToThePackagedTable) {
    auto renamed = packagedRows();
    // The text is valid JSON, but a name that differs from the packaged row shows that the
    // progress belongs to another table.
    renamed[0].name = "oldgun";
    auto noCondition = packagedRows();
    // A condition of 0 would count as full without progress, so such a copy is refused.
    noCondition[1].getConditionNum = 0;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"truncated", eng::json::toJsonText(packagedRows()).substr(0, 40)},
        {"not an array", "{\"id\": 0}"},
        {"no rows", "[]"},
        {"wrong member type", "[{\"id\": 0, \"getState\": \"yes\"}]"},
        {"rows of another table", eng::json::toJsonText(renamed)},
        {"no condition", eng::json::toJsonText(noCondition)},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        spit(userReward(), text);
        // Without this, the message from the previous case would satisfy the check at the end of
        // this one.
        errors.clear();
        LevelControl::InitReward();
        EXPECT_EQ(eng::json::toJsonText(RewardData::rewardInfos), eng::json::toJsonText(packagedRows()));
        EXPECT_EQ(slurp(userReward()), eng::json::toJsonText(packagedRows()));
        EXPECT_TRUE(logged("starting again from the packaged table"));
    }
}

TEST_F(LoaderTest, FailedSaveIsLoggedAndReported) {
    RewardData::rewardInfos = packagedRows();
    // The fixture emptied pathReward and InitReward() has not run, so there is nowhere to write
    // and the save reports false.
    EXPECT_FALSE(RewardData::SaveRewardInfo());  // no path known yet
    LevelControl::pathReward = (tmp / "no-such-folder" / "Reward.json").string();
    errors.clear();
    EXPECT_FALSE(RewardData::SaveRewardInfo());
    EXPECT_TRUE(logged("could not be saved"));
    LevelControl::pathReward = userReward().string();
    // The rows are still in memory after the failures, so the save works as soon as the path is
    // usable.
    EXPECT_TRUE(RewardData::SaveRewardInfo());
}

// ---- expiry ----------------------------------------------------------------------------------

RewardInfo row(bool collected, int progress, int condition, std::string timeStr) {
    RewardInfo r;
    r.name = "newp90";
    r.getState = collected;
    r.getProgress = progress;
    r.getConditionNum = condition;
    r.timeStr = std::move(timeStr);
    // Filled in on purpose, so that the emptied list of a reset row can be told from a kept one.
    r.getedLevel = {"3", "12"};
    return r;
}

TEST_F(LoaderTest, CheckTimeExpiresLoansAndRestartsFullBars) {
    LevelControl::pathReward = userReward().string();
    // One fixed moment serves both for the texts and for CheckTime(), so the edge between 9 and 10
    // minutes does not depend on how long the test runs.
    const auto now = Clock::now();
    const std::string nineAgo = RewardData::TimeText(now - 9min);
    struct Case {
        const char* what;
        RewardInfo in;
        bool keeps;           // row unchanged
        const char* timeStr;  // expected when reset
    };
    // A collected row is kept at 9 minutes and reset at 10, and also when its time is unreadable,
    // in the future or out of range; its text then becomes "0". A row that is not collected is
    // reset once progress reaches the condition, such as 2 of 2, and keeps its text.
    const std::vector<Case> cases = {
        {"collected 9 minutes ago", row(true, 2, 2, nineAgo), true, ""},
        {"collected 10 minutes ago", row(true, 2, 2, RewardData::TimeText(now - 10min)), false, "0"},
        {"unreadable time", row(true, 2, 2, "21/03/2025 18:05"), false, "0"},
        {"time in the future", row(true, 2, 2, RewardData::TimeText(now + 1h)), false, "0"},
        {"collected in 2300", row(true, 2, 2, "2300-01-01T00:00:00Z"), false, "0"},
        {"collected in 2999, local time", row(true, 2, 2, "2999-06-01T12:00:00"), false, "0"},
        {"collected in 1600", row(true, 2, 2, "1600-06-01T12:00:00+01:00"), false, "0"},
        {"collecting", row(false, 1, 2, "0"), true, ""},
        {"full, never collected", row(false, 2, 2, "kept"), false, "kept"},
        {"past full, never collected", row(false, 5, 2, "0"), false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewardData::rewardInfos = {c.in};
        RewardData::CheckTime(now);
        const RewardInfo& r = RewardData::rewardInfos[0];
        if (c.keeps) {
            // Comparing the whole row as JSON covers every written member, not just the ones a
            // reset touches.
            EXPECT_EQ(eng::json::toJson(r), eng::json::toJson(c.in));
        } else {
            EXPECT_FALSE(r.getState);
            EXPECT_EQ(r.getProgress, 0);
            EXPECT_TRUE(r.getedLevel.empty());
            EXPECT_EQ(r.timeStr, c.timeStr);
        }
        EXPECT_EQ(slurp(userReward()), eng::json::toJsonText(RewardData::rewardInfos));  // saved every time
    }
}

TEST(RewardTime, FixedIsoFormRoundTrips) {
    // The text holds whole seconds, so the fraction is dropped first. Otherwise the parsed time
    // would not equal the original.
    const auto t = std::chrono::time_point_cast<std::chrono::seconds>(RewardData::Clock::now());
    const std::string text = RewardData::TimeText(t);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)"))) << text;
    EXPECT_EQ(RewardData::ParseTimeText(text), t);

    const auto utc = RewardData::ParseTimeText("2025-03-21T18:05:09Z");
    ASSERT_TRUE(utc);
    // The offset is subtracted to reach UTC: 21:35:09 less 3:30 is 18:05:09. In the next line,
    // 13:05:09 plus 5 hours gives the same moment, with the offset written without a colon.
    EXPECT_EQ(RewardData::ParseTimeText("2025-03-21T21:35:09+03:30"), utc);
    EXPECT_EQ(RewardData::ParseTimeText("2025-03-21T13:05:09-0500"), utc);
    // Only success is checked, because the moment meant depends on the time zone of the machine.
    EXPECT_TRUE(RewardData::ParseTimeText("2025-03-21T18:05:09"));  // local, no offset
    // The "0" that a reset writes is not a time. Nor are impossible dates, hour 24, loose signs or
    // trailing text, and dates near or beyond the ends of a 64-bit nanosecond count from 1970 are
    // refused instead of wrapping round.
    for (const char* bad : {"0", "", "2025-02-30T10:00:00Z", "2025-03-21 18:05:09", "2025-03-21T24:00:00Z",
                            "2025-03-21T18:05:09+3:30", "2025-03-21T18:05:09Zjunk", "+025-03-21T18:05:09Z",
                            "2025-03-21T18:05:-1Z", "2999-01-01T00:00:00Z", "2262-04-12T00:00:00",
                            "1677-09-21T00:00:00-01:00", "9999-12-31T23:59:59+23:59"})
        EXPECT_FALSE(RewardData::ParseTimeText(bad)) << bad;
}

}  // namespace
}  // namespace game::test
