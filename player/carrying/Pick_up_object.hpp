#pragma once
// A hand-held object (a bag, a bucket pair, a canister, a plank, a pizza box): on "transform_object"
// it takes its pose in the hand holder ("0") or its resting pose (any other text). A bucket pair's
// first two children are its buckets; the hand goals are the children "IK_GOAL_LH" and "IK_GOAL_RH".
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class AudioClip;
class AudioSource;

class Pick_up_object : public Component {
 public:
    static void bind(Binder<Pick_up_object>& b);

    Type_pick_Obj type = Type_pick_Obj::Cement;
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};
    Ref<AudioSource> aSource;
    Ref<AudioClip> aClip_Pick_Up;
    std::vector<Vec3> pos_Bucket;
    Ref<GameObject> garbage;
    Ref<GameObject> garbage_pack;

    void Awake() override;

    void transform_object(const std::string& text);
    void AudioPlay();
    void Raycast_Place();

 private:
    bool is_bucket_pair() const { return type == Type_pick_Obj::Water || type == Type_pick_Obj::Concrete; }
};

}  // namespace qn
