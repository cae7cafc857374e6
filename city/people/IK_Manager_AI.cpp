/*
 * Named messages start an idle or a carry, and the IK pass then holds the hands and head to what
 * those messages left behind. An idle message sets pose flags and may hang a prop on the right
 * hand. A pick-up message gets an object from the camera's pool and passes it to Take_obj, which
 * fixes it to the holder and finds its hand goals. A trigger message sets the look target, and
 * head_look blends the weight in and out. The messages only store state; OnAnimatorIK applies it
 * on each pass.
 */
#include "city/people/IK_Manager_AI.hpp"

#include "city/people/Random_Human.hpp"
#include "city/pool/Pool.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "player/clothing/Player_body.hpp"

#include <nlohmann/json.hpp>

namespace qn {

namespace {

// Share of the remaining gap closed per second: with dt 0.02 the weight moves 3% of the way. From
// 0 it takes about two seconds to reach kSnapIn.
constexpr float kLookRate = 1.5f;
// A lerp by a share of the gap only creeps toward its end, so past these two limits the weight
// jumps to exactly 1 or 0.
constexpr float kSnapIn = 0.95f;
constexpr float kSnapOut = 0.05f;

// The carried-object component of the carrying controller, found by its registered name, and its
// kind; false for an object that is not one.
bool carried_kind(GameObject* object, Type_pick_Obj& kind) {
    const ClassInfo* info = ClassRegistry::instance().find("Pick_up_object");
    Component* c = info ? object->get_component(*info) : nullptr;
    if (!c) return false;
    const FieldInfo* f = info->find_field("type");
    const Json v = f ? f->get(c) : Json();
    // A missing or non-integer type counts as Cement, and the object still counts as a carried
    // one.
    kind = v.is_number_integer() ? static_cast<Type_pick_Obj>(v.get<int>()) : Type_pick_Obj::Cement;
    return true;
}

}  // namespace

void IK_Manager_AI::bind(Binder<IK_Manager_AI>& b) {
    b.field("is_Pick_Up", &IK_Manager_AI::is_Pick_Up);
    b.field("anim", &IK_Manager_AI::anim);
    b.field("pick_Up_Point", &IK_Manager_AI::pick_Up_Point);
    b.field("IK_Goal_Stealing_LH", &IK_Manager_AI::IK_Goal_Stealing_LH);
    b.field("IK_Goal_Stealing_RH", &IK_Manager_AI::IK_Goal_Stealing_RH);
    b.field("t_obj", &IK_Manager_AI::t_obj);
    b.field("base_IK", &IK_Manager_AI::base_IK);
    b.field("animation_play_in_start", &IK_Manager_AI::animation_play_in_start);
    b.op("Take_message", &IK_Manager_AI::Take_message);
    b.op("Take_obj", &IK_Manager_AI::Take_obj);
    b.op("Drop_obj", &IK_Manager_AI::Drop_obj);
    b.op("Take_message_pick_up", &IK_Manager_AI::Take_message_pick_up);
    b.op("Take_message_trigger", &IK_Manager_AI::Take_message_trigger);
}

// Looked up on first need and then kept, so a message that arrives before Start still finds the
// animator.
Animator* IK_Manager_AI::animator() {
    if (!anim) anim = get_component<Animator>();
    return anim.get();
}

void IK_Manager_AI::Start() {
    animator();
    // Without a Random_Human the head point stays empty, and the phone pose is measured from the
    // person's own transform instead.
    if (Random_Human* look = get_component<Random_Human>()) head_pos = look->pos_Head;
    if (!animation_play_in_start.empty()) Take_message(animation_play_in_start);
}

// Hangs the prop on the right-hand point so that it follows the hand. Without that point it
// returns null and the idle plays with no prop.
GameObject* IK_Manager_AI::make_prop(const char* path) {
    Transform* hand = base_IK.pos_right_hand.get();
    if (!hand) return nullptr;
    return instantiate(Resources::load_template(path), hand->position(), hand->rotation(), hand);
}

void IK_Manager_AI::Take_message(const std::string& name) {
    if (name == "BenchSittingIdle") {
        base_IK.is_IK_BenchSittingIdle = true;
    } else if (name == "PhoneIdle") {
        base_IK.talk_phone = make_prop("Prefabs/Custimization/Phone_talk");
        base_IK.is_IK_PhoneIdle = true;
    } else if (name == "OfficeSittingReadingLeanBackIdle") {
        base_IK.talk_phone = make_prop("Prefabs/Custimization/Phone_tab");
    } else if (name == "CoffeeIdle") {
        base_IK.talk_phone = make_prop("Prefabs/Custimization/Coffee");
    }
    // A name not listed above gets no prop or pose and simply plays the animation state of that
    // name.
    if (Animator* a = animator()) a->Play(name);
}

// The capsule sits on the holder object and is enabled only while something is carried. It is
// looked up once and then kept.
void IK_Manager_AI::holder_capsule(bool on) {
    if (!caps_col)
        if (GameObject* holder = pick_Up_Point.get()) caps_col = holder->get_component<CapsuleCollider>();
    if (CapsuleCollider* c = caps_col.get()) c->set_enabled(on);
}

void IK_Manager_AI::Take_obj(GameObject* object) {
    if (!object) {
        log_warning("IK_Manager_AI on '{}': nothing to take", game_object()->name());
        return;
    }
    t_obj = object;
    if (!object->active_self()) object->set_active(true);
    // Kinematic, so that gravity and contacts don't pull the object away from the holder it is
    // about to be parented to.
    if (Rigidbody* rb = object->get_component<Rigidbody>()) rb->set_is_kinematic(true);
    if (GameObject* holder = pick_Up_Point.get()) {
        object->transform()->set_parent(holder->transform());
        object->transform()->set_position_and_rotation(holder->transform()->position(),
                                                       holder->transform()->rotation());
    }
    // The object's own collider goes off while it is held; the holder's capsule is switched on in
    // its place below.
    if (Collider* c = object->get_component<Collider>()) c->set_enabled(false);
    is_Pick_Up = true;
    // The goals are children of the object, found by name. A missing one leaves that hand to the
    // animation, since OnAnimatorIK skips empty goals.
    IK_Goal_Stealing_LH = object->transform()->find("IK_GOAL_LH");
    IK_Goal_Stealing_RH = object->transform()->find("IK_GOAL_RH");
    if (carried_kind(object, type_pick_up)) object->send_message("transform_object", std::string("0"));
    holder_capsule(true);
}

// Undoes Take_obj: unparents the object, gives it back to physics and forgets it. With active
// false the object is also hidden. Does nothing when nothing is held.
void IK_Manager_AI::Drop_obj(bool active) {
    GameObject* object = t_obj.get();
    if (!object) return;
    object->transform()->set_parent(nullptr);
    if (Rigidbody* rb = object->get_component<Rigidbody>()) rb->set_is_kinematic(false);
    if (Collider* c = object->get_component<Collider>()) c->set_enabled(true);
    is_Pick_Up = false;
    Type_pick_Obj kind = type_pick_up;
    // The call only tells whether the object has the carrying component; the kind compared is the
    // one Take_obj recorded in type_pick_up.
    if (carried_kind(object, kind) && (type_pick_up == Type_pick_Obj::Water || type_pick_up == Type_pick_Obj::Concrete))
        object->send_message("transform_object", std::string("1"));
    object->set_active(active);
    t_obj = {};
    holder_capsule(false);
}

// "Drop" is a reserved word that hides the held object; other names are pool entries. While
// something is held, a new name is ignored, so a drop must come first.
void IK_Manager_AI::Take_message_pick_up(const std::string& name) {
    if (name == "Drop") {
        if (is_Pick_Up) Drop_obj(false);
        return;
    }
    if (is_Pick_Up) return;
    if (!pool)
        if (GameObject* cam = game_object()->app().main_camera_object()) pool = cam->get_component<Pool>();
    Pool* p = pool.get();
    if (!p) {
        log_warning("IK_Manager_AI on '{}': no pool on the main camera for '{}'", game_object()->name(), name);
        return;
    }
    // The pool has already said why it gave nothing for an unknown name.
    if (GameObject* object = p->Instantiate_obj(name)) Take_obj(object);
}

// A null or non-player object ends the look, but the target is kept so that head_look can turn the
// head back gradually.
void IK_Manager_AI::Take_message_trigger(GameObject* object) {
    if (!object || !object->compare_tag("Player")) {
        base_IK.isLook_to_player = false;
        return;
    }
    // The player's head: the head point the clothing puts hats on, else the player itself.
    Transform* look = object->transform();
    if (Player_body* body = object->get_component<Player_body>())
        if (Transform* head = body->pos_Head.get()) look = head;
    base_IK.target = look;
    base_IK.timer.StartTimer(true, kPlayerLookSeconds);
    base_IK.isLook_to_player = true;
}

void IK_Manager_AI::snap(int goal, Vec3 position, float position_weight, Quat rotation, float rotation_weight) {
    Animator* a = animator();
    if (!a) return;
    const AvatarIKGoal g = static_cast<AvatarIKGoal>(goal);
    a->SetIKPositionWeight(g, position_weight);
    a->SetIKRotationWeight(g, rotation_weight);
    a->SetIKPosition(g, position);
    a->SetIKRotation(g, rotation);
}

void IK_Manager_AI::IK_Snaps_LH(Vec3 position, float position_weight, Quat rotation, float rotation_weight) {
    snap(static_cast<int>(AvatarIKGoal::LeftHand), position, position_weight, rotation, rotation_weight);
}

void IK_Manager_AI::IK_Snaps_RH(Vec3 position, float position_weight, Quat rotation, float rotation_weight) {
    snap(static_cast<int>(AvatarIKGoal::RightHand), position, position_weight, rotation, rotation_weight);
}

// Keeps blending after the look has ended: the target is released only when the weight falls below
// kSnapOut, and an empty target means there is nothing to do.
void IK_Manager_AI::head_look(float dt) {
    Transform* t = base_IK.target.get();
    if (!t) return;
    float& w = base_IK.look_weight;
    if (base_IK.isLook_to_player) {
        // The timer is polled only when isTimer_Head_Look is set; otherwise the look lasts until a
        // trigger message ends it.
        if (base_IK.isTimer_Head_Look && !base_IK.timer.Update_timer()) base_IK.isLook_to_player = false;
        w = lerp(w, 1.0f, kLookRate * dt);
        if (w > kSnapIn) w = 1;
    } else {
        w = lerp(w, 0.0f, kLookRate * dt);
        if (w < kSnapOut) {
            w = 0;
            // The zero has to be sent here, because the return skips the call at the end.
            if (Animator* a = animator()) a->SetLookAtWeight(0);
            base_IK.target = {};
            return;
        }
    }
    if (Animator* a = animator()) {
        a->SetLookAtWeight(w);
        a->SetLookAtPosition(t->position());
    }
}

// Later poses overwrite earlier ones on the same hand: carrying, then test points, then bench,
// then phone. With both bench and phone set, the left hand rests on the bench and the right holds
// the phone.
void IK_Manager_AI::OnAnimatorIK(int /*layer*/) {
    if (is_Pick_Up) {
        if (Transform* l = IK_Goal_Stealing_LH.get()) IK_Snaps_LH(l->position(), 1, l->rotation(), 1);
        if (Transform* r = IK_Goal_Stealing_RH.get()) IK_Snaps_RH(r->position(), 1, r->rotation(), 1);
    }
    head_look(Time::delta_time());
    if (base_IK.isTest_hand && base_IK.hand_test.size() >= 2) {
        if (Transform* l = base_IK.hand_test[0].get()) IK_Snaps_LH(l->position(), 1, l->rotation(), 1);
        if (Transform* r = base_IK.hand_test[1].get()) IK_Snaps_RH(r->position(), 1, r->rotation(), 1);
    }
    Transform* me = transform();
    if (base_IK.is_IK_BenchSittingIdle) {
        // The bench points are in the person's local space. The rotation weight is 0, so the
        // identity rotation has no effect and the animation keeps the wrist's turn.
        IK_Snaps_LH(me->transform_point(base_IK.pos_IK_BenchSittingIdle_LH), 1, Quat(1, 0, 0, 0), 0);
        IK_Snaps_RH(me->transform_point(base_IK.pos_IK_BenchSittingIdle_RH), 1, Quat(1, 0, 0, 0), 0);
    }
    if (base_IK.is_IK_PhoneIdle) {
        Transform* head = head_pos.get();
        // With a head point the offset is raised by one unit in the head's space: the default
        // height of -0.268 becomes 0.732.
        const Vec3 p = head ? head->transform_point(base_IK.pos_IK_PhoneIdle_RH + Vec3{0, 1, 0})
                            : me->transform_point(base_IK.pos_IK_PhoneIdle_RH);
        IK_Snaps_RH(p, 1, Quat(1, 0, 0, 0), 0);
    }
}

}  // namespace qn
