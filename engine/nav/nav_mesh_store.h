#pragma once
// Finished navigation meshes kept in files between runs, so that a map's first
// load in a new process reads its mesh instead of building it.
//
// A file holds one mesh and is named after its key: a hash of the exact build
// input (every vertex, triangle and area, and the box) and of the settings, so
// a map whose geometry or settings changed finds no file and builds again.
// Files are written whole under a temporary name and renamed. Nothing read
// from a file is trusted: its length, format, key, input sizes and checksum
// are checked, and every tile's counts and indices are checked against the
// tile's size before Detour sees it. A file that fails any check is reported
// and ignored (the caller builds and stores the mesh again). Deleting the
// folder is always safe.
//
// A store may have a read-only layer under its folder: the meshes made when
// the game was built and installed with its data. Its files are looked for
// first and checked the same way; nothing is ever written there.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/nav/nav_build_input.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_types.h"

namespace eng {

class NavMeshStore {
  public:
    // At most this many mesh files are kept; writing another removes the oldest.
    static constexpr int kMaxFiles = 16;

    explicit NavMeshStore(std::filesystem::path folder, std::filesystem::path packaged = {})
        : folder_(std::move(folder)), packaged_(std::move(packaged)) {}
    const std::filesystem::path& folder() const { return folder_; }

    // The key of a build of `input` with (sanitised) `settings`.
    static uint64_t key(const NavBuildInput& input, const NavBuildSettings& settings);
    std::filesystem::path fileFor(uint64_t key) const;
    static std::string fileName(uint64_t key);

    // The stored mesh of this build, or null: silently when there is no file,
    // with the reason in `problem` when there is one that cannot be used (a
    // packaged file that cannot be used is passed over for the folder's own,
    // so `problem` may be set beside a mesh).
    // Main thread (it may log a read error).
    NavMeshDataPtr load(uint64_t key, const NavBuildInput& input, const NavBuildSettings& settings,
                        std::string& problem) const;

    // The file contents for `mesh`, built from `input` under `key`. Empty when
    // the mesh has nothing to store. Main thread (reads the mesh in use).
    static std::string encode(const NavMeshData& mesh, uint64_t key, const NavBuildInput& input);
    // Writes `bytes` as the file of `key` and prunes old files. Touches only
    // the folder and never logs, so it may run on a worker thread. Returns the
    // problem met, or empty.
    std::string write(uint64_t key, const std::string& bytes) const;

    // The checksum a file ends with: of every byte before it.
    static uint64_t checksum(const char* data, size_t size);

  private:
    NavMeshDataPtr loadFile(const std::filesystem::path& path, const std::string& label, uint64_t key,
                            const NavBuildInput& input, const NavBuildSettings& settings,
                            std::string& problem) const;

    std::filesystem::path folder_;
    std::filesystem::path packaged_;
};

}  // namespace eng
