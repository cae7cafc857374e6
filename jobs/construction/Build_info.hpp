#pragma once
// The construction job's controller, on the site in the city. It keeps the site (building, machines,
// piles), creates the current shift's script from "Prefabs/Building/Missions/", lets a shift start only
// in the morning window (7 to 10 o'clock) with the career's entry demands met and the player rested and
// fed, puts the game into work mode for it and, when the script finishes, pays, reports the job's
// progress and the aim, moves on to the next shift and the clock to noon.
#include "core/mission_panel/Mission_Message.hpp"
#include "jobs/construction/Stocks.hpp"
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class Build_Home;
class Concrete_Mixer;
class Generator;
class UI_element;
class Warp_Room;

class Build_info : public Component {
 public:
    static void bind(Binder<Build_info>& b);

    static constexpr int kCareer = 2;
    static constexpr int kFirstHour = 7;
    static constexpr int kLastHour = 10;
    static constexpr float kShiftSpeedTime = 0.5f;
    static constexpr float kRearmDistance = 3;
    static constexpr float kRefusalSeconds = 8;

    int cur_mission = 0;
    std::vector<std::string> Mission_names;
    Ref<GameObject> player;
    Ref<Build_Home> scr_Build_Home;
    std::vector<Ref<Concrete_Mixer>> concrete_Mixers;
    std::vector<Ref<Generator>> generators;
    Stocks stocks;
    Ref<Transform> mission_pointer;
    float speed_time_normal = 1;
    Ref<GameObject> mission_obj;
    Ref<UI_element> scr_UI_element;
    // 0 outside the shift hours, 1 the building is finished, 2 entry demands unmet.
    Mission_Message message_manager;
    Ref<Warp_Room> scr_Warp_Room;
    bool isTest = false;
    int miss_numb = 0;
    RoutineHandle temp_Coroutine;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Take_Messages(const std::string& text);
    void Finish(int money);
    void Enable_Components(bool isEnable);
    // Every machine and pile of the site off: a shift that sets the site up from nothing.
    void clear_site();

    // Ends a shift that cannot go on: work mode off and the overalls taken off, without pay or progress.
    void cancel_shift();
    // Whether a shift is running (from its start to Finish).
    bool shift_running() const { return running_; }
    // The pay for a base pay at construction level `level`.
    static int pay_for(int money, int level);

 private:
    void start_shift();
    void create_shift();
    void refuse(int text);
    void work_mode(bool on);
    Routine hide_refusal();
    void play_message_disable();
    GameObject* door() const;

    bool running_ = false;
};

}  // namespace qn
