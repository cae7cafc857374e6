#include "city/register.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "city/pool/Pool.hpp"
#include "city/streaming/Gizmo_map_cells.hpp"
#include "city/services/Dress_Shop.hpp"
#include "city/services/Dress_item.hpp"
#include "city/services/Dress_manager.hpp"
#include "city/services/Gas_Station.hpp"
#include "city/services/Sleep_home.hpp"
#include "city/services/sleep.hpp"
#include "city/streaming/map_generator.hpp"

namespace qn {

void register_city_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Pool>("Pool");
    r.add<map_generator>("map_generator");
    r.add<Gizmo_map_cells>("Gizmo_map_cells");
    r.add<Warp_Room>("Warp_Room");
    // The paid services.
    r.add<Gas_Station>("Gas_Station");
    r.add<Dress_Shop>("Dress_Shop");
    r.add<Dress_item>("Dress_item");
    r.add<Dress_manager>("Dress_manager");
    r.add<sleep>("sleep");
    r.add<Sleep_home>("Sleep_home");
}

}  // namespace qn
