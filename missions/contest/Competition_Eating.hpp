#pragma once
// The evening eating contest at a table in the city. The player and two opponents eat for 60 s: the
// player taps the colour buttons in the order that a row of coloured targets shows (a right tap is a
// bite worth 10, a wrong one costs 15), the opponents bite at a pace set from the record. Then the
// three stand on a podium by score, a new record pays, the meal aim is completed and the clock moves
// to the late evening. Open at 19 and 20 o'clock only, except on the very first play, which starts
// with a two-line briefing.
#include "core/localization/Localization_module.hpp"
#include "core/mission_panel/Mission_Message.hpp"
#include "core/timers/Timer_manager.hpp"
#include "platform/engine/Component.hpp"
#include "platform/math/Color.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class AudioClip;
class AudioSource;
class IK_Manager;
class Image;
class Objectives_manager;
class Sprite;
class Text;

class Competition_Eating : public Component {
 public:
    static void bind(Binder<Competition_Eating>& b);

    // The record of a first match, and what beating the record pays.
    static constexpr int kFirstRecord = 735;
    static constexpr int kRecordPay = 150;
    static constexpr float kMatchSeconds = 60;

    Ref<GameObject> panel_buttons;
    Ref<GameObject> panel_gameplay;
    Ref<GameObject> panel_finish;
    Ref<GameObject> pointer_competition;
    std::vector<Ref<Image>> images_target;
    std::vector<Color> target_colors;
    std::vector<Color> color_add_scores;
    std::vector<float> target_rotation;
    std::vector<Ref<Text>> text_add_scores;
    std::vector<Ref<Animator>> anim_add_scores;
    std::vector<Localization_module> localization_modules;
    std::vector<int> id_new_targets;
    int id_target = 0;
    int id_text_add_score = 0;
    Timer_manager timer_manager;
    int scores_player = 0;
    int record = 0;
    bool isFinish = true;
    Ref<Text> text_start_timer;
    Ref<AudioClip> clip_eat;
    std::vector<Ref<AudioSource>> audio_sources_eat;
    Ref<Transform> burger_transform;
    Ref<Animator> anim_player_ik;
    Ref<IK_Manager> scr_IK_Manager;
    std::vector<Ref<Transform>> IK_points;
    Ref<Transform> point_player_sit;
    Ref<Transform> point_camera;
    std::vector<Ref<Transform>> oponents_burger_transform;
    std::vector<Ref<Transform>> oponents_point_sit;
    std::vector<Ref<Animator>> oponents_anim_ik;
    std::vector<Ref<Animator>> oponents_anim_human;
    std::vector<int> oponents_scores = std::vector<int>(2);
    std::vector<int> oponents_bites = std::vector<int>(2);
    std::vector<int> oponents_bites_count = std::vector<int>(2);
    std::vector<float> oponent_pause_bites = std::vector<float>(2);
    std::vector<Ref<AudioSource>> oponent_audioSource;
    Ref<GameObject> panel_competition;
    std::vector<Ref<Transform>> point_stay_start;
    std::vector<Ref<Transform>> point_stand;
    Ref<GameObject> finish_obj;
    Ref<GameObject> finish_canvas;
    std::vector<Ref<Text>> Text_finish_position;
    Ref<Sprite> sprite_record;
    Ref<AudioSource> aSource_clapping;
    Mission_Cameras camera_manager;
    Mission_Message message_manager;
    Ref<Objectives_manager> scr_Objectives_manager;
    Ref<Transform> food;
    bool isFirst_play = false;
    RoutineHandle temp_Coroutine;
    int id_briefing = 0;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Take_Message(const std::string& text);
    void Button_action(int id_button);
    void Button_exit();
    void Skip_talk();

    // The place of an eater: how many of the other two scored at least as much (0 first).
    static int Get_finish_position(int score_0, int score_1, int score_2);
    // Whether a match is under way (from its start to the exit).
    bool in_match() const { return in_match_; }

 private:
    void Enable_disable_competition(bool isEnable);
    void Start_competition();
    void Transform_UI(bool isTransform_To_Canvas);
    void Generate_targets();
    void Finish();
    Routine briefing();
    Routine start_timer();
    Routine AI_timer_bites(int id_AI);
    Routine pre_finish();
    Routine disable_message();
    // Takes the closed notice away while the panel still shows it.
    void close_notice() const;
    void show_count(const char* digit);
    void score_label(int who);
    void stand_on_podium(Animator* body, Transform* who, int place, int score);
    void release_player();
    bool open_now() const;
    std::string module_text(size_t i) const;
    Text* module_target(size_t module, size_t target) const;

    RoutineHandle t_pre_finish_;
    RoutineHandle t_briefing_;
    RoutineHandle t_count_;
    bool in_match_ = false;
    bool exited_ = false;
};

}  // namespace qn
