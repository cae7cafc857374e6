#pragma once
// A person's figure made of simple shapes on bones: hips, spine and head, upper and lower arms and
// legs. It builds its bones under its object at creation (the torso and arms wear clothing slot 1, the
// legs slot 2, as `Body_part`s) and poses them after each animation step from the animator above it:
// standing, walking and running with the "Forward" parameter, jumping while not "OnGround", crouching,
// carrying with "Pickup_hands", and seated while driving ("DriveCar", "DriveBike") or in a sitting state.
// Seated, the hips sink a little below the object's origin (the seat), so that the head stays 0.75 m
// above it: under the roof of every car. A person's random look dresses it (`dress`): the shirt, and
// the trousers too unless the figure has trousers of its own.
#include "platform/engine/Component.hpp"
#include "platform/math/Types.hpp"

#include <array>
#include <vector>

namespace qn {

class Animator;
class AnimatorController;
class Material;
class MeshRenderer;

class Figure : public Component {
 public:
    static void bind(Binder<Figure>& b);

    enum class Pose { Stand, Walk, Jump, Crouch, Sit, Carry };
    enum Bone { Hips, Spine, Head, Arm_L, Forearm_L, Arm_R, Forearm_R, Thigh_L, Shin_L, Thigh_R, Shin_R, kBones };

    float height = 1.8f;
    Ref<Material> skin;
    Ref<Material> cloth;
    Ref<Material> trousers;  // none: the legs wear `cloth`

    void Awake() override;
    void LateUpdate() override;

    // Puts on `m` as the clothes' material (none shows the renderers' blank one).
    void dress(Material* m);

    Pose pose() const { return pose_; }
    Transform* bone(Bone b) const { return bones_[b].get(); }

 private:
    void build();
    Pose read_pose(float& forward);
    Ref<Animator> animator_;
    std::array<Ref<Transform>, kBones> bones_{};
    std::vector<Ref<MeshRenderer>> shirt_, legs_;
    Pose pose_ = Pose::Stand;
    float phase_ = 0;
    float sit_ = 0;  // 0 standing, 1 seated, eased between
    // Which of the pose's parameters the animator's controller has, asked again when it changes.
    struct Params {
        const AnimatorController* controller = nullptr;
        bool drive_car = false, drive_bike = false, on_ground = false, crouch = false, forward = false, pickup = false;
    };
    Params params_;
};

}  // namespace qn
