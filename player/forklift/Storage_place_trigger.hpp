#pragma once
// The trigger at a warehouse place: when the job's load has been set down in it at the place it was
// sent to, it reports the filled place to the job ("Take_message" "Place") and pays the player's
// reward, once per load.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Forklift_obj;
class Storage_mission;

class Storage_place_trigger : public Component {
 public:
    static void bind(Binder<Storage_place_trigger>& b);

    Ref<Storage_mission> scr_Storage_mission;  // none: the job of the load that comes in
    Ref<Transform> place;                      // the place marker this trigger watches
    int reward = 0;

    void OnTriggerStay(Collider* other) override;

 private:
    Ref<Forklift_obj> reported_;
};

}  // namespace qn
