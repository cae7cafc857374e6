#pragma once
// The paid ride service, one in the city: its taxis parked at wait points, the dispatcher's call when
// the player sits in one (the phone opens with the destinations and their fares), and the ride: a
// bought destination seats the player in the taxi there at once while a full-screen panel counts the
// ride time down, then lets the player out. The taxis move to new wait points while the player is
// inside somewhere.
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class App_call;
class CallSetup;
class GameUI;
class Image;
class Rigidbody;
class Slider;
class Sprite;
class TaxiCall_UI;
class UI_element;

class TaxiCall_manager : public Component {
 public:
    static void bind(Binder<TaxiCall_manager>& b);

    static constexpr const char* kTaxiTemplate = "Prefabs/Vehicles/car_Taxi";
    // Game seconds of ride per unit of distance.
    static float driving_time(float distance) { return distance / 30.0f; }

    int taxiCount = 10;
    std::vector<Ref<Transform>> taxi_wait_points;
    std::vector<Ref<Rigidbody>> taxis;
    float cost = 1;
    Ref<GameObject> panel_calls;
    std::vector<Ref<TaxiCall_UI>> calls;
    Ref<GameObject> panel_icons;
    Ref<App_call> scr_app_call;
    Ref<CallSetup> callSetup;
    Ref<GameObject> panel_taxiMove;
    Ref<Slider> slider;
    Ref<Image> icon_destination;
    Ref<Rigidbody> curr_taxi;
    Ref<Transform> target;
    bool isStartTimer = false;
    float startTime = 0;
    float time = 0;
    float drivingTime = 10;
    bool isNeedToRelocateTaxi = false;
    bool isStopCallback = false;

    void Start() override;
    void Update() override;

    void PlaceTaxis();
    void CallTaxiApp(Rigidbody* taxi);
    void CalculateCosts();
    void Taxi(Transform* destination, Sprite* picture);
    void MoveToCanvas(bool flag);
    void DisableCarCamera();
    void ExitTaxiCarCallEnd(int reason);

    // A ride can be bought now: none is under way, and there are a player and a taxi.
    bool ready_for_ride() const;

 private:
    Routine StartApp();
    Routine getIn(Ref<GameObject> player);
    Routine getOut();

    Transform* player() const;
    GameUI* game_ui() const;
    void leave_taxi();

    Ref<UI_element> scr_UI_element;
};

}  // namespace qn
