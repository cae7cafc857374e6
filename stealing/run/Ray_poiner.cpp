/*
 * Turns a repeated box test into enter and exit messages. Update calls Detecter_Enter on a timer,
 * which leaves a hit in the first slot of `colliders`; Detecter_Exit compares that slot with
 * col_old, the collider remembered from the last entry, and calls Send_Messages when the state
 * changes.
 */
#include "stealing/run/Ray_poiner.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/render/Renderer.hpp"

#include <span>

namespace qn {

void Ray_poiner::bind(Binder<Ray_poiner>& b) {
    b.field("mask", &Ray_poiner::mask);
    b.field("meshRenderer", &Ray_poiner::meshRenderer);
    b.field("colliders", &Ray_poiner::colliders);
    b.field("refresh_time", &Ray_poiner::refresh_time);
    b.field("timer", &Ray_poiner::timer);
    b.field("object_taker", &Ray_poiner::object_taker);
    b.field("name_taker", &Ray_poiner::name_taker);
    b.field("mode", &Ray_poiner::mode);
    b.field("text_message", &Ray_poiner::text_message);
    b.field("int_message", &Ray_poiner::int_message);
    b.field("float_message", &Ray_poiner::float_message);
    b.field("transform_message", &Ray_poiner::transform_message);
    b.field("isDetect_Exit", &Ray_poiner::isDetect_Exit);
    b.field("col_old", &Ray_poiner::col_old);
    b.field("halfDimention", &Ray_poiner::halfDimention);
    b.op("Detecter_Enter", &Ray_poiner::Detecter_Enter);
    b.op("Detecter_Exit", &Ray_poiner::Detecter_Exit);
    b.op("Send_Messages", &Ray_poiner::Send_Messages);
}

// The size is read once, so later scaling has no effect. A local scale of (2, 4, 2) gives half
// sizes of (1, 2, 1).
void Ray_poiner::Start() {
    halfDimention = transform()->local_scale() * 0.5f;
    // The buffer needs one slot for the test to report anything.
    if (colliders.empty()) colliders.resize(1);
}

void Ray_poiner::Update() {
    if (Time::time() <= timer) return;
    Detecter_Enter();
    timer = Time::time() + refresh_time;
}

void Ray_poiner::Detecter_Enter() {
    if (colliders.empty()) colliders.resize(1);
    Physics::OverlapBoxNonAlloc(transform()->position(), halfDimention, std::span<Ref<Collider>>(colliders),
                                transform()->rotation(), mask);
    Detecter_Exit();
    // Emptied after use; otherwise a test that finds nothing could leave the old hit there and the
    // box would still seem occupied.
    colliders[0].reset();
}

// Only the change between empty and occupied counts. If one collider replaces another between two
// tests, no message goes out and col_old keeps the first. It is set before the enter message and
// cleared after the exit one because Send_Messages reads it.
void Ray_poiner::Detecter_Exit() {
    const bool inside_now = !colliders.empty() && colliders[0];
    if (col_old) {
        if (inside_now) return;
        if (isDetect_Exit) Send_Messages(0);
        col_old.reset();
        if (Renderer* r = meshRenderer.get()) r->set_enabled(true);
    } else if (inside_now) {
        col_old = colliders[0];
        Send_Messages(1);
        if (Renderer* r = meshRenderer.get()) r->set_enabled(false);
    }
}

// Without a set receiver, the first collider becomes object_taker and stays so for later messages.
// In float mode the exit sends the negated value, 3 and then -3, so one number tells both events
// apart.
void Ray_poiner::Send_Messages(int id_trigger) {
    if (!object_taker)
        if (Collider* c = col_old.get()) object_taker = c->game_object();
    GameObject* taker = object_taker.get();
    if (!taker || name_taker.empty()) return;
    const bool entering = id_trigger == 1;
    Arg arg;
    switch (mode) {
        case m_string: arg = Arg(text_message); break;
        case m_int: arg = Arg(int_message); break;
        case m_float: arg = Arg(entering ? float_message : -float_message); break;
        case m_object: {
            Collider* c = col_old.get();
            arg = entering ? Arg(c ? c->game_object() : nullptr) : Arg(game_object());
            break;
        }
        case m_transform: arg = entering ? Arg(transform_message.get()) : Arg(taker->transform()); break;
        default: return;
    }
    taker->send_message(name_taker, arg);
}

}  // namespace qn
