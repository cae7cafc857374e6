#pragma once
// A built navigation mesh kept in a file, so that a scene whose geometry has not changed need not build
// it again. The file carries a key: a hash of everything the build reads (the settings, every source's
// transform, size and area, and the builder's own version), and a checksum of its bytes. The loaded mesh
// holds the very tiles the build made, in the same places: it answers every query as the built one does.
#include "platform/nav/NavMeshBuildSettings.hpp"
#include "platform/nav/NavMeshData.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qn {

class NavMeshFile {
 public:
    // The key of a build from these settings and sources (in their order).
    static uint64_t key(const NavMeshBuildSettings& settings, std::span<const NavMeshBuildSource> sources);
    // Where the data folder keeps the mesh of this key: Resources/NavMeshes/<key in hex>.navmesh.
    static std::string path_for(uint64_t key);

    // Writes through a file beside it and a rename, so a reader never sees half a file.
    static bool write(const std::string& path, const NavMeshData& data, uint64_t key, std::string* error);
    // None, with the reason, when the file is missing, damaged, of another format or of another key.
    static std::unique_ptr<NavMeshData> read(const std::string& path, uint64_t key, std::string* error);
};

}  // namespace qn
