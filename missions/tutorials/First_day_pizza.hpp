#pragma once
// A story step: the first evening. A pizza-delivery aim; once a reward popup has come and gone (or it
// is 22:00 and no job runs) a text message leads into the phone's map app to mark the hotel, the walk
// there and the rent of a room; a second message leads into the works app and a job's demands; then
// the next step takes over. Hint hands point at what to tap; two aims (sleep, a meal) come on the way.
//
// It polls the HUD every frame: which phone screens are up, the reward popup, the interior the player
// is in, the shown money and the state of the two messages. Its pauses run in real time, so they go on
// while the phone holds the game still.
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <vector>

namespace qn {

class GameUI;
class Objectives_manager;
class VehicleCamera;

class First_day_pizza : public Component {
 public:
    static void bind(Binder<First_day_pizza>& b);

    // The step while a pause decides what comes next.
    static constexpr int kParked = -100;
    // The map legend's entry of the hotel.
    static constexpr int kHotelLegend = 4;

    Ref<Transform> point_player;
    int cur_step = -1;
    Mission_Cameras camera_manager;
    Mission_Message message_manager;
    Ref<Objectives_manager> scr_Objectives_manager;
    Ref<VehicleCamera> scr_VehicleCamera;
    Ref<GameUI> scr_GameUI;
    bool isCall_to_sleep = false;
    int temp_money = 0;
    std::vector<Ref<GameObject>> tut_hands;
    std::vector<Vec3> pos_tut_radar;

    void Start() override;
    void Update() override;

    void Skip_talk();
    void Finish();
    void Steps(int n);
    Routine paused(int id_pause);

 private:
    void show_hand(size_t i, bool on);
    void hide_hands();
    void say(bool isTalk);
    void skip_button(bool on);
    void hide_controls(bool on);
    bool popup_showing() const;
    bool phone_open() const;
    bool icon_screen_open() const;
    bool app_open(const Ref<GameObject>& app) const;
    bool in_hotel() const;
    bool in_room() const;
    bool free_of_jobs() const;
    bool finished_ = false;
    // A popup already up when the evening began (the story's new-job popup) is not the shift's reward.
    bool popup_before_ = false;
};

}  // namespace qn
