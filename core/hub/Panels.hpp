#pragma once
// The HUD's and the phone's panels, set in the scene. Other features show and hide them directly.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

namespace qn {

class Animator;
class GameObject;
class Text;

struct Panels {
    Ref<GameObject> tachometer;
    Ref<GameObject> miniMap;
    // The phone overlay: active means the phone is open.
    Ref<GameObject> bigMap;
    Ref<GameObject> vehicleControl;
    Ref<GameObject> playerControl;
    Ref<GameObject> button_input_movement;
    Ref<GameObject> button_input_camera;
    Ref<GameObject> button_get_in_vehicle;
    // The phone's home screen; its object holds the app icons.
    Ref<Animator> phone_icons;
    Ref<GameObject> phone_map;
    Ref<GameObject> phone_works;
    Ref<GameObject> phone_driving_licencies;
    Ref<GameObject> phone_stats;
    Ref<GameObject> phone_buildings;
    Ref<GameObject> phone_sms;
    Ref<GameObject> phone_bank;
    Ref<GameObject> phone_calls;
    Ref<GameObject> phone_loop_load;
    Ref<Text> text_phone_advise;

    static void bind(RecordBinder<Panels>& b);
};

}  // namespace qn
