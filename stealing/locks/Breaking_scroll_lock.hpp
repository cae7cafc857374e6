#pragma once
// The safe that a safe's zone opens: three to five dials, each with a secret number from 0 to 24. The
// player turns one dial at a time (a click on every new number, another sound on the dial's own one)
// and steps between dials while the safe's camera glides along. With every dial in play on its number
// a bar fills in 2 s; when no dial moves off meanwhile the safe opens (`isFinish`, on which the zone
// pays) and closes itself 2 s later.
//
// Input: a touch drags the dial; without a touch the mouse wheel turns it, Up and Down turn it by one
// number, Left and Right step between the dials and Backspace leaves the safe.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/Component.hpp"
#include "platform/input/Input.hpp"

#include <vector>

namespace qn {

class Animator;
class AudioSource;
class Image;
class Text;

class Breaking_scroll_lock : public Component {
 public:
    static void bind(Binder<Breaking_scroll_lock>& b);

    // Degrees of one number on the dial: 25 numbers to the turn.
    static constexpr float kStep = 14.4f;

    int dufficulty_lvl = 3;
    Ref<GameObject> UI_panel;
    Ref<Transform> cursor;
    std::vector<Ref<Transform>> scroll_locks;
    std::vector<Ref<Transform>> camera_pos;
    Ref<Transform> cam;
    std::vector<float> rotation_scrolls;
    std::vector<int> scroll_codes;
    std::vector<int> scroll_codes_change;
    std::vector<Ref<Text>> text_codes;
    // 0 previous dial, 1 next dial.
    std::vector<Ref<Image>> image_buttons;
    Ref<Animator> anim_sound;
    Ref<Animator> anim_phone;
    std::vector<Ref<Animator>> anim_text_numbers;
    int cur_scroll = 0;
    int old_number = 0;
    // 0 to 3 the clicks, taken in turn; 0 and 4 together the right number.
    std::vector<Ref<AudioSource>> aSources;
    Ref<Image> image_success;
    Ref<Image> image_progress;
    bool isProgress = false;
    std::vector<Ref<Image>> image_switches;
    Ref<GameObject> text_unlock;
    Ref<GameObject> button_exit;
    bool isFinish = false;
    bool isStart = false;
    Localization_module localization_module;
    Touch currentTouch;
    bool isCamLerp = false;

    // The number a dial at `angle` degrees shows.
    static int number_at(float angle);

    void Start() override;
    void Update() override;

    void Update_lock();
    void Button_click(int id_button);
    void Event_anim(int id_anim);
    void Play_sound_switch();
    void Camera_transform_position();
    Routine disable();

 private:
    void leave();
    void show_button(size_t i, bool on);
    bool button_shown(size_t i) const;
    void set_sound_mix(float v);
    void cursor_to(int dial);
    // What Update_lock turns the dial by this frame, in degrees.
    float frame_turn_ = 0;
};

}  // namespace qn
