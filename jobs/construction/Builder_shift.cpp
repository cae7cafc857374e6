/*
 * Carries a shift from hand-over to payment, while the derived script supplies the steps through
 * Steps and carry_watch. SetBuild_Info stores the controller and runs Steps(0); the start message
 * then dresses the player and runs Steps(-1). The script has to call look_up after the hand-over,
 * since the player is reached through the controller. Player, pool and piles may be absent: the
 * helpers test for that and return null or do nothing.
 */
#include "jobs/construction/Builder_shift.hpp"

#include "city/pool/Pool.hpp"
#include "jobs/construction/Build_Home.hpp"
#include "jobs/construction/Build_info.hpp"
#include "jobs/construction/Concrete_Mixer.hpp"
#include "jobs/construction/Generator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/head/Look_at.hpp"

namespace qn {

void Builder_shift::bind(Binder<Builder_shift>& b) {
    b.field("money", &Builder_shift::money);
    b.field("scr_Build_info", &Builder_shift::scr_Build_info);
    b.field("scr_IK_Manager", &Builder_shift::scr_IK_Manager);
    b.field("cur_step", &Builder_shift::cur_step);
    b.field("pool", &Builder_shift::pool);
    b.field("arrows", &Builder_shift::arrows);
    b.field("arrow_one", &Builder_shift::arrow_one);
    b.field("cur_camera", &Builder_shift::cur_camera);
    b.field("camera_manager", &Builder_shift::camera_manager);
    b.field("message_manager", &Builder_shift::message_manager);
    b.op("SetBuild_Info", &Builder_shift::SetBuild_Info);
    b.op("Take_Message", &Builder_shift::Take_Message);
    b.op("Skip_talk", &Builder_shift::Skip_talk);
}

void Builder_shift::Start() { camera_manager.Initialization(&message_manager, this); }

void Builder_shift::Update() {
    camera_manager.Comparison();
    // Without the carrying controller there is nothing to compare a step with, so the script's
    // watch is skipped while the camera shots go on.
    if (scr_IK_Manager) carry_watch();
}

void Builder_shift::SetBuild_Info(Component* info) {
    scr_Build_info = dynamic_cast<Build_info*>(info);
    // The cast gives null for a null argument as well as for a component of another type. Steps(0)
    // is not run then, because the set-up depends on the controller.
    if (!scr_Build_info) {
        log_error("Builder shift '{}': handed no construction controller; the shift cannot run", object_name());
        return;
    }
    Steps(0);
}

void Builder_shift::Take_Message(const std::string& text) {
    if (text != "Start_mission") return;
    dress();
    Steps(-1);
}

void Builder_shift::Skip_talk() {
    camera_manager.Stop_Lerp_Camera(cur_camera);
    message_manager.Hide_Talking();
}

// Both references are overwritten on each call, so a failed lookup leaves null and not an object
// from before. A failure is logged and the shift goes on, without carry tests or without arrows.
void Builder_shift::look_up() {
    Build_info* info = scr_Build_info.get();
    GameObject* p = info ? info->player.get() : nullptr;
    scr_IK_Manager = p ? p->get_component<IK_Manager>() : nullptr;
    if (!scr_IK_Manager)
        log_error("Builder shift '{}': no player's carrying controller; nothing carried is seen", object_name());
    GameObject* cam = game_object()->app().main_camera_object();
    pool = cam ? cam->get_component<Pool>() : nullptr;
    if (!pool) log_error("Builder shift '{}': no object pool on the main camera; no guide arrows", object_name());
}

void Builder_shift::dress() {
    Build_info* info = scr_Build_info.get();
    if (GameObject* p = info ? info->player.get() : nullptr) p->send_message("Work_dress", Arg(6));
}

void Builder_shift::end_shift() {
    // Payment comes before the removal, which takes the whole game object and not just this
    // component.
    if (Build_info* info = scr_Build_info.get()) info->Finish(money);
    destroy(game_object());
}

void Builder_shift::announce(int k) {
    // Remembered so that Skip_talk can stop this very shot.
    cur_camera = k;
    camera_manager.Start_Lerp_Camera(k);
    message_manager.SendMessage_text(false, this, 0, true);
}

void Builder_shift::announce_panel() { message_manager.SendMessage_text(false, this, 0, false); }

Look_at* Builder_shift::new_arrow() {
    Pool* p = pool.get();
    GameObject* o = p ? p->Instantiate_obj("Arrow") : nullptr;
    Look_at* a = o ? o->get_component<Look_at>() : nullptr;
    // An object without a Look_at cannot be aimed, so it is switched off and null is returned;
    // otherwise it could stay in view with no one holding a reference to it.
    if (o && !a) {
        log_error("Builder shift '{}': the pool's arrow has no Look_at", object_name());
        o->set_active(false);
    }
    return a;
}

void Builder_shift::point(Ref<Look_at>& arrow, GameObject* target, float height) {
    // An inactive arrow counts as returned to the pool, which may lend it to another user, so a
    // new one is taken instead of waking the old one. An active arrow is kept and only aimed anew,
    // so repeated calls do not draw more arrows from the pool.
    if (!arrow || !arrow->game_object()->active_self()) arrow = new_arrow();
    Look_at* a = arrow.get();
    if (!a) return;
    a->Pos_target = target;
    a->Height_offset = height;
    a->game_object()->set_active(true);
}

void Builder_shift::arrow_off(Ref<Look_at>& arrow) {
    if (Look_at* a = arrow.get()) a->game_object()->set_active(false);
    arrow = nullptr;
}

bool Builder_shift::point_each(std::vector<Ref<Look_at>>& slots, const std::vector<Ref<GameObject>>& targets,
                               float height) {
    // Slots keep their index from call to call, so target i goes on using the same arrow. With
    // three targets of which the second is off, slots 0 and 2 get arrows, slot 1 is emptied and
    // the result is true; an empty target list gives false.
    slots.resize(targets.size());
    bool any = false;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (on(targets[i])) {
            point(slots[i], targets[i].get(), height);
            any = true;
        } else {
            arrow_off(slots[i]);
        }
    }
    return any;
}

void Builder_shift::arrows_off() {
    // The slots are emptied but stay in the list. arrow_one is not among them and needs its own
    // arrow_off.
    for (Ref<Look_at>& a : arrows) arrow_off(a);
}

bool Builder_shift::carrying() const { return scr_IK_Manager && scr_IK_Manager->is_Pick_Up; }

bool Builder_shift::carrying(Type_pick_Obj kind) const { return carrying() && scr_IK_Manager->type_pick_up == kind; }

// Returns whatever object the controller refers to, whether or not is_Pick_Up is set; pair it with
// carrying() where that matters.
GameObject* Builder_shift::carried() const { return scr_IK_Manager ? scr_IK_Manager->obj.get() : nullptr; }

void Builder_shift::forget_if_gone(Ref<GameObject>& remembered) {
    // Only the object's own switch is tested, so one hidden by an inactive parent is still
    // remembered.
    if (remembered && !remembered->active_self()) remembered = nullptr;
}

bool Builder_shift::on(const Ref<GameObject>& o) { return o && o->active_self(); }

namespace {

// An empty list and an empty first entry both give null. Later entries are not tried, so the order
// of the controller's lists decides which pile a shift uses.
Obj_stock* first(const std::vector<Ref<Obj_stock>>& list) { return list.empty() ? nullptr : list[0].get(); }

}  // namespace

Obj_stock* Builder_shift::first_cement() const {
    return scr_Build_info ? first(scr_Build_info->stocks.cement) : nullptr;
}
Obj_stock* Builder_shift::first_sand() const { return scr_Build_info ? first(scr_Build_info->stocks.sand) : nullptr; }
Obj_stock* Builder_shift::first_stone() const { return scr_Build_info ? first(scr_Build_info->stocks.stone) : nullptr; }
Obj_stock* Builder_shift::first_water() const { return scr_Build_info ? first(scr_Build_info->stocks.water) : nullptr; }
Obj_stock* Builder_shift::first_wood() const { return scr_Build_info ? first(scr_Build_info->stocks.wood) : nullptr; }
Obj_stock* Builder_shift::first_canister() const {
    return scr_Build_info ? first(scr_Build_info->stocks.canisters) : nullptr;
}

GameObject* Builder_shift::first_garbage_container() const {
    Obj_stock* s = scr_Build_info ? first(scr_Build_info->stocks.garbage_container) : nullptr;
    return s ? s->game_object() : nullptr;
}

Concrete_Mixer* Builder_shift::first_mixer() const {
    if (!scr_Build_info || scr_Build_info->concrete_Mixers.empty()) return nullptr;
    return scr_Build_info->concrete_Mixers[0].get();
}

Generator* Builder_shift::first_generator() const {
    if (!scr_Build_info || scr_Build_info->generators.empty()) return nullptr;
    return scr_Build_info->generators[0].get();
}

Build_Home* Builder_shift::building() const { return scr_Build_info ? scr_Build_info->scr_Build_Home.get() : nullptr; }

// Climbs exactly two levels and gives null as soon as one is missing. A counter placed directly
// under its panel would yield the panel's parent, so the nesting of the scene objects matters
// here.
GameObject* Builder_shift::panel_of(Component* c) {
    Transform* t = c ? c->transform()->parent() : nullptr;
    t = t ? t->parent() : nullptr;
    return t ? t->game_object() : nullptr;
}

void Builder_shift::set_active(GameObject* o, bool on) {
    if (o) o->set_active(on);
}

void Builder_shift::set_pickable(Obj_stock* s, bool on) {
    if (s) s->isPickable = on;
}

void Builder_shift::clear_site() {
    if (Build_info* info = scr_Build_info.get()) info->clear_site();
}

}  // namespace qn
