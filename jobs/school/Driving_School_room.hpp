#pragma once
// The driving school interior's script. At the desk the player opens the licence list, sees each
// licence's price and state, pays the fee and starts its exam; the instructor walks off and the door to
// the exam place opens.
//
// Licence states under "DrLicence" + index: 0 none, 1 fee paid, 2 exam passed, 3 held. The licence
// whose exam is started is handed to the exam place under "CurDrivingExam".
#include "core/localization/Localization_module.hpp"
#include "jobs/school/Driving_school_licence.hpp"
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class Image;
class Sprite;
class Text;
class UI_element;
class Warp_Room;

class Driving_School_room : public Component {
 public:
    static void bind(Binder<Driving_School_room>& b);

    static constexpr float kRearmDistance = 2;
    enum Licence_state { kNone = 0, kPaid = 1, kPassed = 2, kHeld = 3 };
    static std::string licence_key(int index) { return "DrLicence" + std::to_string(index); }

    std::vector<Driving_school_licence> licences;
    Ref<GameObject> ui_panel_driving_school_room;
    Ref<Animator> anim_button_buy;
    Ref<Text> text_buy_button;
    Ref<Image> icon_buy_button;
    std::vector<Ref<Sprite>> sprites_icon_buy_button;
    Ref<Text> text_cost_licence;
    Ref<GameObject> button_no;
    Ref<GameObject> button_yes;
    Ref<Text> text_question;
    Localization_manager localization_manager;
    Ref<Transform> camera_place;
    Ref<Warp_Room> scr_Warp_Room;
    // 0 the desk trigger, 1 the door to the exam place, 2 a marker shown when an exam starts.
    std::vector<Ref<GameObject>> pointers;
    Ref<Animator> anim_male;
    Ref<Transform> pos_male;
    Ref<GameObject> head_trigger;
    std::vector<Ref<Animator>> anim_workers;
    std::vector<Ref<Animator>> anim_visitors;
    std::vector<Ref<Transform>> visitor_random_points;
    int temp_id_licence = 0;
    bool isExam = false;
    Ref<GameObject> player;

    void Start() override;
    void Update() override;

    void Take_Message(std::string text);
    void Change_licence(int i);
    void Button_event(int id);
    void Transform_UI(bool on);

 private:
    std::string text_of(size_t index) const;
    void fill_rows();
    void place_decor();
    void open_panel();
    void start_exam();
    void close_panel();
    void fade(const char* state);
    void tell(const Ref<Animator>& who, const char* idle);

    Ref<UI_element> scr_UI_element;
};

}  // namespace qn
