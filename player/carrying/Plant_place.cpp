/*
 * Runs a placement marker: it fades its material up and down while isOpacity is set, and accepts
 * objects handed to Plant. Start picks the material, Update writes only its alpha, and
 * RefreshMaterial picks it again from the marker's own renderer. Plant settles the object itself
 * when the kinds match, or passes a formwork request up the hierarchy when a plank is brought.
 */
#include "player/carrying/Plant_place.hpp"

#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "player/carrying/Pick_up_object.hpp"

namespace qn {

void Plant_place::bind(Binder<Plant_place>& b) {
    b.field("type", &Plant_place::type);
    b.field("mat", &Plant_place::mat);
    b.field("isOpacity", &Plant_place::isOpacity);
    b.field("isOpacityUP", &Plant_place::isOpacityUP);
    b.field("speed", &Plant_place::speed);
    b.field("opacity", &Plant_place::opacity);
    b.field("replace_material_object", &Plant_place::replace_material_object);
    b.op("Plant", &Plant_place::Plant);
    b.op("RefreshMaterial", &Plant_place::RefreshMaterial);
}

void Plant_place::Start() {
    isOpacityUP = true;
    // A formwork marker pulses its piece's look; a generator marker its own.
    Transform* owner = type == Type_pick_Obj::WorkForm ? transform()->parent() : transform();
    MeshRenderer* r = owner ? owner->game_object()->get_component<MeshRenderer>() : nullptr;
    mat = r ? r->material() : nullptr;
    // The listed renderers are given the marker's material too, so they are meant to fade along
    // with it.
    for (Ref<MeshRenderer>& m : replace_material_object)
        if (MeshRenderer* other = m.get()) other->set_material(mat.get());
}

void Plant_place::Update() {
    if (!isOpacity) return;
    // The building element redraws a waiting piece with a look of its own: the pulse follows that look
    // while the marker still waits for its plank.
    if (type == Type_pick_Obj::WorkForm && game_object()->compare_tag("Plant_Place"))
        if (Transform* piece = transform()->parent())
            if (MeshRenderer* r = piece->game_object()->get_component<MeshRenderer>();
                r && r->shared_material() != mat.get())
                mat = r->material();
    // The direction flips after a bound is reached, so opacity can overshoot by up to one step.
    // With the default speed of 0.01 the first rise from 0 to 0.7 takes about 70 frames, and each
    // fall to 0.25 about 45.
    if (isOpacityUP) {
        opacity += speed;
        if (opacity >= kOpacityHigh) isOpacityUP = false;
    } else {
        opacity -= speed;
        if (opacity <= kOpacityLow) isOpacityUP = true;
    }
    if (Material* m = mat.get()) {
        Color c = m->color();
        c.a = opacity;
        m->set_color(c);
    }
}

void Plant_place::RefreshMaterial() {
    MeshRenderer* r = get_component<MeshRenderer>();
    mat = r ? r->material() : nullptr;
}

void Plant_place::Plant(GameObject* object) {
    const Pick_up_object* carried = object ? object->get_component<Pick_up_object>() : nullptr;
    if (!carried) return;
    // Any pairing other than equal kinds, or a plank at a formwork marker, leaves both object and
    // marker as they were.
    if (carried->type == type) {
        object->set_tag("Untagged");
        if (type == Type_pick_Obj::Generator) object->send_message("Plant_generator");
        object->transform()->set_position_and_rotation(transform()->position(), transform()->rotation());
        // A kinematic body is not moved by gravity or collisions, so the object stays exactly on
        // the marker.
        if (Rigidbody* rb = object->get_component<Rigidbody>()) rb->set_is_kinematic(true);
        game_object()->set_active(false);
    } else if (carried->type == Type_pick_Obj::Wood && type == Type_pick_Obj::WorkForm) {
        // The hierarchy is read as building element, then formwork piece, then marker: the message
        // goes to the grandparent and carries the parent as the piece to place.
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
