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

    // A figure posed when told (a distant pedestrian its owner moves every few frames) keeps its pose
    // between `moved()` calls; the pose after one takes in all the time gone by since the last.
    void set_posed_when_moved(bool on) { posed_when_moved_ = on; }
    bool posed_when_moved() const { return posed_when_moved_; }
    void moved() { pose_due_ = true; }

 private:
    void build();
    Pose read_pose(float& forward);
    void turn(Bone b, float degrees, float roll = 0);
    Ref<Animator> animator_;
    std::array<Ref<Transform>, kBones> bones_{};
    std::vector<Ref<MeshRenderer>> shirt_, legs_;
    Pose pose_ = Pose::Stand;
    float phase_ = 0;
    float sit_ = 0;  // 0 standing, 1 seated, eased between
    bool posed_when_moved_ = false;
    bool pose_due_ = false;
    float unposed_time_ = 0;
    // The pose's parameters' numbers in the animator's controller (-1: it has none), asked again when
    // the controller changes.
    struct Params {
        const AnimatorController* controller = nullptr;
        int drive_car = -1, drive_bike = -1, on_ground = -1, crouch = -1, forward = -1, pickup = -1;
    };
    Params params_;
    // What each bone was last set to, and the rotation that left it with: a bone whose angle did not
    // change is not written again (nor its renderers told), unless something else turned it since.
    std::array<float, kBones> angle_{};
    std::array<Quat, kBones> written_{};
    float hips_y_ = 0;
};

}  // namespace qn
