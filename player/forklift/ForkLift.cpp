/*
 * Moves the fork on held keys and keeps track of the load lying on it. In each update the keys are
 * handled first and the probe for a load runs after them, so a lift step works with the load found
 * in an earlier frame. That load decides whether the fork may rise, where the probe for obstacles
 * starts and what is carried along.
 */
#include "player/forklift/ForkLift.hpp"

#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/forklift/Forklift_obj.hpp"

namespace qn {

void ForkLift::bind(Binder<ForkLift>& b) {
    b.field("lift", &ForkLift::lift);
    b.field("minLift", &ForkLift::minLift);
    b.field("maxLift", &ForkLift::maxLift);
    b.field("boxCast_point_down", &ForkLift::boxCast_point_down);
    b.field("boxcast_half_Extents", &ForkLift::boxcast_half_Extents);
    b.field("forklift_obj", &ForkLift::forklift_obj);
    b.field("check_box_up", &ForkLift::check_box_up);
    b.field("check_box_up_halfSize", &ForkLift::check_box_up_halfSize);
    b.field("maxLoad", &ForkLift::maxLoad);
    b.op("Lift_process", &ForkLift::Lift_process);
    b.op("Check_pickUp_Object", &ForkLift::Check_pickUp_Object);
}

void ForkLift::Update() {
    if (Input::get_key(KeyCode::O)) Lift_process(1);
    if (Input::get_key(KeyCode::L)) Lift_process(0);
    Check_pickUp_Object();
}

bool ForkLift::too_heavy() {
    Forklift_obj* load = forklift_obj.get();
    const Rigidbody* rb = load ? load->my_rigidbody.get() : nullptr;
    // No load, or a load without a body, counts as light enough. The limit itself still lifts: at
    // a maxLoad of 1000, a mass of 1000 goes up and 1001 does not.
    if (!rb || rb->mass() <= maxLoad) return false;
    if (refused_.get() != load) {
        refused_ = load;
        log_warning("ForkLift: '{}' weighs {} kg, more than the fork lifts ({} kg); the fork stays down",
                    load->object_name(), rb->mass(), maxLoad);
    }
    return true;
}

void ForkLift::Lift_process(int direction) {
    Transform* carriage = lift.get();
    Transform* probe = boxCast_point_down.get();
    if (!carriage || !probe) return;
    const float step = Time::delta_time() * kSpeed;
    RaycastHit hit;
    if (direction == 1) {
        // The height is tested before the step, so the last step can end a little past the limit:
        // from 1.99 a step of 0.02 reaches 2.01.
        if (carriage->local_position().y >= maxLift) return;
        if (too_heavy()) return;
        const Transform* top = check_box_up.get();
        // With a load on the fork the cast starts at the box on top of the load, since one from
        // the fork could meet the load itself. Without that box the fork's own probe is used.
        const bool blocked = forklift_obj && top ? Physics::BoxCast(top->position(), check_box_up_halfSize, {0, 1, 0},
                                                                    hit, top->rotation(), kRaiseProbe)
                                                 : Physics::BoxCast(probe->position(), boxcast_half_Extents,
                                                                    probe->up(), hit, probe->rotation(), kRaiseProbe);
        if (!blocked) move_carriage(step);
    } else if (direction == 0) {
        if (carriage->local_position().y <= minLift) return;
        if (!Physics::BoxCast(probe->position(), boxcast_half_Extents, -probe->up(), hit, probe->rotation(),
                              kLowerProbe))
            move_carriage(-step);
    }
}

void ForkLift::move_carriage(float step) {
    Transform* carriage = lift.get();
    const Vec3 before = carriage->position();
    carriage->translate({0, step, 0}, Space::Self);
    // The tines move by hand, not by physics, so they would slip through the load: it rides along.
    Forklift_obj* load = forklift_obj.get();
    Rigidbody* rb = load ? load->my_rigidbody.get() : nullptr;
    // The carriage's displacement in world space is added, so the load follows a tilted mast too.
    // Clearing the velocity stops speed gathered between steps from working against the lift. On
    // the way down the body is left to physics.
    if (rb && step > 0) {
        rb->set_position(rb->position() + (carriage->position() - before));
        rb->set_velocity({0, 0, 0});
    }
}

void ForkLift::Check_pickUp_Object() {
    Transform* probe = boxCast_point_down.get();
    if (!probe) return;
    RaycastHit hit;
    // The start is set back so that a load touching the fork still lies ahead of the box: with a
    // half height of 0.04 its upper face begins 0.01 below the probe point.
    const Vec3 from = probe->position() - probe->up() * 0.05f;
    if (Physics::BoxCast(from, boxcast_half_Extents, probe->up(), hit, probe->rotation(), 1)) {
        Collider* c = hit.collider.get();
        GameObject* go = c ? c->game_object() : nullptr;
        if (go && last_hit_.get() != go) {
            last_hit_ = go;
            log_info("hit{}", go->name());
        }
        // A load already held stays the current one while the cast hits anything at all; it is let
        // go only when the cast finds nothing.
        if (forklift_obj || !go) return;
        Forklift_obj* load = go->transform()->root()->game_object()->get_component<Forklift_obj>();
        forklift_obj = load;
        if (!load) return;
        load->Start_Destroy(false);
        check_box_up = load->check_box_up;
        // The cast takes half sizes, so a box scaled to 1.2 gives 0.6.
        if (const Transform* top = check_box_up.get()) check_box_up_halfSize = top->local_scale() * 0.5f;
        return;
    }
    last_hit_ = nullptr;
    if (Forklift_obj* load = forklift_obj.get()) load->Start_Destroy(true);
    forklift_obj = nullptr;
    check_box_up = nullptr;
}

}  // namespace qn
