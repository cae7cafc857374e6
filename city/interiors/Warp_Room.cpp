/*
 * Carries the player through a door and keeps both ends of the passage consistent. Touching the
 * trigger remembers the player and starts a delayed Warp, which enters a room when WarpName is set
 * and otherwise leads back out. Entering fills in the inside door's Point2 and player, so the same
 * class can run the way back from there. The door arrived at is left disarmed with _resp set, and
 * OnTriggerExit arms it once the player steps off.
 */
#include "city/interiors/Warp_Room.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"

namespace qn {

namespace {

constexpr float kInteriorHeight = 1000;

bool is_player(Collider* c) {
    GameObject* go = c ? c->game_object() : nullptr;
    return go && go->tag() == "Player";
}

void set_renderer(const Ref<MeshRenderer>& r, bool on) {
    if (MeshRenderer* m = r.get()) m->set_enabled(on);
}

void place(GameObject* who, GameObject* at) {
    if (!who || !at) return;
    who->transform()->set_position(at->transform()->position());
    who->transform()->set_rotation(at->transform()->rotation());
}

GameUI* hud() {
    GameObject* cam = main_camera_object();
    return cam ? cam->get_component<GameUI>() : nullptr;
}

}  // namespace

void Warp_Room::bind(Binder<Warp_Room>& b) {
    b.field("player", &Warp_Room::player);
    b.field("Point1", &Warp_Room::Point1);
    b.field("Point2", &Warp_Room::Point2);
    b.field("intermediate_Warp_Room", &Warp_Room::intermediate_Warp_Room);
    b.field("temp", &Warp_Room::temp);
    b.field("WarpName", &Warp_Room::WarpName);
    b.field("Enter_Cicrle1", &Warp_Room::Enter_Cicrle1);
    b.field("Enter_Cicrle2", &Warp_Room::Enter_Cicrle2);
    b.field("spawn_in_zero_point", &Warp_Room::spawn_in_zero_point);
    b.field("isIgnore_day_light", &Warp_Room::isIgnore_day_light);
    b.field("isWarp", &Warp_Room::isWarp);
    b.field("_resp", &Warp_Room::_resp);
    b.op("Warp", &Warp_Room::Warp);
    b.op("Warp_in_time", &Warp_Room::Warp_in_time);
    b.op("Enable_warp", &Warp_Room::Enable_warp);
    b.op("MeshWarp2_Disabled", &Warp_Room::MeshWarp2_Disabled);
    b.op("Special_For_ZORL3", &Warp_Room::Special_For_ZORL3);
}

UI_element* Warp_Room::hub() {
    if (!scr_UI_element) {
        GameObject* cam = main_camera_object();
        scr_UI_element = cam ? cam->get_component<UI_element>() : nullptr;
    }
    return scr_UI_element.get();
}

void Warp_Room::show_own_circle(bool on) {
    if (!Enter_Cicrle1) {
        Transform* t = transform();
        if (t->child_count() > 0) Enter_Cicrle1 = t->get_child(0)->game_object()->get_component<MeshRenderer>();
    }
    set_renderer(Enter_Cicrle1, on);
}

void Warp_Room::OnEnable() {
    if (isWarp && !WarpName.empty()) show_own_circle(true);
}

void Warp_Room::Start() {
    // Replaces whatever was bound: warp_in hands Point1 to the inside door as the place to come
    // back to.
    Point1 = game_object();
    if (UI_element* h = hub()) a = h->anim_image_warp;
    Transform* t = transform();
    if (t->child_count() > 0) Enter_Cicrle1 = t->get_child(0)->game_object()->get_component<MeshRenderer>();
}

void Warp_Room::OnTriggerEnter(Collider* other) {
    if (!is_player(other) || !isWarp) return;
    player = other->game_object();
    // The fade starts now and the move follows 0.3 s later. Warp checks isWarp again after the
    // wait, so a door disarmed meanwhile moves nobody.
    start_routine("Warp_in_time", Arg(0.3f));
    if (Animator* fade = a.get()) fade->Play("Locate");
}

void Warp_Room::OnTriggerExit(Collider* other) {
    if (!is_player(other) || !_resp) return;
    isWarp = true;
    _resp = false;
    show_own_circle(true);
}

Routine Warp_Room::Warp_in_time(float timer) {
    co_await wait_seconds(timer);
    Warp();
}

void Warp_Room::Enable_warp(bool isEnable) {
    isWarp = isEnable;
    // Disabling is not permanent: with _resp set, the door arms again the next time the player
    // leaves the trigger.
    _resp = !isEnable;
    show_own_circle(isEnable);
}

void Warp_Room::MeshWarp2_Disabled() {
    if (!Enter_Cicrle2) {
        GameObject* p2 = Point2.get();
        Transform* c = p2 ? p2->transform()->find("Enter_Circle") : nullptr;
        if (c) Enter_Cicrle2 = c->game_object()->get_component<MeshRenderer>();
    }
    set_renderer(Enter_Cicrle2, false);
}

void Warp_Room::Special_For_ZORL3() {
    if (isIgnore_day_light) return;
    UI_element* h = hub();
    // An empty name means the player is going out, hence true; a named door leads inside and
    // passes false.
    if (isWarp && h) h->Enable_change_light(WarpName.empty());
}

// The warp's daylight switch ran first; a player left outside by a failed entry gets the clock's light back.
void Warp_Room::keep_street_light() {
    if (isIgnore_day_light) return;
    if (UI_element* h = hub()) h->Enable_change_light(true);
}

void Warp_Room::Warp() {
    // The light changes before the move is known to succeed, which is why the failing branches of
    // warp_in call keep_street_light.
    Special_For_ZORL3();
    if (!isWarp) return;
    if (WarpName.empty())
        warp_out();
    else
        warp_in();
    if (GameObject* cam = main_camera_object()) cam->send_message("Look_camera_forward", {}, SendMode::Optional);
}

void Warp_Room::warp_out() {
    GameObject* out = Point2.get();
    if (!out) {
        log_error("Warp_Room '{}': an inside door with nowhere to lead; the player stays", object_name());
        return;
    }
    place(player.get(), out);
    MeshWarp2_Disabled();
    Warp2 = out->get_component<Warp_Room>();
    if (Warp_Room* w2 = Warp2.get()) {
        // The player now stands at the far door, so an active one must wait for the exit or it
        // would warp again at once. An inactive one is armed straight away with its circle hidden;
        // OnEnable shows the circle of a named door.
        if (out->active_in_hierarchy()) {
            w2->isWarp = false;
            w2->_resp = true;
        } else {
            w2->isWarp = true;
            w2->_resp = false;
            set_renderer(w2->Enter_Cicrle1, false);
        }
    }
    if (GameUI* g = hud()) g->SetEnterToRoom(false);
    if (Warp_Room* w2 = Warp2.get()) {
        // Comes after the player has been moved out, since the far door's temp is the room it
        // created, with this inside door in it.
        if (GameObject* room = w2->temp.get()) destroy(room);
        Resources::unload_unused_assets();
    }
}

void Warp_Room::warp_in() {
    Template* t = Resources::load_template("Prefabs/Rooms/" + WarpName);
    if (!t) {
        log_error("Warp_Room '{}': no interior 'Prefabs/Rooms/{}'; the player stays outside", object_name(), WarpName);
        keep_street_light();
        return;
    }
    // A door at (20, 3, -5) puts its room at (20, 1003, -5), or at the origin with
    // spawn_in_zero_point.
    const Vec3 at = spawn_in_zero_point ? Vec3(0) : transform()->position() + Vec3(0, kInteriorHeight, 0);
    GameObject* room = instantiate(t, at, Quat(1, 0, 0, 0));
    if (!room) {
        keep_street_light();  // the loader has said why
        return;
    }
    temp = room;
    if (UI_element* h = hub()) {
        // The previous room goes only once the new one exists. Registering the new one before the
        // WarpPoint check means a room that fails there is still cleared by the next entry.
        if (GameObject* old = h->temp_room.get(); old && old != room) destroy(old);
        h->temp_room = room;
    }
    Transform* wp = room->transform()->find("WarpPoint");
    Warp_Room* inside = wp ? wp->game_object()->get_component<Warp_Room>() : nullptr;
    if (!wp || !inside) {
        log_error("Warp_Room '{}': the interior '{}' has no WarpPoint with a door; the player stays outside",
                  object_name(), WarpName);
        keep_street_light();
        return;
    }
    Point2 = wp->game_object();
    // The cached circle may belong to the previous room's Point2; without the reset
    // MeshWarp2_Disabled would not look for the new one.
    Enter_Cicrle2.reset();
    MeshWarp2_Disabled();
    Warp2 = inside;
    // Set before the player is placed: an armed inside door would answer the arrival by warping
    // back out.
    inside->isWarp = false;
    inside->_resp = true;
    inside->Point2 = intermediate_Warp_Room ? intermediate_Warp_Room : Point1;
    inside->player = player;
    place(player.get(), wp->game_object());
    if (GameUI* g = hud()) g->SetEnterToRoom(true);
}

}  // namespace qn
