/*
 * Leads the player through a whole robbery with the dealer, from his place to the house, through
 * loading the van and back. cur_step is the state: Steps performs what happens on entering a step,
 * and Update polls the world for the condition that ends it. Take_message enters some steps on
 * named events instead, and two routines cover the stretches that run on time. Start has to
 * collect the van, the dealer and the player before step 0 begins, and Finish pays out, clears up
 * and destroys the tutorial itself.
 */
#include "stealing/tutorials/Tuttorial_steal.hpp"

#include "city/people/Car_sit_AI.hpp"
#include "city/people/IK_Manager_AI.hpp"
#include "city/people/Random_Human.hpp"
#include "city/people/Simple_Movement_AI.hpp"
#include "city/interiors/Warp_Room.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/LookAtTargetController.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Routine.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/head/Look_at.hpp"
#include "player/head/LookAt_Rotation.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "stealing/dealer/Load_Steal_mission.hpp"
#include "stealing/run/Mission_stealing.hpp"
#include "stealing/run/Warp_Room_stealing.hpp"

namespace qn {

namespace {

constexpr const char* kProgressCode = "03045";
constexpr int kDealerHat = 5;
// Used in two ways: in brake_van as the share of speed lost per second, and in step 6 as the speed
// taken off per second.
constexpr float kBrakeFactor = 20;
constexpr float kStoppedSpeed = 0.5f;
// Compared with squared distances, so a corner counts as reached at about 1.1 units.
constexpr float kCornerSqrDistance = 1.2f;
// Also a squared distance: 15 is about 3.9 units and the 10 below about 3.2. The space between the
// two keeps the dealer from switching between walking and waiting at a single border.
constexpr float kFollowFar = 15;
constexpr float kFollowNear = 10;
constexpr int kFullVan = 6;
constexpr float kTalkSeconds = 6.5f;

bool shown(const Component* c) { return c && c->game_object()->active_self(); }

}  // namespace

void Tuttorial_steal::bind(Binder<Tuttorial_steal>& b) {
    b.field("money", &Tuttorial_steal::money);
    b.field("scr_PlayerCamera", &Tuttorial_steal::scr_PlayerCamera);
    b.field("scr_VehicleCamera", &Tuttorial_steal::scr_VehicleCamera);
    b.field("scr_GameUI", &Tuttorial_steal::scr_GameUI);
    b.field("scr_UI_element", &Tuttorial_steal::scr_UI_element);
    b.field("scr_IK_Manager", &Tuttorial_steal::scr_IK_Manager);
    b.field("scr_IK_Manager_AI", &Tuttorial_steal::scr_IK_Manager_AI);
    b.field("panel_palce_in_car", &Tuttorial_steal::panel_palce_in_car);
    b.field("my_pl_pos", &Tuttorial_steal::my_pl_pos);
    b.field("my_deal_pos", &Tuttorial_steal::my_deal_pos);
    b.field("warp_house", &Tuttorial_steal::warp_house);
    b.field("home_clamp_collider", &Tuttorial_steal::home_clamp_collider);
    b.field("ray_trigger_lock", &Tuttorial_steal::ray_trigger_lock);
    b.field("steal_obj_dealer", &Tuttorial_steal::steal_obj_dealer);
    b.field("red_arrow", &Tuttorial_steal::red_arrow);
    b.field("arrow_LookAt", &Tuttorial_steal::arrow_LookAt);
    b.field("cur_step", &Tuttorial_steal::cur_step);
    b.field("scr_Simple_Movement_AI", &Tuttorial_steal::scr_Simple_Movement_AI);
    b.field("car_Rigidbody", &Tuttorial_steal::car_Rigidbody);
    b.field("car_stock", &Tuttorial_steal::car_stock);
    b.field("ai_way_points", &Tuttorial_steal::ai_way_points);
    b.field("cameras_steal_shop", &Tuttorial_steal::cameras_steal_shop);
    b.field("out_shop", &Tuttorial_steal::out_shop);
    b.field("camera_manager", &Tuttorial_steal::camera_manager);
    b.field("message_manager", &Tuttorial_steal::message_manager);
    b.field("isTest", &Tuttorial_steal::isTest);
    b.field("path_from_car1", &Tuttorial_steal::path_from_car1);
    b.field("path_from_car2", &Tuttorial_steal::path_from_car2);
    b.op("Take_message", &Tuttorial_steal::Take_message);
    b.op("Finish", &Tuttorial_steal::Finish);
    b.op("Steps", &Tuttorial_steal::Steps);
    b.op("paused_steps", &Tuttorial_steal::paused_steps);
}

// The dealer is known only through his walking component. Without it this returns null, and the
// steps skip whatever would have moved him.
GameObject* Tuttorial_steal::dealer() const {
    const Simple_Movement_AI* w = scr_Simple_Movement_AI.get();
    return w ? w->game_object() : nullptr;
}

Car_sit_AI* Tuttorial_steal::passenger() const {
    GameObject* d = dealer();
    return d ? d->get_component<Car_sit_AI>() : nullptr;
}

GameObject* Tuttorial_steal::van() const {
    const Rigidbody* body = car_Rigidbody.get();
    return body ? body->game_object() : nullptr;
}

CarComponents* Tuttorial_steal::van_parts() const {
    GameObject* v = van();
    return v ? v->get_component<CarComponents>() : nullptr;
}

// An index outside the list and an empty entry both give null, which place, show_way_point and
// goal_arrow accept. A short list therefore leaves a marker unshown instead of reading past the
// end.
Transform* Tuttorial_steal::way_point(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= ai_way_points.size()) return nullptr;
    return ai_way_points[static_cast<size_t>(i)].get();
}

void Tuttorial_steal::show_way_point(int i, bool on) {
    if (Transform* p = way_point(i)) p->game_object()->set_active(on);
}

// Takes the point off the radar only; the way point object itself stays as active as it was.
void Tuttorial_steal::unmark_way_point(int i) {
    Transform* p = way_point(i);
    if (Radar_target* mark = p ? p->game_object()->get_component<Radar_target>() : nullptr)
        mark->Add_Remove_Target(false);
}

// Puts the counter one short of k and then sends: text(5) sets it to 4. Steps that can be entered
// more than once use this, while next_text goes on from wherever the counter stands and so depends
// on what was sent before.
void Tuttorial_steal::text(int k, bool isTalk) {
    message_manager.cur_id_text = k - 1;
    next_text(isTalk);
}

void Tuttorial_steal::next_text(bool isTalk) { message_manager.SendMessage_text(false, this, 0, isTalk); }

void Tuttorial_steal::red_arrow_over(GameObject* target) {
    Look_at* arrow = red_arrow.get();
    if (!arrow) return;
    // Set before the arrow is switched on, so it does not appear with its previous target.
    arrow->Pos_target = target;
    if (!arrow->game_object()->active_self()) arrow->game_object()->set_active(true);
}

void Tuttorial_steal::red_arrow_hidden() {
    if (shown(red_arrow.get())) red_arrow->game_object()->set_active(false);
}

// A null target is the way to hide the arrow.
void Tuttorial_steal::goal_arrow(Transform* target) {
    LookAtTargetController* arrow = arrow_LookAt.get();
    if (!arrow) return;
    arrow->Target = target;
    arrow->game_object()->set_active(target != nullptr);
}

// Judged by the vehicle camera being on, so the steps that wait for the player to get in or out
// change together with the view. Without that camera the player counts as on foot.
bool Tuttorial_steal::seated() const {
    const VehicleCamera* vc = scr_VehicleCamera.get();
    return vc && vc->enabled();
}

bool Tuttorial_steal::carrying() const {
    const IK_Manager* ik = scr_IK_Manager.get();
    return ik && ik->is_Pick_Up;
}

// Zero without a stock, so the steps that wait for loot simply keep waiting.
int Tuttorial_steal::stock_count() const {
    const Obj_stock* stock = car_stock.get();
    return stock ? stock->Count : 0;
}

// Moves the physics body along with the transform, so that the two agree at once and the body does
// not carry on from the old place. Things without a body are moved by the transform alone.
void Tuttorial_steal::place(Transform* who, const Transform* at) {
    if (!who || !at) return;
    who->set_position_and_rotation(at->position(), at->rotation());
    if (Rigidbody* rb = who->game_object()->get_component<Rigidbody>()) {
        rb->set_position(at->position());
        rb->set_rotation(at->rotation());
    }
}

void Tuttorial_steal::place_van(const Transform* at) {
    Rigidbody* body = car_Rigidbody.get();
    if (!body || !at) return;
    place(body->transform(), at);
}

// The call is made in both directions, so that each ends up facing the other.
void Tuttorial_steal::face_each_other() {
    Transform* p = my_pl_pos.get();
    Transform* d = my_deal_pos.get();
    if (!p || !d) return;
    LookAt_Rotation::Rotation(p, d, 0);
    LookAt_Rotation::Rotation(d, p, 0);
}

// Only lays out the route, starting from its first point; the steps switch isPatrol on themselves
// when he is to walk. With once set the patrol is meant to end by itself, which is what the wait
// after step 17 looks for.
void Tuttorial_steal::patrol(int first, int second, bool once) {
    Simple_Movement_AI* w = scr_Simple_Movement_AI.get();
    if (!w) return;
    w->patrol_point = {way_point(first), way_point(second)};
    w->id_patrol = 0;
    w->isPatrol_last_stop = once;
    w->isRandom_patrol = false;
}

void Tuttorial_steal::leave_van() {
    VehicleInputHub* h = VehicleInputHub::find();
    if (!h) return;
    // A request of the tutorial's own is no tap: the hub's lock against double taps does not hold it.
    if (!h->Get_out()) {
        h->isGetIn = false;
        h->isDriving = false;
    }
}

// Start hides this part and Finish shows it again, so the tutorial has to end through Finish for
// the van to get it back.
void Tuttorial_steal::set_handle_right(bool on) {
    if (CarComponents* parts = van_parts()) set_shown(parts->handleTrigger_right, on);
}

// Nearly everything is found through the hub on the main camera, so that comes first. A missing
// van or dealer is logged and the tutorial still begins; the steps test each reference again
// before using it.
void Tuttorial_steal::Start() {
    GameObject* cam = main_camera_object();
    if (cam) {
        scr_PlayerCamera = cam->get_component<PlayerCamera>();
        scr_VehicleCamera = cam->get_component<VehicleCamera>();
        scr_GameUI = cam->get_component<GameUI>();
        scr_UI_element = cam->get_component<UI_element>();
    }
    UI_element* hub = scr_UI_element.get();
    if (!hub) log_error("Tuttorial_steal '{}': no hub on the main camera; the tutorial cannot guide", object_name());
    if (hub) arrow_LookAt = hub->scr_arrow;
    // The van is the second entry of the player's vehicles, so a list with only one entry counts
    // as having no van.
    GameObject* car = hub && hub->player_vehicles.size() > 1 ? hub->player_vehicles[1].get() : nullptr;
    if (car) car_Rigidbody = car->get_component<Rigidbody>();
    else log_error("Tuttorial_steal '{}': the player has no van; nothing can be loaded", object_name());

    // The dealer is looked for in the room that is loaded now, so this has to run while the player
    // is still in the dealer's place.
    const Load_Steal_mission* place_of_dealer =
        hub && hub->temp_room ? hub->temp_room->get_component<Load_Steal_mission>() : nullptr;
    GameObject* man = place_of_dealer && place_of_dealer->dealer ? place_of_dealer->dealer->game_object() : nullptr;
    if (man) {
        scr_Simple_Movement_AI = man->get_component<Simple_Movement_AI>();
        scr_IK_Manager_AI = man->get_component<IK_Manager_AI>();
        my_deal_pos = man->transform();
    }
    if (Simple_Movement_AI* w = scr_Simple_Movement_AI.get()) {
        // He walks about in his room until step 1 stops him.
        w->isPatrol = true;
        w->set_enabled(true);
    } else {
        log_error("Tuttorial_steal '{}': no dealer who walks in the current room; he stays behind", object_name());
    }

    if (PlayerCamera* pc = scr_PlayerCamera.get(); pc && pc->target) {
        scr_IK_Manager = pc->target->game_object()->get_component<IK_Manager>();
        my_pl_pos = pc->target;
    }
    if (car) car_stock = car->get_component_in_children<Obj_stock>(true);
    // The panel that holds the counter stays hidden until loading starts in step 18, and step 25
    // hides it again.
    if (Obj_stock* stock = car_stock.get(); stock && stock->text_count)
        if (Transform* holder = stock->text_count->transform()->parent()) {
            panel_palce_in_car = holder->game_object();
            holder->game_object()->set_active(false);
        }

    const Warp_Room* door = place_of_dealer ? place_of_dealer->scr_Warp_Room.get() : nullptr;
    // The exit point is moved to where this dealer's door leads, and the camera set below to where
    // his room stands, so neither depends on a fixed place.
    if (Transform* out = out_shop.get(); out && door && door->Point2)
        out->set_position_and_rotation(door->Point2->transform()->position(), door->Point2->transform()->rotation());
    camera_manager.Initialization(&message_manager, this);
    if (Transform* room = cameras_steal_shop.get(); room && place_of_dealer)
        room->set_position_and_rotation(place_of_dealer->transform()->position(),
                                        place_of_dealer->transform()->rotation());
    if (man)
        if (Random_Human* looks = man->get_component<Random_Human>()) looks->Change_hat(kDealerHat);
    set_handle_right(false);
    // Comes last, because step 0 already uses the cameras, the messages and the controls found
    // above.
    Steps(0);
}

// Names that are not listed are ignored. The current step is not compared, so a message sets its
// step from wherever the tutorial stands, and the senders have to fire in the order of the story.
void Tuttorial_steal::Take_message(const std::string& id_name) {
    if (id_name == "Dealer_out") {
        Steps(1);
    } else if (id_name == "Dealer_sit_to_car") {
        Car_sit_AI* seat = passenger();
        if (seat) seat->set_enabled(true);
        // While seated he must not be moved by forces; step 2 had made his body movable for the
        // walk to the van.
        if (GameObject* d = dealer())
            if (Rigidbody* rb = d->get_component<Rigidbody>()) rb->set_is_kinematic(true);
        if (GameObject* d = dealer())
            d->send_message("Sit_transition_right", Arg(static_cast<Component*>(van_parts())));
        // Switched off so that walking does not compete with the seat for his position;
        // getting_out turns it on again.
        if (Simple_Movement_AI* w = scr_Simple_Movement_AI.get()) w->set_enabled(false);
    } else if (id_name == "Com_at_house") {
        Steps(5);
    } else if (id_name == "Dealer_at_door") {
        Steps(10);
    } else if (id_name == "Dealer_exit") {
        Steps(16);
    } else if (id_name == "Car_finish") {
        Steps(24);
    }
}

// Does the entry work of a step once. Conditions for leaving a step belong in Update, and a step
// without a case here is legal as long as it lies in the range.
void Tuttorial_steal::Steps(int id_step) {
    if (id_step < kFirstStep || id_step > kLastStep) {
        log_error("Tuttorial_steal '{}': there is no step {}; the tutorial stays on step {}", object_name(), id_step,
                  cur_step);
        return;
    }
    // Set before the work of the step, because paused_steps reads it to choose its routine. It
    // also lets a nested call, as in a test run, leave the later step in place when the outer call
    // returns.
    cur_step = id_step;
    Simple_Movement_AI* walker = scr_Simple_Movement_AI.get();
    GameObject* man = dealer();
    Rigidbody* man_body = man ? man->get_component<Rigidbody>() : nullptr;
    switch (id_step) {
        case 0:
            camera_manager.Start_Lerp_Camera(0);
            if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(false);
            if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = true;
            next_text(true);
            set_shown(message_manager.button_skip, false);
            // A test run passes straight on to step 1 inside this call, without waiting for the
            // message that the dealer has left.
            if (isTest) {
                camera_manager.Stop_Lerp_Camera(0);
                message_manager.Hide_Talking();
                Steps(1);
            }
            break;
        case 1:
            // Undoes what step 0 set up: the scripted view ends, and the player's camera and
            // controls come back.
            camera_manager.Stop_Lerp_Camera(0);
            if (walker) {
                walker->isPatrol = false;
                walker->Move_transition(nullptr);
            }
            if (man) {
                // Taken off his old parent so that he does not depend on the dealer's room, whose
                // disappearance is what ends this step.
                man->transform()->set_parent(transform()->parent());
                place(man->transform(), way_point(0));
            }
            if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(true);
            if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = false;
            next_text();
            break;
        case 2:
            // His body must be movable before he is sent along the path to the van.
            if (man_body) man_body->set_is_kinematic(false);
            message_manager.Hide_Message();
            if (Car_sit_AI* seat = passenger()) {
                seat->set_enabled(true);
                if (CarComponents* parts = van_parts()) seat->Sit_toCar_path(parts);
            }
            camera_manager.Start_Lerp_Camera(1);
            if (isTest) {
                camera_manager.Stop_Lerp_Camera(1);
                Steps(3);
            }
            break;
        case 3:
        // Step -1 is step 3 again for a player who got out on the way: it takes back the goal and
        // the way point that step 4 had shown. The scripted camera belongs to the first entry
        // only. Both lead on to step 4 once the player is seated.
        case -1:
            red_arrow_over(van());
            if (id_step == 3) camera_manager.Stop_Lerp_Camera(1);
            goal_arrow(nullptr);
            show_way_point(2, false);
            text(2);
            break;
        case 4:
            red_arrow_hidden();
            goal_arrow(way_point(2));
            show_way_point(2, true);
            text(3);
            // A test run sets the van down at the goal instead of having it driven there.
            if (isTest) place_van(way_point(2));
            break;
        // Entered when the van reaches the house. The driving marks go away, and Update brakes the
        // van until it stands, which starts step 6.
        case 5:
            red_arrow_hidden();
            goal_arrow(nullptr);
            message_manager.Hide_Message();
            break;
        case 6:
            unmark_way_point(2);
            leave_van();
            // Starts getting_out, because cur_step is already 6. The routine itself moves on to
            // step 7, so Update has no exit check for this step.
            start_routine(paused_steps());
            if (walker) {
                // Small enough for him to come well inside the 1.1 units at which walk_around_van
                // counts a corner as reached. Step 8 loosens it to 0.6 once the corners are behind
                // him.
                walker->stopping_distance = 0.1f;
                walker->m_RotationSpeedMultipler = 8.5f;
            }
            break;
        case 8:
            if (walker) {
                walker->m_RotationSpeedMultipler = 8.5f;
                walker->stopping_distance = 0.6f;
                walker->isApply_look_stop = true;
            }
            next_text();
            // Needed for the way on: the step ends when this door has created its house, which
            // happens at the player's first entry.
            if (Warp_Room_stealing* door = warp_house.get()) door->game_object()->set_active(true);
            break;
        case 9: {
            // The house exists by now, since Update waited for it. It stands far above the street,
            // so the clamp collider has to be moved up to it.
            GameObject* room = warp_house ? warp_house->temp.get() : nullptr;
            if (Transform* clamp = home_clamp_collider.get(); clamp && room)
                clamp->set_position_and_rotation(room->transform()->position(), room->transform()->rotation());
            if (man) place(man->transform(), way_point(4));
            if (walker) {
                walker->m_RotationSpeedMultipler = 20;
                walker->Move_transition(way_point(5));
            }
            next_text();
            // The trigger is looked up inside the new house. When its object is switched off,
            // Update leaves step 10.
            Transform* lock = room ? room->transform()->find("Wall_door_trigger_tuttorial/Ray_trigger") : nullptr;
            ray_trigger_lock = lock ? lock->game_object() : nullptr;
            if (!lock)
                log_error(
                    "Tuttorial_steal '{}': the house has no 'Wall_door_trigger_tuttorial/Ray_trigger'; its lock "
                    "cannot be beaten",
                    object_name());
            if (man_body) man_body->set_use_gravity(true);
            break;
        }
        case 10:
            // His body stays fixed from here through the walks of steps 11 and 12, until step 13
            // frees it.
            if (man_body) man_body->set_is_kinematic(true);
            next_text();
            break;
        case 11:
            place(my_pl_pos.get(), way_point(7));
            if (walker) {
                walker->m_MoveSpeedMultiplier = 1.1f;
                walker->Move_transition(way_point(6));
            }
            next_text();
            // The van gets its new place while the player is still up in the interior.
            place_van(way_point(12));
            break;
        case 12:
            // Steps 11 to 13 form one chain of walks: each begins when the walker's isMove has
            // dropped after the one before.
            if (walker) walker->Move_transition(way_point(8));
            break;
        case 13:
            if (walker) {
                walker->target_look = my_pl_pos;
                walker->Move_transition(nullptr);
            }
            // He takes his piece now, but the route below only starts in step 14, when the player
            // has picked something up as well.
            if (IK_Manager_AI* hands = scr_IK_Manager_AI.get()) hands->Take_obj(steal_obj_dealer.get());
            if (man_body) man_body->set_is_kinematic(false);
            patrol(10, 9, false);
            break;
        case 14:
            // The walker takes its next patrol point once it stands.
            if (walker) walker->isPatrol = true;
            // Steps 14 and 15 alternate as often as the player drops the load and lifts it again,
            // so both name their text outright.
            text(5);
            show_way_point(11, true);
            break;
        case 15:
            if (walker) walker->Move_transition(nullptr);
            text(7);
            message_manager.SendMessage_text_fail();
            break;
        case 16:
            // Ends the patrol inside the house, which was laid out without a last stop.
            if (walker) walker->isPatrol = false;
            text(1);
            break;
        case 17:
            // Point 3 is the one he walked to from the van, so he comes out by the same door that
            // he went to in step 7.
            if (man) place(man->transform(), way_point(3));
            patrol(13, 14, true);
            if (walker) {
                walker->isPatrol = true;
                // Sends him off at once towards the first point of the route; the step ends when
                // isPatrol drops at its end.
                walker->Move_transition(way_point(13));
                walker->target_look = my_pl_pos;
                walker->stopping_distance = 0.35f;
            }
            message_manager.Hide_Message();
            break;
        case 18: {
            Obj_stock* stock = car_stock.get();
            red_arrow_over(stock ? stock->game_object() : nullptr);
            // The piece leaves his hands before it goes into the stock, so that he and the van do
            // not both hold it.
            if (IK_Manager_AI* hands = scr_IK_Manager_AI.get()) hands->Drop_obj(false);
            set_shown(panel_palce_in_car, true);
            if (stock) stock->Add_Obj(steal_obj_dealer.get());
            // As a child of the tutorial the loot goes away with it at the latest when Finish
            // destroys this object.
            if (GameObject* loot = steal_obj_dealer.get()) loot->transform()->set_parent(transform());
            text(8);
            break;
        }
        case 19:
            red_arrow_hidden();
            message_manager.Hide_Message();
            text(9, true);
            // The talk runs under this camera, and Update goes on to step 20 when its movement is
            // over.
            camera_manager.Start_Lerp_Camera(2);
            place(my_pl_pos.get(), way_point(16));
            face_each_other();
            patrol(13, 15, true);
            if (walker) {
                walker->isPatrol = true;
                walker->Move_transition(way_point(13));
            }
            show_way_point(17, true);
            break;
        case 20:
            red_arrow_hidden();
            text(7);
            // A test run fills the count at once, so the next check can pass on to step 22 without
            // any carrying.
            if (isTest)
                if (Obj_stock* stock = car_stock.get()) stock->Count = kFullVan;
            break;
        // Changes places with step 20 each time the player lifts or loads something: the arrow
        // over the stock is shown only while there is something to put into it.
        case 21: {
            const Obj_stock* stock = car_stock.get();
            red_arrow_over(stock ? stock->game_object() : nullptr);
            text(8);
            break;
        }
        case 22:
            red_arrow_over(van());
            // The house is finished with, so its street door is switched off and the player cannot
            // go back in. Getting out of the van on the way home returns to this step, where doing
            // it again changes nothing.
            if (Warp_Room_stealing* door = warp_house.get()) door->game_object()->set_active(false);
            goal_arrow(nullptr);
            text(2);
            break;
        case 23:
            red_arrow_hidden();
            show_way_point(18, true);
            goal_arrow(way_point(18));
            text(13);
            break;
        case 25: {
            set_shown(panel_palce_in_car, false);
            unmark_way_point(18);
            goal_arrow(nullptr);
            if (UI_element* hub = scr_UI_element.get())
                if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Location_very_long_disable");
            // Starts closing, which waits one second before doing anything, so the van and the
            // dealer below are already in place when the player gets out.
            start_routine(paused_steps());
            place_van(way_point(18));
            // He does not climb out this time but is simply set beside the van, so the sitting
            // pose has to be cleared by hand.
            if (Animator* a = man ? man->get_component<Animator>() : nullptr) {
                a->Play("Grounded");
                a->SetBool("DriveCar", false);
                a->SetFloat("CarStatus", 0);
            }
            if (walker) walker->Move_transition(nullptr);
            if (man) {
                // Given a new parent before he is placed, so that later moves of his former one do
                // not carry him along.
                man->transform()->set_parent(transform());
                place(man->transform(), way_point(19));
            }
            if (Car_sit_AI* seat = passenger()) seat->set_enabled(false);
            message_manager.Hide_Message();
            break;
        }
        default: break;  // 7 and 24 act only in their checks
    }
}

// Takes off a share of the speed each frame and returns true once the van stands. At 60 frames a
// second the share is 20 / 60, a third, so 10 units a second falls to 6.7, then 4.4, and drops
// below 0.5 on the eighth frame. Without a van it returns true, so steps 5 and 24 do not wait
// forever.
bool Tuttorial_steal::brake_van() {
    Rigidbody* body = car_Rigidbody.get();
    if (!body) return true;
    // The clamp keeps a long frame from taking off more than the whole speed, which would throw
    // the van backwards.
    const Vec3 v = glm::mix(body->velocity(), Vec3(0), clamp01(kBrakeFactor * Time::delta_time()));
    if (magnitude(v) < kStoppedSpeed) {
        body->set_velocity(Vec3(0));
        return true;
    }
    body->set_velocity(v);
    return false;
}

// Called each frame in step 7 to take the dealer round the van by the corners that getting_out
// chose. A corner is cleared once reached, so the references left show how far he has come. Step 8
// starts as he sets out on the last stretch to the door, not when he gets there.
void Tuttorial_steal::walk_around_van() {
    Simple_Movement_AI* walker = scr_Simple_Movement_AI.get();
    GameObject* man = dealer();
    if (!walker || !man) return;
    const Vec3 at = man->transform()->position();
    if (Transform* first = path_from_car1.get()) {
        if (sqr_distance(at, first->position()) > kCornerSqrDistance) return;
        // Cleared before moving on, so that the next frame tests the second corner rather than
        // this one again.
        path_from_car1 = {};
        if (Transform* second = path_from_car2.get()) {
            walker->Move_transition(second);
            return;
        }
        walker->Move_transition(way_point(3));
        Steps(8);
        return;
    }
    if (Transform* second = path_from_car2.get()) {
        if (sqr_distance(at, second->position()) > kCornerSqrDistance) return;
        walker->Move_transition(way_point(3));
        path_from_car2 = {};
        Steps(8);
        return;
    }
    // Both corners gone (the van went away meanwhile): straight on to the door.
    walker->Move_transition(way_point(3));
    Steps(8);
}

// Lets the dealer walk only while the player keeps up. Beyond the far limit he is stopped, below
// the near one he starts again, and between them nothing changes: at a squared gap of 12 he goes
// on with whatever he was doing.
void Tuttorial_steal::follow_rule() {
    Simple_Movement_AI* walker = scr_Simple_Movement_AI.get();
    const Transform* p = my_pl_pos.get();
    const Transform* d = my_deal_pos.get();
    if (!walker || !p || !d) return;
    const float gap = sqr_distance(p->position(), d->position());
    if (gap > kFollowFar) {
        if (walker->isPatrol) walker->Move_transition(nullptr);
    } else if (gap < kFollowNear && !walker->isPatrol) {
        walker->isPatrol = true;
    }
}

// The checks run in the order of the steps and Steps changes cur_step at once, so one frame can
// pass through several. A player already seated when step 2 ends goes through 3 to 4 in the same
// frame.
void Tuttorial_steal::Update() {
    camera_manager.Comparison();
    if (cur_step == -1 && seated()) Steps(4);
    // The hub has no current room once the player has left the dealer's place.
    if (cur_step == 1 && scr_UI_element && !scr_UI_element->temp_room) Steps(2);
    // The step ends when the camera has finished moving; with fewer than two cameras set up there
    // is nothing to wait for.
    if (cur_step == 2 && (camera_manager.cameras.size() < 2 || !camera_manager.cameras[1].isCanLerp)) Steps(3);
    if (cur_step == 3 && seated()) Steps(4);
    if (cur_step == 4 && !seated()) Steps(-1);
    if (cur_step == 5 && brake_van()) Steps(6);
    // Holds the van still while the player and the dealer get out. Unlike brake_van this takes off
    // a fixed amount, 20 units a second for each second, and stops exactly at zero.
    if (cur_step == 6)
        if (Rigidbody* body = car_Rigidbody.get())
            body->set_velocity(move_towards(body->velocity(), Vec3(0), kBrakeFactor * Time::delta_time()));
    if (cur_step == 7) walk_around_van();
    if (cur_step == 8 && warp_house && warp_house->temp) Steps(9);
    if (cur_step == 10 && ray_trigger_lock && !ray_trigger_lock->active_self()) Steps(11);
    if (cur_step == 11 && scr_Simple_Movement_AI && !scr_Simple_Movement_AI->isMove) Steps(12);
    if (cur_step == 12 && scr_Simple_Movement_AI && !scr_Simple_Movement_AI->isMove) Steps(13);
    if (cur_step == 13 && carrying()) Steps(14);
    // The player's distance is checked only while the load is carried; dropping it moves to step
    // 15, which stops the dealer until it is lifted again.
    if (cur_step == 14) {
        follow_rule();
        if (!carrying()) Steps(15);
    }
    if (cur_step == 15 && carrying()) Steps(14);
    // The inner door gets a way back of its own once the player has walked out through it.
    if (cur_step == 16 && warp_house && warp_house->Warp2 && warp_house->Warp2->Warp2) Steps(17);
    if (cur_step == 17 && scr_Simple_Movement_AI && !scr_Simple_Movement_AI->isPatrol) Steps(18);
    // The dealer's own piece went in during step 18, so a count of 2 means that the player has
    // added one.
    if (cur_step == 18 && stock_count() > 1) Steps(19);
    if (cur_step == 19 && (camera_manager.cameras.size() < 3 || !camera_manager.cameras[2].isCanLerp)) Steps(20);
    // A full van is looked at only with empty hands, and the count must be exactly 6.
    if (cur_step == 20) {
        if (carrying()) Steps(21);
        else if (stock_count() == kFullVan) Steps(22);
    }
    if (cur_step == 21 && !carrying()) Steps(20);
    if (cur_step == 22 && seated()) Steps(23);
    // The player may get out before the goal; the tutorial then points at the van again until it
    // is boarded.
    if (cur_step == 23 && !seated()) Steps(22);
    if (cur_step == 24 && brake_van()) Steps(25);
}

// Not a routine itself: it picks one at the moment of the call, so cur_step must already be the
// new step. In any step other than 6 and 25 it returns an empty routine.
Routine Tuttorial_steal::paused_steps() {
    if (cur_step == 6) return getting_out();
    if (cur_step == 25) return closing();
    return {};
}

// Gives the player two seconds to leave the van, lets the dealer out, plans his way round it and
// then sets him walking. Update keeps out of the way because cur_step remains 6 until the last
// line.
Routine Tuttorial_steal::getting_out() {
    co_await wait_seconds(2);
    GameObject* man = dealer();
    if (Animator* a = man ? man->get_component<Animator>() : nullptr) a->SetFloat("Forward", 0);
    if (man) man->send_message("Out_Transition");

    path_from_car1 = {};
    path_from_car2 = {};
    const CarComponents* parts = van_parts();
    const Transform* goal = way_point(3);
    if (parts && goal && parts->path_points.size() >= 4) {
        // Squared distance from a corner to the house door. A missing corner counts as 0 and so as
        // the nearest.
        const auto gap = [&](size_t i) {
            const Transform* p = parts->path_points[i].get();
            return p ? sqr_distance(p->position(), goal->position()) : 0.0f;
        };
        // Picks whichever of corners 1 and 2 is nearer to the door, then adds its neighbour, 0 or
        // 3, only if that is nearer still. With squared gaps of 9, 16, 25 and 30 he goes by corner
        // 1 and then 0; were the first gap 20, corner 1 alone would do.
        if (gap(1) < gap(2)) {
            path_from_car1 = parts->path_points[1];
            if (gap(1) > gap(0)) path_from_car2 = parts->path_points[0];
        } else {
            path_from_car1 = parts->path_points[2];
            if (gap(2) > gap(3)) path_from_car2 = parts->path_points[3];
        }
    } else {
        log_warning("Tuttorial_steal '{}': the van has no corner points; the dealer walks straight to the house",
                    object_name());
    }

    co_await wait_seconds(2);
    // Fetched again, because he may have gone during the wait.
    man = dealer();
    if (man) man->transform()->set_parent(transform());
    if (Simple_Movement_AI* w = scr_Simple_Movement_AI.get()) {
        w->set_enabled(true);
        w->m_MoveSpeedMultiplier = 1.5f;
        // Without a chosen corner he heads straight for the door.
        w->Move_transition(path_from_car1 ? path_from_car1.get() : way_point(3));
    }
    // The seat is released only after the two seconds allowed for climbing out.
    if (Car_sit_AI* seat = passenger()) seat->set_enabled(false);
    // Has to come last: step 7 lets walk_around_van test the corners, which makes sense only once
    // he is walking towards them.
    Steps(7);
}

// The farewell after the van has stopped: 1 + 2 seconds to get out, then three lines of 6.5, which
// makes 22.5 seconds in all. No check in Update watches step 25, so nothing cuts it short.
Routine Tuttorial_steal::closing() {
    co_await wait_seconds(1);
    leave_van();
    co_await wait_seconds(2);
    camera_manager.Start_Lerp_Camera(3);
    face_each_other();
    text(10, true);
    co_await wait_seconds(kTalkSeconds);
    // Repeated in case either of them has turned away during the first line.
    face_each_other();
    next_text(true);
    co_await wait_seconds(kTalkSeconds);
    next_text(true);
    co_await wait_seconds(kTalkSeconds);
    camera_manager.Stop_Lerp_Camera(3);
    Finish();
}

void Tuttorial_steal::Finish() {
    // Finish can also be called by name, so this keeps the reward from being paid twice.
    if (finished_) return;
    finished_ = true;
    UI_element* hub = scr_UI_element.get();
    if (hub) hub->game_object()->send_message("Take_message_phone_work", Arg(kProgressCode));
    if (hub) hub->Congratulation(3, money, 0);
    Prefs::set_int("player_money", Prefs::get_int("player_money") + money);
    if (Mission_stealing* run = get_component<Mission_stealing>()) run->FinishAction();
    // Makes him a child of the tutorial, so that he disappears with it on the last line.
    if (GameObject* man = dealer()) man->transform()->set_parent(transform());
    // Clears the van of the tutorial's loot, so that it does not stay behind once the tutorial is
    // gone.
    if (Obj_stock* stock = car_stock.get(); stock && !stock->collection.empty()) {
        std::vector<Ref<Transform>>& recorded = stock->collection[0].obj;
        for (Ref<Transform>& loot : recorded)
            if (loot) destroy(loot->game_object());
        for (size_t i = 0; i < recorded.size(); ++i) stock->Remove_Obj();
    }
    set_handle_right(true);
    // The house is no child of this object, so it has to be destroyed separately, through the
    // street door that holds it.
    if (Warp_Room_stealing* door = warp_house.get())
        if (GameObject* room = door->temp.get()) destroy(room);
    // Comes last, since the steps above still use this object's components and its transform.
    destroy(game_object());
}

}  // namespace qn
