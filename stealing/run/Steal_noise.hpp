#pragma once
// The noise of one house: whether a resident is at home and the alarm panel is fitted, the meter that
// fills while the player moves about, and the alarm that a full meter or a beaten alarm panel raises.
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class Animator;
class Image;
class Rigidbody;

class Steal_noise : public Component {
 public:
    static void bind(Binder<Steal_noise>& b);

    Ref<Rigidbody> pl_Rigidbody;
    float noise_value = 0;
    float noise_multipler = 1;
    Ref<Animator> anim_victim;
    Ref<Transform> pos_victim;
    Ref<Image> image_noice_line;
    bool isEnable_Cops = false;
    std::vector<Ref<GameObject>> triggers;
    Ref<GameObject> signalling;
    bool isVictim_in_home = true;
    bool isTuttorial = false;

    void Awake() override;
    void Update() override;

    // Payloads from the relays around the resident, and -102 from the alarm panel's lock zone.
    void Take_Message(float id_message);

 private:
    // The player stands in this house (houses stay loaded after the player has left them).
    bool player_here() const;
    // The resident cowers and the cops' countdown is due; a full meter also has the resident call them.
    void raise_alarm(bool call_police);
};

}  // namespace qn
