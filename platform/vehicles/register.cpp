/*
 * Enters the vehicle components in the shared ClassRegistry, each C++ type paired with a name
 * string; the string is written out apart from the type, so renaming a class in C++ does not
 * change the name it is registered under.
 */
#include "platform/vehicles/register.hpp"

#include "platform/vehicles/BikeController.hpp"
#include "platform/vehicles/CarController.hpp"
#include "platform/vehicles/SimpleCarController.hpp"
#include "platform/vehicles/Skidmarks.hpp"
#include "platform/vehicles/TouchDragArea.hpp"
#include "platform/vehicles/TouchJoystick.hpp"
#include "platform/vehicles/WheelModel.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"

namespace qn {

void register_vehicles_classes() {
    auto& r = ClassRegistry::instance();
    r.add<VehicleInputHub>("VehicleInputHub");
    r.add<CarController>("CarController");
    r.add<SimpleCarController>("SimpleCarController");
    r.add<BikeController>("BikeController");
    r.add<Skidmarks>("Skidmarks");
    r.add<TouchJoystick>("TouchJoystick");
    r.add<TouchDragArea>("TouchDragArea");
    r.add<WheelModel>("WheelModel");
}

}  // namespace qn
