/*
 * Couples a trailer to a car and frees it again by switching a hinge joint, the wheel colliders
 * and the parking supports together. The trigger callbacks only note which car body is within
 * reach; Connect makes or removes the joint, called by Update on the T key or when the joint of a
 * coupled trailer has gone. isConnect, t_hingeJoint and the colliders describe one state, so
 * couple and uncouple change them in one go.
 */
#include "player/forklift/Trailer.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"

namespace qn {

void Trailer::bind(Binder<Trailer>& b) {
    b.field("support", &Trailer::support);
    b.field("wheelColliders", &Trailer::wheelColliders);
    b.field("isConnect", &Trailer::isConnect);
    b.field("isCanConnect", &Trailer::isCanConnect);
    b.field("t_hingeJoint", &Trailer::t_hingeJoint);
    b.field("carRB", &Trailer::carRB);
    b.field("trt", &Trailer::trt);
    b.op("Connect", &Trailer::Connect);
}

void Trailer::Start() { set_wheels(false); }

void Trailer::Update() {
    if (Input::get_key_down(KeyCode::T)) {
        Connect();
    } else if (isConnect && !t_hingeJoint) {
        // isConnect is still true here, so Connect takes its uncouple branch: the supports come
        // back and the wheels go off, just as after a key press.
        log_info("Trailer: the coupling broke");
        Connect();
    }
}

void Trailer::Connect() {
    // A coupled trailer always comes off: a connector that swung out of the hitch and back in must not
    // add a second joint that could never be undone.
    if (!isConnect && isCanConnect && carRB) {
        couple();
    } else {
        uncouple();
    }
}

void Trailer::couple() {
    Transform* body = transform()->parent();
    if (!body) {
        log_error("Trailer on '{}': the hitch has no trailer body above it", object_name());
        return;
    }
    // The joint goes on the trailer's body, not on this hitch, and lets it swing about the body's
    // y axis only.
    HingeJoint* j = body->game_object()->add_component<HingeJoint>();
    j->set_anchor({0, -0.27f, 3});
    j->set_axis({0, 1, 0});
    j->set_use_spring(true);
    JointSpring s = j->spring();
    s.damper = 100;
    j->set_spring(s);
    j->set_use_limits(true);
    j->set_limits({-kSwingLimit, kSwingLimit});
    j->set_enable_collision(true);
    j->set_connected_body(carRB.get());
    t_hingeJoint = j;
    isConnect = true;
    isCanConnect = false;
    for (Ref<Collider>& c : support)
        if (Collider* col = c.get()) col->set_enabled(false);
    set_wheels(true);
}

void Trailer::uncouple() {
    isConnect = false;
    // After a break the joint is already gone and there is nothing to destroy, but the steps below
    // must still run.
    if (HingeJoint* j = t_hingeJoint.get()) destroy(j);
    t_hingeJoint = nullptr;
    for (Ref<Collider>& c : support)
        if (Collider* col = c.get()) col->set_enabled(true);
    set_wheels(false);
}

void Trailer::set_wheels(bool on) {
    for (Ref<WheelCollider>& w : wheelColliders)
        if (WheelCollider* wc = w.get()) wc->set_enabled(on);
}

void Trailer::OnTriggerEnter(Collider* other) {
    if (!other || other->game_object()->name() != "Trailer_connector") return;
    Transform* car = other->transform()->parent();
    carRB = car ? car->game_object()->get_component<Rigidbody>() : nullptr;
    // Set even when the connector has no parent or the parent no Rigidbody; Connect tests carRB as
    // well, so such a connector couples nothing.
    isCanConnect = true;
}

void Trailer::OnTriggerExit(Collider* other) {
    if (!other || other->game_object()->name() != "Trailer_connector") return;
    carRB = nullptr;
    isCanConnect = false;
}

}  // namespace qn
