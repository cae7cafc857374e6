/*
 * Start makes every choice in one pass and nothing here revisits it, so a later change of the
 * world hour leaves the lobby as it was drawn. The seats depend on the hour; the pair or the phone
 * guest comes from a separate draw that ignores it. Slots are reached through visitor(), which
 * turns a short list or an empty reference into null, so each guest is optional.
 */
#include "jobs/hotel/Hotel.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"

#include <string>

namespace qn {

void Hotel::bind(Binder<Hotel>& b) {
    b.field("anim_visitors", &Hotel::anim_visitors);
    b.field("visitor_random_points", &Hotel::visitor_random_points);
    b.field("scr_UI_element", &Hotel::scr_UI_element);
}

Animator* Hotel::visitor(size_t i) const { return i < anim_visitors.size() ? anim_visitors[i].get() : nullptr; }

namespace {

void idle(Animator* a, const char* name) {
    if (a) a->game_object()->send_message("Take_message", std::string(name));
}

}  // namespace

void Hotel::Start() {
    if (GameObject* cam = game_object()->app().main_camera_object()) scr_UI_element = cam->get_component<UI_element>();
    if (anim_visitors.size() < 6)
        log_warning("Hotel on '{}': {} visitors of 6; the missing ones stay away", object_name(), anim_visitors.size());
    const float hour = UI_element::time_world_h;
    if (hour > kDayFrom && hour < kDayTo) {
        // Guest 0 is not drawn: it keeps the active state it came with, and the next loop poses it
        // only if that state is on.
        for (size_t i = 1; i <= 2; ++i)
            if (Animator* a = visitor(i)) a->game_object()->set_active(random_int(0, 1) == 1);
        for (size_t i = 0; i <= 2; ++i)
            if (Animator* a = visitor(i); a && a->game_object()->active_self())
                idle(a, random_int(0, 1) == 1 ? "BenchSittingIdle" : "OfficeSittingReadingLeanBackIdle");
    } else {
        for (size_t i = 0; i <= 2; ++i)
            if (Animator* a = visitor(i)) a->game_object()->set_active(false);
    }
    if (random_int(0, 1) == 1) {
        Animator* talker = visitor(3);
        Animator* listener = visitor(4);
        if (talker) talker->game_object()->set_active(true);
        if (listener) listener->game_object()->set_active(true);
        // The talker's parent is moved rather than the talker, so the talker keeps its offset
        // inside the group. With no points listed the pair talks where it already stands.
        if (!visitor_random_points.empty()) {
            const int n = static_cast<int>(visitor_random_points.size());
            const Transform* at = visitor_random_points[static_cast<size_t>(random_index(n))].get();
            const Transform* facing = visitor_random_points[static_cast<size_t>(random_index(n))].get();
            Transform* pair = talker ? talker->transform()->parent() : nullptr;
            if (pair && at) pair->set_position(at->position());
            if (pair && facing) pair->set_rotation(facing->rotation());
        }
        if (talker) talker->Play("Talk_cycle_0");
        idle(listener, "CoffeeIdle");
    } else if (Animator* phone = visitor(5)) {
        phone->game_object()->set_active(true);
        idle(phone, "PhoneIdle");
    }
}

}  // namespace qn
