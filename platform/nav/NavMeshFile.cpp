/*
 * Turns a built mesh into one block of bytes and back, and names its file by a hash of what the
 * build reads. write lays down magic, format, byte order, key, settings, bounds, mesh parameters
 * and tiles, then a checksum; read walks the same sequence, so the two must change together. read
 * compares magic and checksum first, then format and key, and only then sets up a Detour mesh and
 * adds the tiles. Failures return a reason through the caller's string, which may be null.
 */
#include "platform/nav/NavMeshFile.hpp"

#include "platform/engine/Settings.hpp"
#include "platform/nav/NavMeshBuilder.hpp"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <fmt/format.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <unistd.h>

namespace qn {
namespace {

constexpr char kMagic[8] = {'Q', 'N', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFormat = 1;
// Stored as a plain integer: on a machine of the opposite byte order it reads as 0x04030201, a
// mismatch.
constexpr uint32_t kByteOrder = 0x01020304;
// Far above any city's mesh; a larger file is not ours.
constexpr uintmax_t kMaxFileSize = 512u * 1024 * 1024;

// A 64-bit hash over the bytes, eight at a time (the tail zero-padded), with a final mix.
class Hash {
 public:
    // How the bytes are split over calls matters, as each call closes its own tail: 4 then 8 bytes
    // hash unlike the same 12 in one call.
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (; n >= 8; n -= 8, b += 8) {
            uint64_t w;
            std::memcpy(&w, b, 8);
            word(w);
        }
        if (n) {
            uint64_t w = 0;
            std::memcpy(&w, b, n);
            // The tail has 1 to 7 bytes, so on a little-endian machine the top byte of w is free
            // to hold the length. Three bytes, and the same three followed by a zero byte, thus
            // give different words.
            word(w ^ (uint64_t{n} << 56));
        }
    }
    template <class T>
    void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        add(&v, sizeof v);
    }
    uint64_t value() const {
        uint64_t h = h_;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return h;
    }

 private:
    void word(uint64_t w) {
        h_ ^= w * 0x9e3779b97f4a7c15ull;
        h_ = (h_ << 27 | h_ >> 37) * 0xc2b2ae3d27d4eb4full + 0x165667b19e3779f9ull;
    }
    uint64_t h_ = 0x243f6a8885a308d3ull;
};

// Appends the value's memory as it stands, so the size of T is part of the file format; counts and
// ints are cast to a fixed width first.
template <class T>
void put(std::string& out, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

class Reader {
 public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <class T>
    bool get(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        // at_ never passes the size, so the subtraction cannot wrap. A failed read moves nothing.
        if (bytes_.size() - at_ < sizeof v) return false;
        std::memcpy(&v, bytes_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    // Points into the viewed bytes without copying, so the result lasts only as long as the buffer
    // under the view.
    const char* take(size_t n) {
        if (bytes_.size() - at_ < n) return nullptr;
        const char* p = bytes_.data() + at_;
        at_ += n;
        return p;
    }
    bool done() const { return at_ == bytes_.size(); }

 private:
    std::string_view bytes_;
    size_t at_ = 0;
};

// Written field by field, so no padding reaches the file or the key. get_settings reads in this
// same order, and a change here alters both the layout and the keys.
void put_settings(std::string& out, const NavMeshBuildSettings& s) {
    put(out, s.agent_radius);
    put(out, s.agent_height);
    put(out, s.max_slope);
    put(out, s.step_height);
    put(out, s.cell_size);
    put(out, s.cell_height);
    put(out, static_cast<int32_t>(s.tile_size));
}

bool get_settings(Reader& r, NavMeshBuildSettings& s) {
    int32_t tile = 0;
    const bool ok = r.get(s.agent_radius) && r.get(s.agent_height) && r.get(s.max_slope) && r.get(s.step_height) &&
                    r.get(s.cell_size) && r.get(s.cell_height) && r.get(tile);
    s.tile_size = tile;
    return ok;
}

// Detour trusts a tile's counts when it lays out the tile's arrays: the size they give must be the
// size stored, as the builder made it.
bool tile_fits(const unsigned char* data, size_t size) {
    dtMeshHeader h;
    if (size < sizeof h) return false;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The cap keeps the int products below in range: 2^24 vertices of 3 floats take 201,326,592
    // bytes. Negative counts would turn into huge sizes.
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return false;
    const size_t need =
        size_t(dtAlign4(sizeof(dtMeshHeader))) + size_t(dtAlign4(int(sizeof(float)) * 3 * h.vertCount)) +
        size_t(dtAlign4(int(sizeof(dtPoly)) * h.polyCount)) + size_t(dtAlign4(int(sizeof(dtLink)) * h.maxLinkCount)) +
        size_t(dtAlign4(int(sizeof(dtPolyDetail)) * h.detailMeshCount)) +
        size_t(dtAlign4(int(sizeof(float)) * 3 * h.detailVertCount)) + size_t(dtAlign4(4 * h.detailTriCount)) +
        size_t(dtAlign4(int(sizeof(dtBVNode)) * h.bvNodeCount)) +
        size_t(dtAlign4(int(sizeof(dtOffMeshConnection)) * h.offMeshConCount));
    // In Detour a detail mesh or an off-mesh connection belongs to a polygon, so neither may
    // outnumber the polygons.
    return need == size && h.detailMeshCount <= h.polyCount && h.offMeshConCount <= h.polyCount;
}

struct NavMeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

// Works on the raw bits in source order, so the same boxes in another order make another key. With
// the versions hashed in, raising one leads to new file names and older files are no longer looked
// up.
uint64_t NavMeshFile::key(const NavMeshBuildSettings& settings, std::span<const NavMeshBuildSource> sources) {
    Hash h;
    h.add(kFormat);
    h.add(static_cast<int32_t>(NavMeshBuilder::kVersion));
    h.add(static_cast<int32_t>(DT_NAVMESH_VERSION));
    std::string s;
    put_settings(s, settings);
    h.add(s.data(), s.size());
    h.add(static_cast<uint64_t>(sources.size()));
    for (const NavMeshBuildSource& src : sources) {
        h.add(src.transform);
        h.add(src.size);
        h.add(static_cast<int32_t>(src.area));
    }
    return h.value();
}

// Padded to 16 digits: key 0xff gives 00000000000000ff.navmesh.
std::string NavMeshFile::path_for(uint64_t key) {
    return fmt::format("{}/Resources/NavMeshes/{:016x}.navmesh", Settings::data_dir(), key);
}

bool NavMeshFile::write(const std::string& path, const NavMeshData& data, uint64_t key, std::string* error) {
    const dtNavMesh& mesh = *data.mesh();
    std::string out;
    out.append(kMagic, sizeof kMagic);
    put(out, kFormat);
    put(out, kByteOrder);
    put(out, key);
    put_settings(out, data.settings());
    put(out, data.bounds_min());
    put(out, data.bounds_max());
    put(out, *mesh.getParams());
    // tile_count skips the same empty slots as the loop below, so read finds as many tiles as
    // announced.
    put(out, static_cast<uint32_t>(data.tile_count()));
    // In the order of their places, which is the order the build added them in.
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header) continue;
        put(out, static_cast<uint64_t>(mesh.getTileRef(t)));
        put(out, static_cast<uint32_t>(t->dataSize));
        out.append(reinterpret_cast<const char*>(t->data), static_cast<size_t>(t->dataSize));
    }
    // Covers all the bytes so far, magic included, so it has to come last; read splits off the
    // final 8 bytes to compare.
    Hash sum;
    sum.add(out.data(), out.size());
    put(out, sum.value());

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) return fail(error, "cannot make the folder: " + ec.message());
    // The process id keeps two processes that write the same mesh out of each other's part file.
    // Being in the target's folder, it can be renamed without crossing file systems.
    const std::string part = fmt::format("{}.{}.part", path, static_cast<long>(getpid()));
    {
        std::ofstream f(part, std::ios::binary | std::ios::trunc);
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        // Flushing here brings out a failed open or write before the rename can replace an
        // existing mesh.
        if (!f.flush()) {
            fs::remove(part, ec);
            return fail(error, "cannot write " + part);
        }
    }
    fs::rename(part, path, ec);
    if (ec) {
        fs::remove(part, ec);
        return fail(error, "cannot rename the written file: " + ec.message());
    }
    return true;
}

std::unique_ptr<NavMeshData> NavMeshFile::read(const std::string& path, uint64_t key, std::string* error) {
    auto none = [error](std::string why) {
        if (error) *error = std::move(why);
        return std::unique_ptr<NavMeshData>();
    };
    namespace fs = std::filesystem;
    std::error_code ec;
    // NavMeshSurface::Start compares this exact text to tell a missing file from a refused one, so
    // change both together.
    if (!fs::is_regular_file(path, ec)) return none("no file");
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxFileSize) return none("cannot read its size, or too large");
    std::string bytes;
    {
        std::ifstream f(path, std::ios::binary);
        bytes.resize(static_cast<size_t>(size));
        if (!f.read(bytes.data(), static_cast<std::streamsize>(size))) return none("cannot read it");
    }
    // Fewer than 16 bytes, magic plus checksum, would make the subtraction below wrap.
    if (bytes.size() < sizeof kMagic + sizeof(uint64_t) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return none("not a navigation mesh file");
    const std::string_view body(bytes.data(), bytes.size() - sizeof(uint64_t));
    uint64_t stored_sum = 0;
    std::memcpy(&stored_sum, bytes.data() + body.size(), sizeof stored_sum);
    Hash sum;
    sum.add(body.data(), body.size());
    if (sum.value() != stored_sum) return none("damaged (its checksum does not match)");

    Reader r(body.substr(sizeof kMagic));
    uint32_t format = 0, order = 0, tiles = 0;
    uint64_t stored_key = 0;
    NavMeshBuildSettings settings;
    Vec3 bmin, bmax;
    dtNavMeshParams params;
    if (!r.get(format) || !r.get(order) || !r.get(stored_key)) return none("cut short");
    if (format != kFormat || order != kByteOrder)
        return none(fmt::format("format {} (expected {}) or another byte order", format, kFormat));
    if (stored_key != key) return none(fmt::format("made for key {:016x}, not {:016x}", stored_key, key));
    if (!get_settings(r, settings) || !r.get(bmin) || !r.get(bmax) || !r.get(params) || !r.get(tiles))
        return none("cut short");
    // Bounded before init, which allocates its tile slots by maxTiles.
    if (params.maxTiles <= 0 || params.maxTiles > (1 << 22) || tiles > static_cast<uint32_t>(params.maxTiles))
        return none("a mesh of more tiles than it has places for");

    // Frees the mesh and the tiles added so far on each early return below; release at the end
    // hands it to NavMeshData.
    std::unique_ptr<dtNavMesh, NavMeshFree> nav(dtAllocNavMesh());
    if (!nav || dtStatusFailed(nav->init(&params))) return none("its mesh could not be set up");
    for (uint32_t i = 0; i < tiles; ++i) {
        uint64_t ref = 0;
        uint32_t n = 0;
        const char* p = nullptr;
        if (!r.get(ref) || !r.get(n) || !(p = r.take(n))) return none("cut short");
        if (!tile_fits(reinterpret_cast<const unsigned char*>(p), n))
            return none(fmt::format("tile {} does not hold together", i));
        // DT_TILE_FREE_DATA has the mesh free the tile with dtFree, so the copy must come from
        // dtAlloc. Pointing into bytes would not do, as that buffer goes when read returns.
        auto* copy = static_cast<unsigned char*>(dtAlloc(n, DT_ALLOC_PERM));
        if (!copy) return none("out of memory");
        std::memcpy(copy, p, n);
        // The tile's own reference puts it back in its place with its salt.
        if (dtStatusFailed(
                nav->addTile(copy, static_cast<int>(n), DT_TILE_FREE_DATA, static_cast<dtTileRef>(ref), nullptr))) {
            // A failed addTile does not take the data over, so it is still ours to free.
            dtFree(copy);
            return none(fmt::format("tile {} could not be added", i));
        }
    }
    if (!r.done()) return none("bytes left over past its tiles");
    return std::make_unique<NavMeshData>(nav.release(), settings, bmin, bmax);
}

}  // namespace qn
