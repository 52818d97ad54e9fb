/*
 * Reads whole files and replaces them so that a failed save leaves the previous content in place.
 * A write goes to a hidden temporary file beside the target, is flushed to disk and then renamed
 * over it. A process killed before the rename leaves that file behind, and
 * removeStaleTemporaries() finds it later by the same name pattern. Failures of reads and writes
 * are reported through the log and the return value.
 */
#include "engine/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

namespace eng::files {
namespace {

std::string errnoText(int e) {
    return std::error_code(e, std::generic_category()).message();
}

// write() may accept only part of the data: if 4096 of 10000 bytes go through, the next round
// sends the other 5904. A signal interruption is retried, and on false errno still holds the
// cause.
bool writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> readText(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return std::nullopt;
    // Refused before opening, since opening a pipe could block and a directory has no text to
    // read.
    if (!std::filesystem::is_regular_file(status)) {
        log::error("files: ", path.string(), " is not a regular file");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::error("files: cannot open ", path.string(), ": ", errnoText(errno));
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        log::error("files: cannot read ", path.string());
        return std::nullopt;
    }
    return text;
}

bool writeTextAtomic(const std::filesystem::path& path, std::string_view text) {
    const std::string target = path.string();
    if (path.filename().empty()) {
        log::error("files: cannot write ", target, ": no file name");
        return false;
    }
    // The temporary file must share the target's folder, because rename() cannot move a file
    // between file systems.
    const std::filesystem::path dir =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // For saves/a.txt this gives saves/.a.txt.tmp-XXXXXX. removeStaleTemporaries() builds the same
    // prefix, so the two must change together.
    const std::string pattern = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp() writes the chosen name into its argument, hence a writable, null-terminated
    // buffer.
    std::vector<char> tmpName(pattern.begin(), pattern.end());
    tmpName.push_back('\0');

    const int fd = ::mkstemp(tmpName.data());
    if (fd < 0) {
        log::error("files: cannot write ", target, ": cannot create a temporary file in ", dir.string(), ": ",
                   errnoText(errno));
        return false;
    }
    const std::string tmp(tmpName.data());
    // Keep the permissions of the file being replaced; new files get 0644.
    struct stat old {};
    ::fchmod(fd, ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    const char* step = nullptr;
    int err = 0;
    if (!writeAll(fd, text))
        step = "write";
    else if (::fsync(fd) != 0)
        step = "flush";
    // Saved at once, because close() below may overwrite errno. The descriptor is closed even
    // after a failure, but the first error is the one reported.
    if (step) err = errno;
    if (::close(fd) != 0 && !step) {
        step = "close";
        err = errno;
    }
    // Comes after fsync() and close(), so the name never points at content that was not flushed.
    if (!step && ::rename(tmp.c_str(), target.c_str()) != 0) {
        step = "rename";
        err = errno;
    }
    if (step) {
        ::unlink(tmp.c_str());
        log::error("files: cannot write ", target, " (", step, " failed: ", errnoText(err),
                   "); the previous file is kept");
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened does not turn the result
    // into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

int removeStaleTemporaries(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string prefix = "." + path.filename().string() + ".tmp-";
    // A file written 30 seconds ago stays, one written two minutes ago goes.
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    int removed = 0;
    std::error_code ec;
    // The error code ends the loop instead of throwing, so a missing folder simply gives 0.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fe;
        if (name.rfind(prefix, 0) != 0 || !it->is_regular_file(fe)) continue;
        const auto written = fs::last_write_time(it->path(), fe);
        // A file whose age cannot be read is left alone.
        if (fe || written > cutoff) continue;
        if (fs::remove(it->path(), fe)) ++removed;
    }
    if (removed > 0) log::info("files: removed ", removed, " unfinished save(s) of ", path.string());
    return removed;
}

}  // namespace eng::files
