#pragma once
// Persistent preferences: 32-bit integers under text keys, kept in one SQLite
// database (WAL, synchronous=NORMAL) and written through on every change.
//
// Never throws and never crashes on a bad file: a corrupt or unreadable
// database is logged, moved aside as "<file>.corrupt-<n>" and replaced by an
// empty one; if no file can be used at all the store lives in memory for the
// run. Before open() (and after close()) reads and writes use a scratch
// in-memory store that open() discards. Main thread only.
//
// A write the database refuses (another process holds it locked, the disk is
// full) is reported: the writer returns false and the failure is logged. The
// value is kept and read back meanwhile, and every later write (and flush())
// tries the database again, so a brief lock loses nothing.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Prefs {
  public:
    // Opens (or creates) the database, closing any store already open. Returns
    // true when the preferences are backed by a file, false when they fell
    // back to memory (the reason is logged).
    static bool open(const std::string& dbFile);
    static void close();
    // True between open() and close(), whether file-backed or not.
    static bool isOpen();
    // True when writes reach a database file.
    static bool isPersistent();

    // Stored value of key, or def when absent or unusable (logged).
    static int getInt(const std::string& key, int def = 0);
    // The writers return true when the change reached the database file, false
    // when it is held in memory only for now (see above) or the store has no
    // file at all.
    static bool setInt(const std::string& key, int value);
    static bool hasKey(const std::string& key);
    static bool deleteKey(const std::string& key);
    static bool deleteAll();
    // Tries again to write what the database refused; true when nothing is
    // left unsaved.
    static bool flush();
    // Changes not yet in the database file.
    static std::size_t unsavedCount();
    // Why the last write did not reach the file ("" after a good one).
    static std::string lastError();
    // Every stored pair, sorted by key (byte order).
    static std::vector<std::pair<std::string, int>> all();

    // Reads a database file without changing it (read-only, whatever store
    // is open) and says what open() would repair: one line per finding in
    // `findings` ("" none). Returns the values open() would read, sorted by
    // key; empty when the file is missing or unusable.
    static std::vector<std::pair<std::string, int>> inspectFile(const std::string& dbFile,
                                                                std::vector<std::string>& findings);
};

}  // namespace eng
