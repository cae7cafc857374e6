/*
 * Keeps one map mark in step with the registry on the main camera by sending it messages. Waking
 * can register the mark, enabling and disabling unhide and hide its icon, and destruction removes
 * it; hide, unhide and remove are sent only for a registered mark. The registration message
 * carries the mark itself, the later ones the id_radar held in the shared record.
 */
#include "core/maps/Radar_target.hpp"

#include "platform/engine/App.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace qn {

void Radar_target::bind(Binder<Radar_target>& b) {
    b.field("radar_source", &Radar_target::radar_source);
    b.field("isAddInStart", &Radar_target::isAddInStart);
    b.field("isStayInHide", &Radar_target::isStayInHide);
    b.property("isAdded_to_radar", &Radar_target::isAdded_to_radar);
    b.field("map_status", &Radar_target::map_status);
    b.property("id_radar", &Radar_target::id_radar);
    b.op("Add_Remove_Target", &Radar_target::Add_Remove_Target);
    b.op("Enable", &Radar_target::Enable);
    b.op("Disable", &Radar_target::Disable);
    b.op("Disable_non_deactive", &Radar_target::Disable_non_deactive);
    b.op("Hide", &Radar_target::Hide);
}

void Radar_target::send(const char* message) {
    if (GameObject* cam = game_object()->app().main_camera_object())
        cam->send_message(message, radar_source.id_radar, SendMode::Optional);
}

void Radar_target::Awake() {
    // A target set in the scene wins; otherwise the mark follows its own object. This has to be
    // settled before registration, which hands the record over.
    if (!radar_source.target) radar_source.target = transform();
    if (isAddInStart) Add_Remove_Target(true);
}

void Radar_target::OnEnable() { Enable(); }

void Radar_target::OnDisable() {
    if (isAdded_to_radar && !isStayInHide) send("Hide_Radar_Target");
}

void Radar_target::OnDestroy() {
    if (game_object()->app().main_camera_object()) Add_Remove_Target(false);
}

void Radar_target::Add_Remove_Target(bool isAdd) {
    if (isAdd) {
        if (isAdded_to_radar) return;
        if (GameObject* cam = game_object()->app().main_camera_object())
            cam->send_message("Add_Radar_Target", this, SendMode::Optional);
        isAdded_to_radar = true;
        // Read after the message because it is the registry that writes the icon; x and z come
        // from the mark, the height is fixed at -255.
        if (Transform* icon = radar_source.radar_icon.get()) {
            const Vec3 p = transform()->position();
            icon->set_position({p.x, -255, p.z});
        }
        return;
    }
    if (isAdded_to_radar) send("Remove_Radar_Target");
    isAdded_to_radar = false;
}

void Radar_target::Enable() {
    if (isAdded_to_radar) send("Unhide_Radar_Target");
}

void Radar_target::Disable() {
    // Sent whatever isStayInHide says, unlike the hide in OnDisable.
    if (isAdded_to_radar) send("Hide_Radar_Target");
    game_object()->set_active(false);
}

void Radar_target::Disable_non_deactive() {
    if (isAdded_to_radar) send("Hide_Radar_Target");
}

void Radar_target::Hide(bool isHide) {
    if (isHide) {
        Transform* icon = radar_source.radar_icon.get();
        if (!icon) {
            // Unregistered marks have no icon: the tracked state still follows the legend.
            radar_source.set_IsInBorder(map_status != 0);
            return;
        }
        if (auto* r = icon->game_object()->get_component<SpriteRenderer>()) {
            r->set_enabled(true);
            // A mark with map_status 0 stays visible on the open map at half opacity; any other
            // value draws it fully.
            r->color = Color{1, 1, 1, map_status != 0 ? 1.0f : 0.5f};
        }
        radar_source.set_IsInBorder(map_status != 0);
    } else if (map_status == 0) {
        radar_source.set_IsInBorder(false);
    }
}

}  // namespace qn
