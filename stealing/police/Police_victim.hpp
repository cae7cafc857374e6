#pragma once
// The player's side of a cop's grab: the police animations, an escape button that costs stamina, and
// the end of the hold in a release or an arrest, both by animation events.
#include "platform/engine/Component.hpp"

namespace qn {

class Animator;
class AudioSource;
class IK_Manager;
class Rigidbody;
class ThirdPersonUserControl;

class Police_victim : public Component {
 public:
    static void bind(Binder<Police_victim>& b);

    static constexpr float kEscapeStamina = 0.35f;
    static constexpr float kCopInFront = 0.95f;
    static constexpr float kCopStepAside = 0.33f;

    Ref<GameObject> button_police;
    int state_anim = 0;
    Ref<Animator> anim;
    Ref<Rigidbody> my_rigidbody;
    Ref<Transform> target;
    Ref<AudioSource> aSource;
    Ref<ThirdPersonUserControl> scr_ThirdPersonUserControl;
    Ref<IK_Manager> scr_IK_Manager;

    void Start() override;

    void Take_message_police(int id_message);
    void Take_message_police_target(Transform* _target);
    void Button_police();
    void Event_anim(int id_anim);

 private:
    void find_parts();
    void look_camera_forward();
    void play(const char* clip);
    // Carrying mode was on when the grab put it off: an escape gives it back.
    bool carried_mode_ = false;
};

}  // namespace qn
