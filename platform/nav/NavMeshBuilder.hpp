#pragma once
// Builds a tiled navigation mesh from boxes of geometry. Walkability follows from slope and clearance:
// box tops are floors, box sides are walls. Tiles are built on a few worker threads.
#include "platform/nav/NavMeshBuildSettings.hpp"
#include "platform/nav/NavMeshData.hpp"

#include <memory>
#include <span>

namespace qn {

class NavMeshBuilder {
 public:
    // Part of every kept mesh's key: raise it whenever a change here changes what a build makes.
    static constexpr int kVersion = 1;

    // None (and a log line) when nothing walkable comes out. Bad settings are logged and replaced by
    // their defaults; bad sources are logged and skipped. `threads` 0 picks a few by itself.
    static std::unique_ptr<NavMeshData> build(const NavMeshBuildSettings& settings,
                                              std::span<const NavMeshBuildSource> sources, int threads = 0);
    // The settings as the build uses them (each bad value logged and replaced by its default).
    static NavMeshBuildSettings sanitized(const NavMeshBuildSettings& settings);
};

}  // namespace qn
