#pragma once
// The taxi driver's shift in the player's own car: a chain of fares. Drive to the stop where the
// passenger waits, park on the marker, let the passenger board, drive to the drop-off, park, let the
// passenger out and collect the fare into the shift's total. A countdown limits each fare; the shift
// ends when it runs out or the player leaves the car, and only then is the total paid.
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/engine/Component.hpp"
#include "platform/engine/SceneEvent.hpp"

#include <array>
#include <vector>

namespace qn {

class AudioSource;
class CarComponents;
class Car_sit_AI;
class GameUI;
class Parking_manager;
class PlayerCamera;
class Rigidbody;
class Timer_UI;
class UI_element;
class VehicleCamera;

class Taxi_Work : public Component {
 public:
    static void bind(Binder<Taxi_Work>& b);

    // The rules, by the stops' distance, the car's distance and the level.
    static int fare(float stops_distance, int level);
    static float pickup_seconds(float distance, float factor);
    static float dropoff_seconds(float distance, float factor);
    static float time_factor(int fares);
    static std::string progress_code(int money_total);

    int cur_step = -1;
    std::array<int, 2> id_points{0, 0};
    Ref<Transform> start_carPoint;
    Ref<GameObject> parking_place;
    Ref<Car_sit_AI> scr_passager;
    Ref<AudioSource> aSource_addMoney;
    Ref<Timer_UI> timer;
    Mission_Message message_manager;
    bool isTest = false;
    std::vector<Ref<Transform>> test_pos_passager;
    std::vector<Ref<Transform>> test_pos_parking;
    SceneEvent event_addCountPassager;
    SceneEvent event_addMoney;

    Ref<UI_element> scr_UI_element;
    Ref<Parking_manager> scr_parking_manager;
    Ref<CarComponents> car_components;
    Ref<GameObject> vehicle;
    Ref<Rigidbody> car_body;
    Ref<Rigidbody> passager_body;
    Ref<Transform> camera_get_in;
    Ref<VehicleCamera> scr_VehicleCamera;
    Ref<PlayerCamera> scr_PlayerCamera;
    Ref<Transform> playerCamera;
    Ref<GameUI> scr_GameUI;
    bool isCameraGetIn = false;
    bool isParking = false;
    int money_total = 0;
    int count_passager = 0;
    float passager_persent = 1;

    // Adds a fare: the total, the passenger count, both events and the sound.
    void set_MoneyTotal(int v);

    void Start() override;
    void Update() override;

    void SetupMission();
    void Steps(int id_step);
    void Parking();
    void SwitchCameraPassagerSitOut();
    void GeneratePoints();
    void SetParkingPasagerPos(int stop);
    Routine NextPassager();
    void FinishMission();

 private:
    bool on_foot() const;
    Transform* stop(int index) const;
    Transform* parking_point(int index) const;
    Transform* passenger_point(int index) const;
    void set_kinematic(const Ref<Rigidbody>& body, bool on);
    void show_parking_panel();
    void place_car_at_start();
    void bind_wheels();
    void check_boarding();
    // Ends at once, before any fare, with the doors and the mission flag as they were.
    void abort(const char* why);

    int last_point = 0;
    bool finished_ = false;
    bool boarding_seen_ = false;
    float boarding_since_ = 0;
};

}  // namespace qn
