#pragma once
// The phone hack of an alarm panel, an overlay on top of the HUD that the panel's zone creates. The
// rules live in the embedded `Hack_phone_code`; the zone watches `isFinish` (the code was broken) and
// `isFail` (the tries ran out). The overlay always ends by destroying itself.
//
// Input: the cable is dragged with a finger or the mouse (or plugged and unplugged with C); the
// arrows, enter and exit are buttons. Keys: a digit types into the next position, Left and Right
// move the position, Return enters the code and Backspace leaves.
#include "platform/engine/Component.hpp"
#include "stealing/locks/Hack_phone_code.hpp"

namespace qn {

class Hacking : public Component {
 public:
    static void bind(Binder<Hacking>& b);

    Hack_phone_code class_hack_pone_code;
    bool isFinish = false;
    bool isFail = false;

    void Start() override;
    void Update() override;

    void Button_enter_phone_code(int id_button);
    void Button_switch_phone_code_down(int position);
    void Button_switch_phone_code_up(int position);
    void Button_exit();
    void Destroy_this_GO();

 private:
    void keys();
    int key_position_ = 0;
};

}  // namespace qn
