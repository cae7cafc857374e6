/*
 * Exposes the four gauge references to the binder by name so that the scene can fill them; no
 * gauge is updated here.
 */
#include "core/hub/VehicleUI.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void VehicleUI::bind(RecordBinder<VehicleUI>& b) {
    b.field("tachometerNeedle", &VehicleUI::tachometerNeedle);
    b.field("barShiftGUI", &VehicleUI::barShiftGUI);
    b.field("speedText", &VehicleUI::speedText);
    b.field("gearText", &VehicleUI::gearText);
}

}  // namespace qn
