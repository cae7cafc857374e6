#pragma once
// What a navigation mesh is built for and from: the agent's size and the boxes of walkable geometry.
#include "platform/math/Math.hpp"

namespace qn {

struct NavMeshBuildSettings {
    float agent_radius = 0.5f;
    float agent_height = 2.0f;
    float max_slope = 45.0f;  // degrees; steeper faces are walls
    float step_height = 0.4f;
    float cell_size = 0.2f;     // horizontal voxel size
    float cell_height = 0.1f;   // vertical voxel size
    int tile_size = 64;         // cells along a tile's side
};

// A box of geometry: the unit cube (-0.5..0.5 on each axis) scaled by `size` and placed by `transform`.
// Area 1 is not walkable (still an obstacle); other areas, 0 to 15, are walkable with that area index.
struct NavMeshBuildSource {
    Mat4 transform{1.0f};
    Vec3 size{1.0f, 1.0f, 1.0f};
    int area = 0;
};

inline constexpr int kNavAreaWalkable = 0;
inline constexpr int kNavAreaNotWalkable = 1;
inline constexpr int kNavAreaCount = 16;
inline constexpr int kNavAllAreas = -1;

}  // namespace qn
