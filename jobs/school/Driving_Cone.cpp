/*
 * Turns the first touch of an object tagged Vehicle into one message to message_taker, calling
 * name_taker with text_message; later touches are dropped by status.
 */
#include "jobs/school/Driving_Cone.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsTypes.hpp"

namespace qn {

void Driving_Cone::bind(Binder<Driving_Cone>& b) {
    b.field("message_taker", &Driving_Cone::message_taker);
    b.field("name_taker", &Driving_Cone::name_taker);
    b.field("text_message", &Driving_Cone::text_message);
    b.field("status", &Driving_Cone::status);
}

void Driving_Cone::OnCollisionEnter(const Collision& collision) {
    const Collider* c = collision.collider.get();
    if (status || !c || !c->game_object()->compare_tag("Vehicle")) return;
    // Set before the taker is looked up, so a cone without one is used up as well and logs its
    // error once.
    status = true;
    if (GameObject* taker = message_taker.get()) taker->send_message(name_taker, Arg(text_message));
    else log_error("Driving_Cone '{}': a vehicle touched it, but it reports to nobody", object_name());
}

}  // namespace qn
