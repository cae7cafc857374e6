/*
 * Runs the fire job as a step machine: Start brings out the truck, picks the fires and enters step
 * 0, and Update moves cur_step on from the cameras and the truck's position. In step 3 water_step
 * changes the fires' strength each frame, asking the hose what it reaches, and goes to step 4 and
 * FinishMission once none is left. Leaving the truck during step 3 falls back to step 2 with the
 * strengths kept. The hose's isAiming flag decides whether there are controls and a camera to give
 * back.
 */
#include "jobs/fire/FireFighter_mission.hpp"

#include "core/hub/GameUI.hpp"
#include "core/maps/Radar_target.hpp"
#include "jobs/fire/FireFighter_waterControl.hpp"
#include "missions/contest/Competition_loader.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/entry/DriveVehicle.hpp"

#include <algorithm>

namespace qn {

void FireFighter_mission::bind(Binder<FireFighter_mission>& b) {
    b.field("parkingPlaceFire_points", &FireFighter_mission::parkingPlaceFire_points);
    b.field("parkingPlaceWater_points", &FireFighter_mission::parkingPlaceWater_points);
    b.field("firePoints", &FireFighter_mission::firePoints);
    b.field("parkingPlace", &FireFighter_mission::parkingPlace);
    b.field("fire", &FireFighter_mission::fire);
    b.field("pool_parkingPlces", &FireFighter_mission::pool_parkingPlces);
    b.field("pool_fires", &FireFighter_mission::pool_fires);
    b.field("firePlaces", &FireFighter_mission::firePlaces);
    b.field("lvlDifficult", &FireFighter_mission::lvlDifficult);
    b.field("cur_step", &FireFighter_mission::cur_step);
    b.field("scr_FireFighter_waterControl", &FireFighter_mission::scr_FireFighter_waterControl);
    b.field("scr_VehicleCamera", &FireFighter_mission::scr_VehicleCamera);
    b.field("car_Radartarget", &FireFighter_mission::car_Radartarget);
    b.field("message_manager", &FireFighter_mission::message_manager);
    b.op("Steps", &FireFighter_mission::Steps);
    b.op("EndFireFight", &FireFighter_mission::EndFireFight);
    b.op("StayAtPoint", &FireFighter_mission::StayAtPoint);
    b.op("EndWater", &FireFighter_mission::EndWater);
}

// The truck is known through its map mark alone, so without the mark there is no truck and callers
// must cope with null.
GameObject* FireFighter_mission::truck() const {
    const Radar_target* mark = car_Radartarget.get();
    return mark ? mark->game_object() : nullptr;
}

void FireFighter_mission::Start() {
    if (GameObject* t = truck()) {
        // For the length of the job the truck is a sibling of the job object; DestroyMission takes
        // it back as a child.
        t->transform()->set_parent(transform()->parent(), true);
        t->set_active(true);
        scr_FireFighter_waterControl = t->get_component<FireFighter_waterControl>();
    } else {
        log_error("FireFighter_mission on '{}': no fire truck (its map mark is not set)", object_name());
    }
    if (GameObject* cam = game_object()->app().main_camera_object())
        scr_VehicleCamera = cam->get_component<VehicleCamera>();
    Generate_fires();
    Steps(0);
}

void FireFighter_mission::Generate_fires() {
    // Every spot is hidden first, so that the ones drawn below are the ones that show.
    for (const Ref<Transform>& f : firePoints)
        if (Transform* t = f.get()) t->game_object()->set_active(false);
    firePlaces.clear();
    // Fires and parking places pair up by index, so the shorter list sets the limit: 6 fires with
    // 4 parking places give 4.
    const int places = static_cast<int>(std::min(parkingPlaceFire_points.size(), firePoints.size()));
    if (places == 0) {
        log_error("FireFighter_mission on '{}': no fire places in the job", object_name());
        return;
    }
    // Whole-number halving with a floor of one: level 0 or 1 lights one fire, level 5 two, as far
    // as there are places. The return above keeps the clamp's upper bound at 1 or more.
    const int wanted = std::clamp(lvlDifficult / 2, 1, places);
    std::vector<int> free(static_cast<size_t>(places));
    for (int i = 0; i < places; ++i) free[static_cast<size_t>(i)] = i;
    for (int k = 0; k < wanted; ++k) {
        // A drawn index is erased from the free list, so no fire is picked twice; wanted is at
        // most places, so the list cannot run empty.
        const int pick = random_index(static_cast<int>(free.size()));
        const size_t id = static_cast<size_t>(free[static_cast<size_t>(pick)]);
        free.erase(free.begin() + pick);
        FirePlace p;
        p.firePoint = firePoints[id];
        p.parkingPoint = parkingPlaceFire_points[id];
        if (Transform* t = p.firePoint.get()) t->game_object()->set_active(true);
        firePlaces.push_back(p);
        log_info("Fire: fire {} burns", id);
    }
}

void FireFighter_mission::Steps(int n) {
    cur_step = n;
    switch (n) {
        case 0:
            if (Radar_target* mark = car_Radartarget.get()) mark->Enable();
            message_manager.SendMessage_text(0);
            break;
        case 1:
            // Step 1 is passed through at once: the nested call leaves cur_step at 2.
            if (Radar_target* mark = car_Radartarget.get()) mark->Disable_non_deactive();
            Steps(2);
            break;
        case 2: message_manager.SendMessage_text(1); break;
        case 3:
            if (FireFighter_waterControl* hose = scr_FireFighter_waterControl.get()) hose->EnableControl(true);
            // The hose is worked by dragging on the screen: no walking or driving controls meanwhile.
            hide_controls(true);
            message_manager.SendMessage_text(2);
            break;
        case 4: message_manager.SendMessage_text(3); break;
        default: break;
    }
}

bool FireFighter_mission::burning(size_t i) const {
    // An index past the end or a spot that has gone counts as not burning.
    return i < firePlaces.size() && firePlaces[i].firePoint.get() && firePlaces[i].strength > 0;
}

bool FireFighter_mission::player_in_truck() const {
    const VehicleCamera* vc = scr_VehicleCamera.get();
    const GameObject* t = truck();
    // Compares the camera's target and not its enabled state, because the hose switches this
    // camera off while it aims.
    return vc && t && vc->target.get() == t->transform();
}

bool FireFighter_mission::parked_at_fire() const {
    const GameObject* t = truck();
    if (!t) return false;
    for (size_t i = 0; i < firePlaces.size(); ++i) {
        const Transform* park = firePlaces[i].parkingPoint.get();
        // A fire that is out no longer counts, so the truck must stand at one that still burns;
        // exactly 4 away is still parked.
        if (burning(i) && park && distance(park->position(), t->transform()->position()) <= kParkRadius) return true;
    }
    return false;
}

void FireFighter_mission::water_step(float dt) {
    const FireFighter_waterControl* hose = scr_FireFighter_waterControl.get();
    bool any = false;
    for (size_t i = 0; i < firePlaces.size(); ++i) {
        FirePlace& p = firePlaces[i];
        // Fires already out are passed over, otherwise the growth below would light them again.
        if (!(p.strength > 0)) continue;
        Transform* spot = p.firePoint.get();
        if (!spot) {
            // A burning spot that the scene took away cannot be fought: it counts as out.
            log_warning("Fire: fire place {} went away while burning; it counts as out", i);
            p.strength = 0;
            continue;
        }
        // A full fire is out after 4 seconds of water, since 1 / 0.25 = 4; one at half strength
        // needs 10 seconds to grow back, since 0.5 / 0.05 = 10.
        if (hose && hose->reaches(spot->position())) p.strength = std::max(0.0f, p.strength - kWaterRate * dt);
        else p.strength = std::min(1.0f, p.strength + kGrowRate * dt);
        if (p.strength > 0) {
            // The size follows the strength but keeps a visible minimum: strength 1 gives scale 1,
            // 0.5 gives 0.6, and just above 0 about 0.2.
            spot->set_local_scale(Vec3{1, 1, 1} * (0.2f + 0.8f * p.strength));
            any = true;
        } else {
            spot->game_object()->set_active(false);
            log_info("Fire: fire place {} is out", i);
        }
    }
    if (!any) {
        // Leaving step 3 stops Update from calling water_step again while the end delay runs.
        Steps(4);
        FinishMission();
    }
}

void FireFighter_mission::Update() {
    // The checks are separate ifs, so one frame can go from step 0 through 2 to 3 and already
    // apply water.
    if (cur_step == 0 && scr_VehicleCamera.get() && scr_VehicleCamera->enabled()) Steps(1);
    if (cur_step == 2 && player_in_truck() && parked_at_fire()) Steps(3);
    if (cur_step == 3) {
        // Out of the truck the hose has no one to hold it.
        if (!player_in_truck()) {
            // The camera and controls go back before the step changes. Fires neither shrink nor
            // grow outside step 3.
            EndFireFight();
            Steps(2);
            return;
        }
        water_step(Time::delta_time());
    }
}

void FireFighter_mission::EndFireFight() {
    // Checking isAiming makes repeated calls harmless and leaves the controls alone when the hose
    // never took them.
    if (FireFighter_waterControl* hose = scr_FireFighter_waterControl.get(); hose && hose->isAiming) {
        hose->EnableControl(false);
        hide_controls(false);
    }
}

void FireFighter_mission::hide_controls(bool on) {
    if (GameObject* cam = game_object()->app().main_camera_object())
        if (auto* ui = cam->get_component<GameUI>()) ui->isHide_Controls = on;
}

void FireFighter_mission::StayAtPoint(int /*idPoint*/) {}

void FireFighter_mission::EndWater() {}

void FireFighter_mission::FinishMission() {
    // Lets the delayed removal start once, however often the end is reported.
    if (finished_) return;
    finished_ = true;
    EndFireFight();
    log_info("Fire: every fire is out");
    start_routine(finish_later());
}

Routine FireFighter_mission::finish_later() {
    // The text of step 4 stays up during this delay.
    co_await wait_seconds(kEndDelay);
    message_manager.Hide_Message();
    DestroyMission();
}

void FireFighter_mission::DestroyMission() {
    if (GameObject* t = truck()) {
        // Nobody rides a truck that goes away.
        const GameObject* cam = game_object()->app().main_camera_object();
        const PlayerCamera* pc = cam ? cam->get_component<PlayerCamera>() : nullptr;
        if (player_in_truck() && pc && pc->target.get())
            if (auto* drive = pc->target->game_object()->get_component<DriveVehicle>()) drive->SetGetOutFromCar();
        // Back under the job object, the truck goes away together with it.
        t->transform()->set_parent(transform(), true);
    }
    // The loader that made this job takes the next one.
    if (Transform* parent = transform()->parent())
        for (Transform* child : parent->children())
            if (auto* loader = child->game_object()->get_component<Competition_loader>();
                loader && loader->temp_create_obj.get() == game_object())
                child->game_object()->set_active(true);
    // Comes last because the steps above still need this object's parent and its truck.
    destroy(game_object());
}

// Covers a job removed in the middle of a fight, when the hose still holds the camera.
void FireFighter_mission::OnDestroy() { EndFireFight(); }

}  // namespace qn
