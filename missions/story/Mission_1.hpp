#pragma once
// The story step after the ride to the driving school: the friend's phone message, a scripted taxi to
// the pizzeria, the friend's lines at the taxi, the walk in, and inside a short scene in which the
// friend takes a pizza, talks and leaves; it ends with the new-job popup and hands over to the next
// story step. Created as the application's run begins without licence 0 held, it first sends the
// player to the driving school.
//
// Steps: -2 go to the school, -3 inside it, -4 its exam pointer came or went; 0 set-up, -1 the phone
// message, 1 board the taxi, 2 the ride, 3 dropped off, 4 the friend's lines, 5 walk in, 6 the scene.
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/engine/Component.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <string>
#include <vector>

namespace qn {

class CarController;
class PizzeriaLink;
class Simple_Movement_AI;
class UI_element;
class VehicleCamera;

class Mission_1 : public Component {
 public:
    static void bind(Binder<Mission_1>& b);

    // Seconds since the application started below which the step counts as created at launch.
    static constexpr float kLaunchSeconds = 2;

    int cur_step = 0;
    Ref<VehicleCamera> scr_VehicleCamera;
    Ref<UI_element> scr_UI_element;
    Ref<Simple_Movement_AI> friend_;
    // 0 the taxi's stop (and the friend's last place), 1 the friend's place in the pizzeria and its
    // walk target with the pizza, 2 its walk target during the scene.
    std::vector<Ref<Transform>> positions;
    std::vector<Ref<GameObject>> pointers;
    Ref<CarController> scr_taxi;
    Ref<Transform> taxi_point;
    Mission_Cameras camera_manager;
    Mission_Message message_manager;
    Ref<Transform> pizzeria_source;
    Ref<GameObject> temp_pizza;
    Ref<PizzeriaLink> scr_Pizzeria;
    Ref<Transform> point_notCompletedExam;
    Ref<GameObject> temp_GO;
    RoutineHandle coroutine_briefing;
    int id_briefing = 0;

    void Start() override;
    void Update() override;

    void Steps(int n);
    void Take_Message(std::string id_name);
    void Skip_talk();
    void Finish();

 private:
    Routine briefing();
    Routine take_pizza();
    GameObject* two_wheeler() const;
    GameObject* taxi_object() const;
    GameObject* room() const;
    GameObject* door(size_t index) const;
    GameObject* skip_button() const;
    void owned_vehicles(bool on);
    void controls_hidden(bool hidden);
    bool vehicle_camera_on() const;
    bool orbit_camera_on() const;

    bool finished_ = false;
};

}  // namespace qn
