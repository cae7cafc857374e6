#pragma once
// The first story step: a friend briefs the player in five spoken lines over two camera shots, a
// scripted taxi drives the player toward the driving school and drops them off behind a fade, and the
// panel guides the player into the school and, once its exam pointer has come and gone, onto a
// vehicle; then the story moves on. Doors are off meanwhile (the school's comes back at the drop-off),
// the two-wheeler is out of the world and the clock is set to 10:59.
//
// Steps: 0 briefing, 1 board the taxi, 2 the ride, 3 dropped off, 5 on foot, 6 inside the school,
// 7 exam pointer shown, 8 pointer gone, 9 on a vehicle (finished).
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/engine/Component.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class CarController;
class UI_element;
class VehicleCamera;

class Mission_0 : public Component {
 public:
    static void bind(Binder<Mission_0>& b);

    int cur_step = 0;
    Ref<VehicleCamera> scr_VehicleCamera;
    Ref<Animator> anim_friend;
    // 0 the player's place for the briefing, 1 the taxi's stop near the driving school.
    std::vector<Ref<Transform>> positions;
    Ref<CarController> scr_taxi;
    Ref<Transform> taxi_point;
    Mission_Cameras camera_manager;
    Mission_Message message_manager;
    Ref<GameObject> temp_GO;
    RoutineHandle coroutine_briefing;
    int id_briefing = 0;

    void Start() override;
    void Update() override;

    void Steps(int n);
    void Take_Message(std::string id_name);
    void Skip_talk();
    void Finish(bool isWin);

 private:
    Routine briefing();
    Routine ride();
    UI_element* hub() const;
    GameObject* two_wheeler() const;
    GameObject* taxi_object() const;
    bool orbit_camera_on() const;
    bool vehicle_camera_on() const;

    bool finished_ = false;
};

}  // namespace qn
