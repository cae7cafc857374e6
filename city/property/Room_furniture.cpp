/*
 * Keeps a piece's material, colliders and links in step while it is held, set down, turned or
 * sold. Take_material swaps between the overlay and the piece's own look, which my_material holds
 * from Awake, Set_new_material or the moment the overlay goes on. The set_objects list is used in
 * both directions: a large piece lists the small ones on it, and a small piece lists its support.
 * Walks over the list therefore stop at small pieces.
 */
#include "city/property/Room_furniture.hpp"

#include "platform/anim/Animation.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"

#include <algorithm>

namespace qn {

void Room_furniture::bind(Binder<Room_furniture>& b) {
    b.field("type", &Room_furniture::type);
    b.field("type_room", &Room_furniture::type_room);
    b.field("box_collider", &Room_furniture::box_collider);
    b.field("father", &Room_furniture::father);
    b.field("ray_box_mesh", &Room_furniture::ray_box_mesh);
    b.field("meshRenderer", &Room_furniture::meshRenderer);
    b.field("deactive_objects", &Room_furniture::deactive_objects);
    b.field("my_material", &Room_furniture::my_material);
    b.field("isBuyed", &Room_furniture::isBuyed);
    b.field("cost", &Room_furniture::cost);
    b.field("set_objects", &Room_furniture::set_objects);
    b.op("Enable_anim", &Room_furniture::Enable_anim);
    b.op("Rotate", &Room_furniture::Rotate);
    b.property("cost_calc", &Room_furniture::cost_calc);
    b.op("Destroy_me", &Room_furniture::Destroy_me);
}

void Room_furniture::Awake() {
    if (MeshRenderer* m = meshRenderer.get()) my_material = m->shared_material();
}

// The pair must not be linked already, since a second call would add a second entry on both sides.
// Null and the piece itself are ignored.
void Room_furniture::Add_set_obj(Room_furniture* t_set_obj) {
    if (!t_set_obj || t_set_obj == this) return;
    set_objects.emplace_back(t_set_obj);
    t_set_obj->transform()->set_parent(transform(), true);
    t_set_obj->set_objects.emplace_back(this);
}

void Room_furniture::Remove_set_obj(Room_furniture* t_set_obj) {
    if (!t_set_obj) return;
    auto it = std::find_if(set_objects.begin(), set_objects.end(),
                           [&](const Ref<Room_furniture>& r) { return r.get() == t_set_obj; });
    if (it != set_objects.end()) set_objects.erase(it);
    // The small piece is expected to have one support, so the last entry of its list is the link
    // back to this piece.
    if (!t_set_obj->set_objects.empty()) t_set_obj->set_objects.pop_back();
    // The freed piece becomes a sibling of its former support, so it no longer moves or goes with
    // it.
    t_set_obj->transform()->set_parent(transform()->parent(), true);
}

void Room_furniture::Set_new_material(Material* new_material) {
    if (MeshRenderer* m = meshRenderer.get()) m->set_material(new_material);
    // Remembered as well as applied, so that Take_material(nullptr) returns to this material and
    // not to the one read in Awake.
    my_material = new_material;
}

void Room_furniture::Enable_anim() {
    if (Animation* a = get_component<Animation>()) {
        a->set_enabled(true);
        a->Play("Add_animation");
    }
    if (AudioSource* s = get_component<AudioSource>()) s->Play();
}

void Room_furniture::Rotate(float angle) {
    const MeshRenderer* box = ray_box_mesh.get();
    // With a ray box the turn goes round the box's position, so the root's own position can shift;
    // without one the piece turns in place.
    const Vec3 pivot = box ? box->transform()->position() : transform()->position();
    transform()->rotate_around(pivot, {0, 1, 0}, angle);
}

void Room_furniture::set_footprint_collider(bool on) {
    if (MeshRenderer* box = ray_box_mesh.get())
        if (auto* c = box->get_component<BoxCollider>()) c->set_enabled(on);
}

void Room_furniture::Take_material(Material* temp_mat) {
    MeshRenderer* mesh = meshRenderer.get();
    if (temp_mat) {
        if (!is_small()) {
            set_footprint_collider(false);
            if (GameObject* d = deactive_objects.get()) d->set_active(true);
        }
        if (BoxCollider* c = box_collider.get()) c->set_enabled(false);
        // Taken again while already wearing the overlay, the piece keeps its own look to come back to.
        if (mesh && mesh->shared_material() != temp_mat) my_material = mesh->shared_material();
        if (mesh) mesh->set_material(temp_mat);
    } else {
        if (!is_small()) {
            if (MeshRenderer* box = ray_box_mesh.get()) box->set_enabled(false);
            set_footprint_collider(true);
            if (GameObject* d = deactive_objects.get()) d->set_active(false);
        }
        if (BoxCollider* c = box_collider.get()) c->set_enabled(true);
        if (mesh) mesh->set_material(my_material.get());
    }
    // A small piece's list leads back to its support, so going on from here would make the two
    // call each other without end.
    if (is_small()) return;
    for (const Ref<Room_furniture>& r : set_objects)
        if (Room_furniture* s = r.get()) s->Take_material(temp_mat);
}

int Room_furniture::cost_calc() const {
    // Each price is reduced to a fifth and cut on its own before adding: a set piece costing 100
    // with a small one costing 50 on it gives 20 + 10 = 30.
    auto fifth = [](int c) { return cut(0.2f * static_cast<float>(c)); };
    int value = fifth(cost);
    if (is_small()) return value;
    for (const Ref<Room_furniture>& r : set_objects)
        if (const Room_furniture* s = r.get()) value += fifth(s->cost);
    return value;
}

void Room_furniture::Destroy_me() {
    // Takes the overlay off first, so the piece and the small ones on it play out the sale in
    // their own materials.
    Take_material(nullptr);
    if (Animation* a = get_component<Animation>()) {
        a->set_enabled(true);
        a->Play("Sell_animation");
        destroy(game_object(), 1);
        return;
    }
    destroy(game_object());
}

}  // namespace qn
