#include "player/carrying/Plant_place.hpp"

#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/carrying/Pick_up_object.hpp"

namespace qn {

void Plant_place::bind(Binder<Plant_place>& b) {
    b.field("type", &Plant_place::type);
    b.op("Plant", &Plant_place::Plant);
}

void Plant_place::Plant(GameObject* object) {
    const Pick_up_object* carried = object ? object->get_component<Pick_up_object>() : nullptr;
    if (!carried) return;
    if (carried->type == type) {
        object->set_tag("Untagged");
        if (type == Type_pick_Obj::Generator) object->send_message("Plant_generator");
        object->transform()->set_position_and_rotation(transform()->position(), transform()->rotation());
        if (Rigidbody* rb = object->get_component<Rigidbody>()) rb->set_is_kinematic(true);
        game_object()->set_active(false);
    } else if (carried->type == Type_pick_Obj::Wood && type == Type_pick_Obj::WorkForm) {
        Transform* parent = transform()->parent();
        Transform* grand = parent ? parent->parent() : nullptr;
        if (grand) {
            grand->game_object()->send_message("Plant", Arg(parent->game_object()));
        } else {
            log_error("Plant_place on '{}': no building element above it to place the formwork in", object_name());
        }
        object->set_active(false);
    }
}

}  // namespace qn
