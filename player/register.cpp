#include "player/register.hpp"

#include "player/cameras/AngarCamera.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/head/Anim_play.hpp"
#include "player/head/Head_track.hpp"
#include "player/head/Look_at.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/clothing/Body_part.hpp"
#include "player/clothing/Player_body.hpp"
#include "player/entry/DriveVehicle.hpp"
#include "player/garage/garage.hpp"
#include "player/garage/shop_car.hpp"
#include "player/garage/warp_car_shop.hpp"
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

void register_player_classes() {
    auto& r = ClassRegistry::instance();
    r.add<ThirdPersonCharacter>("ThirdPersonCharacter");
    r.add<CarControl>("CarControl");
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
    // Clothing.
    r.add<Player_body>("Player_body");
    r.add<Body_part>("Body_part");
    // The garage and the car shop.
    r.add<garage>("garage");
    r.add<warp_car_shop>("warp_car_shop");
    r.add<shop_car>("shop_car");
    // Heads and markers turned toward things.
    r.add<Head_track>("Head_track");
    r.add<Look_at>("Look_at");
    r.add<Anim_play>("Anim_play");
}

}  // namespace qn
