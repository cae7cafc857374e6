#pragma once
// The player's way into and out of cars and two-wheelers: at a door handle the get-in request starts a
// walk round the vehicle to the chosen door, then a step machine timed by the animator seats the player
// (driver, or passenger on the right of a taxi) and later takes them out again. The taxi ride seats at
// once and the arrest throws out at once, bypassing the machine.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Component.hpp"

#include <array>
#include <vector>

namespace qn {

class Animator;
class AudioClip;
class AudioSource;
class BikeComponents;
class BikeController;
struct CameraViewSetting;
class BoxCollider;
class CarComponents;
class CarController;
class Collider;
class DashboardInputs;
class GameUI;
class IK_Manager;
class PlayerCamera;
class Rigidbody;
class ThirdPersonCharacter;
class ThirdPersonUserControl;
class VehicleCamera;
class VehicleInputHub;

// The player's parts switched off while seated.
struct CharacterComponents {
    static void bind(RecordBinder<CharacterComponents>& b);
    Ref<Rigidbody> myRigidbody;
    Ref<Collider> myCollider;
    Ref<IK_Manager> scr_IK_Manager;
    Ref<ThirdPersonCharacter> myThirdPersonCharacter;
    Ref<ThirdPersonUserControl> myThirdPersonUserControl;
};

class DriveVehicle : public Component {
 public:
    // Shared with the non-player passenger.
    enum class PlayerCarStatus { Idle = 0, OpenDoor = 1, inCar = 2, RollDoor = 3, Sit = 4, OutCar = 5, CloseDoor = 6 };
    enum class PlayerBikeStatus { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };

    static void bind(Binder<DriveVehicle>& b);

    // Toward a seat or a door handle during the boarding steps (the passenger's too).
    static constexpr float kSeatMoveSpeed = 3;    // units/s
    static constexpr float kSeatTurnSpeed = 250;  // degrees/s

    CharacterComponents characterComponents;
    PlayerCarStatus playerCarStatus = PlayerCarStatus::Idle;
    PlayerBikeStatus playerBikeStatus = PlayerBikeStatus::Idle;
    bool gettingOnCar = false;
    bool gettingOnBike = false;
    bool isGetIn_Vehicle_Right_side = false;
    Ref<Animator> m_Animator;
    Ref<CarComponents> carComponents;
    Ref<BikeComponents> bikeComponents;
    Ref<DashboardInputs> scr_DashboardInputs;
    Ref<CarController> m_CarController;
    Ref<BikeController> m_TwoWheelerController;
    Ref<Transform> handleTrigger;
    Ref<Transform> sitPoint;
    std::vector<Ref<Transform>> IK_points;
    Ref<Transform> camera_get_in;
    Ref<PlayerCamera> playerCamera;
    Ref<VehicleCamera> vehicleCamera;
    bool isCanDrive = true;
    Ref<Rigidbody> VehicleRigidbody;
    std::vector<Ref<AudioClip>> aClips_car;
    static inline std::vector<Ref<AudioSource>> ASource_car;
    Ref<BoxCollider> way_trigger;
    bool isCheckDistance_to_path = false;
    bool is_Trigger_Stay = false;
    Ref<Collider> other_trigger;
    bool isMove_path = false;
    std::vector<Ref<Transform>> path;
    int id_path = 0;
    bool isReady_to_getIn = false;
    bool isSit_right = false;

    void CanDrive(bool v);
    void SetSitInCar(GameObject* car);
    void SetGetOutFromCar();
    void PressButt();
    void Take_path(std::vector<Ref<Transform>> path, bool isSit_right);
    void ComponentsStatus(bool active);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    static void reset_shared() { ASource_car.clear(); }
    // The animator's normalised time on the base layer, as the step machines read it.
    float step_time() const { return state_time(); }

 private:
    VehicleInputHub* hub();
    void door_path();
    void advance_path();
    void cancel_path();
    void request_car(CarComponents* car);
    void request_bike(BikeComponents* bike);
    // The first boarding step: seat parent, body off, at the handle, the vehicle's animation started.
    void board(Transform* seat, const char* status, const char* drive, const char* state);
    void follow(CameraViewSetting& settings, Component* rig);
    void car_machine();
    void bike_machine();
    void end_bike_ride();
    void show_button(bool on);
    void enter_handle(Collider* handle);
    void leave_handle();
    bool idle_on_foot() const;
    Collider* handle_in_reach();
    void reach_handles();
    void restart();
    float state_time() const;
    void approach(Transform* point);
    void camera_glide();
    void play_door(int index);
    void set_ik(bool on);
    void step_out(Transform* handle);
    Vec3 exit_point(Transform* handle) const;
    bool exit_free(Vec3 from, Vec3 to) const;

    Ref<VehicleInputHub> hub_;
    Ref<GameUI> ui_;
    // At a handle by reach rather than by its trigger (see reach_handles).
    bool reached_ = false;
    std::array<Ref<Collider>, 32> reach_found_;
};

}  // namespace qn
