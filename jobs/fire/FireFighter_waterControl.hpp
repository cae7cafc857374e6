#pragma once
// The fire truck's hose. While aiming is on, the main camera rides behind the nozzle and a drag on the
// right-hand, lower part of the screen turns it (pitch limited, yaw free); the water it throws reaches
// what lies along the nozzle's line.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

namespace qn {

class FireFighter_waterControl : public Component {
 public:
    static void bind(Binder<FireFighter_waterControl>& b);

    Ref<Transform> bransboint;
    Ref<GameObject> camera_main;
    float curr_angle_x = 0;
    float curr_angle_y = 0;
    float min_angle_x = -30;
    float max_angle_x = 20;
    float water_count = 0;
    float water_count_max = 0;
    bool isAiming = false;
    Vec2 mouse_pos{0, 0};
    Vec2 dir_rot{0, 0};
    Vec2 cam_rot{0, 0};
    bool active_rot = false;
    float y = 0;
    float pos_cam = 0;
    float ySmooth = 0;
    float zSmooth = 0;
    float x = 0;
    float xVelocity = 0;
    float yVelocity = 0;
    float zVelocity = 0;
    float smoothTime = 0;
    Quat rotation{1, 0, 0, 0};

    // How far the water reaches, and how wide its cone is (degrees either side of the nozzle's line).
    static constexpr float kReach = 30;
    static constexpr float kSpread = 12;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void EnableControl(bool isEnable);
    void WaterBransbointMove();
    void WaterFire();
    // Whether the water of a running hose reaches `point`.
    bool reaches(Vec3 point) const;
};

}  // namespace qn
