#pragma once
// The gym interior's script. A trigger at each training place starts a workout there; the HUD panel's
// push button loads force into the exercise, and each full repetition adds muscle progress (enough of
// it raises "Muscles"); the running place (5) instead burns "Fat" with the distance run. Every press
// costs energy and hunger, a workout has a fixed budget of power, and leaving a place writes its aim
// code. Ambient visitors are drawn when the room is created. The gym pays nothing.
#include "core/localization/Localization_module.hpp"
#include "jobs/gym/GYM_place.hpp"
#include "platform/engine/Component.hpp"
#include "platform/ui/Selectable.hpp"

#include <vector>

namespace qn {

class Animator;
class Button;
class Characteristic;
class GameUI;
class IK_Manager;
class Image;
class Objectives_manager;
class PlayerCamera;
class Text;
class UI_element;
class Warp_Room;

class Gym : public Component {
 public:
    static void bind(Binder<Gym>& b);

    // The place whose workout is a run: it burns fat instead of counting repetitions.
    static constexpr int kRunPlace = 5;
    // The place that gives the player a weight in each hand.
    static constexpr int kWeightsPlace = 3;

    Ref<IK_Manager> scr_IK_Manager;
    Ref<PlayerCamera> scr_PlayerCamera;
    Ref<GameUI> scr_GameUI;
    Ref<UI_element> scr_UI_element;
    Ref<Characteristic> scr_Characteristic;
    int GYM_type = 0;
    bool isTraining = false;
    bool isCanDo = false;
    Ref<Animator> anim_push_button;
    Ref<Animator> anim;
    Ref<Animator> anim_add_count;
    Ref<Animator> anim_low_power;
    Ref<Button> push_button;
    ColorBlock temp_colorBlock;
    Ref<GameObject> player;
    int id_training = 0;
    int count = 0;
    float old_force = 0;
    float force = 0;
    float max_power = 0;
    float power = 0;
    float run_distance = 0;
    float pos_force = 0;
    float rot_force = 0;
    std::vector<GYM_place> gym_places;
    Ref<GameObject> button_gym;
    Ref<Text> text_amount;
    Ref<Text> text_power;
    Ref<Image> image_progres_line;
    Ref<Image> image_power_line;
    Ref<Warp_Room> scr_Warp_Room;
    std::vector<Ref<Animator>> visitors;
    std::vector<Ref<Transform>> visitor_run_place;
    std::vector<Ref<Transform>> visitor_situp_place;
    std::vector<Localization_module> localization_module;
    float muscules_lvl = 0;
    bool isArm_Flex = false;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Take_Message(int id_type);
    void Button_Load(float t_);
    void Button_end();
    void Muscles_save(float value);
    void Speed_save();

 private:
    void place_visitors();
    void place_running_visitor(int visitor, int run_place);
    void set_push(const char* state, Color pressed);
    void show_count_label();
    void follow_force_pose(const GYM_place& place, float dt);
    void make_weights(GYM_place& place);
    void drop_weights(GYM_place& place);
    void show_controls(bool on);
    void put_player(Transform* at);
    Routine controls_after_flex();
    GYM_place* current_place();
    Objectives_manager* aims() const;

    RoutineHandle t_controls_;
    bool controls_pending_ = false;
};

}  // namespace qn
