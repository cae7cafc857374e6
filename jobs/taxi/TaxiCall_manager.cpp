/*
 * Runs a taxi service that carries the player without driving the road. Start spawns the taxis and
 * gathers the destination buttons, CallTaxiApp prices them and opens a call, and Taxi puts the car
 * at the destination at once while a panel with a slider fills the wait. Update counts the wait
 * down and getOut ends the ride. isStopCallback stays up from Taxi until getOut is done,
 * isStartTimer while the slider runs; both keep a second call or ride from starting.
 */
#include "jobs/taxi/TaxiCall_manager.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/phone/App_call.hpp"
#include "core/phone/CallSetup.hpp"
#include "core/shared/Shown.hpp"
#include "jobs/taxi/TaxiCall_UI.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/entry/DriveVehicle.hpp"

#include <algorithm>

namespace qn {

void TaxiCall_manager::bind(Binder<TaxiCall_manager>& b) {
    b.field("taxiCount", &TaxiCall_manager::taxiCount);
    b.field("taxi_wait_points", &TaxiCall_manager::taxi_wait_points);
    b.field("taxis", &TaxiCall_manager::taxis);
    b.field("cost", &TaxiCall_manager::cost);
    b.field("panel_calls", &TaxiCall_manager::panel_calls);
    b.field("calls", &TaxiCall_manager::calls);
    b.field("panel_icons", &TaxiCall_manager::panel_icons);
    b.field("scr_app_call", &TaxiCall_manager::scr_app_call);
    b.field("callSetup", &TaxiCall_manager::callSetup);
    b.field("panel_taxiMove", &TaxiCall_manager::panel_taxiMove);
    b.field("slider", &TaxiCall_manager::slider);
    b.field("icon_destination", &TaxiCall_manager::icon_destination);
    b.field("curr_taxi", &TaxiCall_manager::curr_taxi);
    b.field("target", &TaxiCall_manager::target);
    b.field("isStartTimer", &TaxiCall_manager::isStartTimer);
    b.field("startTime", &TaxiCall_manager::startTime);
    b.field("time", &TaxiCall_manager::time);
    b.field("drivingTime", &TaxiCall_manager::drivingTime);
    b.field("isNeedToRelocateTaxi", &TaxiCall_manager::isNeedToRelocateTaxi);
    b.field("isStopCallback", &TaxiCall_manager::isStopCallback);
    b.op("PlaceTaxis", &TaxiCall_manager::PlaceTaxis);
    b.op("CalculateCosts", &TaxiCall_manager::CalculateCosts);
    b.op("MoveToCanvas", &TaxiCall_manager::MoveToCanvas);
    // Taxi passes this same string to invoke, so the two must change together.
    b.op("DisableCarCamera", &TaxiCall_manager::DisableCarCamera);
    b.op("ExitTaxiCarCallEnd", &TaxiCall_manager::ExitTaxiCarCallEnd);
    b.op("StartApp", &TaxiCall_manager::StartApp);
    b.op("getOut", &TaxiCall_manager::getOut);
}

void TaxiCall_manager::Start() {
    if (GameObject* cam = main_camera_object()) scr_UI_element = cam->get_component<UI_element>();
    // One slot for each taxi from the start, so a taxi that fails to spawn leaves its slot empty
    // and the others keep their places. A negative count gives no slots.
    taxis.assign(static_cast<size_t>(std::max(taxiCount, 0)), Ref<Rigidbody>());
    if (GameObject* panel = panel_calls.get()) {
        calls.clear();
        for (Transform* child : panel->transform()->children())
            if (TaxiCall_UI* c = child->game_object()->get_component<TaxiCall_UI>()) calls.emplace_back(c);
    } else {
        log_error("TaxiCall_manager '{}': no destination panel; the service removes itself", object_name());
        game_object()->app().destroy(this);
    }
    Template* t = Resources::load_template(kTaxiTemplate);
    if (!t && taxiCount > 0) log_error("TaxiCall_manager '{}': no taxi template '{}'", object_name(), kTaxiTemplate);
    for (int i = 0; t && i < taxiCount; ++i) {
        // The taxis appear 5 units apart, at z 0, 5, 10 and so on, so they do not share one spot
        // before PlaceTaxis spreads them.
        GameObject* taxi = instantiate(t, Vec3{0, 0, 5.0f * static_cast<float>(i)}, Quat{1, 0, 0, 0});
        if (!taxi) continue;
        taxis[static_cast<size_t>(i)] = taxi->get_component<Rigidbody>();
        taxi->send_message("SetTaxiManager", Arg(static_cast<Component*>(this)), SendMode::Optional);
    }
    PlaceTaxis();
}

// Spreads the taxis at random over the wait points, one to a point. With no taxi, or fewer points
// than slots, nothing moves and isNeedToRelocateTaxi keeps its value.
void TaxiCall_manager::PlaceTaxis() {
    const bool any = std::any_of(taxis.begin(), taxis.end(), [](const Ref<Rigidbody>& r) { return bool(r); });
    if (taxi_wait_points.empty() || !any || taxi_wait_points.size() < taxis.size()) return;
    const int n = static_cast<int>(taxi_wait_points.size());
    std::vector<bool> taken(static_cast<size_t>(n), false);
    for (const Ref<Rigidbody>& ref : taxis) {
        // Draws until a free point comes up. The size check above makes sure there is one: with 3
        // slots and 3 points, the last slot redraws until it hits the point left over. An empty
        // slot uses up a point too.
        int k = random_index(n);
        while (taken[static_cast<size_t>(k)]) k = random_index(n);
        taken[static_cast<size_t>(k)] = true;
        Rigidbody* rb = ref.get();
        const Transform* at = taxi_wait_points[static_cast<size_t>(k)].get();
        if (!rb || !at) continue;
        rb->transform()->set_position_and_rotation(at->position(), at->rotation());
        // A taxi moved while rolling would otherwise carry its speed to the new place.
        rb->set_velocity({0, 0, 0});
        rb->set_angular_velocity({0, 0, 0});
    }
    isNeedToRelocateTaxi = false;
}

// target wins over the hub's player once CalculateCosts has set it. The result is null when
// neither exists, and callers test for that.
Transform* TaxiCall_manager::player() const {
    if (target) return target.get();
    const UI_element* hub = scr_UI_element.get();
    return hub && hub->player ? hub->player->transform() : nullptr;
}

GameUI* TaxiCall_manager::game_ui() const {
    GameObject* cam = main_camera_object();
    return cam ? cam->get_component<GameUI>() : nullptr;
}

// TaxiCall_UI::Buy asks this before it takes money, so it has to refuse wherever Taxi would give
// up for lack of a player, a GameUI or a car. Only the first slot is looked at, because Taxi falls
// back on that one when curr_taxi is empty.
bool TaxiCall_manager::ready_for_ride() const {
    if (isStopCallback || isStartTimer || !player() || !game_ui()) return false;
    if (curr_taxi) return true;
    return !taxis.empty() && taxis.front();
}

void TaxiCall_manager::CallTaxiApp(Rigidbody* taxi) {
    GameUI* ui = game_ui();
    if (!ui) return;
    // The seat taken again at a ride's destination is no new call.
    if (isStopCallback || isStartTimer) return;
    // Set before the buttons can be used, so the ride takes this car and not the first slot's.
    curr_taxi = taxi;
    CalculateCosts();
    ui->Button_ShowBigMap();
    start_routine(StartApp());
}

// Takes target from the camera the first time and keeps it, then prices each button from where the
// player stands now. The fares do not follow the player until the next call.
void TaxiCall_manager::CalculateCosts() {
    if (!target) {
        GameObject* cam = main_camera_object();
        const PlayerCamera* orbit = cam ? cam->get_component<PlayerCamera>() : nullptr;
        if (orbit) target = orbit->target;
    }
    const Transform* p = player();
    if (!p) {
        log_error("TaxiCall_manager '{}': no player to price the rides from", object_name());
        return;
    }
    for (const Ref<TaxiCall_UI>& c : calls)
        if (TaxiCall_UI* button = c.get()) button->CalculateCost(cost, p->position());
}

Routine TaxiCall_manager::StartApp() {
    co_await wait_realtime(0);
    set_shown(panel_icons, false);
    App_call* app = scr_app_call.get();
    if (!app) {
        log_error("TaxiCall_manager '{}': no calls app for the dispatcher", object_name());
        co_return;
    }
    set_shown(app->game_object(), true);
    // Handed over before the call starts, so that even an early end is heard. The callback holds a
    // Ref and checks it, so it does nothing once the manager is gone.
    app->SendCallbackCallEnd([self = Ref<TaxiCall_manager>(this)](int reason) {
        if (TaxiCall_manager* m = self.get()) m->ExitTaxiCarCallEnd(reason);
    });
    app->StartCallNow(callSetup.get());
}

// Starts the ride: the car moves first, the player is seated a second later, and the panel's
// countdown decides when it ends.
void TaxiCall_manager::Taxi(Transform* destination, Sprite* picture) {
    Transform* p = player();
    GameUI* ui = game_ui();
    if (!p || !ui || !destination) return;
    if (Image* i = icon_destination.get()) i->sprite = picture;
    // Measured before the car and the player move; afterwards the distance would no longer be that
    // of the ride. Update counts down from the result.
    drivingTime = driving_time(distance(p->position(), destination->position()));
    ui->Button_ShowBigMap();
    // From here ExitTaxiCarCallEnd returns at once, so the end of the phone call does not put the
    // player out. The branch without a taxi has to lower it again, or later rides would be
    // refused.
    isStopCallback = true;
    if (!curr_taxi && !taxis.empty()) curr_taxi = taxis.front();
    Rigidbody* taxi = curr_taxi.get();
    if (!taxi) {
        log_error("TaxiCall_manager '{}': no taxi for the ride", object_name());
        isStopCallback = false;
        return;
    }
    start_routine(getIn(p->game_object()));
    // The car is at its goal before getIn has finished waiting, so the player is seated there and
    // not where the ride began.
    taxi->transform()->set_position_and_rotation(destination->position(), destination->rotation());
    taxi->set_velocity({0, 0, 0});
    taxi->set_angular_velocity({0, 0, 0});
    MoveToCanvas(true);
    invoke("DisableCarCamera", 0.5f);
}

// The routine outlives the call that started it, so it keeps its own Ref to the player. Player and
// taxi are looked up after the wait, since either may be gone by then.
Routine TaxiCall_manager::getIn(Ref<GameObject> who) {
    co_await wait_seconds(1.0f);
    GameObject* p = who.get();
    Rigidbody* taxi = curr_taxi.get();
    DriveVehicle* drive = p ? p->get_component<DriveVehicle>() : nullptr;
    if (drive && taxi) drive->SetSitInCar(taxi->game_object());
    else log_error("TaxiCall_manager '{}': no player or taxi to seat", object_name());
}

// Shows or hides the ride panel and starts or stops the countdown with it. On true the panel moves
// into the HUD, on false it returns under this object.
void TaxiCall_manager::MoveToCanvas(bool flag) {
    GameObject* panel = panel_taxiMove.get();
    if (flag) {
        startTime = Time::time();
        const UI_element* hub = scr_UI_element.get();
        Transform* top = hub && hub->panel_wasted ? hub->panel_wasted->transform()->parent() : nullptr;
        // A HUD without the wasted screen: the panel goes where the money text stands, the HUD's top.
        if (!top && hub && hub->text_player_money) top = hub->text_player_money->transform()->parent();
        if (panel && top) {
            Transform* t = panel->transform();
            t->set_parent(top);
            t->set_as_last_sibling();
            // The new parent would otherwise leave the panel with its old offset, so position,
            // size, rotation and scale are all reset.
            t->set_local_position({0, 0, 0});
            if (auto* rt = dynamic_cast<RectTransform*>(t)) {
                rt->set_anchored_position({0, 0});
                rt->set_size_delta({0, 0});
            }
            t->set_local_rotation(Quat{1, 0, 0, 0});
            t->set_local_scale({1, 1, 1});
        }
        set_shown(panel, true);
    } else {
        set_shown(panel, false);
        if (panel) panel->transform()->set_parent(transform());
    }
    // Set even when the panel or the HUD is absent, so the ride still runs out and ends.
    isStartTimer = flag;
}

void TaxiCall_manager::DisableCarCamera() {
    GameObject* cam = main_camera_object();
    if (VehicleCamera* vc = cam ? cam->get_component<VehicleCamera>() : nullptr) vc->set_enabled(false);
}

// Shared by both endings: getOut after a ride, and ExitTaxiCarCallEnd after a call that led to
// none.
void TaxiCall_manager::leave_taxi() {
    VehicleInputHub* h = VehicleInputHub::find();
    if (!h) return;
    // The service's own request is no tap: the hub's lock against double taps does not hold it.
    if (!h->Get_out()) {
        h->isGetIn = false;
        h->isDriving = false;
    }
}

// isStopCallback stays up through the wait, so ready_for_ride refuses a new ride until the player
// has left the car.
Routine TaxiCall_manager::getOut() {
    co_await wait_seconds(1.0f);
    leave_taxi();
    isNeedToRelocateTaxi = true;
    curr_taxi = nullptr;
    isStopCallback = false;
}

// Ends a call that did not become a ride: the player leaves the car and curr_taxi is emptied.
// During a ride it does nothing, as getOut does that work.
void TaxiCall_manager::ExitTaxiCarCallEnd(int reason) {
    if (isStopCallback) return;
    GameUI* ui = game_ui();
    if (!ui) return;
    leave_taxi();
    if (reason == 1) ui->Button_ShowBigMap();
    curr_taxi = nullptr;
}

// time falls from 1 to 0. With a drivingTime of 20, 5 seconds give 1 - 0.25 = 0.75 on the slider,
// and 20 seconds give 0, which ends the ride.
void TaxiCall_manager::Update() {
    if (isStartTimer) {
        // A ride of no length ends at once.
        time = drivingTime > 0 ? 1 - inverse_lerp(0, drivingTime, Time::time() - startTime) : 0;
        if (Slider* s = slider.get()) s->set_value(time);
        if (time <= 0) {
            if (UI_element* hub = scr_UI_element.get(); hub && hub->anim_image_warp)
                hub->anim_image_warp->Play("Locate_Disable");
            start_routine(getOut());
            // Lowers isStartTimer, so the next frame does not start a second getOut.
            MoveToCanvas(false);
        }
    }
    // After a ride the taxis stay where they are until the hub has a temp_room. The flag is tested
    // each frame, and PlaceTaxis lowers it once they are parked.
    if (isNeedToRelocateTaxi && scr_UI_element && scr_UI_element->temp_room) PlaceTaxis();
}

}  // namespace qn
