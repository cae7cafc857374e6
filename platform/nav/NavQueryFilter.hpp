#pragma once
// Inside platform/nav only (needs Detour's headers): an area mask as a query filter. Every polygon's
// flags carry its area as one bit, so the mask is the filter's include flags.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <type_traits>

namespace qn {

static_assert(std::is_same_v<dtPolyRef, uint32_t>, "polygon references are kept as uint32_t");

inline dtQueryFilter nav_filter(int area_mask) {
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(static_cast<uint32_t>(area_mask) & 0xffffu));
    f.setExcludeFlags(0);
    return f;
}

}  // namespace qn
