/*
 * Switches one carried object between a held pose and a resting pose. Awake records where the two
 * buckets of a pair stand and then asks for the resting pose, so the object begins at rest; later
 * "transform_object" messages flip it back and forth. The resting branch writes the recorded
 * positions back, so they have to be filled before it runs.
 */
#include "player/carrying/Pick_up_object.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Physics.hpp"

namespace qn {

void Pick_up_object::bind(Binder<Pick_up_object>& b) {
    b.field("type", &Pick_up_object::type);
    b.field("position", &Pick_up_object::position);
    b.field("rotation", &Pick_up_object::rotation);
    b.field("aSource", &Pick_up_object::aSource);
    b.field("aClip_Pick_Up", &Pick_up_object::aClip_Pick_Up);
    b.field("pos_Bucket", &Pick_up_object::pos_Bucket);
    b.field("garbage", &Pick_up_object::garbage);
    b.field("garbage_pack", &Pick_up_object::garbage_pack);
    b.op("transform_object", &Pick_up_object::transform_object);
    b.op("AudioPlay", &Pick_up_object::AudioPlay);
    b.op("Raycast_Place", &Pick_up_object::Raycast_Place);
}

void Pick_up_object::Awake() {
    if (!is_type_pick_obj(static_cast<int>(type)))
        log_error("Pick_up_object on '{}': unknown kind {}", object_name(), static_cast<int>(type));
    if (is_bucket_pair()) {
        if (transform()->child_count() < 2) {
            log_error("Pick_up_object on '{}': a bucket pair needs two buckets as its first children", object_name());
        } else {
            // Taken before the resting pose is applied below, because that pose writes these two
            // values back to the children.
            pos_Bucket = {transform()->get_child(0)->local_position(), transform()->get_child(1)->local_position()};
        }
    }
    transform_object("1");
}

void Pick_up_object::transform_object(const std::string& text) {
    Transform* t = transform();
    // Guards both the child lookups and the indexing of pos_Bucket; a bucket kind that fails it
    // leaves its children alone.
    const bool pair = is_bucket_pair() && t->child_count() >= 2 && pos_Bucket.size() >= 2;
    if (text == "0") {
        if (is_bucket_pair()) {
            if (!pair) return;
            const Quat r = euler(rotation);
            t->get_child(0)->set_local_position(position);
            t->get_child(0)->set_local_rotation(r);
            // The second bucket mirrors the first across z: a position of {0.1, 0, 0.3} puts it at
            // {0.1, 0, -0.3}. The parent itself is not moved.
            t->get_child(1)->set_local_position({position.x, position.y, -position.z});
            t->get_child(1)->set_local_rotation(r);
            return;
        }
        t->set_local_position(position);
        t->set_local_rotation(euler(rotation));
        AudioPlay();
        if (type == Type_pick_Obj::Garbage) {
            if (GameObject* g = garbage.get()) g->set_active(false);
            if (GameObject* g = garbage_pack.get()) g->set_active(true);
        }
        return;
    }
    // Only bucket pairs and garbage have a resting pose here; for other kinds any text but "0"
    // changes nothing.
    if (is_bucket_pair()) {
        if (pair) {
            t->get_child(0)->set_local_position(pos_Bucket[0]);
            t->get_child(0)->set_local_rotation(identity_quat());
            t->get_child(1)->set_local_position(pos_Bucket[1]);
            t->get_child(1)->set_local_rotation(identity_quat());
        }
        t->set_rotation(identity_quat());
        Raycast_Place();
    } else if (type == Type_pick_Obj::Garbage) {
        t->set_rotation(identity_quat());
        if (GameObject* g = garbage.get()) g->set_active(true);
        if (GameObject* g = garbage_pack.get()) g->set_active(false);
        Raycast_Place();
    }
}

void Pick_up_object::AudioPlay() {
    AudioSource* s = aSource.get();
    AudioClip* c = aClip_Pick_Up.get();
    if (s && c) s->PlayOneShot(c);
}

void Pick_up_object::Raycast_Place() {
    RaycastHit hit;
    // Without a hit the object keeps its height; with one its origin lands on the surface below.
    if (Physics::Raycast(transform()->position(), {0, -1, 0}, hit)) transform()->set_position(hit.point);
}

}  // namespace qn
