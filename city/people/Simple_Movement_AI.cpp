/*
 * Moves a walker toward target_move by the animator's own motion and turns it on the spot when it
 * stands. Update chooses the path: with a LaneNavigation the target is a marker kept on the lane
 * ahead; otherwise patrol_step() hands out the next point while isMove is false, and walk() clears
 * isMove on arrival. The two thus take turns through isMove, id_patrol and patrol_timer. Outside
 * callers steer it with Move_transition() for one target or TakePath() for a list.
 */
#include "city/people/Simple_Movement_AI.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "player/head/LookAt_Rotation.hpp"

namespace qn {

namespace {

constexpr float kLookSeconds = 2;
constexpr float kPathStoppingDistance = 0.35f;

float now() { return Time::time(); }

}  // namespace

void Simple_Movement_AI::bind(Binder<Simple_Movement_AI>& b) {
    b.field("type_distance", &Simple_Movement_AI::type_distance);
    b.field("m_MoveSpeedMultiplier", &Simple_Movement_AI::m_MoveSpeedMultiplier);
    b.field("m_RotationSpeedMultipler", &Simple_Movement_AI::m_RotationSpeedMultipler);
    b.field("target_move", &Simple_Movement_AI::target_move);
    b.field("target_look", &Simple_Movement_AI::target_look);
    b.field("stopping_distance", &Simple_Movement_AI::stopping_distance);
    b.field("anim", &Simple_Movement_AI::anim);
    b.field("my_Rigidbody", &Simple_Movement_AI::my_Rigidbody);
    b.field("isMove", &Simple_Movement_AI::isMove);
    b.field("isLook", &Simple_Movement_AI::isLook);
    b.field("isApply_look_stop", &Simple_Movement_AI::isApply_look_stop);
    b.field("isPatrol", &Simple_Movement_AI::isPatrol);
    b.field("isPatrol_last_stop", &Simple_Movement_AI::isPatrol_last_stop);
    b.field("isRandom_patrol", &Simple_Movement_AI::isRandom_patrol);
    b.field("patrol_point", &Simple_Movement_AI::patrol_point);
    b.field("patrol_timer", &Simple_Movement_AI::patrol_timer);
    b.field("look_timer", &Simple_Movement_AI::look_timer);
    b.field("id_patrol", &Simple_Movement_AI::id_patrol);
    b.op("Move_transition", &Simple_Movement_AI::Move_transition);
}

// Also called from Move_transition(), which may come before Start. Parts already set are kept.
void Simple_Movement_AI::find_parts() {
    if (!anim) anim = get_component<Animator>();
    if (!my_Rigidbody) my_Rigidbody = get_component<Rigidbody>();
    my_transform = transform();
}

// The list must not be empty. The result is null when the drawn entry holds no transform.
Transform* Simple_Movement_AI::random_point() const {
    return patrol_point[static_cast<size_t>(random_index(static_cast<int>(patrol_point.size())))].get();
}

void Simple_Movement_AI::Start() {
    lane_navigation = get_component<LaneNavigation>();
    if (LaneNavigation* lane = lane_navigation.get()) {
        GameObject* t = game_object()->app().create_object("target_move_" + game_object()->name());
        // The lane is advanced to the walker's position first, so that the target read next
        // belongs to where it stands.
        lane->advance(transform()->position());
        t->transform()->set_position(lane->target());
        t_transform_move = t->transform();
        target_move = t_transform_move;
    }
    find_parts();
    if (!isPatrol) return;
    if (patrol_point.empty()) {
        // Nothing to patrol: the walker stands until someone gives it a target.
        log_warning("Simple_Movement_AI on '{}': a patrol without points", game_object()->name());
        return;
    }
    isMove = false;
    if (isRandom_patrol) {
        Transform* at = random_point();
        Transform* facing = random_point();
        // A random patrol begins standing at one drawn point with the facing of another, and waits
        // for patrol_timer. An ordered one sets off at once.
        if (at && facing) transform()->set_position_and_rotation(at->position(), facing->rotation());
    } else {
        isMove = true;
    }
    patrol_timer = now() + random_float(6, 8);
    // A start index beyond the list wraps round: 7 with 5 points gives 2. A negative one counts as
    // 0.
    const size_t index = isRandom_patrol ? static_cast<size_t>(random_index(static_cast<int>(patrol_point.size())))
                                         : static_cast<size_t>(std::max(0, id_patrol)) % patrol_point.size();
    target_move = patrol_point[index];
}

// Makes the next Update set the body's rotation constraints again after each enabling.
void Simple_Movement_AI::OnEnable() { isFrezeRot = false; }

void Simple_Movement_AI::Move_transition(Transform* target) {
    find_parts();
    if (target) {
        target_move = target;
        isMove = true;
        return;
    }
    stop_walk();
}

// Clearing isPatrol keeps patrol_step() from sending the walker off again. The velocity is zeroed
// because walk() no longer renews it, and the body would coast on with the last one.
void Simple_Movement_AI::stop_walk() {
    isMove = false;
    isLook = true;
    isPatrol = false;
    look_timer = now() + kLookSeconds;
    if (Animator* a = anim.get()) a->SetFloat("Forward", 0);
    if (Rigidbody* rb = my_Rigidbody.get()) rb->set_velocity({0, 0, 0});
}

// Clearing isMove is what starts the path: the next Update goes to patrol_step(), which hands out
// point 0. The points are taken in order only if isRandom_patrol is false, which is not changed
// here.
void Simple_Movement_AI::TakePath(std::vector<Ref<Transform>> path) {
    patrol_point = std::move(path);
    id_patrol = 0;
    isMove = false;
    stopping_distance = kPathStoppingDistance;
    isPatrol = true;
    isPatrol_last_stop = true;
}

void Simple_Movement_AI::TakePath(std::vector<Ref<Transform>> path, Callback callback, GameObject* argument) {
    TakePath(std::move(path));
    callbackEndPath = std::move(callback);
    callbackObject = argument;
}

void Simple_Movement_AI::Update() {
    const float dt = Time::delta_time();
    if (!isFrezeRot) {
        if (Rigidbody* rb = my_Rigidbody.get()) rb->set_constraints(kFreezeRotation);
        isFrezeRot = true;
    }
    if (LaneNavigation* lane = lane_navigation.get()) {
        lane->advance(transform()->position());
        if (Transform* t = t_transform_move.get()) t->set_position(lane->target());
        // Set anew in each frame, so reaching the marker never ends a lane walk.
        isMove = true;
    } else if (!isMove) {
        patrol_step();
        look(dt);
        return;
    }
    if (target_move) walk(dt);
    look(dt);
}

void Simple_Movement_AI::walk(float dt) {
    Transform* me = transform();
    Transform* to = target_move.get();
    isLook = false;
    Animator* a = anim.get();
    // A frame of zero length would divide by zero. The animation's shift is turned into a speed:
    // 0.03 units in 0.02 s gives 1.5 units a second at a multiplier of 1. The vertical speed stays
    // the body's own, so falling is not overwritten.
    if (dt > 0 && a) {
        if (Rigidbody* rb = my_Rigidbody.get()) {
            Vec3 v = a->deltaPosition() * m_MoveSpeedMultiplier / dt;
            v.y = rb->velocity().y;
            rb->set_velocity(v);
        }
    }
    LookAt_Rotation::Rotation(me, to, m_RotationSpeedMultipler);
    if (a) a->SetFloat("Forward", m_MoveSpeedMultiplier * 0.5f);
    // With any other type, arrival is not tested, and the walk lasts until something else clears
    // isMove.
    if (type_distance != Type_distance::distance) return;
    // Measured on the ground: a point at a car's body height (a door) is reached from the road.
    const Vec3 gap = to->position() - me->position();
    if (gap.x * gap.x + gap.z * gap.z > stopping_distance * stopping_distance) return;
    isMove = false;
    // On an ordered patrol the walking animation is left running, because patrol_step() gives the
    // next point in the following Update and a stop between points would show.
    if (isRandom_patrol || !isPatrol) {
        isLook = true;
        look_timer = now() + kLookSeconds;
        if (a) a->SetFloat("Forward", 0);
    }
}

void Simple_Movement_AI::look(float dt) {
    if (!isLook) return;
    Transform* me = transform();
    // A look target takes precedence and has no time limit: the walker keeps facing it until
    // walk() clears isLook.
    if (Transform* at = target_look.get()) {
        LookAt_Rotation::Rotation(me, at, 10);
        return;
    }
    if (!isApply_look_stop) return;
    if (Transform* to = target_move.get()) {
        const Vec3 e = euler_angles(me->rotation());
        // Only the yaw is taken from the target, so the walker keeps its own pitch and roll. At
        // 0.02 s a frame the turn covers a tenth of what is left.
        const Quat wanted = euler(e.x, euler_angles(to->rotation()).y, e.z);
        me->set_rotation(slerp(me->rotation(), wanted, 5 * dt));
    }
    if (now() > look_timer) isLook = false;
}

void Simple_Movement_AI::patrol_step() {
    if (!isPatrol || patrol_point.empty()) return;
    if (isRandom_patrol) {
        if (now() < patrol_timer) return;
        // The wait counts from setting off, not from arrival: with 4 s drawn and a walk of 5 s,
        // the walker leaves again as soon as it gets there.
        patrol_timer = now() + random_float(3, 8);
        isMove = true;
        target_move = random_point();
        return;
    }
    // id_patrol is the point to hand out next. With three points it reaches 3 once the last is
    // handed out, and as this runs only while the walker stands, that point has then been reached.
    if (id_patrol >= static_cast<int>(patrol_point.size())) {
        if (isPatrol_last_stop) {
            // Forgotten before the walk stops, so the callback cannot run twice for one path.
            Callback cb = std::move(callbackEndPath);
            GameObject* arg = callbackObject.get();
            callbackEndPath = nullptr;
            callbackObject = {};
            if (cb) cb(arg);
            // Ends the patrol as well as the walk; without that the path would begin again from
            // its first point.
            Move_transition(nullptr);
            id_patrol = 0;
            return;
        }
        id_patrol = 0;
    }
    isMove = true;
    target_move = patrol_point[static_cast<size_t>(std::max(0, id_patrol))];
    ++id_patrol;
}

}  // namespace qn
