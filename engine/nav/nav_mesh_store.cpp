/*
 * Keeps built meshes on disk under a 64-bit key hashed from the geometry and the build settings,
 * so equal input finds its earlier result. encode() turns a mesh into bytes that end in a
 * checksum, write() puts them in the folder and prunes old files, and load() tries the packaged
 * folder before the store's own. What is read passes through the checksum, the header checks and a
 * check of every tile before Detour gets it. encode() and loadFile() must name the same fields in
 * the same order, since the format carries no field tags.
 */
#include "engine/nav/nav_mesh_store.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/core/files.h"
#include "engine/nav/nav_internal.h"

namespace eng {

using nav_detail::TileBlob;

namespace {

// Bump when the file layout changes, or when NavMeshBuilder makes different
// tiles from the same input (stored meshes of the old builder are then never
// found again).
constexpr uint32_t kFormatVersion = 1;
// Values are stored as raw memory, so a reader of the opposite byte order would see 0x04030201
// here and refuse the file.
constexpr uint32_t kEndianMark = 0x01020304;
constexpr char kMagic[8] = {'V', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr const char* kPrefix = "navmesh-";
constexpr const char* kSuffix = ".bin";
// Beyond these no tile of ours goes; larger counts are damage.
constexpr int kMaxTileCount = 1 << 20;

// A quick 64-bit hash over words: for keys and checksums of our own files,
// not for anything that must resist a chosen collision.
struct Hasher {
    uint64_t h;
    explicit Hasher(uint64_t seed) : h(seed) {}
    // Each step can be undone (the multiplier is odd), so two different words never lead from one
    // state to the same next state. Multiplication carries only upwards; the final shift brings
    // the high bits back down.
    void mix(uint64_t w) {
        h ^= w;
        h *= 0x9E3779B97F4A7C15ULL;
        h ^= h >> 32;
    }
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            mix(w);
        }
        // At most 7 bytes are left, which on a little-endian machine leaves the top byte of the
        // word free for their count. Without it, one zero byte and two zero bytes would hash
        // alike.
        uint64_t w = 0;
        std::memcpy(&w, p, n);
        mix(w ^ (static_cast<uint64_t>(n) << 56));
    }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof(v));
    }
    template <class T>
    void array(const std::vector<T>& v) {
        // The length goes in first so that the border between arrays counts: {1, 2} then {3}
        // differs from {1} then {2, 3}.
        value(static_cast<uint64_t>(v.size()));
        bytes(v.data(), v.size() * sizeof(T));
    }
};

class Writer {
  public:
    std::string out;
    template <class T>
    void value(const T& v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof(v));
    }
    void bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
};

// Walks a byte range without ever passing its end. A read that does not fit fails and moves
// nothing. value() copies because the bytes may be unaligned for T; take() returns a pointer into
// the caller's buffer, which must outlive its use.
class Reader {
  public:
    Reader(const char* p, size_t n) : p_(p), left_(n) {}
    template <class T>
    bool value(T& v) {
        if (left_ < sizeof(T)) return false;
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        left_ -= sizeof(T);
        return true;
    }
    const char* take(size_t n) {
        if (left_ < n) return nullptr;
        const char* at = p_;
        p_ += n;
        left_ -= n;
        return at;
    }
    size_t left() const { return left_; }

  private:
    const char* p_;
    size_t left_;
};

// Rounds up to a multiple of 4, as Detour does for each section of a tile: 5 becomes 8, 8 stays 8.
size_t align4(size_t n) {
    return (n + 3) & ~size_t(3);
}

bool powerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

// Needs a power of two to be exact: 1024 gives 10, 1 gives 0.
int bitsOf(int powerOfTwoValue) {
    int bits = 0;
    while ((1 << bits) < powerOfTwoValue) ++bits;
    return bits;
}

// What Detour will read of a tile, checked against its size; the tile must
// sit in memory from dtAlloc (aligned). Empty when it is sound.
std::string checkTile(const unsigned char* d, size_t size) {
    if (size < sizeof(dtMeshHeader)) return "a tile is shorter than its header";
    const auto* h = reinterpret_cast<const dtMeshHeader*>(d);
    if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION)
        return "a tile has a foreign header";
    for (int c : {h->polyCount, h->vertCount, h->maxLinkCount, h->detailMeshCount, h->detailVertCount,
                  h->detailTriCount, h->bvNodeCount})
        if (c < 0 || c > kMaxTileCount) return "a tile has impossible counts";
    if (h->layer != 0 || h->offMeshConCount != 0) return "a tile has parts this game never makes";
    if (h->polyCount == 0 || h->maxLinkCount == 0 || h->detailMeshCount != h->polyCount)
        return "a tile has impossible counts";
    // These follow the order in which Detour lays out a tile's sections. With each count limited
    // above, the products stay far below the range of a 64-bit size_t.
    const size_t header = align4(sizeof(dtMeshHeader));
    const size_t verts = align4(sizeof(float) * 3 * h->vertCount);
    const size_t polys = align4(sizeof(dtPoly) * h->polyCount);
    const size_t links = align4(sizeof(dtLink) * h->maxLinkCount);
    const size_t details = align4(sizeof(dtPolyDetail) * h->detailMeshCount);
    const size_t detailVerts = align4(sizeof(float) * 3 * h->detailVertCount);
    const size_t detailTris = align4(sizeof(unsigned char) * 4 * h->detailTriCount);
    const size_t bvNodes = align4(sizeof(dtBVNode) * h->bvNodeCount);
    if (header + verts + polys + links + details + detailVerts + detailTris + bvNodes != size)
        return "a tile's counts do not match its size";

    // Only sections whose contents are checked get a pointer; vertices, links and detail vertices
    // are stepped over. This is meaningful only once the section sizes have been found to add up
    // to the whole tile.
    const unsigned char* at = d + header + verts;
    const auto* poly = reinterpret_cast<const dtPoly*>(at);
    at += polys + links;
    const auto* detail = reinterpret_cast<const dtPolyDetail*>(at);
    at += details + detailVerts;
    const unsigned char* tris = at;
    at += detailTris;
    const auto* nodes = reinterpret_cast<const dtBVNode*>(at);
    for (int i = 0; i < h->polyCount; ++i) {
        const dtPoly& p = poly[i];
        if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
            return "a tile has a malformed polygon";
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.verts[j] >= h->vertCount) return "a polygon names a corner the tile has not got";
            // Neighbours inside the tile are stored as index + 1, with 0 for none, so a value
            // equal to polyCount is still valid. Edges with DT_EXT_LINK set lead to another tile
            // and hold no polygon index.
            const unsigned short n = p.neis[j];
            if (!(n & DT_EXT_LINK) && n > h->polyCount)
                return "a polygon names a neighbour the tile has not got";
        }
        const dtPolyDetail& pd = detail[i];
        // Added as size_t, because a base near the 32-bit limit plus its count could wrap around
        // to a small, seemingly valid number.
        if (static_cast<size_t>(pd.vertBase) + pd.vertCount > static_cast<size_t>(h->detailVertCount) ||
            static_cast<size_t>(pd.triBase) + pd.triCount > static_cast<size_t>(h->detailTriCount))
            return "a polygon's detail lies outside the tile";
        // A detail triangle takes 4 bytes, of which the first 3 are corners. They count the
        // polygon's own corners and then its detail vertices: with 4 and 2 of them, 0 to 5 are
        // valid.
        for (int t = 0; t < pd.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (tris[(pd.triBase + t) * 4 + k] >= p.vertCount + pd.vertCount)
                    return "a detail triangle names a corner the polygon has not got";
    }
    for (int i = 0; i < h->bvNodeCount; ++i) {
        // A leaf holds a polygon index; a negative value is the distance to skip when the node's
        // box is missed. With 8 nodes, node 3 may hold -5, which lands on 8, just past the end,
        // and stops the walk; -6 is refused.
        const int n = nodes[i].i;
        if (n >= 0 ? n >= h->polyCount : static_cast<long long>(i) - n > h->bvNodeCount)
            return "a tile's search tree points outside the tile";
    }
    return {};
}

}  // namespace

uint64_t NavMeshStore::checksum(const char* data, size_t n) {
    Hasher h(0x243F6A8885A308D3ULL);
    h.bytes(data, n);
    return h.h;
}

// Equal input in equal order gives the same key; the same triangles listed in another order give
// another. The format and Detour versions are mixed in too, so a change of either makes older
// files unreachable instead of misread.
uint64_t NavMeshStore::key(const NavBuildInput& input, const NavBuildSettings& s) {
    Hasher h(0x6A09E667F3BCC908ULL);
    h.value(kFormatVersion);
    h.value(static_cast<uint32_t>(DT_NAVMESH_VERSION));
    // Every setting that shapes the mesh (buildThreads does not).
    static_assert(sizeof(NavBuildSettings) == 12 * sizeof(float) + 2 * sizeof(int) + sizeof(Vector3),
                  "a new build setting must be added to the key");
    for (float f :
         {s.agentRadius, s.agentHeight, s.maxSlope, s.stepHeight, s.cellSize, s.cellHeight, s.minRegionArea,
          s.mergeRegionArea, s.maxEdgeLength, s.maxSimplificationError, s.detailSampleDistance,
          s.detailSampleMaxError, s.searchExtents.x, s.searchExtents.y, s.searchExtents.z})
        h.value(f);
    h.value(s.tileSize);
    h.array(input.vertices);
    h.array(input.triangles);
    h.array(input.areas);
    // The flag is mixed in even without a box, so building around everything is kept apart from
    // building inside a box.
    h.value(input.box.has_value());
    if (input.box) {
        h.value(input.box->center);
        h.value(input.box->extents);
    }
    return h.h;
}

std::string NavMeshStore::fileName(uint64_t key) {
    char name[40];
    // Zero-padded to 16 hex digits, so names have one length: key 0x2a gives
    // navmesh-000000000000002a.bin. That is 28 characters, well within the buffer.
    std::snprintf(name, sizeof(name), "%s%016llx%s", kPrefix, static_cast<unsigned long long>(key), kSuffix);
    return name;
}

std::filesystem::path NavMeshStore::fileFor(uint64_t key) const {
    return folder_ / fileName(key);
}

// Returns an empty string for a mesh without polygons; loadFile() would refuse such a file anyway.
// The vertex and triangle counts are stored beside the key as a second check that the file belongs
// to the input.
std::string NavMeshStore::encode(const NavMeshData& mesh, uint64_t key, const NavBuildInput& input) {
    const dtNavMesh* nav = mesh.impl().mesh.get();
    if (!nav || mesh.empty()) return {};
    Writer w;
    w.bytes(kMagic, sizeof(kMagic));
    w.value(kFormatVersion);
    w.value(kEndianMark);
    w.value(key);
    w.value(static_cast<uint64_t>(input.vertexCount()));
    w.value(static_cast<uint64_t>(input.triangleCount()));
    const Bounds region = mesh.bounds();
    w.value(region.center);
    w.value(region.extents);
    const dtNavMeshParams* p = nav->getParams();
    for (int i = 0; i < 3; ++i) w.value(p->orig[i]);
    w.value(p->tileWidth);
    w.value(p->tileHeight);
    w.value(static_cast<int32_t>(p->maxTiles));
    w.value(static_cast<int32_t>(p->maxPolys));
    // Tiles in the order the mesh holds them, which is the order they were added.
    std::vector<const dtMeshTile*> tiles;
    // getMaxTiles() counts slots, not tiles, and unused slots have no header. The used ones are
    // gathered first because their number must precede them in the file.
    for (int i = 0; i < nav->getMaxTiles(); ++i) {
        const dtMeshTile* t = nav->getTile(i);
        if (t && t->header && t->data && t->dataSize > 0) tiles.push_back(t);
    }
    w.value(static_cast<uint32_t>(tiles.size()));
    for (const dtMeshTile* t : tiles) {
        w.value(static_cast<uint32_t>(t->dataSize));
        w.bytes(t->data, static_cast<size_t>(t->dataSize));
    }
    // Must come last: it covers every byte written before it, and the reader looks for it in the
    // final 8 bytes.
    w.value(checksum(w.out.data(), w.out.size()));
    return std::move(w.out);
}

// A mesh can come back together with a non-empty problem, when the packaged file was bad but the
// stored one loaded. Test the returned pointer, not the message, to learn whether loading worked.
// Null with no problem means that neither place had a file.
NavMeshDataPtr NavMeshStore::load(uint64_t key, const NavBuildInput& input, const NavBuildSettings& settings,
                                  std::string& problem) const {
    problem.clear();
    if (!packaged_.empty()) {
        const std::filesystem::path path = packaged_ / fileName(key);
        if (NavMeshDataPtr mesh =
                loadFile(path, "the packaged mesh " + path.string(), key, input, settings, problem))
            return mesh;
    }
    std::string own;
    NavMeshDataPtr mesh =
        loadFile(fileFor(key), "the stored mesh " + fileName(key), key, input, settings, own);
    if (!own.empty()) problem += (problem.empty() ? "" : "; ") + own;
    return mesh;
}

NavMeshDataPtr NavMeshStore::loadFile(const std::filesystem::path& path, const std::string& label,
                                      uint64_t key, const NavBuildInput& input,
                                      const NavBuildSettings& settings, std::string& problem) const {
    // A missing file is the ordinary case of a mesh not built yet, so it leaves the problem text
    // alone.
    if (!files::exists(path)) return nullptr;
    const std::optional<std::string> text = files::readText(path);
    auto fail = [&](const std::string& why) -> NavMeshDataPtr {
        problem = label + " " + why;
        return nullptr;
    };
    if (!text) return fail("cannot be read");
    const std::string& f = *text;
    if (f.size() < sizeof(kMagic) + sizeof(uint64_t)) return fail("is cut short");
    uint64_t sum = 0;
    std::memcpy(&sum, f.data() + f.size() - sizeof(sum), sizeof(sum));
    if (std::memcmp(f.data(), kMagic, sizeof(kMagic)) != 0) return fail("is not a mesh file");
    // Checked before anything is parsed, so accidental damage is reported as such and not as some
    // odd field value. The later checks still matter: a matching sum says nothing about whether
    // the contents make sense.
    if (checksum(f.data(), f.size() - sizeof(sum)) != sum) return fail("is damaged (its checksum differs)");

    Reader r(f.data() + sizeof(kMagic), f.size() - sizeof(kMagic) - sizeof(sum));
    uint32_t version = 0, endian = 0, tileCount = 0;
    uint64_t storedKey = 0, vertices = 0, triangles = 0;
    Bounds region;
    float orig[3], tileWidth = 0, tileHeight = 0;
    int32_t maxTiles = 0, maxPolys = 0;
    if (!r.value(version) || !r.value(endian) || version != kFormatVersion || endian != kEndianMark)
        return fail("has another format");
    if (!r.value(storedKey) || !r.value(vertices) || !r.value(triangles)) return fail("is cut short");
    // The key is only a hash, so different inputs could share one; comparing the counts catches
    // many such cases.
    if (storedKey != key || vertices != input.vertexCount() || triangles != input.triangleCount())
        return fail("belongs to other geometry");
    if (!r.value(region.center) || !r.value(region.extents) || !r.value(orig[0]) || !r.value(orig[1]) ||
        !r.value(orig[2]) || !r.value(tileWidth) || !r.value(tileHeight) || !r.value(maxTiles) ||
        !r.value(maxPolys) || !r.value(tileCount))
        return fail("is cut short");
    // Written as !(x > 0) so that NaN is refused too. Detour packs tile, polygon and salt bits
    // into one reference and, with 32-bit references, wants at least 10 for the salt, which leaves
    // 22: 1024 tiles (10 bits) with 4096 polygons (12 bits) just fit.
    if (!(tileWidth > 0) || !(tileHeight > 0) || !powerOfTwo(maxTiles) || !powerOfTwo(maxPolys) ||
        bitsOf(maxTiles) + bitsOf(maxPolys) > 22 || tileCount == 0 ||
        tileCount > static_cast<uint32_t>(maxTiles))
        return fail("has impossible mesh parameters");

    std::vector<TileBlob> tiles(tileCount);
    for (TileBlob& t : tiles) {
        uint32_t size = 0;
        const char* bytes = r.value(size) ? r.take(size) : nullptr;
        if (!bytes) return fail("is cut short");
        // The copy gives the tile the alignment checkTile needs, which its place in the file text
        // does not promise. A size of 0 still asks for one byte, so null can only mean that memory
        // ran out; checkTile then refuses the empty tile.
        t.data = static_cast<unsigned char*>(dtAlloc(size ? size : 1, DT_ALLOC_PERM));
        if (!t.data) return fail("is too large to read");
        std::memcpy(t.data, bytes, size);
        t.size = static_cast<int>(size);
        if (std::string why = checkTile(t.data, size); !why.empty()) return fail("is damaged: " + why);
        t.polys = reinterpret_cast<const dtMeshHeader*>(t.data)->polyCount;
    }
    if (r.left() != 0) return fail("has bytes after its last tile");

    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    dtVcopy(params.orig, orig);
    params.tileWidth = tileWidth;
    params.tileHeight = tileHeight;
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;
    std::vector<std::string> messages;
    NavMeshDataPtr mesh = nav_detail::assembleMesh(settings, region, params, tiles, messages);
    if (!messages.empty()) return fail("could not be used: " + messages.front());
    // The tile count is compared as well, so a mesh in which only some tiles found a place is not
    // passed off as the whole.
    if (!mesh || mesh->empty() || mesh->tileCount() != static_cast<int>(tileCount))
        return fail("has tiles that do not fit together");
    return mesh;
}

// Returns an empty string on success, otherwise the reason. The bytes go to a temporary file that
// is then renamed, so a reader finds either the old file or the complete new one. Failures while
// pruning are ignored, since the mesh is already stored by then.
std::string NavMeshStore::write(uint64_t key, const std::string& bytes) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return "cannot make the folder " + folder_.string() + ": " + ec.message();
    const fs::path target = fileFor(key);
    // A name of its own per write: two processes may store the same map at once.
    static std::atomic<unsigned> counter{0};
    // The process id separates processes and the counter separates writes within one. The file
    // sits in the same folder as its target because a rename cannot cross file systems.
    const fs::path tmp =
        target.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test because buffered bytes may only reach the disk now, and a full
        // disk would show up only here.
        out.close();
        if (!out) {
            fs::remove(tmp, ec);
            return "cannot write " + tmp.string();
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        const std::string why = "cannot store " + target.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return why;
    }
    // Prune: meshes of geometry that changed are never asked for again, and
    // temporaries of a write that was cut off are left behind.
    struct Entry {
        fs::path path;
        fs::file_time_type time;
    };
    std::vector<Entry> meshes;
    const auto now = fs::file_time_type::clock::now();
    std::error_code walk;
    for (fs::directory_iterator it(folder_, walk), end; !walk && it != end; it.increment(walk)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        const fs::file_time_type t = it->last_write_time(ec);
        // Another process may have pruned the file since it was listed; it is simply passed over.
        if (ec) continue;
        if (name.find(".tmp-") != std::string::npos) {
            // A younger temporary may belong to a write still under way in another process, so
            // only those older than a minute are removed.
            if (now - t > std::chrono::minutes(1)) fs::remove(it->path(), ec);
        } else if (name.size() > std::strlen(kSuffix) &&
                   name.compare(name.size() - std::strlen(kSuffix), std::string::npos, kSuffix) == 0 &&
                   it->path() != target) {
            meshes.push_back({it->path(), t});
        }
    }
    // The file just written stays whatever its time says: files written
    // within one tick of the clock have the same time, and it may sort first.
    const size_t keepOthers = static_cast<size_t>(kMaxFiles) - 1;
    if (meshes.size() > keepOthers) {
        std::sort(meshes.begin(), meshes.end(),
                  [](const Entry& a, const Entry& b) { return a.time < b.time; });
        // Sorted oldest first, the loop stops once keepOthers files remain. Were kMaxFiles 8,
        // keepOthers would be 7, and of 9 other meshes those at 0 and 1 would go.
        for (size_t i = 0; i + keepOthers < meshes.size(); ++i) fs::remove(meshes[i].path, ec);
    }
    return {};
}

}  // namespace eng
