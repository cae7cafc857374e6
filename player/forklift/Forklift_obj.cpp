/*
 * Gives a load its rigid body when it is picked up and removes it after a rest on the ground.
 * Start_Destroy switches between the two states and reports the change to the job; Update then
 * counts the rest time, and only while the load is released.
 */
#include "player/forklift/Forklift_obj.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/forklift/Storage_mission.hpp"

namespace qn {

void Forklift_obj::bind(Binder<Forklift_obj>& b) {
    b.field("scr_Storage_mission", &Forklift_obj::scr_Storage_mission);
    b.field("isStart_destroy", &Forklift_obj::isStart_destroy);
    b.field("my_rigidbody", &Forklift_obj::my_rigidbody);
    b.field("isTimer", &Forklift_obj::isTimer);
    b.field("timer", &Forklift_obj::timer);
    b.field("check_box_up", &Forklift_obj::check_box_up);
    b.field("stock_name", &Forklift_obj::stock_name);
    b.field("isSend", &Forklift_obj::isSend);
    b.field("id_stock", &Forklift_obj::id_stock);
    b.field("id_place", &Forklift_obj::id_place);
    b.field("id_width", &Forklift_obj::id_width);
    b.op("Start_Destroy", &Forklift_obj::Start_Destroy);
}

void Forklift_obj::Start_Destroy(bool released) {
    isStart_destroy = released;
    isTimer = false;
    // A body already on the object is taken over with its own mass and damping; the values below
    // apply only to a newly added one.
    if (!released && !my_rigidbody) {
        Rigidbody* rb = get_component<Rigidbody>();
        if (!rb) {
            rb = game_object()->add_component<Rigidbody>();
            rb->set_interpolation(RigidbodyInterpolation::Interpolate);
            rb->set_mass(kMass);
            rb->set_angular_drag(5);
        }
        my_rigidbody = rb;
    }
    Storage_mission* job = scr_Storage_mission.get();
    if (!job) return;
    if (released) {
        job->Take_object(nullptr);
    } else if (job->temp_object.get() != this) {
        job->Take_object(this);
    }
}

void Forklift_obj::Update() {
    Rigidbody* rb = my_rigidbody.get();
    if (!isStart_destroy || !rb) return;
    // Any movement cancels the count, so a nudge after 3 s means a full 5 s of stillness again.
    if (rb->velocity() != Vec3{0, 0, 0}) {
        isTimer = false;
        return;
    }
    if (!isTimer) {
        isTimer = true;
        timer = Time::time() + kRestSeconds;
        log_info("start timer");
        return;
    }
    if (Time::time() < timer) return;
    destroy(rb);
    // Clearing the reference makes the next pick-up look for a body or add one again.
    my_rigidbody = nullptr;
    isStart_destroy = false;
    isTimer = false;
    log_info("{} RB destroyed", object_name());
}

}  // namespace qn
