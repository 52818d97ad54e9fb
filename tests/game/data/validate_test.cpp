/*
 * Checks the validator of the game's data files, first on the shipped assets and then on a private
 * copy that is broken in one way at a time. BrokenCopy makes the copy for each test. Its edit
 * method changes a file through parsed JSON, while text that is not valid JSON is written straight
 * to disk. The tests then look for an expected piece of text among the reported problems. Cases
 * within a test share one copy, so each must restore what it changed before the next one runs.
 */
#include "game/data/validate.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "data_fixture.h"

namespace game::test {
namespace {

using nlohmann::json;

// Puts every line into one string so that a test can search all of them at once. Each line ends
// with a newline, so an expected text cannot match across two problem lines.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Covers both ways in: the report from validateData, and the command, which returns 0 and prints
// to standard output when nothing is wrong. If this fails, the joined problems show which row to
// look at.
TEST(DataValidator, ShippedDataPasses) {
    const DataReport r = validateData(VS_TEST_ASSETS);
    EXPECT_TRUE(r.ok()) << joined(r.problems);
    EXPECT_EQ(r.summary.size(), 4u);
    EXPECT_NE(joined(r.summary).find("enemy spawn points"), std::string::npos);  // the maps were counted
    testing::internal::CaptureStdout();
    EXPECT_EQ(validateDataCommand(VS_TEST_ASSETS), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ok"), std::string::npos);
}

// A fixture with a writable copy of the shipped data under the test's temporary folder, so that
// breaking a file never touches the assets other tests read.
class BrokenCopy : public DataTest {
  protected:
    fs::path dir;
    void SetUp() override {
        // The base set-up runs first because the copy below is placed under tmp, which belongs to
        // the base fixture.
        DataTest::SetUp();
        dir = tmp / "data";
        fs::create_directories(dir);
        for (const char* f : {"Data.json", "Climb.json", "Addition.json", "Reward.json"})
            fs::copy_file(fs::path(VS_TEST_ASSETS) / f, dir / f);
        fs::copy(fs::path(VS_TEST_ASSETS) / "maps", dir / "maps", fs::copy_options::recursive);
    }
    // Parses the file, lets the caller change the tree and writes it back. The result is always
    // well-formed JSON, so this can break values, members and structure but not syntax.
    void edit(const char* file, const std::function<void(json&)>& change) {
        json j = json::parse(slurp(dir / file));
        change(j);
        spit(dir / file, j.dump(1));
    }
};

TEST_F(BrokenCopy, NamesTheBrokenRow) {
    // One way to break one file. The expected text is matched as a part of the output, so it may
    // leave out the file name or the end of the message.
    struct Case {
        const char* file;
        std::function<void(json&)> change;
        const char* expected;  // part of a problem line
    };
    // Indexes in the messages count from 0 while maps and levels count from 1, so
    // TemplateLevel[17] is map 1 level 18. For the duplicate, row 40 is map 2 level 11; renaming
    // it level 10 gives 30 + 9 = 39, the index row 39 already has.
    const std::vector<Case> cases = {
        {"Data.json", [](json& j) { j["TemplateLevel"][17]["enemyNumLive"] = 0; },
         "Data.json: TemplateLevel[17] (map 1 level 18): enemyNumLive 0 is below 1"},
        {"Data.json", [](json& j) { j["TemplateLevel"][20]["enemyNumLive"] = 99; }, "exceeds enemyNumAll"},
        {"Data.json", [](json& j) { j["TemplateLevel"][3]["time_"] = 59.5; },
         "TemplateLevel[3] (map 1 level 4): time_"},
        {"Data.json", [](json& j) { j["TemplateLevel"][40]["level"] = 10; },
         "global level index 39 is already used by TemplateLevel[39]"},
        {"Data.json", [](json& j) { j["TemplateLevel"].erase(179); }, "179 levels, expected 180"},
        {"Data.json", [](json& j) { j["TemplateLevel"][5]["enemyHp"] = 10; },
         "TemplateLevel[5] (map 1 level 6): unknown member 'enemyHp'"},
        {"Data.json", [](json& j) { j["TemplateLevel"][6]["enemyHP"] = "lots"; },
         "TemplateLevel[6] (map 1 level 7): member 'enemyHP'"},
        {"Data.json", [](json& j) { j["TemplateLevel"][8]["bossLevel"] = 3; },
         "bossLevel 3 is not 0, 1 or 2"},
        {"Data.json",
         [](json& j) {
             // Every row of map 3 is changed because the rule under test looks at the mean of a
             // whole map, and its message names the map and not a row.
             for (auto& r : j["TemplateLevel"])
                 if (r["map"] == 3) r["enemyHP"] = 50;
         },
         "map 3: mean enemyHP"},
        {"Climb.json", [](json& j) { j["Climb"].erase(0); }, "Climb[0] (floor 2): floor_ 2, expected 1"},
        {"Climb.json",
         [](json& j) {
             // All seven enemy counts must go to 0, since a single one left above 0 would still
             // give the floor enemies.
             for (const char* k : {"enemyAK", "enemyRocket", "enemyZombie", "enemyZombieRange",
                                   "enemyZombieBoss", "enemyZombieBossRange", "enemyBoss"})
                 j["Climb"][11][k] = 0;
         },
         "Climb[11] (floor 12): no enemies"},
        {"Climb.json", [](json& j) { j["Climb"][4]["enemyLiving"] = 0; },
         "Climb[4] (floor 5): enemyLiving 0"},
        {"Climb.json", [](json& j) { j["Climb"][29]["enemyBoss"] = 0; },
         "Climb[29] (floor 30): a milestone floor"},
        {"Climb.json", [](json& j) { j["Climb"][60]["multipleHP"] = 0.5; },
         "Climb[60] (floor 61): multipleHP or"},
        {"Addition.json", [](json& j) { j["Addition"].erase(6); }, "no row for additionType 7"},
        {"Addition.json", [](json& j) { j["Addition"][2]["additionType"] = 12; },
         "Addition[2] (id 3, type 12)"},
        {"Addition.json", [](json& j) { j["Addition"][0]["type"] = 1; },
         "Addition[0] (id 1, type 1): unknown member 'type'"},
        {"Reward.json", [](json& j) { j[1]["name"] = "newgun"; },
         "[1] (id 1, newgun): name 'newgun' is not a player weapon"},
        {"Reward.json", [](json& j) { j[0]["getConditionNum"] = 0; }, "getConditionNum 0 is below 1"},
        {"Reward.json", [](json& j) { j[2]["timeStr"] = "2025-01-01T00:00:00Z"; },
         "[2] (id 2, newscar): a shipped row"},
        {"Reward.json", [](json& j) { j.back()["name"] = "newp90"; }, "the last row pays gold"},
        {"Reward.json",
         [](json& j) {
             // Keeps the first and the last row, so the final gold row stays in place and the row
             // count is what breaks.
             j = json::array({j[0], j.back()});
         },
         "2 rows, expected 4 to 6"},
        {"maps/map_2.json", [](json& j) { j.erase("enemy"); }, "maps/map_2.json: no \"enemy\" list"},
        {"maps/map_3.json", [](json& j) { j["player"] = json::array(); },
         "maps/map_3.json: \"player\" has 0 markers"},
        {"maps/map_4.json", [](json& j) { j["enemy"][1]["pos"] = {1, "x", 2}; },
         "maps/map_4.json: enemy[1]: \"pos\" is not [x, y, z]"},
        {"maps/map_0.json", [](json& j) { j = json::array(); }, "maps/map_0.json: not a JSON object"},
        {"Data.json", [](json& j) { j["TemplateLevel"][9]["map"] = json::parse(std::string(60, '[') + std::string(60, ']')); },
         "TemplateLevel[9] (map <array> level 10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The original text is kept and written back as it was. Without that, one case's damage
        // would show up in the next case's report.
        const std::string original = slurp(dir / c.file);
        edit(c.file, c.change);
        const DataReport r = validateData(dir);
        // Only the expected line is required. One change may break several rules, and the extra
        // problems do not fail the case.
        EXPECT_NE(joined(r.problems).find(c.expected), std::string::npos) << joined(r.problems);
        spit(dir / c.file, original);
    }
    // With every case undone the copy must pass again, which shows that the problems above came
    // from the edits and not from the copying.
    EXPECT_TRUE(validateData(dir).ok());
}

TEST_F(BrokenCopy, MissingOrBrokenMapFilesAreProblems) {
    struct Case {
        std::function<void()> change;
        const char* expected;
    };
    // These changes act on the files directly, because edit would stop at text it cannot parse.
    // The hundred thousand open brackets must come back as an ordinary problem line, however deep
    // the nesting.
    const std::vector<Case> cases = {
        {[&] { fs::remove(dir / "maps" / "map_5.json"); }, "maps/map_5.json: missing"},
        {[&] { spit(dir / "maps" / "map_1.json", "{\"enemy\": [}"); }, "maps/map_1.json: not valid JSON"},
        {[&] { spit(dir / "maps" / "map_1.json", std::string(100000, '[')); }, "maps/map_1.json: not valid JSON"},
        {[&] { fs::remove_all(dir / "maps"); }, "maps/map_0.json: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        c.change();
        const DataReport r = validateData(dir);
        EXPECT_NE(joined(r.problems).find(c.expected), std::string::npos) << joined(r.problems);
        // The summary has to say that the maps could not be used as well, so that a reader does
        // not take missing counts for a clean result.
        EXPECT_NE(joined(r.summary).find("battle maps unusable"), std::string::npos);
        // The folder is removed before copying because a plain recursive copy fails on files that
        // already exist. Removing a folder that is already gone, as after the last case, is not an
        // error.
        fs::remove_all(dir / "maps");
        fs::copy(fs::path(VS_TEST_ASSETS) / "maps", dir / "maps", fs::copy_options::recursive);
    }
}

// Two files are broken at once, and both must be named in a single run: the missing Climb.json may
// not end the checks before Reward.json is reported. Failure means exit code 1 and output on
// standard error, where success uses standard output.
TEST_F(BrokenCopy, CommandFailsAndPrintsTheProblems) {
    edit("Reward.json", [](json& j) { j[0]["getConditionNum"] = -2; });
    fs::remove(dir / "Climb.json");
    testing::internal::CaptureStderr();
    EXPECT_EQ(validateDataCommand(dir.string()), 1);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Reward.json: [0] (id 0, newp90): getConditionNum -2"), std::string::npos) << out;
    EXPECT_NE(out.find("Climb.json: missing"), std::string::npos) << out;
}

}  // namespace
}  // namespace game::test
