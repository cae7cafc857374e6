/*
 * Decides where the player stands when the city starts and plays a short phone scene. Start
 * collects its references, launches the intro as a routine and then places the player by the
 * shared index id_start. A warp takes an index of its own and leaves id_start alone, so later
 * callers of Take_start_index are not affected by it. Point lists are read through one
 * bounds-checked lookup, and a null from it means that the body stays where it is.
 */
#include "missions/story/zorl_start.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/carrying/IK_Manager.hpp"

namespace qn {

namespace {

void put(GameObject* who, const Transform* where) {
    if (!who || !where) return;
    who->transform()->set_position_and_rotation(where->position(), where->rotation());
    // A moved body must not carry its old speed to the new place.
    if (auto* rb = who->get_component<Rigidbody>()) {
        rb->set_velocity({0, 0, 0});
        rb->set_angular_velocity({0, 0, 0});
    }
}

// Null stands for -1, an index past the end and an unset entry alike: with 4 points, 3 is the last
// index that can give a place.
const Transform* entry(const std::vector<Ref<Transform>>& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].get() : nullptr;
}

}  // namespace

void zorl_start::bind(Binder<zorl_start>& b) {
    b.field("isFirst_start", &zorl_start::isFirst_start);
    b.field("main_Camera", &zorl_start::main_Camera);
    b.field("scr_PlayerCamera", &zorl_start::scr_PlayerCamera);
    b.field("scr_UI_element", &zorl_start::scr_UI_element);
    b.field("anim_player", &zorl_start::anim_player);
    b.field("scr_IK_Manager", &zorl_start::scr_IK_Manager);
    b.field("anim_white_Warp", &zorl_start::anim_white_Warp);
    b.field("camera_cliping_max", &zorl_start::camera_cliping_max);
    b.field("id_start", &zorl_start::id_start);
    b.field("start_points", &zorl_start::start_points);
    b.field("start_points_scooter", &zorl_start::start_points_scooter);
    b.field("start_points_car", &zorl_start::start_points_car);
    b.field("isTest", &zorl_start::isTest);
    b.op("Start_anim", &zorl_start::Start_anim);
    b.op("Warp_palyer", &zorl_start::Warp_palyer);
}

void zorl_start::Start() {
    if (GameObject* cam = game_object()->app().main_camera_object()) main_Camera = cam->transform();
    scr_PlayerCamera = get_component<PlayerCamera>();
    scr_UI_element = get_component<UI_element>();
    // Both the intro and the placing work through anim_player, so it has to be filled before
    // either is called.
    if (scr_PlayerCamera && scr_PlayerCamera->target) {
        GameObject* player = scr_PlayerCamera->target->game_object();
        anim_player = player->get_component<Animator>();
        scr_IK_Manager = player->get_component<IK_Manager>();
    }
    if (start_points.empty()) log_error("zorl_start: no start points; the player keeps its place");
    Start_anim();
    place_player();
}

void zorl_start::Start_anim() { start_routine(phone_intro()); }

// A non-zero b_house wins even over an index already drawn. Otherwise the draw happens only at -1:
// with 5 points and a draw of 3, later calls return 3 too, and a value preset in the scene is
// kept. An empty list leaves -1, which the entry lookup turns into null.
int zorl_start::Take_start_index() {
    if (Prefs::get_int("b_house") != 0) {
        id_start = 0;
    } else if (id_start == -1 && !start_points.empty()) {
        id_start = random_index(static_cast<int>(start_points.size()));
    }
    return id_start;
}

const Transform* zorl_start::start_point_car(int index) const { return entry(start_points_car, index); }

const Transform* zorl_start::start_point_scooter(int index) const { return entry(start_points_scooter, index); }

void zorl_start::place_player() {
    // Returns before the draw, so in a test run the index stays open until another caller asks for
    // it.
    if (isTest) return;
    Take_start_index();
    if (start_points.empty()) return;
    const Transform* point = entry(start_points, id_start);
    if (!point) {
        log_error("zorl_start: start point {} is not set; the player keeps its place", id_start);
        return;
    }
    put(anim_player ? anim_player->game_object() : nullptr, point);
}

void zorl_start::Warp_palyer(int id_warp) {
    if (Animator* a = anim_white_Warp.get()) a->Play("Locate_Disable");
    const Transform* point = entry(start_points, id_warp);
    if (!point) {
        log_error("zorl_start: no start point {} to warp to", id_warp);
        return;
    }
    put(anim_player ? anim_player->game_object() : nullptr, point);
    // The first vehicle goes to the scooter point of the same index. If that point is missing, the
    // vehicle stays behind while the player has already moved.
    if (UI_element* hub = scr_UI_element.get())
        if (!hub->player_vehicles.empty()) put(hub->player_vehicles[0].get(), entry(start_points_scooter, id_warp));
}

Routine zorl_start::phone_intro() {
    if (IK_Manager* ik = scr_IK_Manager.get())
        if (GameObject* phone = ik->phone.get()) phone->set_active(true);
    Transform* cam = main_Camera.get();
    Animator* anim = anim_player.get();
    // The flag is cleared only once the camera has been moved, so a call made while a reference is
    // missing leaves the swing for a later one.
    if (isFirst_start && cam && scr_PlayerCamera && anim_white_Warp && anim) {
        anim_white_Warp->Play("Locate_Disable");
        const Transform* p = anim->transform();
        // For a player at the origin facing (0, 0, 1) the camera lands at (0, 1.6, 1.3) and looks
        // back at the point 1 above the player's origin.
        cam->set_position(p->position() + p->forward() * 1.3f + p->up() * 1.6f);
        cam->look_at(p->position() + Vec3{0, 1, 0});
        // Half a turn from the player's heading makes the camera face the player: a heading of 90
        // gives -90.
        scr_PlayerCamera->Look_camera(p->euler_angles_world().y - 180.0f, 20.0f, 1.8f);
        isFirst_start = false;
    }
    // The phone pose would cut off the eat_competition state, so that one is left running.
    if (anim && !anim->GetCurrentAnimatorStateInfo(0).IsName("eat_competition")) anim->Play("IdlePhoneSms_hands");
    co_await wait_seconds(1.8f);
    if (IK_Manager* ik = scr_IK_Manager.get())
        if (GameObject* phone = ik->phone.get()) phone->set_active(false);
}

}  // namespace qn
