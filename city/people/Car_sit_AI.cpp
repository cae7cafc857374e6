/*
 * Walks a passenger to a car door, plays the boarding and keeps it seated until told to climb out.
 * Sit_toCar_path finds a route, TakePath hands it to the walker, and the arrival callback leads
 * through Sit_transition to begin_boarding. From there Update runs step_machine while gettingOnCar
 * is true, with ai_status naming the step. The machine stops itself at Sit and resumes with
 * Out_Transition, so one switch plays both ways. A walk that takes too long is ended through
 * walk_deadline_.
 */
#include "city/people/Car_sit_AI.hpp"

#include "city/people/Simple_Movement_AI.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/entry/Path_find_at_car.hpp"
#include "player/vehicles/CarComponents.hpp"

namespace qn {

namespace {

void play_door(int index) {
    // The door sounds are the player's; without a started player entry there are none to play.
    const auto& sources = DriveVehicle::ASource_car;
    if (index < static_cast<int>(sources.size()))
        if (AudioSource* s = sources[static_cast<size_t>(index)].get()) s->Play();
}

}  // namespace

void Car_sit_AI::PathEvent::bind(RecordBinder<PathEvent>& b) { b.field("walker", &PathEvent::walker); }

bool Car_sit_AI::PathEvent::Invoke(std::vector<Ref<Transform>> path, std::function<void(GameObject*)> cb,
                                   GameObject* argument) {
    Simple_Movement_AI* w = walker.get();
    if (!w) return false;
    w->TakePath(std::move(path), std::move(cb), argument);
    return true;
}

void Car_sit_AI::bind(Binder<Car_sit_AI>& b) {
    b.field("isTaxi_passager", &Car_sit_AI::isTaxi_passager);
    b.field("ai_status", &Car_sit_AI::ai_status);
    b.field("gettingOnCar", &Car_sit_AI::gettingOnCar);
    b.field("m_Animator", &Car_sit_AI::m_Animator);
    b.field("carComponents", &Car_sit_AI::carComponents);
    b.field("handleTrigger", &Car_sit_AI::handleTrigger);
    b.field("sitPoint", &Car_sit_AI::sitPoint);
    b.field("my_rigidBody", &Car_sit_AI::my_rigidBody);
    b.field("eventSetMovePath", &Car_sit_AI::eventSetMovePath);
    b.field("carComponentsTestSit", &Car_sit_AI::carComponentsTestSit);
    b.op("Sit_toCar_path", &Car_sit_AI::Sit_toCar_path);
    b.op("Sit_transition", &Car_sit_AI::Sit_transition);
    b.op("Sit_transition_right", &Car_sit_AI::Sit_transition_right);
    b.op("Out_Transition", &Car_sit_AI::Out_Transition);
    b.op("TestSit", &Car_sit_AI::TestSit);
}

void Car_sit_AI::Start() {
    if (!m_Animator) m_Animator = get_component<Animator>();
    my_rigidBody = get_component<Rigidbody>();
}

bool Car_sit_AI::Sit_toCar_path(CarComponents* car) {
    if (!car) {
        log_warning("Car_sit_AI on '{}': no car to board", game_object()->name());
        return false;
    }
    // Set before the route search, because TakePath reads the car from here.
    carComponents = car;
    auto cb = [this](Path_find_at_car::Route route, bool right) { TakePath(std::move(route), right); };
    const bool found = isTaxi_passager
                           ? Path_find_at_car::GetIn_Right_door(car->path_points, car->transform(), transform(), cb)
                           : Path_find_at_car::GetIn_Left_door(car->path_points, car->transform(), transform(), cb);
    if (!found) {
        log_warning("Car_sit_AI on '{}': no way to the door of '{}'; the passenger stays", game_object()->name(),
                    car->game_object()->name());
    }
    return found;
}

void Car_sit_AI::TakePath(std::vector<Ref<Transform>> path, bool /*isRight_side*/) {
    CarComponents* car = carComponents.get();
    if (!car) return;
    // The walk can outlast the passenger, so the callback holds a Ref and checks it on arrival
    // instead of keeping a bare pointer.
    Ref<Car_sit_AI> self(this);
    auto arrived = [self](GameObject* car_object) {
        if (Car_sit_AI* me = self.get()) me->Sit_transition(car_object);
    };
    if (!eventSetMovePath.Invoke(std::move(path), arrived, car->game_object())) {
        log_warning("Car_sit_AI on '{}': no walker takes the path to the car; boarding at the door",
                    game_object()->name());
        Sit_transition(car->game_object());
        return;
    }
    walk_deadline_ = Time::time() + kWalkSeconds;
}

void Car_sit_AI::give_up_walk() {
    log_warning("Car_sit_AI on '{}': the way to the car's door is blocked; the passenger stops", game_object()->name());
    walk_deadline_ = -1;
    if (Simple_Movement_AI* w = eventSetMovePath.walker.get()) {
        // Cleared before the walker is stopped, so that a late arrival cannot start boarding after
        // the walk was given up.
        w->callbackEndPath = nullptr;
        w->callbackObject = {};
        w->Move_transition(nullptr);
    }
}

void Car_sit_AI::take_side(CarComponents* car, bool right) {
    sitPoint = right ? car->sitPoint_right : car->sitPoint;
    handleTrigger = right ? car->handleTrigger_right : car->handleTrigger;
}

void Car_sit_AI::begin_boarding(CarComponents* car, bool right) {
    // Ends the timed walk even when the car is gone; otherwise Update would later report a blocked
    // way.
    walk_deadline_ = -1;
    if (!m_Animator) m_Animator = get_component<Animator>();
    if (!car) {
        log_warning("Car_sit_AI on '{}': the car is gone; no boarding", game_object()->name());
        return;
    }
    gettingOnCar = true;
    if (Animator* a = m_Animator.get()) a->SetBool(right ? "IsRight_side_Vehicle" : "IsLeft_side_Vehicle", true);
    take_side(car, right);
    // Idle is both the resting state and the first boarding step; gettingOnCar tells them apart.
    ai_status = PlayerCarStatus::Idle;
    carComponents = car;
}

void Car_sit_AI::Sit_transition(GameObject* car) {
    // The doors are the remembered car's; the rig on the object given is the one ridden.
    CarComponents* remembered = carComponents.get();
    CarComponents* rig = car ? car->get_component<CarComponents>() : nullptr;
    begin_boarding(remembered ? remembered : rig, isTaxi_passager);
    if (rig) carComponents = rig;
}

// Boards by the right door whatever isTaxi_passager says; without that flag the passenger is moved
// to the left seat at RollDoor.
void Car_sit_AI::Sit_transition_right(CarComponents* car) { begin_boarding(car, true); }

void Car_sit_AI::Out_Transition() {
    // Only a seated passenger can climb out; before boarding there is no car to leave.
    if (ai_status != PlayerCarStatus::Sit || !carComponents) return;
    gettingOnCar = true;
}

// The one callback serves four moments: boarding begun, seated, climbing out begun, and back on
// foot. It gets no argument, but ai_status is already updated when it runs, so a listener can tell
// them apart by that.
void Car_sit_AI::SetCAllbackSitOut(std::function<void()> cb) { callbackSitOut = std::move(cb); }

void Car_sit_AI::TestSit() { Sit_toCar_path(carComponentsTestSit.get()); }

void Car_sit_AI::Update() {
    if (walk_deadline_ >= 0 && Time::time() > walk_deadline_) give_up_walk();
    if (gettingOnCar) step_machine();
}

void Car_sit_AI::set_capsule(bool on) {
    if (CapsuleCollider* c = get_component<CapsuleCollider>()) c->set_enabled(on);
}

void Car_sit_AI::restart() {
    // Replays the current state from zero, so the next step's time tests measure from here and not
    // from the play that just ended.
    if (Animator* a = m_Animator.get()) a->CrossFade(a->GetCurrentAnimatorStateInfo(0).shortNameHash, 0, -1, 0);
}

float Car_sit_AI::state_time() const {
    const Animator* a = m_Animator.get();
    // One full play counts as 1. Without an animator the time tests pass at once, so the machine
    // advances one step per frame instead of hanging.
    return a ? a->GetCurrentAnimatorStateInfo(0).normalizedTime : 1.0f;
}

// Both movements are capped by the frame time, so they do not overshoot. Nothing reports arrival:
// the calling step ends on the animation's time, not on reaching the point.
void Car_sit_AI::approach(Transform* point) {
    if (!point) return;
    Transform* t = transform();
    const float dt = Time::delta_time();
    t->set_position(move_towards(t->position(), point->position(), DriveVehicle::kSeatMoveSpeed * dt));
    t->set_rotation(rotate_towards(t->rotation(), point->rotation(), DriveVehicle::kSeatTurnSpeed * dt));
}

void Car_sit_AI::callback() {
    if (callbackSitOut) callbackSitOut();
}

void Car_sit_AI::advance_with_callback(PlayerCarStatus next) {
    play_door(0);
    ai_status = next;
    callback();
}

void Car_sit_AI::step_machine() {
    CarComponents* car = carComponents.get();
    Animator* a = m_Animator.get();
    Transform* me = transform();
    if (!car) {
        log_warning("Car_sit_AI on '{}': the car went away during the ride; the passenger is back on foot",
                    game_object()->name());
        gettingOnCar = false;
        ai_status = PlayerCarStatus::Idle;
        me->set_parent(nullptr);
        set_capsule(true);
        if (Rigidbody* rb = my_rigidBody.get()) rb->set_is_kinematic(false);
        if (a) a->SetBool("DriveCar", false);
        return;
    }
    auto status = [&](int v) {
        if (a) a->SetFloat("CarStatus", static_cast<float>(v));
    };
    // Read once before the switch, so a call performs at most one transition and a restart is seen
    // on a later frame.
    const float t = state_time();
    switch (ai_status) {
        case PlayerCarStatus::Idle: {
            // The capsule goes off first so that it does not push against the car. The parent is
            // the left seat point for either side; only the placement at handleTrigger follows the
            // chosen door.
            set_capsule(false);
            me->set_parent(car->sitPoint.get());
            if (Transform* h = handleTrigger.get()) me->set_position_and_rotation(h->position(), h->rotation());
            restart();
            status(1);
            if (a) {
                a->SetBool("DriveCar", true);
                a->Play(a->GetBool("IsRight_side_Vehicle") ? "Drive Car Right" : "Drive Car", 0);
            }
            advance_with_callback(PlayerCarStatus::OpenDoor);
            if (Rigidbody* rb = my_rigidBody.get()) rb->set_is_kinematic(true);
            break;
        }
        case PlayerCarStatus::OpenDoor:
            if (t < 1) break;
            status(2);
            restart();
            ai_status = PlayerCarStatus::inCar;
            break;
        case PlayerCarStatus::inCar:
            car->driving = false;
            // The first 30% of the clip only straightens the passenger relative to its parent, by
            // at most 10 in a 0.02 s frame; after that it slides to the seat.
            if (t > 0.3f) approach(sitPoint.get());
            else
                me->set_local_rotation(
                    rotate_towards(me->local_rotation(), Quat(1, 0, 0, 0), 500 * Time::delta_time()));
            if (t < 1) break;
            status(3);
            restart();
            ai_status = PlayerCarStatus::RollDoor;
            break;
        case PlayerCarStatus::RollDoor:
            if (t < 1) break;
            // Anyone but a taxi passenger ends up in the left seat, even after boarding on the
            // right, and take_side moves the exit to the left door too. A taxi passenger keeps the
            // side it boarded by.
            if (!isTaxi_passager) {
                if (a) a->SetBool("IsRight_side_Vehicle", false);
                take_side(car, false);
                if (Transform* s = sitPoint.get()) me->set_position_and_rotation(s->position(), s->rotation());
            }
            status(4);
            restart();
            // Off while seated, so the animation cannot carry the passenger out of the seat; the
            // exit turns it on again.
            if (a) a->applyRootMotion = false;
            if (Rigidbody* rb = my_rigidBody.get()) rb->set_is_kinematic(true);
            play_door(1);
            // Cleared before the callback, so a listener that calls Out_Transition right there is
            // not overridden.
            gettingOnCar = false;
            ai_status = PlayerCarStatus::Sit;
            callback();
            break;
        case PlayerCarStatus::Sit:
            if (t < 1) break;
            restart();
            status(5);
            advance_with_callback(PlayerCarStatus::OutCar);
            if (a) a->applyRootMotion = true;
            break;
        case PlayerCarStatus::OutCar:
            if (t > 0.3f) approach(handleTrigger.get());
            if (t < 1) break;
            status(6);
            restart();
            ai_status = PlayerCarStatus::CloseDoor;
            break;
        case PlayerCarStatus::CloseDoor:
            // At t = 0.3 the animation flag and body are released but the passenger is still
            // attached to the car; past 0.5 it is detached and the ride ends.
            if (t > 0.2f) {
                if (a) {
                    a->SetBool("DriveCar", false);
                    if (Rigidbody* rb = a->get_component<Rigidbody>()) rb->set_is_kinematic(false);
                }
            }
            if (t <= 0.5f) break;
            gettingOnCar = false;
            me->set_parent(nullptr);
            play_door(1);
            // Keeps only the heading, so a tilted car does not leave the passenger leaning: (10,
            // 90, 5) becomes (0, 90, 0).
            me->set_rotation(euler(0, euler_angles(me->rotation()).y, 0));
            ai_status = PlayerCarStatus::Idle;
            if (a) a->SetBool("DriveCar", false);
            set_capsule(true);
            callback();
            // Also covers a passenger without an animator, whose body the earlier release skipped.
            if (Rigidbody* rb = my_rigidBody.get()) rb->set_is_kinematic(false);
            break;
    }
}

}  // namespace qn
