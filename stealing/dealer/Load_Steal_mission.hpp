#pragma once
// The dealer's place, an interior: the player asks the dealer for night work here. A new thief is led
// through the door tutorial and then the first-steal tutorial; at level 2 the alarm-code tutorial runs
// once; otherwise the night's mission is created, takes the stealing HUD panel, and the player's car
// waits outside the door. The place stays on; its door destroys it when the player walks out, while the
// mission it created lives on.
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/engine/Component.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <string>

namespace qn {

class Animator;
class Button;
class Image;
class Text;
class UI_element;
class Warp_Room;

class Load_Steal_mission : public Component {
 public:
    static void bind(Binder<Load_Steal_mission>& b);

    std::string name_mission_prefab;
    // The stealing HUD panel and its parts, which the night's mission takes.
    Ref<Transform> panel_UI;
    Ref<Button> _button_action_stealing;
    Ref<Text> _text_message;
    Ref<Text> text_amount;
    Ref<Text> text_money;
    Ref<Animator> anim_add_money;
    Ref<Image> _noise_line;
    Ref<Animator> dealer;
    // The alarm-code tutorial, off until this place starts it; it switches itself off when done.
    Ref<Component> scr_Tuttorial_signalling_code;
    Mission_Cameras camera_manager;
    // Texts: 0 unmet entry demands, 1-4 the door-tutorial briefing, 5 its short form, 6 outside the night.
    Mission_Message message_manager;
    Ref<Warp_Room> scr_Warp_Room;
    Ref<GameObject> pointer_mission;
    Ref<GameObject> head_ray_trigger_door;
    Ref<GameObject> tutorial_dor;
    Ref<GameObject> tuttorial_signalling;
    bool isMission_tutorial = false;
    bool isTest = false;
    Ref<GameObject> temp_mission;
    RoutineHandle temp_Coroutine;
    Ref<GameObject> player;
    Ref<UI_element> scr_UI_element;
    Ref<Transform> vehicle_pos;
    int lvl = 0;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Take_message(const std::string& id_name);
    void Start_mission();
    void Finish();
    void Transform_UI(bool isTransform_To_Canvas);
    // The briefing's skip button: the briefing ends at once.
    void Skip_talk();
    Routine briefing();
    Routine disable_message();

 private:
    void refuse(int id_text);
    RoutineHandle briefing_routine_;
};

}  // namespace qn
