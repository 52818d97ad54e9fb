#pragma once
// Persistent preferences: 32-bit integers under text keys, kept in one SQLite
// database (WAL, synchronous=NORMAL) and written through on every change.
//
// Never throws and never crashes on a bad file: a corrupt or unreadable
// database is logged, moved aside as "<file>.corrupt-<n>" and replaced by an
// empty one; if no file can be used at all the store lives in memory for the
// run. Before open() (and after close()) reads and writes use a scratch
// in-memory store that open() discards. Main thread only.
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
    static void setInt(const std::string& key, int value);
    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    // Every stored pair, sorted by key (byte order).
    static std::vector<std::pair<std::string, int>> all();
};

}  // namespace eng
