#pragma once
// A size-capped, rotated log file: name, name.1 (the previous one), ... name.N.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace eng {

class LogFile {
  public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile() { close(); }

    // Moves an earlier file aside and starts a new one; false when it cannot
    // be opened (the reason in `error`).
    bool open(const std::filesystem::path& path, std::size_t maxBytes, int keep, std::string& error);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    // Appends one line (a newline is added) and flushes it, rotating first
    // when the line would take the file past its cap.
    void writeLine(std::string_view line);

  private:
    bool rotate(std::string& error);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::size_t maxBytes_ = 0, size_ = 0;
    int keep_ = 0;
};

}  // namespace eng
