#pragma once
// A person of the town who boards a car, rides and gets out, by the player's own door and seat steps
// but at a job's or a mission's call. The walk to the door goes through the walker (the path event);
// the step machine then opens the door, climbs in, closes it and sits, and on request climbs out. The
// callback hears four moments of every ride: boarding start, seated, leaving start, out.
#include "platform/engine/Component.hpp"
#include "player/entry/DriveVehicle.hpp"

#include <functional>
#include <vector>

namespace qn {

class Animator;
class CarComponents;
class Rigidbody;
class Simple_Movement_AI;

class Car_sit_AI : public Component {
 public:
    using PlayerCarStatus = DriveVehicle::PlayerCarStatus;

    // The walk along a path with a callback at its end: the walker named in the scene takes it.
    struct PathEvent {
        static void bind(RecordBinder<PathEvent>& b);
        Ref<Simple_Movement_AI> walker;
        // False (logged) when no walker is bound.
        bool Invoke(std::vector<Ref<Transform>> path, std::function<void(GameObject*)> callback, GameObject* argument);
    };

    static void bind(Binder<Car_sit_AI>& b);

    // A walk to the door that has not arrived by then is given up (something stands in the way).
    static constexpr float kWalkSeconds = 30;

    bool isTaxi_passager = true;
    PlayerCarStatus ai_status = PlayerCarStatus::Idle;
    bool gettingOnCar = false;
    Ref<Animator> m_Animator;
    Ref<CarComponents> carComponents;
    Ref<Transform> handleTrigger;
    Ref<Transform> sitPoint;
    Ref<Rigidbody> my_rigidBody;
    PathEvent eventSetMovePath;
    std::function<void()> callbackSitOut;
    Ref<CarComponents> carComponentsTestSit;

    // False (logged) when the car gives no way to its door.
    bool Sit_toCar_path(CarComponents* car);
    void TakePath(std::vector<Ref<Transform>> path, bool isRight_side);
    void Sit_transition(GameObject* car);
    void Sit_transition_right(CarComponents* car);
    void Out_Transition();
    void SetCAllbackSitOut(std::function<void()> callback);
    void TestSit();

    void Start() override;
    void Update() override;

    // Walking to the door of the remembered car.
    bool walking_to_door() const { return walk_deadline_ >= 0; }

 private:
    void begin_boarding(CarComponents* car, bool right);
    void step_machine();
    void advance_with_callback(PlayerCarStatus next);
    void take_side(CarComponents* car, bool right);
    void set_capsule(bool on);
    void restart();
    float state_time() const;
    void approach(Transform* point);
    void callback();
    void give_up_walk();

    float walk_deadline_ = -1;
};

}  // namespace qn
