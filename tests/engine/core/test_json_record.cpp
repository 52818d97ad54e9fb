/*
 * Tests how JSON text becomes C++ records and back, and the parser beneath. Two sample records,
 * one nested in the other, are registered by listing their members, and the tests then read them
 * singly, read them as lists and write them out. Failures come back as a false result with an
 * error text rather than as exceptions. The parser tests cover nesting depth, broken UTF-8 and the
 * repeated parsing of large texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "engine/core/log.h"

namespace records {

// The defaults are neither zero nor empty, so a test can tell a member that kept its default from
// one that was cleared.
struct Inner {
    int a = 1;
    std::string s = "x";
    bool operator==(const Inner&) const = default;
};
VS_JSON_RECORD(Inner, a, s)

struct Level {
    // Covers each kind of member the tests map: numbers, a flag, text, a nested record, and lists
    // of these. The defaulted comparison takes in every member, so one left out of the
    // registration below would fail the round trip once a test gives it another value.
    int map = 0;
    int level = 0;
    float hp = 1.0f;
    bool boss = false;
    std::string name;
    std::vector<std::string> tags;
    Inner inner;
    std::vector<Inner> list;
    double ratio = 0.5;
    std::vector<int> ids;
    std::vector<float> weights;
    bool operator==(const Level&) const = default;
};
// The order given here is the order in which members are written.
VS_JSON_RECORD(Level, map, level, hp, boss, name, tags, inner, list, ratio, ids, weights)

}  // namespace records

namespace {

using records::Inner;
using records::Level;
namespace json = eng::json;

TEST(JsonRecord, MapsEveryMemberKind) {
    Level r;
    std::string error;
    // Some leniency is tested too: 5.0 is accepted as an integer because it has no fraction, 1 is
    // accepted as a float, and the unknown member "extra" is ignored.
    ASSERT_TRUE(json::parseRecord(R"({"map": 2, "level": 5, "hp": 2.5, "boss": true, "name": "Depot",
        "tags": ["night", "rain"], "inner": {"a": 7, "s": "in"}, "list": [{"a": 3}, {"s": "b"}],
        "ratio": 0.25, "ids": [4, 5.0], "weights": [1, 0.5], "extra": {"ignored": []}})",
                                  r, error))
        << error;
    EXPECT_TRUE(error.empty());
    Level want;
    want.map = 2;
    want.level = 5;
    want.hp = 2.5f;
    want.boss = true;
    want.name = "Depot";
    want.tags = {"night", "rain"};
    want.inner = {7, "in"};
    want.list = {{3, "x"}, {1, "b"}};  // missing members of list elements keep their defaults
    want.ratio = 0.25;
    want.ids = {4, 5};
    want.weights = {1.0f, 0.5f};
    EXPECT_EQ(r, want);
}

TEST(JsonRecord, MissingOrDifferentlyCasedMembersKeepDefaults) {
    Level r;
    // Set before parsing: a missing member keeps whatever the target holds, not just the type's
    // default.
    r.name = "keep";
    std::string error;
    // Names are matched with their case, so "Map" and "HP" count as unknown members. The nested
    // record is filled the same way: s is read and a stays 1.
    ASSERT_TRUE(json::parseRecord(R"({"Map": 4, "HP": 3, "inner": {"s": "only"}})", r, error)) << error;
    EXPECT_EQ(r.map, 0);
    EXPECT_EQ(r.hp, 1.0f);
    EXPECT_EQ(r.name, "keep");
    EXPECT_EQ(r.inner, (Inner{1, "only"}));
}

TEST(JsonRecord, WrongTypeRejectsTheRecordNamingTheMember) {
    struct Case {
        const char* json;
        const char* member;  // expected in the error
    };
    // Nothing is converted between kinds: "3" is no number, true is no integer and 1 is no flag.
    // Numbers must also fit, so 3000000000 fails for exceeding 2147483647 and 1e300 for exceeding
    // a float. The error gives the full path, such as list[1].s for the second element's member s.
    const Case cases[] = {
        {R"({"map": "3"})", "'map'"},
        {R"({"map": 3.5})", "'map'"},
        {R"({"map": 3000000000})", "'map'"},
        {R"({"map": -1e12})", "'map'"},
        {R"({"map": true})", "'map'"},
        {R"({"hp": "1"})", "'hp'"},
        {R"({"hp": 1e300})", "'hp'"},
        {R"({"boss": 1})", "'boss'"},
        {R"({"name": 5})", "'name'"},
        {R"({"name": null})", "'name'"},
        {R"({"tags": "a"})", "'tags'"},
        {R"({"tags": ["a", 1]})", "'tags[1]'"},
        {R"({"ids": [1, 2.5]})", "'ids[1]'"},
        {R"({"inner": []})", "'inner'"},
        {R"({"inner": {"a": true}})", "'inner.a'"},
        {R"({"list": [{}, {"s": 2}]})", "'list[1].s'"},
        {R"({"list": [7]})", "'list[0]'"},
        {R"([1])", "object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Level r;
        r.map = 11;
        r.name = "before";
        std::string error;
        EXPECT_FALSE(json::parseRecord(c.json, r, error));
        EXPECT_NE(error.find(c.member), std::string::npos) << error;
        EXPECT_EQ(r.map, 11);  // a rejected record leaves the target as it was
        EXPECT_EQ(r.name, "before");
    }
}

TEST(JsonRecord, ParseListSkipsBadRecordsAndLogsTheirIndex) {
    std::vector<std::string> logged;
    const int id = eng::log::addListener([&](eng::LogLevel l, const std::string& m) {
        if (l == eng::LogLevel::Error) logged.push_back(m);
    });
    std::vector<Level> out;
    std::string error;
    // Counted from 0, records 1, 2 and 3 are bad: a fraction, a bare number and a wrong type deep
    // inside. Records 0 and 4 survive, with map 1 and 5.
    const bool ok = json::parseList(
        R"([{"map": 1}, {"map": 1.5}, 4, {"map": 3, "list": [{"a": "z"}]}, {"map": 5}])", out, error);
    // The listener refers to the local list above, so it is removed before an ASSERT can leave the
    // test early.
    eng::log::removeListener(id);
    // Bad records do not make the call fail.
    ASSERT_TRUE(ok);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].map, 1);
    EXPECT_EQ(out[1].map, 5);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_NE(logged[0].find("record 1"), std::string::npos);
    EXPECT_NE(logged[0].find("'map'"), std::string::npos);
    EXPECT_NE(logged[2].find("record 3"), std::string::npos);
    EXPECT_NE(logged[2].find("'list[0].a'"), std::string::npos);
    // The error text is filled although the call succeeded, so callers must judge failure by the
    // result.
    EXPECT_NE(error.find("record 3: member 'list[0].a'"), std::string::npos) << error;
}

TEST(JsonRecord, ParseListWantsATopLevelArrayAndNeverThrows) {
    // In turn: an object around the array, an array cut short, no text, a broken literal, a byte
    // that is not UTF-8, and a lone number.
    const char* texts[] = {R"({"Climb": [{"map": 1}]})", "[{\"map\": 1},", "", "nul", "[\"\xff\"]", "42"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Starts with three records to show that a failed parse empties the list.
        std::vector<Level> out(3);
        std::string error;
        EXPECT_FALSE(json::parseList(text, out, error));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(error.empty());
    }
    std::vector<Level> out(2);
    std::string error;
    // An empty array is a success with no records, unlike the empty text above.
    EXPECT_TRUE(json::parseList("  [ ]  ", out, error));
    EXPECT_TRUE(out.empty());
}

// Text nested deeper than the limit is refused before parsing (copying or
// printing it would run off the stack), and every error is valid UTF-8.
TEST(JsonParse, RefusesDeepNestingAndReportsErrorsInValidUtf8) {
    const auto deep = [](int n, char open, char close) { return std::string(n, open) + std::string(n, close); };
    struct Case {
        std::string text;
        bool parses;
    };
    // The limit itself is allowed and one level more is refused.
    const std::vector<Case> cases = {
        {deep(json::kMaxDepth, '[', ']'), true},
        {deep(json::kMaxDepth + 1, '[', ']'), false},
        {"{\"a\":" + deep(100000, '[', ']') + "}", false},
        {"[\"" + std::string(200, '[') + "\"]", true},  // brackets inside a string do not nest
        {"[\"\\\"" + std::string(200, '{') + "\"]", true},  // nor after an escaped quote
        {"\xc3\xa9", false},
        {"\xff", false},
        {"{\"a\": \xe2\x82}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        // Starts as a number, so the null check below proves that a failed parse overwrites the
        // old value.
        nlohmann::json out = 1;
        std::string error;
        EXPECT_EQ(json::parse(c.text, out, error), c.parses) << error;
        if (c.parses) continue;
        EXPECT_TRUE(out.is_null());
        EXPECT_FALSE(error.empty());
        // validUtf8 returns valid text unchanged, so equality means the error was valid already,
        // even when the input was not.
        EXPECT_EQ(json::validUtf8(error), error);
        // By default dump() throws on invalid UTF-8, which is how a bad error text would surface
        // when put into JSON.
        EXPECT_NO_THROW((void)nlohmann::json(error).dump());
    }
}

// Large texts parsed again are served from the values kept from their first
// parse: each answer is a value of its own, and any change to the text parses anew.
TEST(JsonParse, TheSameLargeTextAgainGivesAnEqualValueOfItsOwn) {
    std::string text = "{\"rows\": [";
    // The 600 rows come to 6501 bytes in all, well above the 4096 checked below.
    for (int i = 0; i < 600; ++i) text += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + "}";
    text += "]}";
    ASSERT_GT(text.size(), 4096u);
    nlohmann::json first, second, edited;
    std::string error;
    ASSERT_TRUE(json::parse(text, first, error));
    // If the caller's value were shared with the kept one, the second parse would show -1 here
    // instead of 0.
    first["rows"][0]["id"] = -1;  // the caller's own copy
    ASSERT_TRUE(json::parse(text, second, error));
    EXPECT_EQ(second["rows"][0]["id"], 0);
    EXPECT_EQ(second["rows"].size(), 600u);
    std::string changed = text;
    // 599 becomes 799, which leaves the length unchanged, so comparing lengths alone would miss
    // the edit.
    changed[changed.find("599")] = '7';
    ASSERT_TRUE(json::parse(changed, edited, error));
    EXPECT_EQ(edited["rows"][599]["id"], 799);
    // The closing brace is cut off. The parse must fail and clear the value left from the call
    // before.
    EXPECT_FALSE(json::parse(text.substr(0, text.size() - 1), edited, error));
    EXPECT_TRUE(edited.is_null());
}

TEST(JsonParse, ValidUtf8ReplacesOnlyBrokenSequences) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"a\xff" "b", "a?b"},
        {"\xc3", "?"},                  // cut short
        {"\xe2\x82", "??"},            // cut short
        {"\xc0\xaf", "??"},            // overlong
        {"\xed\xa0\x80", "???"},      // a surrogate
        {"\xf4\x90\x80\x80", "????"},  // past U+10FFFF
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(json::validUtf8(in), out) << in;
}

TEST(JsonRecord, WritesMembersInDeclaredOrder) {
    Level r;
    r.map = 2;
    r.level = 5;
    r.hp = 1.1f;
    r.boss = true;
    r.name = "n";
    r.tags = {"t"};
    r.inner = {3, "i"};
    r.list = {{4, "l"}};
    r.ratio = 0.1;
    r.weights = {0.3f};
    // Floats are written in their short form: 1.1f comes out as 1.1, not as the longer digits it
    // has once widened to double. The ids were never set and are written as an empty array rather
    // than left out.
    EXPECT_EQ(json::toJsonText(std::vector<Level>{r}),
              R"([{"map":2,"level":5,"hp":1.1,"boss":true,"name":"n","tags":["t"],"inner":{"a":3,"s":"i"},)"
              R"("list":[{"a":4,"s":"l"}],"ratio":0.1,"ids":[],"weights":[0.3]}])");
    EXPECT_EQ(json::toJsonText(std::vector<Level>{}), "[]");
}

TEST(JsonRecord, RoundTripsThroughText) {
    std::vector<Level> rows(3);
    rows[0].name = "Persian \xd8\xb7\xd9\x84\xd8\xa7 \"quoted\"\n";
    rows[0].hp = 0.1f + 0.2f;
    rows[1].map = -7;
    // A third has no exact decimal form, so it returns equal only if enough digits are written.
    rows[1].ratio = 1.0 / 3.0;
    rows[1].list = {{1, "a"}, {2, "b"}};
    // Both ends of the integer range.
    rows[1].ids = {INT32_MIN, INT32_MAX};
    rows[2].tags = {"", "x"};
    // The largest finite float, which must not be rejected as too large when read back, and a very
    // small negative one.
    rows[2].weights = {3.4028235e38f, -1e-30f};
    for (bool pretty : {false, true}) {
        const std::string text = json::toJsonText(rows, pretty);
        // Compact text has no line break even though the first name contains one, because JSON
        // writes it as an escape.
        EXPECT_EQ(text.find('\n') != std::string::npos, pretty);
        std::vector<Level> back;
        std::string error;
        ASSERT_TRUE(json::parseList(text, back, error)) << error;
        EXPECT_TRUE(error.empty());
        // Compared exactly, with no tolerance for the floating-point members.
        EXPECT_EQ(back, rows);
    }
}

TEST(JsonRecord, InvalidUtf8IsReplacedOnWriteInsteadOfThrowing) {
    // 0xff and 0xfe do not occur in valid UTF-8.
    Inner bad{1, "ok\xff\xfe"};
    std::string text;
    ASSERT_NO_THROW(text = json::toJsonText(std::vector<Inner>{bad}));
    std::vector<Inner> back;
    std::string error;
    ASSERT_TRUE(json::parseList(text, back, error)) << error;
    ASSERT_EQ(back.size(), 1u);
    // Only the intact start is compared, which leaves open what replaces the two bad bytes.
    EXPECT_EQ(back[0].s.substr(0, 2), "ok");
}

}  // namespace
