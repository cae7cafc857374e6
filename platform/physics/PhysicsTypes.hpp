#pragma once
// Values the physics API hands out and takes in: contacts, hits, bounds, force modes, the records that
// joints and wheels bind.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/math/Math.hpp"
#include "platform/render/Bounds.hpp"

#include <vector>

namespace qn {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

// Flags; scene data writes them as one int.
enum RigidbodyConstraints : int {
    kConstraintsNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = 14,
    kFreezeRotation = 112,
    kFreezeAll = 126,
};

enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct ContactPoint {
    Vec3 point{0, 0, 0};
    // Points away from the other collider, toward the one receiving the callback.
    Vec3 normal{0, 0, 0};
    // Negative while the two shapes overlap.
    float separation = 0;
    Collider* this_collider = nullptr;
    Collider* other_collider = nullptr;
};

// What a collision callback receives: the other side of the contact.
struct Collision {
    Ref<Collider> collider;
    Ref<GameObject> game_object;
    Ref<Transform> transform;
    Ref<Rigidbody> rigidbody;  // none when the other side is static
    // The other side's velocity minus the receiver's, at the step the contact began.
    Vec3 relative_velocity{0, 0, 0};
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Ref<Transform> transform;  // of the rigid body when there is one, else of the collider
};

// Hinge spring and wheel suspension.
struct JointSpring {
    float spring = 0;
    float damper = 0;
    float targetPosition = 0;
    static void bind(RecordBinder<JointSpring>& b) {
        b.field("spring", &JointSpring::spring);
        b.field("damper", &JointSpring::damper);
        b.field("targetPosition", &JointSpring::targetPosition);
    }
};

// Degrees.
struct JointLimits {
    float min = 0;
    float max = 0;
    static void bind(RecordBinder<JointLimits>& b) {
        b.field("min", &JointLimits::min);
        b.field("max", &JointLimits::max);
    }
};

// Target velocity in degrees per second; force in newton metres.
struct JointMotor {
    float targetVelocity = 0;
    float force = 0;
    bool freeSpin = false;
    static void bind(RecordBinder<JointMotor>& b) {
        b.field("targetVelocity", &JointMotor::targetVelocity);
        b.field("force", &JointMotor::force);
        b.field("freeSpin", &JointMotor::freeSpin);
    }
};

// The tyre's grip; the wheel model uses extremumValue × stiffness as its friction coefficient.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
    static void bind(RecordBinder<WheelFrictionCurve>& b) {
        b.field("extremumSlip", &WheelFrictionCurve::extremumSlip);
        b.field("extremumValue", &WheelFrictionCurve::extremumValue);
        b.field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
        b.field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
        b.field("stiffness", &WheelFrictionCurve::stiffness);
    }
};

struct WheelHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    Vec3 forward_dir{0, 0, 1};
    Vec3 sideways_dir{1, 0, 0};
    float force = 0;  // suspension force, newtons
    Ref<Collider> collider;
};

}  // namespace qn
