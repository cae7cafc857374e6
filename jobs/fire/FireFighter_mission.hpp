#pragma once
// The fire fighting job. It shows the fire truck on the map and a first text, a second once the player
// sits in a vehicle. Parked at a burning fire's parking place, the truck's hose takes over the camera
// and its water brings the fire down; a fire not under water grows back. When the last fire is out the
// job says so, hands the camera back and, a few seconds later, takes itself and its truck away.
#include "core/mission_panel/Mission_Message.hpp"
#include "jobs/fire/FirePlace.hpp"
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class FireFighter_waterControl;
class Radar_target;
class VehicleCamera;

class FireFighter_mission : public Component {
 public:
    static void bind(Binder<FireFighter_mission>& b);

    std::vector<Ref<Transform>> parkingPlaceFire_points;
    std::vector<Ref<Transform>> parkingPlaceWater_points;
    std::vector<Ref<Transform>> firePoints;
    Ref<Transform> parkingPlace;
    Ref<Transform> fire;
    std::vector<Ref<Transform>> pool_parkingPlces;
    std::vector<Ref<Transform>> pool_fires;
    std::vector<FirePlace> firePlaces;
    int lvlDifficult = 0;
    int cur_step = 0;
    Ref<FireFighter_waterControl> scr_FireFighter_waterControl;
    Ref<VehicleCamera> scr_VehicleCamera;
    Ref<Radar_target> car_Radartarget;
    Mission_Message message_manager;

    // The truck counts as parked within this distance of a parking place.
    static constexpr float kParkRadius = 4;
    // Strength per second that water takes from a fire, and that a fire out of the water gains back.
    static constexpr float kWaterRate = 0.25f;
    static constexpr float kGrowRate = 0.05f;
    // Game seconds between the last fire going out and the job taking itself away.
    static constexpr float kEndDelay = 5;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Steps(int n);
    void EndFireFight();
    void StayAtPoint(int idPoint);
    void EndWater();

    // Whether fire i still burns.
    bool burning(size_t i) const;
    GameObject* truck() const;

 private:
    void Generate_fires();
    void FinishMission();
    void DestroyMission();
    void water_step(float dt);
    bool parked_at_fire() const;
    bool player_in_truck() const;
    Routine finish_later();
    void hide_controls(bool on);

    bool finished_ = false;
};

}  // namespace qn
