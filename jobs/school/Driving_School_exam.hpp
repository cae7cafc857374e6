#pragma once
// One licence exam in the exam place: the player boards the exam vehicle and drives the course of
// waypoints against the clock; cone hits use up an allowance, and the car exams hold two parking tasks.
// The last waypoint in time passes (licence state 2 and the licence popup); time or allowance used up
// stops the vehicle and offers a retry (a new exam place with a little more time and allowance) or the
// way back to the city.
//
// Exam kinds by licence index: 0 on a two-wheeler, opened by the instructor's talk; 1 and 2 cars with
// parking at waypoints 2 and 11; 3 and up cars without parking.
#include "core/localization/Localization_module.hpp"
#include "core/mission_panel/Mission_Message.hpp"
#include "jobs/school/Driving_school_requirements.hpp"
#include "platform/engine/Component.hpp"
#include "player/cameras/Mission_Cameras.hpp"
#include "player/parking/Parking.hpp"

#include <array>
#include <string>
#include <vector>

namespace qn {

class Animator;
class GameUI;
class Look_at;
class Rigidbody;
class Text;
class UI_element;
class VehicleCamera;
class VehicleInputHub;
class Warp_Room;

class Driving_School_exam : public Component {
 public:
    static void bind(Binder<Driving_School_exam>& b);

    static constexpr float kStopSpeed = 2;
    static constexpr float kDoorRearmDistance = 2.3f;
    static constexpr float kRetryTime = 3.8f;

    std::vector<Driving_school_requirements> requirements;
    Ref<Transform> point_vehicle;
    Ref<Warp_Room> scr_Warp_Room;
    Ref<Text> text_timer;
    Ref<Text> text_cones;
    Ref<Animator> anim_exam_panel;
    Ref<Animator> anim_cones_text;
    Ref<Animator> anim_exam_failed;
    Ref<Text> text_fail_exam;
    Ref<Text> text_fail_question;
    Ref<Text> text_fail_no;
    Ref<Text> text_fail_yes;
    Ref<Text> text_fail_description;
    std::vector<Ref<GameObject>> sit_pointers;
    Ref<Look_at> arrow_one;
    Ref<Animator> anim_male;
    Parking parking;
    Mission_Cameras camera_manager;
    Mission_Message message_manager;
    Localization_manager localization_manager;
    int restart_value = 0;

    int cur_exam = -1;
    Ref<GameObject> exam_vehicle;
    Ref<Rigidbody> rb_vehicle;
    Ref<GameObject> player;
    int cur_waypoint = 0;
    float time_count = 0;
    int cone_count = 0;
    bool isStartTimer = false;
    bool isVehicleStop = false;
    bool isFinish = false;
    std::vector<Ref<Transform>> car_ray_points = std::vector<Ref<Transform>>(4);

    // The clock line: text 7, " ", minutes, ":" (":0" under 10 s) and seconds.
    static std::string clock_text(const std::string& label, float seconds_left);
    // The time and cone counter of retry `restart_value` (0 on the first attempt).
    static float retry_time(float time, int restart_value);
    static int retry_cones(int cones, int restart_value);
    // Exams with the two parking tasks.
    static bool has_parking(int exam) { return exam == 1 || exam == 2; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Take_Message(std::string text);
    void Button_exam(int id);
    void Skip_talk();
    void Finish();
    void Restart_exam();
    Routine destr();
    Routine Warp_in_time(float timer);

 private:
    bool valid_exam() const;
    Driving_school_requirements& req() { return requirements[static_cast<size_t>(cur_exam)]; }
    std::string text_of(size_t index) const;
    void show_cones();
    void stop_drive(bool clear_target);
    void start_drive();
    void next_way_point();
    void leave();
    void hide_goal_arrow(bool clear_target);
    void panels_home();
    GameObject* exam_panel() const;
    GameObject* failed_panel() const;
    GameObject* parking_panel() const;
    void mark_markers(bool show);
    void set_arrow(bool show);

    Ref<UI_element> scr_UI_element;
    Ref<VehicleCamera> scr_VehicleCamera;
    Ref<VehicleInputHub> scr_GameControl;
    Ref<GameUI> scr_GameUI;
    RoutineHandle t_fail_;
    bool left_ = false;
    bool clean_end_ = false;
};

}  // namespace qn
