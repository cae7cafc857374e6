/*
 * Links a taxi to its ride service: the manager handed in is kept after a type check, and sitting
 * down passes the taxi's own body on to it, or logs an error when no service is known.
 */
#include "jobs/taxi/TaxiMoving.hpp"

#include "jobs/taxi/TaxiCall_manager.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"

namespace qn {

void TaxiMoving::bind(Binder<TaxiMoving>& b) {
    b.field("scr_TaxiCall_manager", &TaxiMoving::scr_TaxiCall_manager);
    b.op("SetTaxiManager", &TaxiMoving::SetTaxiManager);
    b.op("GetIn", &TaxiMoving::GetIn);
}

void TaxiMoving::SetTaxiManager(Component* manager) {
    // A component of another type turns into null here, so the service known before is dropped
    // too.
    scr_TaxiCall_manager = dynamic_cast<TaxiCall_manager*>(manager);
    if (manager && !scr_TaxiCall_manager)
        log_error("TaxiMoving '{}': the manager given is not a ride service", object_name());
}

void TaxiMoving::GetIn() {
    TaxiCall_manager* m = scr_TaxiCall_manager.get();
    if (!m) {
        log_error("TaxiMoving '{}': no ride service; the taxi takes no fare", object_name());
        return;
    }
    m->CallTaxiApp(get_component<Rigidbody>());
}

}  // namespace qn
