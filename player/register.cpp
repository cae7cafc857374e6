/*
 * Enters the player's component classes in the shared ClassRegistry, each under a text name. The
 * work is one flat list of add() calls on a single registry instance, and no call uses the result
 * of another. A new class needs its header included above and its own line in the list.
 */
#include "player/register.hpp"

#include "player/cameras/AngarCamera.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/carrying/AimPoseSelector.hpp"
#include "player/carrying/Carrying_zone.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/carrying/Object_knocker.hpp"
#include "player/carrying/OnDisabe_hands_up.hpp"
#include "player/carrying/Pick_up_object.hpp"
#include "player/carrying/Plant_place.hpp"
#include "player/carrying/Pull_up_object.hpp"
#include "player/clothing/Body_part.hpp"
#include "player/clothing/Figure.hpp"
#include "player/clothing/Player_body.hpp"
#include "player/entry/DriveVehicle.hpp"
#include "player/forklift/ForkLift.hpp"
#include "player/forklift/Forklift_obj.hpp"
#include "player/forklift/Storage_mission.hpp"
#include "player/forklift/Storage_place_trigger.hpp"
#include "player/forklift/Trailer.hpp"
#include "player/garage/garage.hpp"
#include "player/garage/shop_car.hpp"
#include "player/garage/warp_car_shop.hpp"
#include "player/head/Anim_play.hpp"
#include "player/head/Head_track.hpp"
#include "player/head/Look_at.hpp"
#include "player/parking/Parking_manager.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "player/vehicles/CarControl.hpp"
#include "player/vehicles/CarGameControl.hpp"
#include "player/vehicles/DashboardInputs.hpp"
#include "player/vehicles/Deformation.hpp"
#include "player/vehicles/Enabler_lights.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

namespace qn {

// Has to run before anything looks one of these classes up in the registry by name.
void register_player_classes() {
    auto& r = ClassRegistry::instance();
    r.add<ThirdPersonCharacter>("ThirdPersonCharacter");
    r.add<CarControl>("CarControl");
    // The component form of the parking check is entered here. The plain Parking record is not,
    // since it is no Component and binds through a RecordBinder inside whatever embeds it.
    r.add<Parking_manager>("Parking_manager");
    r.add<Deformation>("Deformation");
    r.add<Enabler_lights>("Enabler_lights");
    r.add<ThirdPersonUserControl>("ThirdPersonUserControl");
    r.add<PlayerCamera>("PlayerCamera");
    r.add<AngarCamera>("AngarCamera");
    r.add<VehicleCamera>("VehicleCamera");
    r.add<DashboardInputs>("DashboardInputs");
    r.add<IK_Manager>("IK_Manager");
    r.add<CarComponents>("CarComponents");
    r.add<BikeComponents>("BikeComponents");
    r.add<CarGameControl>("CarGameControl");
    r.add<DriveVehicle>("DriveVehicle");
    r.add<Obj_stock>("Obj_stock");
    r.add<Pick_up_object>("Pick_up_object");
    r.add<Pull_up_object>("Pull_up_object");
    r.add<AimPoseSelector>("AimPoseSelector");
    // The text repeats the C++ class name letter for letter, unusual spelling included. Renaming
    // the class doesn't change the text, so the two have to be kept in step by hand.
    r.add<OnDisabe_hands_up>("OnDisabe_hands_up");
    r.add<Object_knocker>("Object_knocker");
    r.add<Plant_place>("Plant_place");
    r.add<Carrying_zone>("Carrying_zone");
    r.add<ForkLift>("ForkLift");
    r.add<Forklift_obj>("Forklift_obj");
    r.add<Trailer>("Trailer");
    r.add<Storage_mission>("Storage_mission");
    r.add<Storage_place_trigger>("Storage_place_trigger");
    // Clothing.
    r.add<Player_body>("Player_body");
    r.add<Body_part>("Body_part");
    r.add<Figure>("Figure");
    // The garage and the car shop.
    r.add<garage>("garage");
    // The entrance and the showroom are separate components on separate objects: warp_car_shop
    // creates the room and then asks it for its shop_car, and without one it refuses the entry.
    r.add<warp_car_shop>("warp_car_shop");
    r.add<shop_car>("shop_car");
    // Heads and markers turned toward things.
    r.add<Head_track>("Head_track");
    // LookAt_Rotation, which this class uses for its yaw, has no entry because it is a set of
    // static functions and not a component.
    r.add<Look_at>("Look_at");
    r.add<Anim_play>("Anim_play");
}

}  // namespace qn
