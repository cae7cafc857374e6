/*
 * Fills the shared ClassRegistry with the city's component classes, pairing each type with a
 * string spelled like its C++ name. The single function keeps no state of its own; finding these
 * classes by name depends on it having run.
 */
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
#include "city/streaming/WorldEdge.hpp"
#include "city/streaming/map_generator.hpp"
#include "city/property/Carrier_travel.hpp"
#include "city/property/Progr_static_buildings.hpp"
#include "city/property/Room_Sources.hpp"
#include "city/property/Room_customizer.hpp"
#include "city/property/Room_customizer_UI.hpp"
#include "city/property/Room_furniture.hpp"
#include "city/property/house.hpp"
#include "city/property/product.hpp"
#include "city/property/shop.hpp"

namespace qn {

// A new component needs both its header above, so that add<T> sees the complete type, and a line
// here with the exact spelling, upper and lower case included.
void register_city_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Pool>("Pool");
    r.add<map_generator>("map_generator");
    r.add<Gizmo_map_cells>("Gizmo_map_cells");
    r.add<Warp_Room>("Warp_Room");
    r.add<WorldEdge>("WorldEdge");
    // The paid services.
    r.add<Gas_Station>("Gas_Station");
    r.add<Dress_Shop>("Dress_Shop");
    r.add<Dress_item>("Dress_item");
    // The records these classes hold, such as Dress_item_s, are not added: they bind through
    // RecordBinder as fields of their owner.
    r.add<Dress_manager>("Dress_manager");
    r.add<sleep>("sleep");
    r.add<Sleep_home>("Sleep_home");
    // The property and the room editor.
    r.add<Room_furniture>("Room_furniture");
    r.add<Room_Sources>("Room_Sources");
    r.add<Room_customizer>("Room_customizer");
    r.add<Room_customizer_UI>("Room_customizer_UI");
    r.add<house>("house");
    r.add<shop>("shop");
    r.add<product>("product");
    r.add<Progr_static_buildings>("Progr_static_buildings");
    r.add<Carrier_travel>("Carrier_travel");
}

}  // namespace qn
