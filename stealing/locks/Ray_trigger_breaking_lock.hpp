#pragma once
// The lock zone at a door lock, an alarm panel or a safe. While the player stands in it the HUD's
// action button is offered; the button opens the lock's mini-game from its template (pin lock, phone
// hack, safe dial), the zone watches the mini-game's result and then finishes: a picked door lock frees
// the door leaf, an opened safe pays at once, a cracked panel silences the alarm.
//
// The zone of an alarm panel also runs the alarm countdown: "active" from a picked door lock of the
// house starts a siren and 15 to 24 s; plugging the phone in adds a bonus once, every wrong code guess
// takes time off, and when it runs out the house's noise object gets -102 (the resident cowers, the
// police are called).
#include "core/timers/Timer_manager.hpp"
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class AudioClip;
class AudioSource;
class Breaking_lock;
class Breaking_scroll_lock;
class Button;
class Collider;
class Hacking;
class Material;
class Renderer;
class Rigidbody;
class Steal_noise;
class UI_element;

class Ray_trigger_breaking_lock : public Component {
 public:
    static void bind(Binder<Ray_trigger_breaking_lock>& b);

    enum Breack_type { b_lock = 0, b_code = 1, b_safe_code = 2 };

    // The template of each kind of lock.
    static const char* template_path(Breack_type t);
    // Seconds that plugging the phone in adds to the alarm countdown, by the thief's level.
    static float connection_bonus(int thief_level);

    Breack_type break_type = b_lock;
    Ref<Renderer> meshRenderer;
    Ref<Button> button_action;
    bool isLoaded = false;
    Ref<GameObject> load_object;
    Ref<Rigidbody> rigidbody_door;
    Ref<Collider> col_old;
    std::string path_load;
    Ref<Breaking_lock> scr_Breaking_lock;
    Ref<Hacking> scr_Hacking;
    Ref<Breaking_scroll_lock> scr_Breaking_scroll_lock;
    Ref<UI_element> scr_UI_element;
    Ref<GameObject> message_taker;
    Timer_manager timer_signalling;
    int refresh_timer_count = 0;
    Ref<Material> signalling_material;
    bool is_a_down_signaling_mat = false;
    bool isTimer_to_signal = false;
    // 0 the siren, 1 the phone plugged in.
    std::vector<Ref<AudioClip>> clips;
    Ref<AudioSource> aSource;
    bool isDisable_time_color = true;
    bool isReady_disable_time_color = false;
    Ref<Steal_noise> message_taker_steal_noice;
    bool isTuttorial = false;
    bool isTuttorial_fail = false;
    bool isTrigger_Stay = false;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void Send_Messages(int id_trigger);
    void Transform_UI(bool isTransform_To_Canvas);
    void Button_action();
    void Take_Message(const std::string& id_name);
    void Deactive_me();
    void Lerp_colors();

 private:
    void watch_mini_game();
    void close_up();
    void countdown();
    void set_culling(int mask);
    // The mini-games read the arrows and Space, which also walk the player: input is held while one
    // is open, and given back only when this zone took it.
    void hold_player(bool hold);
    bool held_input_ = false;
};

}  // namespace qn
