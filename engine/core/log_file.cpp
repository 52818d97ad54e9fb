/*
 * Writes a log that moves on to a new file at a size cap, with old files renamed along a numbered
 * chain. Both opening and a line that would pass the cap go through rotate, which shifts the old
 * files, opens a fresh one and resets the byte count. While file_ is null, lines are dropped.
 */
#include "engine/core/log_file.h"

#include <cerrno>
#include <string>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

namespace {
fs::path numbered(const fs::path& p, int n) { return fs::path(p.string() + "." + std::to_string(n)); }
}  // namespace

bool LogFile::rotate(std::string& error) {
    std::error_code ec;
    if (keep_ <= 0) {
        fs::remove(path_, ec);
    } else {
        fs::remove(numbered(path_, keep_), ec);
        // Highest number first, so no rename lands on a file still to be moved: with keep_ at 3,
        // .2 goes to .3 before .1 goes to .2.
        for (int n = keep_ - 1; n >= 1; --n)
            if (fs::exists(numbered(path_, n), ec)) fs::rename(numbered(path_, n), numbered(path_, n + 1), ec);
        if (fs::exists(path_, ec)) fs::rename(path_, numbered(path_, 1), ec);
    }
    // "e": the file is not handed on to programs the game starts.
    file_ = std::fopen(path_.c_str(), "we");
    if (!file_) {
        error = std::error_code(errno, std::generic_category()).message();
        return false;
    }
    size_ = 0;
    return true;
}

bool LogFile::open(const fs::path& path, std::size_t maxBytes, int keep, std::string& error) {
    close();
    path_ = path;
    maxBytes_ = maxBytes;
    keep_ = keep;
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (!rotate(error)) {
        path_.clear();
        return false;
    }
    return true;
}

void LogFile::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void LogFile::writeLine(std::string_view line) {
    if (!file_) return;
    // An empty file takes a line of any length, since rotating would gain no room for it.
    if (size_ > 0 && size_ + line.size() + 1 > maxBytes_) {
        std::fclose(file_);
        file_ = nullptr;
        std::string ignored;
        if (!rotate(ignored)) return;  // the log stops; the game goes on
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    size_ += line.size() + 1;
}

}  // namespace eng
