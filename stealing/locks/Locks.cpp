/*
 * Shows one pin's state on the parts it has been given: height through the pin's and the spring's
 * transforms, colour through a material, looseness through a blend shape; a part that is not set
 * is skipped.
 */
#include "stealing/locks/Locks.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"

namespace qn {

void Locks::bind(RecordBinder<Locks>& b) {
    b.field("percent_line_y", &Locks::percent_line_y);
    b.field("pos_lock_y", &Locks::pos_lock_y);
    b.field("skin_lock", &Locks::skin_lock);
    b.field("spring", &Locks::spring);
    b.field("material", &Locks::material);
    b.field("pos_min", &Locks::pos_min);
    b.field("pos_max", &Locks::pos_max);
    b.field("pos_complete", &Locks::pos_complete);
    b.field("complete_range_value", &Locks::complete_range_value);
    b.field("body", &Locks::body);
    b.field("mark", &Locks::mark);
}

Transform* Locks::pin() const { return skin_lock ? skin_lock->transform() : nullptr; }

void Locks::place(float height) {
    // Kept even when there is no skin to move, so the field holds the last height asked for.
    pos_lock_y = height;
    if (Transform* t = pin()) {
        Vec3 p = t->local_position();
        p.y = height;
        t->set_local_position(p);
    }
    if (Transform* s = spring.get()) {
        Vec3 k = s->local_scale();
        // A higher pin gives a shorter spring: height -11 gives 2500, height 0 gives 11 x -68.18 +
        // 2500, about 1750.
        k.z = spring_scale(height);
        s->set_local_scale(k);
    }
}

void Locks::set_color(Color c) {
    if (Material* m = material.get()) m->set_color(c);
}

Color Locks::color() const {
    Material* m = material.get();
    return m ? m->color() : Color::clear();
}

void Locks::set_loose(bool loose) {
    if (SkinnedMeshRenderer* s = skin_lock.get()) s->SetBlendShapeWeight(1, loose ? 100.0f : 0.0f);
}

}  // namespace qn
