/*
 * Ties the members of the pose record to field names identical to their own. IK_Manager_AI binds
 * the whole record as its single field base_IK.
 */
#include "city/people/IK_base.hpp"

#include "platform/engine/GameObject.hpp"

namespace qn {

void IK_base::bind(RecordBinder<IK_base>& b) {
    b.field("isTimer_Head_Look", &IK_base::isTimer_Head_Look);
    b.field("is_IK_BenchSittingIdle", &IK_base::is_IK_BenchSittingIdle);
    b.field("pos_IK_BenchSittingIdle_RH", &IK_base::pos_IK_BenchSittingIdle_RH);
    b.field("pos_IK_BenchSittingIdle_LH", &IK_base::pos_IK_BenchSittingIdle_LH);
    b.field("is_IK_PhoneIdle", &IK_base::is_IK_PhoneIdle);
    b.field("pos_IK_PhoneIdle_RH", &IK_base::pos_IK_PhoneIdle_RH);
    b.field("pos_right_hand", &IK_base::pos_right_hand);
    b.field("isTest_hand", &IK_base::isTest_hand);
    b.field("hand_test", &IK_base::hand_test);
    b.field("talk_phone", &IK_base::talk_phone);
    // These last four carry the progress of the timed look, and IK_Manager_AI rewrites them as it
    // runs.
    b.field("target", &IK_base::target);
    b.field("timer", &IK_base::timer);
    b.field("isLook_to_player", &IK_base::isLook_to_player);
    b.field("look_weight", &IK_base::look_weight);
}

}  // namespace qn
