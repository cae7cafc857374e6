/*
 * Carries the player between a street and the inside of a house through two doors that run the
 * same code. A trigger contact starts a short delay, after which Warp chooses the direction by
 * whether the door has a WarpName. On the way in, the interior is created or reused, its inside
 * door is looked up, and that door receives the player and the place to return to; on the way out,
 * that stored place is used and links the inside door back to the street door. Each pass leaves
 * the far door unable to fire, and that door's own Update arms it again.
 */
#include "stealing/run/Warp_Room_stealing.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "stealing/run/Mission_stealing.hpp"

namespace qn {

namespace {

constexpr float kInteriorHeight = 1000;
constexpr float kRearmDistance = 2;

void set_renderer(const Ref<Renderer>& r, bool on) {
    if (Renderer* m = r.get()) m->set_enabled(on);
}

// With either side missing nothing moves, so callers can pass an empty reference without a check
// of their own.
void place(GameObject* who, Transform* at) {
    if (!who || !at) return;
    who->transform()->set_position(at->position());
    who->transform()->set_rotation(at->rotation());
}

}  // namespace

void Warp_Room_stealing::bind(Binder<Warp_Room_stealing>& b) {
    b.field("player", &Warp_Room_stealing::player);
    b.field("Point1", &Warp_Room_stealing::Point1);
    b.field("Point2", &Warp_Room_stealing::Point2);
    b.field("intermediate_Warp_Room", &Warp_Room_stealing::intermediate_Warp_Room);
    b.field("Warp2", &Warp_Room_stealing::Warp2);
    b.field("temp", &Warp_Room_stealing::temp);
    b.field("WarpName", &Warp_Room_stealing::WarpName);
    b.field("a", &Warp_Room_stealing::a);
    b.field("Enter_Cicrle1", &Warp_Room_stealing::Enter_Cicrle1);
    b.field("Enter_Cicrle2", &Warp_Room_stealing::Enter_Cicrle2);
    b.field("isWarp", &Warp_Room_stealing::isWarp);
    b.field("_resp", &Warp_Room_stealing::_resp);
    b.field("id_warp", &Warp_Room_stealing::id_warp);
    b.field("cop_points", &Warp_Room_stealing::cop_points);
    b.op("Warp", &Warp_Room_stealing::Warp);
    b.op("Warp_in_time", &Warp_Room_stealing::Warp_in_time);
    b.op("MeshWarp2_Disabled", &Warp_Room_stealing::MeshWarp2_Disabled);
    b.op("Destroy_room", &Warp_Room_stealing::Destroy_room);
}

void Warp_Room_stealing::Start() {
    // Replaces whatever the data held, so the distance in Update is measured from this very door,
    // and warp_in can use it as the place to come out at.
    Point1 = transform();
    if (GameObject* cam = main_camera_object())
        if (UI_element* hub = cam->get_component<UI_element>()) a = hub->anim_image_warp;
    if (transform()->child_count() > 0)
        Enter_Cicrle1 = transform()->get_child(0)->game_object()->get_component<Renderer>();
}

// Works only while _resp is set. That flag and the player both come from the pass made through the
// other door, so a door that has not been arrived at stays as it is.
void Warp_Room_stealing::Update() {
    if (!_resp) return;
    GameObject* who = player.get();
    const Transform* p1 = Point1.get();
    if (!who || !p1) return;
    // A player at 1.9 units leaves the door disarmed; at exactly 2 the test fails and the door is
    // armed.
    if (distance(who->transform()->position(), p1->position()) < kRearmDistance) return;
    isWarp = true;
    _resp = false;
    set_renderer(Enter_Cicrle1, true);
}

// Only an armed door reacts, so a player set down inside the trigger of a disarmed one is left
// alone.
void Warp_Room_stealing::OnTriggerEnter(Collider* other) {
    if (!isWarp || !other || other->game_object()->tag() != "Player") return;
    player = other->game_object();
    start_routine("Warp_in_time", Arg(0.3f));
    if (Animator* fade = a.get()) fade->Play("Locate");
}

Routine Warp_Room_stealing::Warp_in_time(float timer) {
    co_await wait_seconds(timer);
    Warp();
}

// Needs Point2, so both passes call it after that is known. The circle is looked up once under the
// far point and kept; if there is none, nothing is hidden.
void Warp_Room_stealing::MeshWarp2_Disabled() {
    if (!Enter_Cicrle2) {
        Transform* p2 = Point2.get();
        Transform* c = p2 ? p2->find("Enter_Circle") : nullptr;
        if (c) Enter_Cicrle2 = c->game_object()->get_component<Renderer>();
    }
    set_renderer(Enter_Cicrle2, false);
}

// The interior is held by the door that created it, so this reaches it through Warp2: called on
// the inside door, it destroys the house that the street door keeps in temp.
void Warp_Room_stealing::Destroy_room() {
    Warp_Room_stealing* other = Warp2.get();
    if (GameObject* room = other ? other->temp.get() : nullptr) destroy(room);
    Resources::unload_unused_assets();
}

void Warp_Room_stealing::Warp() {
    // Tested again after the delay, since the door may have been disarmed in the meantime, and
    // because Warp can also be called by name without the trigger.
    if (!isWarp) return;
    const bool street = !WarpName.empty();
    if (street) warp_in();
    else warp_out();
}

// Needs the Point2 that warp_in wrote into the inside door, and returns before changing anything
// when it is empty.
void Warp_Room_stealing::warp_out() {
    Transform* out = Point2.get();
    if (!out) {
        log_error("Warp_Room_stealing '{}': an inside door with nowhere to lead; the player stays", object_name());
        return;
    }
    place(player.get(), out);
    MeshWarp2_Disabled();
    // The way out may be a plain return point rather than the street door: then there is no door to disarm.
    Warp2 = out->game_object()->get_component<Warp_Room_stealing>();
    if (Warp_Room_stealing* w2 = Warp2.get()) {
        w2->isWarp = false;
        w2->_resp = true;
        // Without the player the far door's Update would return early and the door would never arm
        // again.
        w2->player = player;
    }
    if (GameObject* cam = main_camera_object()) {
        if (GameUI* ui = cam->get_component<GameUI>()) ui->SetEnterToRoom(false);
        cam->send_message("Look_camera_forward");
    }
}

void Warp_Room_stealing::warp_in() {
    Mission_stealing::id_cops = id_warp;
    // A later entry finds temp still set and skips the loading, which is how the house keeps its
    // state between visits.
    if (!temp) {
        Template* t = Resources::load_template("Prefabs/Rooms_Stealing/" + WarpName);
        if (!t) {
            log_error("Warp_Room_stealing '{}': no house 'Prefabs/Rooms_Stealing/{}'; the player stays outside",
                      object_name(), WarpName);
            return;
        }
        // The position follows the door but the rotation is fixed: a door at height 5 gets its
        // house at height 1005, whichever way the door faces.
        temp = instantiate(t, transform()->position() + Vec3(0, kInteriorHeight, 0), Quat(1, 0, 0, 0));
        if (!temp) return;  // the loader has said why
    }
    if (!Point2) {
        Transform* wp = temp->transform()->find("WarpPoint");
        if (!wp) {
            log_error("Warp_Room_stealing '{}': the house '{}' has no WarpPoint; the player stays outside",
                      object_name(), WarpName);
            return;
        }
        Point2 = wp;
    }
    MeshWarp2_Disabled();
    if (!Warp2) Warp2 = Point2->game_object()->get_component<Warp_Room_stealing>();
    if (Warp_Room_stealing* w2 = Warp2.get()) {
        w2->isWarp = false;
        w2->_resp = true;
        // The way out leads to the intermediate point when one is set, otherwise straight back to
        // this door. It is written at each entry, before the player can use the inside door.
        w2->Point2 = intermediate_Warp_Room ? intermediate_Warp_Room : Point1;
        w2->player = player;
    } else {
        log_error("Warp_Room_stealing '{}': the house '{}' has no inside door; the way out is missing", object_name(),
                  WarpName);
    }
    // Comes after the inside door has been disarmed; set down beside an armed door, the player
    // could trigger the way back at once.
    place(player.get(), Point2.get());
    if (GameObject* cam = main_camera_object()) {
        if (GameUI* ui = cam->get_component<GameUI>()) ui->SetEnterToRoom(true);
        cam->send_message("Look_camera_forward");
    }
}

}  // namespace qn
