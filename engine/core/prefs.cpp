/*
 * Keeps integer preferences in one process-wide store that answers from an SQLite file or from an
 * in-memory map, depending on its mode. Opening validates the file and prepares the statements; a
 * locked file stays where it is, while an unusable one is renamed so that a fresh one can take its
 * place. In database mode a write first replays the changes refused earlier, and a change that
 * still fails is held in an overlay that reads consult before the file. A failed read copies what
 * it can into memory and drops the connection for the rest of the run. Closing tries the held
 * changes one last time and resets the store.
 */
#include "engine/core/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// How long a statement waits for another connection's lock before giving up.
constexpr int kBusyTimeoutMs = 200;

// Unopened and Memory both serve from the map. They differ in that the early-use warning and the
// discarding of scratch values belong to Unopened alone, and that a store fallen back to Memory
// still counts as open.
enum class Mode { Unopened, Database, Memory };

// Prepared once per connection and reused. They belong to that connection, so they have to be
// finalized before it closes; the slots are null whenever no database is open.
struct Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* all = nullptr;
};

// The pending fields form an overlay on the table: the clear applies first, then the keys. If the
// file has a=1 and b=2, a refused delete-all followed by a refused a=5 leaves pendingClear set and
// pending {a: 5}, so readers see a=5 and no b.
struct Store {
    Mode mode = Mode::Unopened;
    std::string path;
    sqlite3* db = nullptr;
    Statements st;
    std::map<std::string, int> mem;  // used in Unopened and Memory modes
    bool warnedUnopened = false;
    // Database mode: changes the file refused, replayed by the next write.
    // A key maps to its value, or to nullopt when it was deleted.
    std::map<std::string, std::optional<int>> pending;
    bool pendingClear = false;  // a delete-all comes before the pending keys
    std::string lastError;
};

// Built on first use, so a call made during static initialisation still finds a constructed store.
Store& store() {
    static Store s;
    return s;
}

// sqlite3_finalize ignores null, so a set that was only partly prepared can be passed in. Emptying
// the slots makes a second call do nothing.
void finalize(Statements& st) {
    for (sqlite3_stmt* s : {st.get, st.set, st.del, st.delAll, st.all}) sqlite3_finalize(s);
    st = Statements{};
}

// The statements go first: sqlite3_close refuses with SQLITE_BUSY, and leaves the connection open,
// while any of them is unfinalized.
void closeDb(Store& s) {
    finalize(s.st);
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
}

// A null handle means SQLite could not allocate the connection. Otherwise the text describes the
// latest failing call on it, so it has to be fetched before other calls or a close.
std::string dbError(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// Reads column col as a 32-bit value: out-of-range integers are clamped and
// anything that is not an integer is rejected, both with a warning.
std::optional<int> columnInt(sqlite3_stmt* st, int col, const std::string& key) {
    // The type is asked before the value is read, because sqlite3_column_int64 would silently turn
    // NULL or non-numeric text into 0. Declaring the column INTEGER does not keep such values out
    // of the table.
    if (sqlite3_column_type(st, col) != SQLITE_INTEGER) {
        log::warning("prefs: value of '", key, "' is not an integer; ignored");
        return std::nullopt;
    }
    const std::int64_t v = sqlite3_column_int64(st, col);
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    // A stored 3000000000 comes back as 2147483647, and -3000000000 as -2147483648. The row in the
    // file is not rewritten.
    if (v < lo || v > hi) {
        log::warning("prefs: value ", v, " of '", key, "' is outside the 32-bit range; clamped");
        return static_cast<int>(v < lo ? lo : hi);
    }
    return static_cast<int>(v);
}

enum class OpenResult { Ok, Locked, Unusable };

// Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, which is SQLITE_BUSY. Without the mask such a lock would count as Unusable and
// the file would be moved aside.
OpenResult classify(int rc) {
    const int primary = rc & 0xff;
    return (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) ? OpenResult::Locked : OpenResult::Unusable;
}

// Runs a statement that may return rows; the first column of the first row
// goes to firstValue.
int exec(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    // Rows after the first are stepped through but dropped, so the statement runs to its end. A
    // NULL in the first column is stored as an empty string.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (first && firstValue) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            *firstValue = t ? reinterpret_cast<const char*>(t) : "";
        }
        first = false;
    }
    sqlite3_finalize(st);
    // SQLITE_DONE becomes SQLITE_OK so that callers have one success value to test; a step error
    // is passed on unchanged.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Opens path and checks that it is a healthy, writable preferences database.
OpenResult tryOpen(Store& s, const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Copies the message before closing, since the close frees it, and falls back to the generic
    // text for the code when the connection itself recorded no error. A failed open can still
    // leave a handle, which has to be closed too.
    auto fail = [&](int code) {
        why = dbError(db);
        if (why.empty() || why == "not an error") why = sqlite3_errstr(code);
        sqlite3_close(db);
        return classify(code);
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string journal;
    if ((rc = exec(db, "PRAGMA journal_mode=WAL", &journal)) != SQLITE_OK) return fail(rc);
    if (journal != "wal") log::warning("prefs: ", path, " runs in journal mode '", journal, "', not WAL");
    if ((rc = exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    std::string check;
    if ((rc = exec(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    // quick_check reports damage as result rows, not as an error code; a sound file yields the
    // single row "ok".
    if (check != "ok") {
        why = "integrity check failed: " + check;
        sqlite3_close(db);
        return OpenResult::Unusable;
    }
    // SQLite can open a write-protected file read-only even when read-write access was asked for.
    // Catching it here keeps every later write from being refused.
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "database is read-only";
        sqlite3_close(db);
        return OpenResult::Unusable;
    }
    rc = exec(
        db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER) WITHOUT ROWID");
    if (rc != SQLITE_OK) return fail(rc);

    // Preparing resolves table and column names, so it has to follow the CREATE TABLE. The
    // statements collect in a local set, and the store receives them together with the connection
    // only once all have succeeded.
    Statements st;
    const std::pair<sqlite3_stmt**, const char*> sql[] = {
        {&st.get, "SELECT value FROM prefs WHERE key = ?1"},
        {&st.set,
         "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
         "excluded.value"},
        {&st.del, "DELETE FROM prefs WHERE key = ?1"},
        {&st.delAll, "DELETE FROM prefs"},
        {&st.all, "SELECT key, value FROM prefs ORDER BY key"},
    };
    for (const auto& [slot, text] : sql) {
        if ((rc = sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, slot, nullptr)) != SQLITE_OK) {
            // Statements prepared before the failing one must go before fail() closes the
            // connection; the remaining slots are still null.
            finalize(st);
            return fail(rc);
        }
    }
    s.db = db;
    s.st = st;
    return OpenResult::Ok;
}

// Renames path (and its -wal/-shm/-journal companions, which belong to it and
// must not be replayed into the fresh database) to "<path>.corrupt-<n>".
std::optional<std::string> moveAside(const std::string& path) {
    std::error_code ec;
    std::string target;
    // Takes the first free number: with ".corrupt-1" present the file becomes ".corrupt-2". A
    // leftover "-wal" alone also blocks a number, since SQLite would pair it with the moved
    // database.
    for (int n = 1;; ++n) {
        target = path + ".corrupt-" + std::to_string(n);
        if (!fs::exists(target, ec) && !fs::exists(target + "-wal", ec)) break;
    }
    fs::rename(path, target, ec);
    if (ec) {
        log::error("prefs: could not move ", path, " aside: ", ec.message());
        return std::nullopt;
    }
    // A companion that cannot be renamed is deleted instead. Failing at both only logs a warning,
    // and the move still counts as done because the main file has already gone.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string side = path + suffix;
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, target + suffix, ec);
        if (ec && !fs::remove(side, ec)) log::warning("prefs: could not remove stale ", side);
    }
    return target;
}

// The reset comes first because SQLite rejects binding to a statement that is still mid-run.
// SQLITE_TRANSIENT makes it copy the text, so key may go away after the call.
void bindKey(sqlite3_stmt* st, const std::string& key) {
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

bool hasPending(const Store& s) {
    return s.pendingClear || !s.pending.empty();
}

// Leaves the database after a failed read mid-run, keeping what can still be read.
void degradeToMemory(Store& s, const char* what) {
    // Logged before anything else, since the statements stepped below would replace the
    // connection's error text.
    log::error("prefs: ", what, " failed on ", s.path, ": ", dbError(s.db),
               "; preferences stay in memory for the rest of this run");
    s.mem.clear();
    if (s.st.all) {
        sqlite3_reset(s.st.all);
        // This scan may fail part way as well; the rows read up to then are kept.
        while (sqlite3_step(s.st.all) == SQLITE_ROW) {
            const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s.st.all, 0));
            std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s.st.all, 0)));
            if (auto v = columnInt(s.st.all, 1, key)) s.mem[key] = *v;
        }
    }
    // Lays the held changes over the rows in the order a replay would use. From here on they live
    // only in the map and no longer count as unsaved.
    if (s.pendingClear) s.mem.clear();
    for (const auto& [key, v] : s.pending) {
        if (v) s.mem[key] = *v;
        else s.mem.erase(key);
    }
    s.pending.clear();
    s.pendingClear = false;
    closeDb(s);
    s.mode = Mode::Memory;
}

// Resetting at once ends the statement's hold on its locks. The code comes from the step, so
// callers compare it with SQLITE_DONE.
int stepOnce(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc;
}

int writeKey(Store& s, const std::string& key, const std::optional<int>& value) {
    if (!value) {
        bindKey(s.st.del, key);
        return stepOnce(s.st.del);
    }
    bindKey(s.st.set, key);
    sqlite3_bind_int64(s.st.set, 2, *value);
    return stepOnce(s.st.set);
}

// Writes the refused changes in one transaction. A failure leaves them pending.
bool replayPending(Store& s) {
    if (!hasPending(s)) return true;
    // IMMEDIATE takes the write lock up front, so another writer is noticed here and not after
    // some of the changes have run.
    int rc = exec(s.db, "BEGIN IMMEDIATE");
    // The clear has to run before the keys, or it would delete the values that were set after it.
    if (rc == SQLITE_OK && s.pendingClear) {
        sqlite3_reset(s.st.delAll);
        rc = stepOnce(s.st.delAll) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    for (auto it = s.pending.begin(); rc == SQLITE_OK && it != s.pending.end(); ++it)
        rc = writeKey(s, it->first, it->second) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    if (rc == SQLITE_OK) rc = exec(s.db, "COMMIT");
    if (rc != SQLITE_OK) {
        // The message is read before ROLLBACK can replace it. Some errors make SQLite roll back by
        // itself; autocommit is then on again and there is no transaction left to end.
        s.lastError = dbError(s.db);
        if (sqlite3_get_autocommit(s.db) == 0) exec(s.db, "ROLLBACK");
        return false;
    }
    log::info("prefs: ", s.pending.size() + (s.pendingClear ? 1 : 0), " held change(s) saved to ", s.path);
    // Emptied only after COMMIT succeeded, so a failure at any earlier step leaves the whole set
    // for the next try.
    s.pending.clear();
    s.pendingClear = false;
    s.lastError.clear();
    return true;
}

// Applies one change in Database mode. Held changes are replayed first, so
// changes reach the file in the order they were made. Returns whether the
// file holds the result; otherwise the change is held (logged when a run of
// refusals begins).
template <class Write>
bool writeThrough(Store& s, const std::string& what, Write&& write, const std::string* key,
                  std::optional<int> value) {
    // Sampled first, because both the replay and the holding of this change alter the answer.
    const bool hadPending = hasPending(s);
    // When the replay fails, the new change is not tried on its own. With a=1 held and a=2
    // arriving, writing 2 now and replaying 1 later would leave the older value in the file.
    if (replayPending(s)) {
        if (write() == SQLITE_DONE) {
            s.lastError.clear();
            return true;
        }
        s.lastError = dbError(s.db);
    }
    // A newer change to a key replaces the held one. A delete-all makes all held keys pointless,
    // so they are dropped, and keys changed later stack on top of the clear.
    if (key) {
        s.pending[*key] = value;
    } else {
        s.pending.clear();
        s.pendingClear = true;
    }
    if (!hadPending)
        log::error("prefs: ", what, " was not saved to ", s.path, " (", s.lastError,
                   "); changes are kept in memory and written when the database accepts them");
    return false;
}

void useMemory(Store& s, const std::string& why) {
    log::error("prefs: ", why, "; preferences are kept in memory for this run and will not be saved");
    s.mode = Mode::Memory;
}

// The store to use for a call, warning once when nothing has been opened yet.
Store& active() {
    Store& s = store();
    if (s.mode == Mode::Unopened && !s.warnedUnopened) {
        s.warnedUnopened = true;
        log::warning("prefs: used before open(); values are kept in memory only");
    }
    return s;
}


}  // namespace

bool Prefs::open(const std::string& dbFile) {
    Store& s = store();
    // Counted before close(), which empties the map. Values from a Memory run are not counted, so
    // reopening after a fallback gives no such warning.
    const std::size_t scratch = s.mode == Mode::Unopened ? s.mem.size() : 0;
    close();
    if (scratch > 0) log::warning("prefs: ", scratch, " value(s) written before open() are discarded");
    s.path = dbFile;
    // Provisional: each failing path below goes through useMemory(), which switches the mode.
    s.mode = Mode::Database;

    std::error_code ec;
    const fs::path file(dbFile);
    if (dbFile.empty()) {
        useMemory(s, "no database file given");
        return false;
    }
    // The error is not checked here, because a directory that could not be made shows up as a
    // failed open.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const auto status = fs::status(file, ec);
    // A directory or device at this path is turned down before SQLite sees it, so it is never
    // renamed as if it were a damaged database.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        useMemory(s, dbFile + " is not a regular file");
        return false;
    }

    std::string why;
    switch (tryOpen(s, dbFile, why)) {
        case OpenResult::Ok:
            return true;
        case OpenResult::Locked:
            // Another running copy of the game owns the file: moving it aside
            // would hide the player's profile from the next start.
            useMemory(s, dbFile + " is locked by another process (" + why + "); the file is left untouched");
            return false;
        case OpenResult::Unusable:
            break;
    }
    log::error("prefs: cannot use ", dbFile, " (", why, ")");
    // With no file on disk there is nothing to move aside; the failure lay in creating it.
    if (!fs::exists(file, ec)) {
        useMemory(s, "cannot create " + dbFile);
        return false;
    }
    const auto aside = moveAside(dbFile);
    if (!aside) {
        useMemory(s, "cannot replace " + dbFile);
        return false;
    }
    // A single retry on the path just vacated. If it fails for whatever reason the run continues
    // in memory, and the old file keeps its new name.
    if (tryOpen(s, dbFile, why) != OpenResult::Ok) {
        useMemory(s, "cannot create a fresh " + dbFile + " (" + why + ")");
        return false;
    }
    log::error("prefs: the unusable database was moved to ", *aside, "; starting with empty preferences");
    return true;
}

void Prefs::close() {
    Store& s = store();
    // The replay needs the prepared statements, so it comes before closeDb(). What it cannot write
    // is logged as lost, since the held changes are cleared below.
    if (s.mode == Mode::Database && hasPending(s) && !replayPending(s))
        log::error("prefs: ", s.pending.size() + (s.pendingClear ? 1 : 0), " change(s) could not be saved to ",
                   s.path, " (", s.lastError, ") and are lost");
    closeDb(s);
    s.mode = Mode::Unopened;
    s.mem.clear();
    s.pending.clear();
    s.pendingClear = false;
    s.lastError.clear();
    s.warnedUnopened = false;
}

bool Prefs::isOpen() {
    return store().mode != Mode::Unopened;
}

// Reports the mode, not the outcome of the last write: it stays true while changes are held and
// turns false once a failed read has moved the store to memory.
bool Prefs::isPersistent() {
    return store().mode == Mode::Database;
}

namespace {

// A held change for key: its value, nullopt when it was deleted; an empty
// answer (has_value false on the outer optional) when nothing is held.
std::optional<std::optional<int>> heldValue(const Store& s, const std::string& key) {
    // The key is looked up before the clear flag because held keys are newer than the clear. With
    // a clear and a=5 held, a gives 5 and every other key reads as deleted without asking the
    // file.
    if (const auto it = s.pending.find(key); it != s.pending.end()) return it->second;
    if (s.pendingClear) return std::optional<int>{};
    return std::nullopt;
}

// Gives the writers their false result after the map was changed: the value can be read back, but
// no file holds it.
bool memoryOnly(Store& s) {
    s.lastError = s.mode == Mode::Unopened ? "the preferences are not open" : "no database file is in use";
    return false;
}

}  // namespace

int Prefs::getInt(const std::string& key, int def) {
    Store& s = active();
    if (s.mode == Mode::Database) {
        // A held deletion gives def here, even though the file may still have the old row.
        if (const auto held = heldValue(s, key)) return held->value_or(def);
        bindKey(s.st.get, key);
        const int rc = sqlite3_step(s.st.get);
        if (rc == SQLITE_ROW) {
            // Read before the reset, which ends access to the current row.
            const auto v = columnInt(s.st.get, 0, key);
            sqlite3_reset(s.st.get);
            return v.value_or(def);
        }
        sqlite3_reset(s.st.get);
        if (rc == SQLITE_DONE) return def;
        // Falls through to the map, which now holds whatever could be rescued, so the caller still
        // gets the best answer available.
        degradeToMemory(s, "reading");
    }
    const auto it = s.mem.find(key);
    return it == s.mem.end() ? def : it->second;
}

bool Prefs::setInt(const std::string& key, int value) {
    Store& s = active();
    if (s.mode == Mode::Database) {
        // The lambda runs at most once, and only after the earlier held changes have reached the
        // file.
        return writeThrough(
            s, "writing '" + key + "'", [&] { return writeKey(s, key, value); }, &key, value);
    }
    s.mem[key] = value;
    return memoryOnly(s);
}

bool Prefs::hasKey(const std::string& key) {
    Store& s = active();
    if (s.mode == Mode::Database) {
        if (const auto held = heldValue(s, key)) return held->has_value();
        bindKey(s.st.get, key);
        const int rc = sqlite3_step(s.st.get);
        sqlite3_reset(s.st.get);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc == SQLITE_ROW;
        degradeToMemory(s, "reading");
    }
    return s.mem.count(key) != 0;
}

// Deleting a key that does not exist succeeds too, as a DELETE that matches no row also ends in
// SQLITE_DONE.
bool Prefs::deleteKey(const std::string& key) {
    Store& s = active();
    if (s.mode == Mode::Database) {
        return writeThrough(
            s, "deleting '" + key + "'", [&] { return writeKey(s, key, std::nullopt); }, &key, std::nullopt);
    }
    s.mem.erase(key);
    return memoryOnly(s);
}

bool Prefs::deleteAll() {
    Store& s = active();
    if (s.mode == Mode::Database) {
        // The null key tells writeThrough() that the change covers the whole table.
        return writeThrough(
            s, "deleting all",
            [&] {
                sqlite3_reset(s.st.delAll);
                return stepOnce(s.st.delAll);
            },
            nullptr, std::nullopt);
    }
    s.mem.clear();
    return memoryOnly(s);
}

bool Prefs::flush() {
    Store& s = store();
    if (s.mode != Mode::Database) return !hasPending(s);
    // With nothing held this returns true without touching the file.
    return replayPending(s);
}

// A held delete-all counts as one change however many rows it covers; with two keys held on top of
// it the result is 3.
std::size_t Prefs::unsavedCount() {
    const Store& s = store();
    return s.pending.size() + (s.pendingClear ? 1 : 0);
}

std::string Prefs::lastError() {
    return store().lastError;
}

std::vector<std::pair<std::string, int>> Prefs::all() {
    Store& s = active();
    std::vector<std::pair<std::string, int>> out;
    if (s.mode == Mode::Database) {
        // Collecting in a map lets held values replace or join the stored rows while the result
        // stays sorted by key.
        std::map<std::string, int> merged;
        sqlite3_reset(s.st.all);
        // Starts as SQLITE_DONE so that skipping the table, when a held clear hides all its rows,
        // counts as a complete read.
        int rc = SQLITE_DONE;
        if (!s.pendingClear) {
            while ((rc = sqlite3_step(s.st.all)) == SQLITE_ROW) {
                const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s.st.all, 0));
                std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(s.st.all, 0)));
                if (auto v = columnInt(s.st.all, 1, key)) merged[std::move(key)] = *v;
            }
            sqlite3_reset(s.st.all);
        }
        if (rc == SQLITE_DONE) {
            for (const auto& [key, v] : s.pending) {
                if (v) merged[key] = *v;
                else merged.erase(key);
            }
            return {merged.begin(), merged.end()};
        }
        // A listing that broke off is not returned as it stands; the store is rebuilt in memory
        // with the held changes applied, and the answer comes from there.
        degradeToMemory(s, "listing");
    }
    out.assign(s.mem.begin(), s.mem.end());
    return out;
}

std::vector<std::pair<std::string, int>> Prefs::inspectFile(const std::string& dbFile,
                                                          std::vector<std::string>& findings) {
    std::vector<std::pair<std::string, int>> out;
    std::error_code ec;
    const auto status = fs::status(dbFile, ec);
    if (!fs::exists(status)) {
        findings.push_back(dbFile + ": no profile yet; a fresh one would be made");
        return out;
    }
    if (!fs::is_regular_file(status)) {
        findings.push_back(dbFile + ": not a regular file; the game would keep its preferences in memory");
        return out;
    }
    sqlite3* db = nullptr;
    // Opened without the create flag, on a connection of its own, so the active store is not
    // involved.
    int rc = sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string check;
    if (rc == SQLITE_OK) rc = exec(db, "PRAGMA quick_check", &check);
    const bool locked = classify(rc) == OpenResult::Locked && rc != SQLITE_OK;
    if (rc != SQLITE_OK || check != "ok") {
        // The text is taken before the close, which would invalidate it.
        const std::string why = rc != SQLITE_OK ? dbError(db) : "integrity check failed: " + check;
        sqlite3_close(db);
        findings.push_back(dbFile + ": " + why +
                           (locked ? "; another process holds it, the game would leave it alone"
                                   : "; it would be moved aside and the profile would start empty"));
        return out;
    }
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY key", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        findings.push_back(dbFile + ": no preferences table (" + dbError(db) + "); it would be created empty");
        sqlite3_close(db);
        return out;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
            findings.push_back(dbFile + ": '" + key + "' is not an integer; it would be ignored");
            continue;
        }
        const std::int64_t v = sqlite3_column_int64(st, 1);
        // Reported before clamping, so the finding shows the stored number: 3000000000 is named as
        // such while the returned value is 2147483647.
        if (!std::in_range<int>(v)) {
            findings.push_back(dbFile + ": '" + key + "' = " + std::to_string(v) +
                               " is outside the 32-bit range; it would be clamped");
        }
        out.emplace_back(std::move(key), static_cast<int>(std::clamp<std::int64_t>(
                                             v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    }
    // Rows read before the failure are still returned along with this finding.
    if (rc != SQLITE_DONE)
        findings.push_back(dbFile + ": reading failed (" + dbError(db) + "); the game would keep its preferences in memory");
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

}  // namespace eng
