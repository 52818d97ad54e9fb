#pragma once
// Whole-file text access for data and save files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng::files {

// The whole file as bytes; nullopt when it is missing (silently) or cannot be
// read (logged as an error).
std::optional<std::string> readText(const std::filesystem::path& path);

// Replaces path with text atomically: writes a temporary file in the same
// folder, flushes it to disk and renames it over path. On any failure the
// error is logged, the old file is left as it was and false is returned. The
// folder must exist.
bool writeTextAtomic(const std::filesystem::path& path, std::string_view text);

// Removes the temporary files writeTextAtomic left beside path when a save
// was cut off (the process was killed between writing and renaming). Only
// files older than a minute go, so a save in progress elsewhere is spared.
// Returns how many were removed.
int removeStaleTemporaries(const std::filesystem::path& path);

// True when something exists at path (never throws).
bool exists(const std::filesystem::path& path);

}  // namespace eng::files
