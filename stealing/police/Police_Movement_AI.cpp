/*
 * Walks a cop after a target and ends in an arrest. Update measures the distance to target_move,
 * lets chase_step plan, walk and queue for a turn, and lets Patrol_function hand out the next
 * point when a patrolling cop stands. target_move is the present goal, which may be a patrol or
 * door point, while target_move_temp keeps the one being chased. The arrest comes from Interaction
 * once the ticket queue gives the cop its turn, or from pull_out at the end of a path to a car
 * door. The cops share one counter that drives the radar's chase flag.
 */
#include "stealing/police/Police_Movement_AI.hpp"

#include "core/hub/UI_element.hpp"
#include "core/radar/Radar.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Resources.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/entry/DriveVehicle.hpp"
#include "player/entry/Path_find_at_car.hpp"
#include "player/head/LookAt_Rotation.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "stealing/police/Ticket_system.hpp"
#include "stealing/police/Wasted.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

constexpr float kTurnFactor = 8.5f;
constexpr float kRayLength = 3;
constexpr float kRayHeight = 1;
// The chase plans again when the target has moved this far (squared) or this long after the last plan.
constexpr float kReplanSqrDistance = 1;
constexpr float kReplanSeconds = 0.5f;
// The mesh's corners steer only while the cop stands this near (squared) to its agent's place.
constexpr float kOnMeshSqrDistance = 1;

const char* const kArrestVoices[] = {"Sounds/Humans/Voice/Stop_strongle_You_underarrest",
                                     "Sounds/Humans/Voice/Dont_move_You_underarrest",
                                     "Sounds/Humans/Voice/You_underarrest"};

// Forward only drives the animation; the body keeps the velocity it was last given, so halting a
// moving cop takes stop_flat as well.
void set_forward(Animator* a, float v) {
    if (a) a->SetFloat("Forward", v);
}

void stop_flat(Rigidbody* rb) {
    if (!rb) return;
    const Vec3 v = rb->velocity();
    rb->set_velocity({0, v.y, 0});
}

}  // namespace

void Police_Movement_AI::bind(Binder<Police_Movement_AI>& b) {
    b.field("scr_VehicleCamera", &Police_Movement_AI::scr_VehicleCamera);
    b.field("m_MoveSpeedMultiplier", &Police_Movement_AI::m_MoveSpeedMultiplier);
    b.field("target_move", &Police_Movement_AI::target_move);
    b.field("target_move_temp", &Police_Movement_AI::target_move_temp);
    b.field("stopping_distance", &Police_Movement_AI::stopping_distance);
    b.field("target_anim", &Police_Movement_AI::target_anim);
    b.field("anim", &Police_Movement_AI::anim);
    b.field("my_Rigidbody", &Police_Movement_AI::my_Rigidbody);
    b.field("my_transform", &Police_Movement_AI::my_transform);
    b.field("shadow", &Police_Movement_AI::shadow);
    b.field("shadow_land", &Police_Movement_AI::shadow_land);
    b.field("isMove", &Police_Movement_AI::isMove);
    b.field("isCanInteraction", &Police_Movement_AI::isCanInteraction);
    b.field("isPatrol", &Police_Movement_AI::isPatrol);
    b.field("isPatrol_last_stop", &Police_Movement_AI::isPatrol_last_stop);
    b.field("isRandom_patrol", &Police_Movement_AI::isRandom_patrol);
    b.field("patrol_point", &Police_Movement_AI::patrol_point);
    b.field("patrol_timer", &Police_Movement_AI::patrol_timer);
    b.field("id_patrol", &Police_Movement_AI::id_patrol);
    b.field("aSource", &Police_Movement_AI::aSource);
    b.field("aSource_voice", &Police_Movement_AI::aSource_voice);
    b.field("timer_voice", &Police_Movement_AI::timer_voice);
    b.field("detect_distance", &Police_Movement_AI::detect_distance);
    b.field("ticket_system", &Police_Movement_AI::ticket_system);
    b.field("isRefresh_vehicle", &Police_Movement_AI::isRefresh_vehicle);
    b.field("dist_to_target_move", &Police_Movement_AI::dist_to_target_move);
    b.field("agent", &Police_Movement_AI::agent);
    b.op("Take_target_ticket", &Police_Movement_AI::Take_target_ticket);
    b.op("Move_transition", &Police_Movement_AI::Move_transition);
    b.op("Move_simple", &Police_Movement_AI::Move_simple);
    b.op("Interaction_sound", &Police_Movement_AI::Interaction_sound);
    b.op("Event_anim", &Police_Movement_AI::Event_anim);
    b.shared("cops_out", &cops_out);
    // The counter is static and outlives the cops, so it has to be reset; a count left over would
    // keep OnEnable from seeing 0.
    b.static_reset([] { cops_out = 0; });
}

void Police_Movement_AI::radar_chase(bool on) {
    App* app = App::current_or_null();
    if (Radar* r = app ? app->find_object_of_type<Radar>() : nullptr) r->Cops = on;
}

void Police_Movement_AI::OnEnable() {
    // Two cops run the count 0, 1, 2, 1, 0: the radar is switched on at the first step and off at
    // the last.
    if (cops_out++ == 0) radar_chase(true);
}

void Police_Movement_AI::OnDisable() {
    // The clamp matters when the counter was reset while a cop was still enabled: its later
    // disabling would otherwise give -1, and the next cop would not switch the radar on.
    cops_out = std::max(0, cops_out - 1);
    if (cops_out == 0) radar_chase(false);
}

Transform* Police_Movement_AI::random_point() const {
    return patrol_point[static_cast<size_t>(random_index(static_cast<int>(patrol_point.size())))].get();
}

void Police_Movement_AI::Start() {
    my_transform = transform();
    if (!my_Rigidbody) my_Rigidbody = get_component<Rigidbody>();
    if (!anim) anim = get_component<Animator>();
    // Taken before the patrol below overwrites target_move; otherwise the chase target would be
    // lost.
    if (!target_move_temp && target_move) target_move_temp = target_move;
    if (Transform* t = target_move_temp.get()) target_anim = t->game_object()->get_component<Animator>();
    if (NavMeshAgent* a = agent.get()) {
        // The agent only plans; the cop moves by its own root motion.
        a->update_position = false;
        a->update_rotation = false;
        a->speed = 0;
    }
    if (isPatrol) {
        if (patrol_point.empty()) {
            log_warning("Police_Movement_AI '{}': a patrol without points; the cop stands", object_name());
            isPatrol = false;
        } else {
            isMove = !isRandom_patrol;
            if (isRandom_patrol) {
                Transform* at = random_point();
                Transform* facing = random_point();
                if (at && facing) transform()->set_position_and_rotation(at->position(), facing->rotation());
            }
            patrol_timer = Time::time() + random_float(6, 8);
            // Makes a stored index valid: -2 becomes 0, and 5 with 3 points becomes 2.
            const size_t i = static_cast<size_t>(std::max(0, id_patrol)) % patrol_point.size();
            target_move = isRandom_patrol ? Ref<Transform>(random_point()) : patrol_point[i];
        }
    }
    if (GameObject* cam = main_camera_object()) scr_VehicleCamera = cam->get_component<VehicleCamera>();
}

void Police_Movement_AI::Take_target_ticket(Transform* m_target) {
    target_move = m_target;
    target_move_temp = m_target;
    target_anim = m_target ? m_target->game_object()->get_component<Animator>() : nullptr;
    Ticket_system* mine = ticket_system.get();
    Ticket_system* queue = m_target ? m_target->game_object()->get_component<Ticket_system>() : nullptr;
    if (!mine || !queue) return;
    mine->tickets.emplace(mine->tickets.begin(), queue);
    // A cop that has already started joins now rather than never.
    if (mine->started()) mine->join();
}

// With a target this starts a chase of it. With null it is the full stop: patrol ended, animation
// at rest and the whole velocity zero, the vertical part too. target_move is kept, so Update still
// has a goal.
void Police_Movement_AI::Move_transition(Transform* _target_move) {
    if (_target_move) {
        target_move = _target_move;
        target_move_temp = _target_move;
        isMove = true;
        return;
    }
    isMove = false;
    isPatrol = false;
    set_forward(anim.get(), 0);
    if (Rigidbody* rb = my_Rigidbody.get()) rb->set_velocity({0, 0, 0});
}

// isMove goes false so that Update asks Patrol_function for the first point of the new route.
// target_move_temp is left alone, which lets the cop return to the player if the path is given up.
void Police_Movement_AI::TakePath(std::vector<Ref<Transform>> _path, bool /*isRight_side*/) {
    patrol_point = std::move(_path);
    id_patrol = 0;
    isMove = false;
    stopping_distance = kDoorStoppingDistance;
    isPatrol = true;
    isPatrol_last_stop = true;
}

void Police_Movement_AI::Move_simple() { isMove = true; }

bool Police_Movement_AI::in_vehicle() const {
    const VehicleCamera* vc = scr_VehicleCamera.get();
    return vc && vc->enabled();
}

bool Police_Movement_AI::queue_member() const {
    const Ticket_system* t = ticket_system.get();
    return t && t->isTicket_person;
}

void Police_Movement_AI::Update() {
    Transform* goal = target_move.get();
    if (!goal) {
        if (!isMove || !isCanInteraction) Patrol_function();
        return;
    }
    // Squared, and so are the limits it is compared with: a stopping_distance of 4 means 2 units.
    dist_to_target_move = sqr_distance(transform()->position(), goal->position());

    if (isPatrol) {
        // A patrol of its own (no chase target) is kept; a door path ends when the car drives off or
        // the player has left it.
        if (target_move_temp && (dist_to_target_move > kPathGiveUp || !in_vehicle())) {
            isPatrol = false;
            stopping_distance = 1;
            target_move = target_move_temp;
            isRefresh_vehicle = false;
            goal = target_move.get();
            // Measured again, because the value above was the distance to the path point and the
            // code below needs the one to the chase target.
            dist_to_target_move = sqr_distance(transform()->position(), goal->position());
        }
    } else if (in_vehicle() && !isRefresh_vehicle) {
        look_for_car();
    }

    const float dt = Time::delta_time();
    // A detect_distance of 0 means no limit; otherwise it is a squared distance, so 100 means 10
    // units.
    if (detect_distance == 0 || detect_distance > dist_to_target_move) chase_step(dt);
    else set_forward(anim.get(), 0);

    // Runs after chase_step, which clears isMove on arrival, so a patrol in order gets its next
    // point in the same frame.
    if (!isMove || !isCanInteraction) Patrol_function();

    if (!isPatrol && queue_member() && !isMove && isCanInteraction) {
        const bool turn = ticket_system->isCan_interaction;
        // kRechase is compared with the plain distance, unlike the squared limits above. A waiting
        // cop moves again when its turn has come or the target has gone off.
        if (turn || distance(transform()->position(), target_move->position()) > kRechase) isMove = true;
    }
}

void Police_Movement_AI::look_for_car() {
    Transform* me = transform();
    RaycastHit hit;
    // The ray only tells that some vehicle is close ahead, 3 units at most and 1 unit above the
    // cop's origin; the route is then made to the car the camera follows, whichever one was hit.
    if (!Physics::Raycast(me->position() + Vec3(0, kRayHeight, 0), me->forward(), hit, kRayLength)) return;
    const Collider* c = hit.collider.get();
    if (!c || !(c->game_object()->compare_tag("Vehicle") || c->game_object()->compare_tag("Stock"))) return;
    // Set before the car is looked up, so the search is not repeated each frame; Update clears it
    // when the cop gives up a door path.
    isRefresh_vehicle = true;
    Transform* car = scr_VehicleCamera ? scr_VehicleCamera->target.get() : nullptr;
    CarComponents* rig = car ? car->game_object()->get_component<CarComponents>() : nullptr;
    if (!rig) return;
    Path_find_at_car::GetIn_Left_door(rig->path_points, car, me, [this](std::vector<Ref<Transform>> route, bool right) {
        TakePath(std::move(route), right);
    });
}

void Police_Movement_AI::chase_step(float dt) {
    if (!isMove || !isCanInteraction) return;
    Animator* a = anim.get();
    Ticket_system* mine = ticket_system.get();
    if (mine && mine->isTicket_person && mine->isCanVoice_interaction && !timer_voice.Update_timer()) {
        timer_voice.StartTimer(true, random_float(5, 15));
        play(aSource_voice.get(), "Sounds/Humans/Voice/cop_stop_3");
    }
    if (!isPatrol) plan(target_move->position());
    walk_toward(dt);
    if (!isMove) return;

    if (isPatrol) {
        if (dist_to_target_move <= stopping_distance) {
            isMove = false;
            set_forward(a, 0);
            stop_flat(my_Rigidbody.get());
        }
        return;
    }
    if (!queue_member()) return;
    if (dist_to_target_move > kAskTurn) {
        if (mine->isCan_interaction) mine->isCan_interaction = false;
        return;
    }
    // Asked again each frame within reach and before the flag is read, so a turn granted at once
    // is used in the same frame.
    if (Ticket_system* queue = mine->queue()) queue->Take_Ticket_Request(mine->id_Ticket);
    if (mine->isCan_interaction) {
        if (dist_to_target_move <= stopping_distance) Interaction();
        return;
    }
    isMove = false;
    set_forward(a, 0);
    stop_flat(my_Rigidbody.get());
}

void Police_Movement_AI::plan(Vec3 goal) {
    NavMeshAgent* a = agent.get();
    if (!a || !a->is_active_and_enabled() || !a->is_on_nav_mesh()) return;
    // The agent does not move the cop, so it is put where the cop stands on each call, even when
    // no new plan follows.
    a->set_next_position(transform()->position());
    const float now = Time::time();
    // A target that moved 0.6 units gives 0.36 and keeps the plan until the half second is over;
    // one that moved 1.5 units gives 2.25 and is planned for at once.
    if (planned_ && now < next_plan_ && sqr_distance(goal, planned_goal_) <= kReplanSqrDistance) return;
    planned_ = true;
    planned_goal_ = goal;
    next_plan_ = now + kReplanSeconds;
    if (a->SetDestination(goal)) {
        no_path_logged_ = false;
        return;
    }
    // Drops the old path, whose corners lead to an outdated goal. The warning comes once per run
    // of failures, and steering_point reads the same flag to know that there is no way.
    a->ResetPath();
    if (!no_path_logged_) {
        log_warning("Police_Movement_AI '{}': no path to its target; the cop waits where it stands", object_name());
        no_path_logged_ = true;
    }
}

Vec3 Police_Movement_AI::steering_point() {
    const Vec3 goal = target_move ? target_move->position() : transform()->position();
    const NavMeshAgent* a = agent.get();
    if (isPatrol || !a || !a->is_active_and_enabled() || !a->is_on_nav_mesh()) return goal;
    // While no plan has failed, a missing path counts as a short wait and the cop heads straight
    // for the goal. After a failed plan its own position is returned, which walk_toward reads as
    // standing still.
    if (!a->has_path()) return no_path_logged_ ? transform()->position() : goal;
    if (sqr_distance(a->next_position(), transform()->position()) > kOnMeshSqrDistance) return goal;
    return a->steering_target();
}

void Police_Movement_AI::walk_toward(float dt) {
    Animator* a = anim.get();
    Transform* me = transform();
    const Vec3 to = steering_point() - me->position();
    if (to.x == 0 && to.z == 0 && no_path_logged_) {
        // Nowhere to go: stand, and plan again on the next frames.
        set_forward(a, 0);
        stop_flat(my_Rigidbody.get());
        return;
    }
    if (dt > 0 && a) {
        if (Rigidbody* rb = my_Rigidbody.get()) {
            // Turns root motion into velocity: 0.03 units in a frame of 0.02 s at a multiplier of
            // 1 gives 1.5 units a second. The frame time divides, hence the test for dt above 0;
            // the vertical speed stays with the physics.
            Vec3 v = a->deltaPosition() * m_MoveSpeedMultiplier / dt;
            v.y = rb->velocity().y;
            rb->set_velocity(v);
        }
    }
    const Vec3 e = euler_angles(me->rotation());
    const Quat wanted = euler(e.x, LookAt_Rotation::yaw_of(to.x, to.z, e.y), e.z);
    // Each frame turns a share of the remaining angle: 0.17 at 0.02 s. Above about 0.12 s the
    // share would pass 1, and the clamp keeps the turn from overshooting.
    me->set_rotation(slerp(me->rotation(), wanted, clamp01(kTurnFactor * dt)));
    set_forward(a, m_MoveSpeedMultiplier * 0.5f);
}

void Police_Movement_AI::Interaction() {
    if (Rigidbody* rb = my_Rigidbody.get()) {
        // Takes the body out of the simulation, so that neither gravity nor a bump moves the cop
        // during the arrest.
        rb->set_is_kinematic(true);
        rb->set_use_gravity(false);
    }
    if (CapsuleCollider* c = get_component<CapsuleCollider>()) c->set_enabled(false);
    isMove = false;
    isCanInteraction = false;
    Animator* a = anim.get();
    set_forward(a, 0);
    Transform* player = target_move_temp.get();
    const Animator* pa = target_anim.get();
    // A driving player is arrested on the spot, with the cop attached to the vehicle and the
    // vehicle's root body frozen. On foot the player is told by messages, and the cop plays its
    // own arrest animation.
    if (pa && (pa->GetBool("DriveCar") || pa->GetBool("DriveBike"))) {
        if (Transform* vehicle = scr_VehicleCamera ? scr_VehicleCamera->target.get() : nullptr) {
            transform()->set_parent(vehicle);
            if (Rigidbody* body = vehicle->root()->game_object()->get_component<Rigidbody>())
                body->set_is_kinematic(true);
        }
        LookAt_Rotation::Rotation(transform(), player, 0);
        Wasted::arrest_now();
    } else if (player) {
        player->game_object()->send_message("Take_message_police", Arg(2));
        player->game_object()->send_message("Take_message_police_target", Arg(transform()));
        if (a) {
            a->SetInteger("Police_anim", 1);
            a->SetInteger("Police_state", 0);
            a->Play("Police_anim");
        }
        if (GameObject* s = shadow.get()) s->set_active(false);
    }
    timer_voice.StartTimer(false, 0);
}

void Police_Movement_AI::Patrol_function() {
    if (!isPatrol || patrol_point.empty()) return;
    if (isRandom_patrol) {
        // The wait counts from when the last point was given, not from arrival, so after a long
        // walk the next one follows at once.
        if (Time::time() <= patrol_timer) return;
        patrol_timer = Time::time() + random_float(3, 8);
        isMove = true;
        target_move = random_point();
        return;
    }
    // With three points the index hands out 0, 1 and 2; at 3 a door path goes on to pull_out and a
    // plain patrol starts again at 0.
    if (id_patrol >= static_cast<int>(patrol_point.size())) {
        if (isPatrol_last_stop) {
            pull_out();
            return;
        }
        id_patrol = 0;
    }
    isMove = true;
    target_move = patrol_point[static_cast<size_t>(std::max(0, id_patrol))];
    ++id_patrol;
}

void Police_Movement_AI::pull_out() {
    Move_transition(nullptr);
    id_patrol = 0;
    if (Rigidbody* rb = my_Rigidbody.get()) rb->set_is_kinematic(true);
    Transform* car = scr_VehicleCamera ? scr_VehicleCamera->target.get() : nullptr;
    Transform* player = target_move_temp.get();
    if (car) transform()->set_parent(car);
    LookAt_Rotation::Rotation(transform(), player, 0);
    GameObject* cam = main_camera_object();
    // The camera scripts and the driving script go off before the camera is placed, so that none
    // of them moves it away again.
    if (cam)
        if (PlayerCamera* orbit = cam->get_component<PlayerCamera>()) orbit->set_enabled(false);
    if (player)
        if (DriveVehicle* drive = player->game_object()->get_component<DriveVehicle>()) drive->set_enabled(false);
    if (VehicleCamera* vc = scr_VehicleCamera.get()) vc->set_enabled(false);
    if (car) {
        if (Rigidbody* body = car->game_object()->get_component<Rigidbody>()) body->set_is_kinematic(true);
        if (CarComponents* rig = car->game_object()->get_component<CarComponents>(); rig && cam)
            if (Transform* at = rig->camera_get_in_left.get())
                cam->transform()->set_position_and_rotation(at->position(), at->rotation());
    }
    Wasted::arrest_now();
    set_enabled(false);
}

void Police_Movement_AI::play(AudioSource* source, const char* clip) {
    if (!source) return;
    if (source->isPlaying()) source->Stop();
    source->clip = Resources::load<AudioClip>(clip);
    source->Play();
}

void Police_Movement_AI::Event_anim(int id_anim) {
    switch (id_anim) {
        case -1:
            if (GameObject* s = shadow_land.get()) s->set_active(true);
            if (Rigidbody* rb = my_Rigidbody.get()) rb->set_interpolation(RigidbodyInterpolation::None);
            if (Ticket_system* t = ticket_system.get()) t->isCanVoice_interaction = false;
            break;
        case 0: play(aSource.get(), "Sounds/Humans/handcuffs"); break;
        case 1:
            play(aSource.get(), "Sounds/Humans/landing_arrest");
            set_enabled(false);
            break;
        default: break;
    }
}

void Police_Movement_AI::Interaction_sound() {
    if (AudioSource* v = aSource_voice.get()) v->Stop();
    // The 3 is the length of kArrestVoices and has to change with it.
    play(aSource_voice.get(), kArrestVoices[random_index(3)]);
}

}  // namespace qn
