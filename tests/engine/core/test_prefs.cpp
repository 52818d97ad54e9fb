/*
 * These tests run the integer key-value store on real SQLite files, each in its own temporary
 * folder. The store is process-wide and reached through static calls, so each test starts and ends
 * by closing it. The usual path is open, change, close and reopen, because only a reopen shows
 * what reached the file. Second connections play another process that reads the file, plants odd
 * rows or holds a lock. A listener collects the store's errors and warnings, so the tests can
 * check that trouble is reported as well as survived.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace fs = std::filesystem;
using eng::Prefs;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on the file through a separate connection, as another process would.
void rawExec(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    // On failure SQLite allocates the message, which has to go back through sqlite3_free. Freeing
    // a null pointer is allowed, so success needs no branch.
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The store is shared by the whole process, and closing it gives each test the state
        // before any open().
        Prefs::close();
        std::string tmpl = (fs::temp_directory_path() / "vs-prefs-XXXXXX").string();
        // mkdtemp writes the real name over the X characters, so it needs a writable buffer, and
        // dir can only be set afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        db = dir / "prefs.db";
        // The callback captures this fixture, so it must be unregistered before the fixture is
        // destroyed.
        listener = eng::log::addListener([this](eng::LogLevel l, const std::string& m) {
            if (l == eng::LogLevel::Error) errors.push_back(m);
            if (l == eng::LogLevel::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        // The store lets go of its file before the folder is deleted.
        Prefs::close();
        eng::log::removeListener(listener);
        std::error_code ec;
        // With an error code a failed clean-up does not throw out of TearDown.
        fs::remove_all(dir, ec);
    }
    fs::path dir, db;
    int listener = 0;
    std::vector<std::string> errors, warnings;
};

TEST_F(PrefsTest, BeforeOpenUsesScratchMemoryWarnsOnceAndOpenDiscardsIt) {
    EXPECT_FALSE(Prefs::isOpen());
    EXPECT_EQ(Prefs::getInt("gold", 7), 7);
    Prefs::setInt("gold", 99);
    EXPECT_EQ(Prefs::getInt("gold", 7), 99);
    // Two reads and a write have used the scratch store by now, and only the first use warned.
    EXPECT_EQ(warnings.size(), 1u);

    ASSERT_TRUE(Prefs::open(db.string()));
    EXPECT_EQ(warnings.size(), 2u);  // ...and once more naming what open() dropped
    EXPECT_TRUE(Prefs::isOpen());
    // The 99 set before open() lived in scratch memory and is not carried into the file.
    EXPECT_FALSE(Prefs::hasKey("gold"));
    EXPECT_EQ(Prefs::getInt("gold"), 0);
    EXPECT_EQ(Prefs::getInt("ExtraLifeNum", 5), 5);
}

TEST_F(PrefsTest, ValuesPersistAcrossInstancesAndAreWrittenThroughAtOnce) {
    // The keys are listed in byte order, which all() is expected to return: the empty key, then
    // "S" before "g" because capitals come first in ASCII, and last the non-ASCII key, whose first
    // byte 0xd8 is the highest when taken as unsigned. The values include both ends of the int
    // range.
    const std::vector<std::pair<std::string, int>> values = {{"", 3},
                                                             {"Stars_Alliance_179", INT_MIN},
                                                             {"gold", INT_MAX},
                                                             {"weapon4", -1},
                                                             {"\xd8\xb7\xd9\x84\xd8\xa7", 42}};
    ASSERT_TRUE(Prefs::open(db.string()));
    EXPECT_TRUE(Prefs::isPersistent());
    for (const auto& [k, v] : values) Prefs::setInt(k, v);
    Prefs::setInt("gold", INT_MAX);  // overwrite keeps one row

    // A second connection sees the rows while the first is still open.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT count(*) FROM prefs", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Six writes went in but "gold" was written twice, so there are five rows.
    EXPECT_EQ(sqlite3_column_int(st, 0), 5);
    // sqlite3_close refuses to close a connection that still has an open statement, so the
    // statement goes first.
    sqlite3_finalize(st);
    sqlite3_close(other);

    Prefs::close();
    EXPECT_FALSE(Prefs::isOpen());
    ASSERT_TRUE(Prefs::open(db.string()));  // the next "start" of the game
    EXPECT_EQ(Prefs::all(), values);        // sorted by key, byte order
    EXPECT_EQ(Prefs::getInt("gold"), INT_MAX);
    EXPECT_TRUE(Prefs::hasKey(""));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAllPersist) {
    ASSERT_TRUE(Prefs::open(db.string()));
    Prefs::setInt("a", 1);
    Prefs::setInt("b", 2);
    Prefs::setInt("c", 3);
    Prefs::deleteKey("b");
    // Deleting a key that does not exist must leave the others as they are.
    Prefs::deleteKey("missing");
    EXPECT_FALSE(Prefs::hasKey("b"));
    EXPECT_EQ(Prefs::getInt("b", -5), -5);
    Prefs::close();

    ASSERT_TRUE(Prefs::open(db.string()));
    EXPECT_EQ(Prefs::all(), (std::vector<std::pair<std::string, int>>{{"a", 1}, {"c", 3}}));
    Prefs::deleteAll();
    EXPECT_TRUE(Prefs::all().empty());
    Prefs::close();
    ASSERT_TRUE(Prefs::open(db.string()));
    EXPECT_TRUE(Prefs::all().empty());
    Prefs::setInt("a", 4);  // still usable after a wipe
    EXPECT_EQ(Prefs::getInt("a"), 4);
}

TEST_F(PrefsTest, CorruptFilesAreMovedAsideAndReplacedByAFreshStore) {
    // Garbage over the whole file, and a real database whose pages after the
    // header are trashed (caught by the integrity check, not the header).
    ASSERT_TRUE(Prefs::open(db.string()));
    // This many rows push the file past 4096 bytes, so there is enough after the header to trash.
    for (int i = 0; i < 300; ++i) Prefs::setInt("key" + std::to_string(i), i);
    Prefs::close();
    // Rows may still sit in the write-ahead log. The checkpoint moves them into the main file,
    // which is the only one read next.
    rawExec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    std::string trashed = slurp(db);
    ASSERT_GT(trashed.size(), 4096u);
    // The SQLite header takes the first 100 bytes and is kept, so the file still looks like a
    // database. The filler depends only on the position and is the same on each run.
    for (std::size_t i = 100; i < trashed.size(); ++i) trashed[i] = static_cast<char>(i * 131 % 251);

    const std::string cases[] = {std::string(5000, '\x5a') + "not a database", trashed};
    int n = 0;
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(n);
        spit(db, bytes);
        spit(db.string() + "-wal", "stale journal");  // must not leak into the fresh store
        errors.clear();
        ASSERT_TRUE(Prefs::open(db.string()));
        ++n;
        EXPECT_TRUE(Prefs::isPersistent());
        EXPECT_TRUE(Prefs::all().empty());
        EXPECT_FALSE(errors.empty());
        // n has already been raised, so the first round looks for .corrupt-1. That file stays in
        // the folder, and the second round has to take .corrupt-2 without overwriting it.
        const fs::path aside = db.string() + ".corrupt-" + std::to_string(n);
        // The damaged file is kept byte for byte, so its contents are not lost with the repair.
        EXPECT_EQ(slurp(aside), bytes);

        // The value differs between rounds, 10 and then 20, so a leftover from the first cannot
        // pass for the second.
        Prefs::setInt("gold", 10 * n);
        Prefs::close();
        ASSERT_TRUE(Prefs::open(db.string()));
        EXPECT_EQ(Prefs::all(), (std::vector<std::pair<std::string, int>>{{"gold", 10 * n}}));
        Prefs::close();
    }
}

TEST_F(PrefsTest, OutOfRangeAndForeignValuesReadClampedOrAsDefault) {
    // Opening and closing once creates the table, so the raw insert below has somewhere to go.
    ASSERT_TRUE(Prefs::open(db.string()));
    Prefs::close();
    rawExec(db,
            "INSERT INTO prefs VALUES ('big', 5000000000), ('small', -5000000000), ('text', 'abc'), "
            "('real', 2.5), ('null', NULL), ('ok', 7)");
    ASSERT_TRUE(Prefs::open(db.string()));
    // 5000000000 does not fit an int, whose largest value is 2147483647, so it is clamped instead
    // of being cut to its low bits.
    EXPECT_EQ(Prefs::getInt("big"), INT_MAX);
    EXPECT_EQ(Prefs::getInt("small"), INT_MIN);
    EXPECT_EQ(Prefs::getInt("text", 9), 9);
    // A real is not rounded: 2.5 gives the default 9, not 2.
    EXPECT_EQ(Prefs::getInt("real", 9), 9);
    EXPECT_EQ(Prefs::getInt("null", 9), 9);
    // One warning for each of the five reads above.
    EXPECT_EQ(warnings.size(), 5u);
    // Clamped rows are listed with the value getInt gives, while rows that are not integers are
    // left out.
    EXPECT_EQ(Prefs::all(),
              (std::vector<std::pair<std::string, int>>{{"big", INT_MAX}, {"ok", 7}, {"small", INT_MIN}}));
    Prefs::setInt("text", 1);  // a write repairs the row
    EXPECT_EQ(Prefs::getInt("text"), 1);
}

TEST_F(PrefsTest, LockedDatabaseIsLeftUntouchedAndTheRunUsesMemory) {
    // Another process holds an exclusive lock on a rollback-journal database.
    rawExec(db,
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER); INSERT INTO prefs VALUES "
            "('gold', 5)");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
    // In rollback-journal mode an exclusive transaction keeps readers out too, so the store cannot
    // even look at the table.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_FALSE(Prefs::open(db.string()));
    // open() returns false yet the store counts as open, since it carries on in memory. Callers
    // who need to know whether changes are kept have to ask isPersistent().
    EXPECT_TRUE(Prefs::isOpen());
    EXPECT_FALSE(Prefs::isPersistent());
    EXPECT_FALSE(errors.empty());
    // A locked file is not a damaged one and must not be moved aside, as another process is using
    // it.
    EXPECT_FALSE(fs::exists(db.string() + ".corrupt-1"));
    Prefs::setInt("gold", 6);
    EXPECT_EQ(Prefs::getInt("gold"), 6);
    Prefs::close();

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(Prefs::open(db.string()));
    // The file still says 5: the 6 went to memory and was dropped at close.
    EXPECT_EQ(Prefs::getInt("gold"), 5);
}

// Another process holds the database mid-run: the refused changes are
// reported, read back meanwhile, and reach the file with the next write that
// gets through (or a flush), in the order they were made.
TEST_F(PrefsTest, WritesALockRefusesAreReportedHeldAndSavedLater) {
    ASSERT_TRUE(Prefs::open(db.string()));
    ASSERT_TRUE(Prefs::setInt("gold", 1));
    ASSERT_TRUE(Prefs::setInt("old", 9));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing anything, so the store's
    // writes are refused until the matching release.
    const auto hold = [&] { ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); };
    const auto release = [&] { sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr); };

    hold();
    EXPECT_FALSE(Prefs::setInt("gold", 2));
    EXPECT_FALSE(Prefs::lastError().empty());
    EXPECT_FALSE(Prefs::deleteKey("old"));
    EXPECT_FALSE(Prefs::setInt("kills", 3));
    EXPECT_EQ(errors.size(), 1u) << "one error for a run of refusals";
    EXPECT_TRUE(Prefs::isPersistent()) << "the store does not give up on the file";
    // The three held changes are gold set to 2, "old" deleted and kills set to 3.
    EXPECT_EQ(Prefs::unsavedCount(), 3u);
    EXPECT_EQ(Prefs::getInt("gold"), 2);
    EXPECT_FALSE(Prefs::hasKey("old"));
    // Reads lay the held changes over what the file has, so "old" is already gone although its row
    // is still there.
    EXPECT_EQ(Prefs::all(), (std::vector<std::pair<std::string, int>>{{"gold", 2}, {"kills", 3}}));
    EXPECT_FALSE(Prefs::flush());
    release();

    // This write gets through and takes the three held ones with it, which leaves nothing unsaved
    // and clears the last error.
    EXPECT_TRUE(Prefs::setInt("stars", 4));
    EXPECT_EQ(Prefs::unsavedCount(), 0u);
    EXPECT_TRUE(Prefs::lastError().empty());

    // A delete-all held behind a lock, then saved by a flush.
    hold();
    EXPECT_FALSE(Prefs::deleteAll());
    EXPECT_FALSE(Prefs::setInt("fresh", 5));
    // The held delete-all hides gold, kills and stars, and "fresh" was set after it. Saving them
    // in the other order would wipe "fresh" as well.
    EXPECT_EQ(Prefs::all(), (std::vector<std::pair<std::string, int>>{{"fresh", 5}}));
    release();
    EXPECT_TRUE(Prefs::flush());
    sqlite3_close(holder);

    Prefs::close();
    ASSERT_TRUE(Prefs::open(db.string()));
    // Only a reopen proves that the flush reached the file.
    EXPECT_EQ(Prefs::all(), (std::vector<std::pair<std::string, int>>{{"fresh", 5}}));
}

TEST_F(PrefsTest, ChangesStillRefusedAtCloseAreReportedLost) {
    ASSERT_TRUE(Prefs::open(db.string()));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(Prefs::setInt("gold", 2));
    // The refused write has already logged an error, and clearing it leaves just what close()
    // reports.
    errors.clear();
    // The lock is still held here, so the change cannot be saved and closing has to give it up.
    Prefs::close();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("lost"), std::string::npos) << errors[0];
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

TEST_F(PrefsTest, WritesWithoutAFileReportThatTheyWereNotSaved) {
    // False means "not saved", not "not set": the value is still kept in memory.
    EXPECT_FALSE(Prefs::setInt("before", 1)) << "before open()";
    fs::create_directories(dir / "folder.db");
    // A folder stands where the file should be, so SQLite cannot open it.
    EXPECT_FALSE(Prefs::open((dir / "folder.db").string()));
    EXPECT_FALSE(Prefs::setInt("k", 1));
    EXPECT_FALSE(Prefs::lastError().empty());
    EXPECT_EQ(Prefs::getInt("k"), 1);
}

// Inspecting a file changes nothing and says what open() would do.
TEST_F(PrefsTest, InspectFileReportsWhatOpenWouldRepair) {
    rawExec(db,
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER); INSERT INTO prefs VALUES "
            "('gold', 5), ('big', 9999999999), ('text', 'x')");
    std::vector<std::string> findings;
    const auto values = Prefs::inspectFile(db.string(), findings);
    EXPECT_EQ(values, (std::vector<std::pair<std::string, int>>{{"big", INT_MAX}, {"gold", 5}}));
    // There are two findings for three rows, since 'gold' is in order.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_NE(findings[0].find("clamped"), std::string::npos) << findings[0];
    EXPECT_NE(findings[1].find("ignored"), std::string::npos) << findings[1];

    const fs::path junk = dir / "junk.db";
    spit(junk, std::string(4096, 'j'));
    findings.clear();
    EXPECT_TRUE(Prefs::inspectFile(junk.string(), findings).empty());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].find("moved aside"), std::string::npos) << findings[0];
    // The junk file is left as it was. Moving it aside is what open() would do, and inspecting
    // only says so.
    EXPECT_EQ(slurp(junk), std::string(4096, 'j'));
    EXPECT_FALSE(fs::exists(junk.string() + ".corrupt-1"));
}

TEST_F(PrefsTest, UnusablePathsFallBackToMemory) {
    spit(dir / "file", "x");
    fs::create_directories(dir / "folder.db");
    // These fail in different ways: a parent that is a regular file, a path that is a folder, and
    // no path at all.
    for (const fs::path& p : {dir / "file" / "prefs.db", dir / "folder.db", fs::path()}) {
        SCOPED_TRACE(p.string());
        errors.clear();
        EXPECT_FALSE(Prefs::open(p.string()));
        EXPECT_TRUE(Prefs::isOpen());
        EXPECT_FALSE(Prefs::isPersistent());
        EXPECT_FALSE(errors.empty());
        // The memory store must handle the same calls as the file, including both kinds of delete.
        Prefs::setInt("k", 1);
        Prefs::setInt("j", 2);
        Prefs::deleteKey("j");
        EXPECT_EQ(Prefs::all(), (std::vector<std::pair<std::string, int>>{{"k", 1}}));
        Prefs::deleteAll();
        EXPECT_FALSE(Prefs::hasKey("k"));
        Prefs::close();
    }
    // The folder is neither moved aside nor replaced, unlike a damaged file.
    EXPECT_TRUE(fs::is_directory(dir / "folder.db"));
}

}  // namespace
