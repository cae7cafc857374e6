#pragma once
// The vehicle gauges on the HUD, set in the scene.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

namespace qn {

class Image;
class Text;

struct VehicleUI {
    Ref<Image> tachometerNeedle;
    Ref<Image> barShiftGUI;
    Ref<Text> speedText;
    Ref<Text> gearText;

    static void bind(RecordBinder<VehicleUI>& b);
};

}  // namespace qn
