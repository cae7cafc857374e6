/*
 * Decides whether a contact can be called now and carries out its part of an answered call. A
 * click only raises buttonEvent; the checks, the event and the panel are separate steps that
 * App_call takes in that order. The conditions are compared with the player's vehicle, job and
 * room at the moment of asking, and nothing is cached.
 */
#include "core/phone/CallSetup.hpp"

#include "core/hub/UI_element.hpp"
#include "core/hub/VehicleCameraLink.hpp"
#include "core/shared/Shown.hpp"
#include "platform/engine/App.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void CallSetup::bind(Binder<CallSetup>& b) {
    b.field("sprite_call", &CallSetup::sprite_call);
    b.field("image_call", &CallSetup::image_call);
    b.field("text_call", &CallSetup::text_call);
    b.field("panel_call", &CallSetup::panel_call);
    b.field("isInWehicle", &CallSetup::isInWehicle);
    b.field("isNoInWehicle", &CallSetup::isNoInWehicle);
    b.field("isInCar", &CallSetup::isInCar);
    b.field("isInWork", &CallSetup::isInWork);
    b.field("isNoInWork", &CallSetup::isNoInWork);
    b.field("isInRoom", &CallSetup::isInRoom);
    b.field("isNoInRoom", &CallSetup::isNoInRoom);
    b.field("buttonEvent", &CallSetup::buttonEvent);
    b.field("eventCall", &CallSetup::eventCall);
    b.property("Text_call", &CallSetup::Text_call);
    b.op("CheckDemands", &CallSetup::CheckDemands);
    b.op("DoCall", &CallSetup::DoCall);
    b.op("CallEvent", &CallSetup::CallEvent);
}

std::string CallSetup::Text_call() const {
    const Text* t = text_call.get();
    return t ? t->text : std::string();
}

// Returns the first refusal in the chain, so the player sees one reason at a time: with isInWork
// and isInRoom both set and neither met, the result is the text for "Get_in_mission".
std::string CallSetup::CheckDemands() const {
    GameObject* cam = main_camera_object();
    // Without a camera or its components, the car, job and room tests read as false. Conditions
    // that require one of them then refuse, and those that forbid one pass.
    const UI_element* hub = cam ? cam->get_component<UI_element>() : nullptr;
    const VehicleCameraLink* vehicle_camera = cam ? cam->get_component<VehicleCameraLink>() : nullptr;
    const bool seated = static_cast<bool>(UI_element::player_vehicles_current);
    const bool in_car = vehicle_camera && vehicle_camera->follows_car();
    const bool on_job = hub && hub->isMission;
    const bool inside = hub && hub->temp_room;
    const char* refusal = nullptr;
    if (isInWehicle && !seated) refusal = "Get_in_vehicle";
    else if (isNoInWehicle && seated) refusal = "Get_outside";
    else if (isInCar && !in_car) refusal = "Get_in_car";
    else if (isInWork && !on_job) refusal = "Get_in_mission";
    else if (isNoInWork && on_job) refusal = "Get_out_mission";
    else if (isInRoom && !inside) refusal = "Get_in_the_building";
    else if (isNoInRoom && inside) refusal = "Get_outside";
    // Only refusals are looked up; "good" stays untranslated because App_call compares it
    // literally.
    return refusal ? LocalizationService::get(refusal) : std::string("good");
}

void CallSetup::DoCall(bool isEnable) { set_shown(panel_call, isEnable); }

void CallSetup::CallEvent() {
    // Both scene-wired calls and listeners added in code count. The warning does not stop the
    // call.
    if (eventCall.calls.empty() && eventCall.listener_count() == 0)
        log_warning("Calls: the contact '{}' has no call event; the call does nothing", object_name());
    eventCall.invoke();
}

// App_call only ever passes true to DoCall, so this is where a panel left from an earlier call is
// hidden.
void CallSetup::OnEnable() { set_shown(panel_call, false); }

void CallSetup::OnPointerClick(const PointerEventData&) { buttonEvent.invoke(); }

}  // namespace qn
