#include "city/register.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "city/pool/Pool.hpp"
#include "city/streaming/Gizmo_map_cells.hpp"
#include "city/streaming/WorldEdge.hpp"
#include "city/streaming/map_generator.hpp"

namespace qn {

void register_city_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Pool>("Pool");
    r.add<map_generator>("map_generator");
    r.add<Gizmo_map_cells>("Gizmo_map_cells");
    r.add<Warp_Room>("Warp_Room");
    r.add<WorldEdge>("WorldEdge");
}

}  // namespace qn
