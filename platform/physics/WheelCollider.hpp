#pragma once
// A wheel on a child object of a rigid body: a suspension ray with tyre friction. The wheels under one
// body make up one vehicle.
#include "platform/physics/Collider.hpp"

namespace qn {

class Rigidbody;
class WheelVehicle;

class WheelCollider : public Collider {
 public:
    static void bind(Binder<WheelCollider>& b);

    void OnEnable() override;
    void OnDisable() override;

    float radius() const { return radius_; }
    void set_radius(float r);
    // Travel of the suspension below the wheel's position (its centre at full compression).
    float suspension_distance() const { return suspension_distance_; }
    void set_suspension_distance(float d);
    // Spring in newtons per metre, damper in newton seconds per metre; targetPosition 0 is fully
    // compressed, 1 fully extended.
    JointSpring suspension_spring() const { return suspension_spring_; }
    void set_suspension_spring(const JointSpring& s);
    WheelFrictionCurve forward_friction() const { return forward_friction_; }
    void set_forward_friction(const WheelFrictionCurve& f) { forward_friction_ = f; }
    WheelFrictionCurve sideways_friction() const { return sideways_friction_; }
    void set_sideways_friction(const WheelFrictionCurve& f) { sideways_friction_ = f; }
    float mass() const { return mass_; }

    // Newton metres; brake torque is never negative.
    float motor_torque() const { return motor_torque_; }
    void set_motor_torque(float t);
    float brake_torque() const { return brake_torque_; }
    void set_brake_torque(float t);
    // Degrees about the body's up axis; positive turns right.
    float steer_angle() const { return steer_angle_; }
    void set_steer_angle(float a);

    // Revolutions per minute, positive rolling forward.
    float rpm() const { return rpm_; }
    bool is_grounded() const { return grounded_; }
    bool GetGroundHit(WheelHit& hit) const;
    // Where the wheel is drawn: suspension and steering and spin applied.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    // The same pose in the wheel's own object's space, worked out from local values alone (so it does
    // not change while the car merely moves). False where that space is scaled or the body is not the
    // wheel's own object or its parent.
    bool local_pose(Vec3& position, Quat& rotation) const;
    // Everything that pose comes from: equal keys give equal poses.
    struct PoseKey {
        const Rigidbody* body;
        const Transform* parent;
        Quat turn;
        Vec3 scale, center;
        float steer, spin, travel;
        bool operator==(const PoseKey&) const = default;
    };
    PoseKey pose_key() const;

 protected:
    bool make_shape(Vec3 scale, ShapeGeom& g) const override;
    void shape_changed() override;
    bool takes_shape() const override { return false; }

 private:
    friend class PhysicsWorld;
    friend class WheelVehicle;

    void vehicle_changed();
    float drawn_travel() const { return wheel_body_ && wheel_index_ >= 0 ? suspension_length_ : suspension_distance_; }

    float radius_ = 0.5f;
    float suspension_distance_ = 0.3f;
    JointSpring suspension_spring_{35000, 4500, 0.5f};
    WheelFrictionCurve forward_friction_{};
    WheelFrictionCurve sideways_friction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float mass_ = 20;
    float motor_torque_ = 0;
    float brake_torque_ = 0;
    float steer_angle_ = 0;

    // Kept by the vehicle.
    Rigidbody* wheel_body_ = nullptr;
    int wheel_index_ = -1;
    float rpm_ = 0;
    float spin_ = 0;  // radians
    float suspension_length_ = 0;
    bool grounded_ = false;
    WheelHit hit_{};
};

}  // namespace qn
