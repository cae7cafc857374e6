#pragma once
// Turns a character's head toward a point through the animator's look-at goal: the goal's weight fades
// in while the point lies within the view distance and cone and out when it leaves them, and a point
// given while another is looked at waits until the first has faded out. The player carries one, and so
// do the people of the town.
#include "core/timers/Timer_manager.hpp"
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

namespace qn {

class Animator;

class Head_track : public Component {
 public:
    static void bind(Binder<Head_track>& b);

    Ref<Transform> target;
    Ref<Transform> next_target;
    float viewDistance = 100;
    float viewAngle = 75;
    float speed_look = 1.5f;
    Ref<Animator> anim;
    Vec3 dirToTarget{0, 0, 0};
    float angleBetweenThisToTarget = 0;
    bool isTimer_Head_Look = false;
    bool isLook_to_target = true;
    bool isLook_to_next_target = false;
    float look_weight = 0;
    Timer_manager timer;

    // Also the message "Take_head_target". A point on an object named as this character's own object
    // stops the looking at once; none stops it too.
    void Take_head_target(Transform* _target);

    void Start() override;
    void OnAnimatorIK(int layer) override;

    // The fade and the view test of one IK pass of `dt` seconds.
    void look_step(float dt);

 private:
    bool sees_target();
    void drop_weight();
};

}  // namespace qn
