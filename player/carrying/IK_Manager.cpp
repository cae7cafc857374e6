/*
 * Runs carrying as a small state machine driven from Update: first a held object that has vanished
 * is let go, then the E key is handled, then the reach box is cast. The cast's result is kept in
 * is_can_pick_up, temp_obj, stock and isPlant, so a key press acts on what the previous frame
 * found. Taking goes through Button_UP and ends in hold; putting down goes through Button_Down,
 * which may pass the object on to a stock or a placement marker. OnAnimatorIK then pulls hands and
 * feet to whichever goals are set.
 */
#include "player/carrying/IK_Manager.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/ui/Image.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/carrying/Pick_up_object.hpp"
#include "player/carrying/Plant_place.hpp"
#include "player/carrying/PoolLink.hpp"
#include "player/carrying/Pull_up_object.hpp"
#include "player/entry/DriveVehicle.hpp"

namespace qn {

namespace {

// Searches one level only, so a goal nested deeper is not found. The null it then returns leaves
// that hand to the animation, because OnAnimatorIK skips an empty goal.
Transform* direct_child(Transform* t, std::string_view name) {
    for (Transform* c : t->children())
        if (c->game_object()->name() == name) return c;
    return nullptr;
}

bool is_placeable(Type_pick_Obj k) {
    return k == Type_pick_Obj::Canister || k == Type_pick_Obj::Generator || k == Type_pick_Obj::Wood;
}

// A held object is kinematic with its collider off, so gravity and contacts do not fight the hand.
// Passing false does not bring back an earlier state: the body becomes dynamic and the collider
// enabled, whatever they were before.
void set_physics(GameObject* o, bool held) {
    if (Rigidbody* rb = o->get_component<Rigidbody>()) rb->set_is_kinematic(held);
    if (Collider* c = o->get_component<Collider>()) c->set_enabled(!held);
}

}  // namespace

void IK_Manager::bind(Binder<IK_Manager>& b) {
    b.field("useIK", &IK_Manager::useIK);
    b.field("IKWeight_LH_current", &IK_Manager::IKWeight_LH_current);
    b.field("IKWeight_LH_target", &IK_Manager::IKWeight_LH_target);
    b.field("anim", &IK_Manager::anim);
    b.field("current_is_aiming", &IK_Manager::current_is_aiming);
    b.field("current_is_reloading", &IK_Manager::current_is_reloading);
    b.field("mission", &IK_Manager::mission);
    b.field("is_Pick_Up", &IK_Manager::is_Pick_Up);
    b.field("isEnable_hand", &IK_Manager::isEnable_hand);
    b.field("isEnable_foot", &IK_Manager::isEnable_foot);
    b.field("is_can_pick_up", &IK_Manager::is_can_pick_up);
    b.field("is_collision_pick_up", &IK_Manager::is_collision_pick_up);
    b.field("Steal_obj", &IK_Manager::Steal_obj);
    b.field("Button_Pick", &IK_Manager::Button_Pick);
    b.field("IK_Goal_Stealing_LH", &IK_Manager::IK_Goal_Stealing_LH);
    b.field("IK_Goal_Stealing_RH", &IK_Manager::IK_Goal_Stealing_RH);
    b.field("IK_Goal_LF", &IK_Manager::IK_Goal_LF);
    b.field("IK_Goal_RF", &IK_Manager::IK_Goal_RF);
    b.field("layer_mask_pick_up", &IK_Manager::layer_mask_pick_up);
    b.field("pick_Up_Point", &IK_Manager::pick_Up_Point);
    b.field("obj", &IK_Manager::obj);
    b.field("type_pick_up", &IK_Manager::type_pick_up);
    b.field("anim_button_pick", &IK_Manager::anim_button_pick);
    b.field("Sprite_Up", &IK_Manager::Sprite_Up);
    b.field("Sprite_Down", &IK_Manager::Sprite_Down);
    b.field("stock", &IK_Manager::stock);
    b.field("isPlant", &IK_Manager::isPlant);
    b.shared("isTalking_phone", &isTalking_phone);
    b.field("talk_phone_point", &IK_Manager::talk_phone_point);
    b.field("phone", &IK_Manager::phone);
    b.field("scr_DriveVehicle", &IK_Manager::scr_DriveVehicle);
    b.field("isArmFlex", &IK_Manager::isArmFlex);
    b.field("name_anim_arm_flex", &IK_Manager::name_anim_arm_flex);
    b.field("bagPoint", &IK_Manager::bagPoint);
    b.field("temp_obj", &IK_Manager::temp_obj);
    b.field("bagObject", &IK_Manager::bagObject);
    b.op("Active_Mission", &IK_Manager::Active_Mission);
    b.op("Up_Down", &IK_Manager::Up_Down);
    b.op("Button_UP", &IK_Manager::Button_UP);
    b.op("Button_Down", &IK_Manager::Button_Down);
    b.op("Enable_Button", &IK_Manager::Enable_Button);
    b.op("Arm_Flex", &IK_Manager::Arm_Flex);
    b.op("SetUseIK", &IK_Manager::SetUseIK);
    b.op("BagSet", &IK_Manager::BagSet);
    b.op("BagGet", &IK_Manager::BagGet);
    b.op("BagClean", &IK_Manager::BagClean);
    // The flag is static and outlives each component, so destroying the player does not clear it;
    // this reset does.
    b.static_reset([] { isTalking_phone = false; });
}

Obj_stock* IK_Manager::stock_in_reach() const { return stock.get(); }

void IK_Manager::Start() {
    scr_DriveVehicle = get_component<DriveVehicle>();
    if (Animator* a = anim_button_pick.get()) Button_Pick = a->get_component<Image>();
    anim = get_component<Animator>();
    if (GameObject* cam = main_camera_object()) pool = cam->get_component<PoolLink>();
    // The hands start empty. hold turns this collider on for an object in the hand, and
    // Button_Down and free_lost_object turn it off again.
    set_holder_collider(false);
}

void IK_Manager::Update() {
    // Runs before input and reach, and outside carrying mode too. While is_Pick_Up is true on_hit
    // offers nothing to take, so a vanished object would otherwise keep the hands blocked.
    free_lost_object();
    if (mission) {
        if (Input::get_key_down(KeyCode::E)) Up_Down();
        reach();
    }
    Animator* a = anim.get();
    // A queued flex waits over as many frames as it takes for hands and feet to be free and layer
    // 0 to be in "Grounded". The flag is cleared only when the state is played, so one request
    // plays once.
    if (isArmFlex && !isEnable_hand && !isEnable_foot && !is_Pick_Up && a &&
        a->GetCurrentAnimatorStateInfo(0).IsName("Grounded")) {
        a->Play(name_anim_arm_flex);
        isArmFlex = false;
    }
}

// Sweeps a thin upright box 0.8 forward. Its centre is 1.3 above the player's origin and its half
// height 1.4, so for an upright player it spans heights from -0.1 to 2.7 and meets things on the
// floor as well as above the head.
void IK_Manager::reach() {
    Transform* t = transform();
    const Vec3 centre = t->position() + Vec3{0, kReachHeight, 0};
    RaycastHit hit;
    if (Physics::BoxCast(centre, halfExterns_rayBox, t->forward(), hit, t->rotation(), kReachDistance,
                         layer_mask_pick_up)) {
        // Kept beyond this frame's cast because Button_Down reads the collider from it to find the
        // placement marker.
        _hit = hit;
        if (Collider* c = hit.collider.get()) on_hit(c->game_object());
    } else {
        on_no_hit();
    }
}

// With full hands a hit can only become a destination (stock or isPlant); with empty hands it can
// only become something to take (temp_obj or stock).
void IK_Manager::on_hit(GameObject* hit) {
    // Every hit of the 0.8 cast lies under 1 away.
    if (is_Pick_Up) {
        if (hit->compare_tag("Stock")) {
            stock = hit->get_component<Obj_stock>();
            set_button("isPick", true);
        } else {
            stock = nullptr;
            set_button("isPick", false);
        }
        // Has to follow the stock test: a placement marker is no stock, so the button was just
        // switched off above and is switched on again here. A stock hit keeps the button as set
        // above.
        if (is_placeable(type_pick_up)) {
            if (hit->compare_tag("Plant_Place")) {
                set_button("isPick", true);
                isPlant = true;
            } else if (!hit->compare_tag("Stock")) {
                set_button("isPick", false);
                isPlant = false;
            }
        }
        return;
    }
    // An offer is not replaced by later hits. Sliding the box from one takeable object straight
    // onto its neighbour keeps the first in temp_obj, until a cast meets nothing or the object is
    // taken.
    if (is_collision_pick_up || is_can_pick_up) return;
    if (hit->compare_tag("Pick_up")) {
        is_can_pick_up = true;
        temp_obj = hit;
        Enable_Button(true);
    }
    if (hit->compare_tag("Stock")) {
        is_can_pick_up = true;
        stock = hit->get_component<Obj_stock>();
        const Obj_stock* s = stock.get();
        // The stock is remembered even when it has nothing to give; only the button depends on
        // this test. Button_UP checks the count and isPickable again, and take_from_stock refuses
        // the mixer.
        if (s && s->Count > 0 && s->isPickable && s->type != Type_pick_Obj::ConcreteMixer) Enable_Button(true);
    }
}

void IK_Manager::on_no_hit() {
    _hit = RaycastHit{};
    isPlant = false;
    if (is_Pick_Up) {
        stock = nullptr;
        if (button_ready()) set_button("isPick", false);
        if (Image* img = Button_Pick.get()) img->sprite = Sprite_Down;
        return;
    }
    // Button_Down leaves obj pointing at the object it last released, so losing the offer clears
    // that reference as well.
    if (is_can_pick_up) {
        Enable_Button(false);
        is_can_pick_up = false;
        temp_obj = nullptr;
        obj = nullptr;
    }
    if (stock) {
        stock = nullptr;
        Enable_Button(false);
        is_can_pick_up = false;
    }
}

void IK_Manager::Active_Mission(bool on) {
    // Button_Pick is looked up in Start from the animator's own object, so before that the
    // animator leads to the same button.
    GameObject* button = Button_Pick        ? Button_Pick->game_object()
                         : anim_button_pick ? anim_button_pick->game_object()
                                            : nullptr;
    if (on) {
        mission = true;
        if (button) button->set_active(true);
        // The button is activated first because its animator is driven only when active in the
        // hierarchy. If a parent is still off, the jump to "Hide" is skipped.
        if (Animator* a = anim_button_pick.get(); a && a->game_object()->active_in_hierarchy()) {
            a->SetBool("isHide", true);
            a->Play("Hide");
        }
        return;
    }
    mission = false;
    // Put down while the button is still active, since Button_Down also sets parameters on its
    // animator. With mission off, Update no longer handles the key, so an object still held could
    // not be released with E.
    if (is_Pick_Up) Button_Down();
    if (button) button->set_active(false);
}

void IK_Manager::Up_Down() {
    if (is_can_pick_up) {
        Button_UP();
    } else if (is_Pick_Up) {
        Button_Down();
    }
}

void IK_Manager::Button_UP() {
    // A stock goes before a loose object: take_from_stock overwrites temp_obj, with null when
    // nothing was given, and the check below then leaves the hands empty.
    if (Obj_stock* s = stock.get(); s && s->Count > 0 && s->isPickable) take_from_stock();
    GameObject* o = temp_obj.get();
    if (!o) return;
    hold(o);
    set_vehicle_entry(false);
}

void IK_Manager::take_from_stock() {
    Obj_stock* s = stock.get();
    Type_pick_Obj kind = s->type;
    // The kind is settled before Remove_Obj changes the stock. With Count at 1, asking after the
    // removal would find Count 0 and get the mixed kind back instead of a real one.
    if (kind == Type_pick_Obj::Cement_Sand_Stone_Canister_Wood) kind = s->type_pick_up_collection();
    GameObject* got = nullptr;
    // A mixer takes deliveries only, and a mixed stock with nothing to give answers with its own kind.
    if (kind != Type_pick_Obj::Cement_Sand_Stone_Canister_Wood && kind != Type_pick_Obj::ConcreteMixer) {
        if (PoolLink* p = pool.get()) {
            got = p->Instantiate_obj(std::string(type_pick_obj_name(kind)));
        } else {
            log_error("IK_Manager: no object pool on the main camera to take a {} from", type_pick_obj_name(kind));
        }
    }
    temp_obj = got;
    if (!got) return;
    // The stock is charged only once the pool has delivered, so a missing pool or an empty answer
    // costs it nothing.
    s->Remove_Obj();
    got->set_active(true);
}

// Handles two ways of holding. A carried object is frozen, parented to the hand holder and snapped
// onto it; one with a Pull_up_object stays in its place in the hierarchy with its physics
// untouched. Both then set the same flags and get the same message.
void IK_Manager::hold(GameObject* o) {
    obj = o;
    if (!o->get_component<Pull_up_object>()) {
        set_physics(o, true);
        if (CapsuleCollider* holder = pick_Up_Point.get()) {
            Transform* h = holder->transform();
            o->transform()->set_parent(h);
            o->transform()->set_position_and_rotation(h->position(), h->rotation());
        } else {
            log_error("IK_Manager: no hand holder; '{}' is held where it lies", o->name());
        }
        set_holder_collider(true);
    }
    is_Pick_Up = true;
    is_can_pick_up = false;
    is_collision_pick_up = false;
    o->send_message("transform_object", Arg("0"));
    set_button("isPick", false);
    set_button("isHide", false);
    if (Image* img = Button_Pick.get()) img->sprite = Sprite_Down;
    // The kind is copied because on_hit and Button_Down later decide by type_pick_up. Hand goals
    // are replaced only for a carried object; for a dragged one the goals already set stay in
    // force.
    if (const Pick_up_object* p = o->get_component<Pick_up_object>()) {
        type_pick_up = p->type;
        IK_Goal_Stealing_LH = direct_child(o->transform(), "IK_GOAL_LH");
        IK_Goal_Stealing_RH = direct_child(o->transform(), "IK_GOAL_RH");
    } else if (const Pull_up_object* p = o->get_component<Pull_up_object>()) {
        type_pick_up = p->type;
    }
}

void IK_Manager::Button_Down() {
    GameObject* o = obj.get();
    // Only a held object is put down: the last one stays referenced after it went into a stock, and
    // callers that force a put-down must not take it out again.
    if (is_Pick_Up && o) {
        const bool dragged = o->get_component<Pull_up_object>() != nullptr;
        o->transform()->set_parent(transform()->parent());
        // Must come before physics is given back: the body is still kinematic here, so it can be
        // moved out of a wall without being pushed.
        if (!dragged) keep_out_of_walls(o);
        set_physics(o, false);
        is_Pick_Up = false;
        const Type_pick_Obj k = type_pick_up;
        // The order decides the argument: a Generator gets "2" even when dragged, dragged Wood
        // falls through to "1", and carried Wood gets no message.
        if (k == Type_pick_Obj::Water || k == Type_pick_Obj::Concrete || k == Type_pick_Obj::Garbage) {
            o->send_message("transform_object", Arg("1"));
        } else if (k == Type_pick_Obj::Generator) {
            o->send_message("transform_object", Arg("2"));
        } else if (dragged) {
            // A dragged object of any kind lets go of the player.
            o->send_message("transform_object", Arg("1"));
        }
        // put_into_stock reads the Pick_up_object without a null check, so it is tested here. An
        // object whose kind the stock refuses stays released in the world.
        if (stock && o->get_component<Pick_up_object>()) {
            put_into_stock(o);
            Enable_Button(false);
            stock = nullptr;
        }
        if (isPlant) {
            Collider* c = _hit.collider.get();
            // The marker is confirmed by its component, not by its tag, and receives the object
            // that was just released.
            if (c && c->get_component<Plant_place>()) c->game_object()->send_message("Plant", Arg(o));
            Enable_Button(false);
            isPlant = false;
        }
        temp_obj = nullptr;
        if (Image* img = Button_Pick.get()) img->sprite = Sprite_Up;
        isPlant = false;
        set_vehicle_entry(true);
        Enable_Button(false);
    }
    // Runs even when nothing was held, so a forced put-down still leaves the holder's collider
    // off.
    set_holder_collider(false);
}

void IK_Manager::put_into_stock(GameObject* o) {
    Obj_stock* s = stock.get();
    const Type_pick_Obj k = o->get_component<Pick_up_object>()->type;
    if (s->type == Type_pick_Obj::ConcreteMixer) {
        // Compares enum values, so the order of Type_pick_Obj decides what a mixer accepts: a kind
        // listed before Concrete goes in, Concrete and later ones do not. Reordering the enum
        // would change this.
        if (static_cast<int>(k) < static_cast<int>(Type_pick_Obj::Concrete)) s->Add_Obj(o);
        return;
    }
    if (k == s->type) {
        s->Add_Obj(o);
    } else if (k == Type_pick_Obj::Canister && s->type == Type_pick_Obj::Generator) {
        s->Add_Obj(o);
    }
}

void IK_Manager::keep_out_of_walls(GameObject* o) {
    // The held object may reach into a wall the player stands at; let go there, physics would shoot it
    // through. It is set down on the player's side of the wall instead.
    const Vec3 from = transform()->position() + Vec3{0, 1, 0};
    const Vec3 to = o->transform()->position();
    const Vec3 d = to - from;
    const float len = magnitude(d);
    // Too short to give a direction; dividing by a length near zero would make dir useless.
    if (len < 1e-4f) return;
    const Vec3 dir = d / len;
    // Triggers are ignored, so zones and other trigger volumes do not count as walls.
    for (const RaycastHit& h :
         Physics::RaycastAll(from, dir, len, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)) {
        const Collider* c = h.collider.get();
        if (!c) continue;
        const Transform* ct = c->transform();
        if (ct->is_child_of(transform()) || ct->is_child_of(o->transform())) continue;
        // Steps back by 0.3, but not behind the starting point. A wall hit at 0.8 puts the object
        // at 0.5 along the ray; one hit at 0.2 puts it at 0.
        const float back = std::min(h.distance, 0.3f);
        o->transform()->set_position(from + dir * (h.distance - back));
        log_warning("IK_Manager: '{}' was put down inside '{}'; it is set down in front of it", o->name(),
                    c->game_object()->name());
        return;
    }
}

// Ends holding without a put-down: no message is sent, nothing goes to a stock or marker, and obj
// is cleared. An object counts as lost when it is gone, inactive in the hierarchy or being
// destroyed.
void IK_Manager::free_lost_object() {
    if (!is_Pick_Up) return;
    GameObject* o = obj.get();
    if (o && o->active_in_hierarchy() && !o->is_destroying()) return;
    log_warning("IK_Manager: the held object {}; the hands are free", o ? "was switched off" : "is gone");
    if (o) {
        // A pooled object goes back with its physics as a put-down leaves it, out of the hand.
        if (CapsuleCollider* holder = pick_Up_Point.get(); holder && o->transform()->parent() == holder->transform())
            o->transform()->set_parent(transform()->parent());
        if (!o->get_component<Pull_up_object>()) set_physics(o, false);
    }
    is_Pick_Up = false;
    obj = nullptr;
    temp_obj = nullptr;
    stock = nullptr;
    isPlant = false;
    IK_Goal_Stealing_LH = nullptr;
    IK_Goal_Stealing_RH = nullptr;
    if (Image* img = Button_Pick.get()) img->sprite = Sprite_Up;
    Enable_Button(false);
    set_vehicle_entry(true);
    set_holder_collider(false);
}

void IK_Manager::Enable_Button(bool on) {
    Animator* a = anim_button_pick.get();
    if (on) {
        if (Image* img = Button_Pick.get(); img && img->sprite.get() != Sprite_Up.get()) img->sprite = Sprite_Up;
        if (a && a->game_object()->active_in_hierarchy()) {
            a->SetBool("isPick", true);
            a->SetBool("isHide", false);
        }
    } else if (button_ready()) {
        a->SetBool("isPick", false);
        a->SetBool("isHide", true);
    }
}

// Guards the parameter writes: with a missing or uninitialized animator set_button does nothing,
// so its callers need no check.
bool IK_Manager::button_ready() const {
    const Animator* a = anim_button_pick.get();
    return a && a->isInitialized();
}

void IK_Manager::set_button(const char* param, bool value) {
    if (button_ready()) anim_button_pick->SetBool(param, value);
}

// Only queues the request; Update later plays the state named "ArmFlex0".
void IK_Manager::Arm_Flex() {
    isArmFlex = true;
    name_anim_arm_flex = "ArmFlex" + std::to_string(0);
}

void IK_Manager::SetUseIK(bool on) { useIK = on; }

// Takes charge of the object: the bag before it is destroyed, and null just empties the slot.
// Without a bagPoint the object still counts as the bag but is not moved.
void IK_Manager::BagSet(GameObject* object) {
    if (GameObject* old = bagObject.get()) destroy(old);
    bagObject = object;
    if (!object) return;
    if (Transform* slot = bagPoint.get()) {
        object->transform()->set_parent(slot);
        object->transform()->set_local_position({0, 0, 0});
        object->transform()->set_local_rotation(identity_quat());
    } else {
        log_error("IK_Manager: no back-bag slot for '{}'", object->name());
    }
}

GameObject* IK_Manager::BagGet() {
    GameObject* b = bagObject.get();
    // Taken off the back but kept under the player's root; bagObject still refers to it, so bag()
    // goes on returning it.
    if (b) b->transform()->set_parent(transform()->root());
    return b;
}

void IK_Manager::BagClean() {
    if (GameObject* b = bagObject.get()) destroy(b);
}

void IK_Manager::set_vehicle_entry(bool on) {
    if (DriveVehicle* d = scr_DriveVehicle.get()) d->set_enabled(on);
}

void IK_Manager::set_holder_collider(bool on) {
    if (CapsuleCollider* c = pick_Up_Point.get()) c->set_enabled(on);
}

void IK_Manager::OnAnimatorIK(int) {
    Animator* a = anim.get();
    if (!a) return;
    // Weights are zeroed on each pass so that a limb whose goal was dropped goes back to the
    // animation. apply then raises only limbs with a live goal, straight to full weight without
    // blending.
    for (AvatarIKGoal g :
         {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand, AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
        a->SetIKPositionWeight(g, 0);
        a->SetIKRotationWeight(g, 0);
    }
    auto apply = [a](AvatarIKGoal g, const Ref<Transform>& goal) {
        const Transform* t = goal.get();
        if (!t) return;
        a->SetIKPositionWeight(g, 1);
        a->SetIKRotationWeight(g, 1);
        a->SetIKPosition(g, t->position());
        a->SetIKRotation(g, t->rotation());
    };
    if (isEnable_hand) {
        apply(AvatarIKGoal::LeftHand, IK_Goal_Stealing_LH);
        apply(AvatarIKGoal::RightHand, IK_Goal_Stealing_RH);
    }
    if (isEnable_foot) {
        apply(AvatarIKGoal::LeftFoot, IK_Goal_LF);
        apply(AvatarIKGoal::RightFoot, IK_Goal_RF);
    }
    // Uses the same goals as isEnable_hand, so when both conditions hold the second pass merely
    // repeats the first.
    if (mission && is_Pick_Up) {
        apply(AvatarIKGoal::LeftHand, IK_Goal_Stealing_LH);
        apply(AvatarIKGoal::RightHand, IK_Goal_Stealing_RH);
    }
}

}  // namespace qn
