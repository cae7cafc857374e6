#pragma once
// The pose settings of a person's hands and head: the bench and phone poses, a prop in the right hand,
// test points for tuning hand poses in the scene, and the timed look at the player.
#include "core/timers/Timer_manager.hpp"
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/math/Math.hpp"

#include <vector>

namespace qn {

class GameObject;
class Transform;

struct IK_base {
    static void bind(RecordBinder<IK_base>& b);

    bool isTimer_Head_Look = true;
    bool is_IK_BenchSittingIdle = false;
    Vec3 pos_IK_BenchSittingIdle_RH{0.21f, 0.818f, 0.2f};
    Vec3 pos_IK_BenchSittingIdle_LH{-0.18f, 0.821f, 0.23f};
    bool is_IK_PhoneIdle = false;
    Vec3 pos_IK_PhoneIdle_RH{0.183f, -0.268f, 0.084f};
    Ref<Transform> pos_right_hand;
    bool isTest_hand = false;
    std::vector<Ref<Transform>> hand_test;
    Ref<GameObject> talk_phone;
    Ref<Transform> target;
    Timer_manager timer;
    bool isLook_to_player = false;
    float look_weight = 0;
};

}  // namespace qn
