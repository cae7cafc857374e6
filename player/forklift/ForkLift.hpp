#pragma once
// The fork of a forklift: O raises and L lowers it while held, never into an obstacle, and a load
// lying on the fork is recognised (it gets a body while it rides, and the warehouse job hears of it).
#include "platform/engine/GameObject.hpp"

namespace qn {

class Forklift_obj;

class ForkLift : public Component {
 public:
    static void bind(Binder<ForkLift>& b);

    Ref<Transform> lift;
    float minLift = 0;
    float maxLift = 2;
    Ref<Transform> boxCast_point_down;
    Vec3 boxcast_half_Extents{0.49f, 0.04f, 1};
    Ref<Forklift_obj> forklift_obj;
    Ref<Transform> check_box_up;
    Vec3 check_box_up_halfSize{0, 0, 0};
    // Heaviest load (kg) the fork raises; a heavier one stays down.
    float maxLoad = 1000;

    void Update() override;

    void Lift_process(int direction);
    void Check_pickUp_Object();

    static constexpr float kSpeed = 1;  // units a second
    static constexpr float kRaiseProbe = 0.12f;
    static constexpr float kLowerProbe = 0.065f;

 private:
    bool too_heavy();
    void move_carriage(float step);

    Ref<GameObject> last_hit_;   // the log names a probe hit once, not every frame
    Ref<Forklift_obj> refused_;  // the log names a refused load once
};

}  // namespace qn
