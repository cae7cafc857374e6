#pragma once
// A load that a forklift carries: it gets a rigid body while it is on the fork and loses it again once
// it has stood still for 5 s after being set down; it tells its warehouse job when it is lifted and set
// down, and knows the place it is to go to.
#include "platform/engine/GameObject.hpp"

#include <string>

namespace qn {

class Rigidbody;
class Storage_mission;

class Forklift_obj : public Component {
 public:
    static void bind(Binder<Forklift_obj>& b);

    Ref<Storage_mission> scr_Storage_mission;
    bool isStart_destroy = false;
    Ref<Rigidbody> my_rigidbody;
    bool isTimer = false;
    float timer = 0;
    Ref<Transform> check_box_up;
    std::string stock_name;
    bool isSend = false;
    int id_stock = 0;
    int id_place = 0;
    int id_width = 0;

    void Update() override;

    void Start_Destroy(bool released);

    static constexpr float kRestSeconds = 5;
    static constexpr float kMass = 300;
};

}  // namespace qn
