#pragma once
// The rules and state of the alarm panel's phone hack, embedded in `Hacking`: plug the phone in by
// dragging the cable, wait for it to boot, then break a code of four different digits in at most
// `try_max` tries, helped by marks for right digits in the right place and in the wrong place. Every
// wrong try before the last takes 6 to 12 s off the zone's alarm countdown.
//
// Stages (`connection_state`): 0 cable out, 1 booting, 2 entering the code, 3 result shown, 4 waiting
// for the unplug drag, 5 done.
#include "core/localization/Localization_module.hpp"
#include "core/timers/Timer_manager.hpp"
#include "platform/input/Input.hpp"
#include "platform/math/Color.hpp"
#include "stealing/locks/Hack_phone_code_source.hpp"

#include <array>
#include <vector>

namespace qn {

class Animator;
class AudioClip;
class AudioSource;
class Component;
class GameObject;
class Hacking;
class Text;

struct Hack_phone_code {
    // How far the cable is dragged, in pixels, to plug it in or out.
    static constexpr float kCableDrag = 250;

    // The zone's alarm countdown, shared: valid while `timer_owner` (the zone) lives.
    Timer_manager* timer_manager = nullptr;
    Ref<Component> timer_owner;
    Ref<GameObject> panel_Hacking;
    Ref<GameObject> panel_advice;
    Ref<GameObject> obj_button_exit;
    std::array<int, 4> enter_number{-1, -1, -1, -1};
    std::array<int, 4> choose_numbers{-1, -1, -1, -1};
    int try_count = 0;
    int try_max = 6;
    int id_switch_text = 0;
    Ref<Hacking> scr_Hacking;
    Ref<Text> text_try_count;
    Ref<Text> text_dublicate;
    Ref<Text> text_successful;
    Ref<Text> text_enter_code;
    // 0 success, 1 failure, 2 the unplug prompt, 3 the tries label.
    std::vector<Localization_module> localization_modules;
    std::vector<Hack_phone_code_source> source_enter;
    std::vector<Hack_phone_code_source> source;
    // 0 a digit not in the code, 1 a digit elsewhere in the code, 3 an exact digit's entry background,
    // 4 an exact digit's text.
    std::vector<Color> colors;
    Ref<AudioSource> aSource;
    std::vector<Ref<AudioClip>> aClips;
    Ref<AudioSource> aSource_usb;
    Ref<AudioSource> aSource_click;
    Ref<AudioSource> aSource_hack;
    Ref<AudioSource> aSource_ambient;
    Ref<Animator> anim_phone_usb;
    Ref<Animator> anim_phone_loading;
    Ref<Animator> anim_text_try_count;
    int connection_state = 0;
    Touch currentTouch;
    Vec2 touch_start_pos{0, 0};
    float temp_usb_connect = 0;
    Timer_manager timer;
    Ref<Animator> tuttorial_hand_start;
    bool isTest = false;

    // The code a test template uses in place of the draw.
    static constexpr std::array<int, 4> kTestCode{1, 2, 3, 4};

    void Start();
    void Update();
    void Button_switsh_number(int id_button);

    Timer_manager* alarm() const { return timer_owner ? timer_manager : nullptr; }
    GameObject* tries_counter() const;
    const std::string& words(size_t i) const;

    static void bind(RecordBinder<Hack_phone_code>& b);

 private:
    void cable(bool key_c);
    bool pointer(Touch& t);
    void enter();
    int mark_exact(size_t k);
    void success();
    void show_tries();
    Color color(size_t i) const;
    void click();
    bool mouse_down_ = false;
    Vec2 mouse_last_{0, 0};
};

}  // namespace qn
