/*
 * Couples a set of wheel components to Bullet's raycast vehicle for a single rigid body.
 * before_step copies each wheel's settings into Bullet, updateVehicle gathers the colliders near
 * the wheels and runs Bullet's update, which calls castRay once per wheel, and after_step copies
 * the results out. A wheel's position in wheels_ links it all: it is also Bullet's wheel number,
 * the wheel's wheel_index_ and the order of the rays.
 */
#include "platform/physics/WheelVehicle.hpp"

#include "platform/engine/Transform.hpp"
#include "platform/physics/BulletConvert.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace qn {

namespace {
btRaycastVehicle::btVehicleTuning tuning() { return {}; }
}  // namespace

// The base class is built before raycaster_, so it can only be given the address here; castRay
// needs `vehicle` set before the first step.
WheelVehicle::WheelVehicle(PhysicsWorld& world, Rigidbody& body, const std::vector<WheelCollider*>& wheels)
    : btRaycastVehicle(tuning(), body.bt_body(), &raycaster_), world_(world), body_(body) {
    raycaster_.vehicle = this;
    candidates_.reserve(32);
    wheels_.reserve(8);
    setCoordinateSystem(0, 1, 2);
    attach(wheels);
}

WheelVehicle::~WheelVehicle() { detach(); }

// Resetting wheel_index_ makes a wheel that outlives the vehicle draw itself fully extended.
// Bullet's list is emptied together with wheels_, as the two must stay the same length.
void WheelVehicle::detach() {
    for (WheelCollider* w : wheels_) {
        w->wheel_index_ = -1;
        w->grounded_ = false;
    }
    wheels_.clear();
    m_wheelInfo.resize(0);
}

void WheelVehicle::attach(const std::vector<WheelCollider*>& wheels) {
    detach();
    wheels_.assign(wheels.begin(), wheels.end());
    cast_index_ = 0;
    last_steer_sum_ = 0;
    const btTransform com = body_.bt_body()->getCenterOfMassTransform();
    btVehicleTuning t;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelCollider* w = wheels_[i];
        // Bullet holds the mounting point relative to the centre of mass, so moving the wheel's
        // object later has no effect here until the next attach.
        const Vec3 hard_point = w->transform()->transform_point(w->center());
        const btVector3 local = com.inverse() * to_bt(hard_point);
        const float rest = std::clamp(w->suspension_spring_.targetPosition, 0.0f, 1.0f) * w->suspension_distance_;
        addWheel(local, btVector3(0, -1, 0), btVector3(-1, 0, 0), rest, w->radius_, t, false);
        w->wheel_index_ = static_cast<int>(i);
        w->suspension_length_ = w->suspension_distance_;
    }
}

void WheelVehicle::before_step(float dt) {
    const float mass = body_.mass();
    bool drive = false;
    float steer_sum = 0;
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelCollider* w = wheels_[i];
        btWheelInfo& wi = getWheelInfo(static_cast<int>(i));
        const float d = w->suspension_distance_;
        const float rest = std::clamp(w->suspension_spring_.targetPosition, 0.0f, 1.0f) * d;
        wi.m_suspensionRestLength1 = rest;
        // Bullet lets the spring move this many centimetres either way from rest, so the longer
        // side sets it. With 0.3 of travel and target 0.25, rest is 0.075 and the limit 22.5,
        // which reaches 0.3; after_step clamps the short side.
        wi.m_maxSuspensionTravelCm = std::max(rest, d - rest) * 100;
        wi.m_wheelsRadius = w->radius_;
        // Bullet's spring and damper act per unit of the chassis mass.
        wi.m_suspensionStiffness = w->suspension_spring_.spring / mass;
        wi.m_wheelsDampingCompression = w->suspension_spring_.damper / mass;
        wi.m_wheelsDampingRelaxation = w->suspension_spring_.damper / mass;
        // Bullet has one friction limit per wheel, so the weaker of the two curves serves both
        // directions.
        wi.m_frictionSlip = std::min(w->forward_friction_.extremumValue * w->forward_friction_.stiffness,
                                     w->sideways_friction_.extremumValue * w->sideways_friction_.stiffness);
        wi.m_maxSuspensionForce = 1e9f;
        applyEngineForce(w->motor_torque_ / w->radius_, static_cast<int>(i));
        // Bullet's brake is the most impulse rolling friction may take in one step.
        setBrake(w->brake_torque_ / w->radius_ * dt, static_cast<int>(i));
        setSteeringValue(w->steer_angle_ * kDeg2Rad, static_cast<int>(i));
        drive = drive || w->motor_torque_ != 0;
        steer_sum += w->steer_angle_;
    }
    // A sleeping body would not answer the throttle or a change of steering.
    if (drive || steer_sum != last_steer_sum_) body_.bt_body()->activate(true);
    last_steer_sum_ = steer_sum;
}

void WheelVehicle::updateVehicle(btScalar step) {
    cast_index_ = 0;
    // One query of the trees for the box around every wheel's ray, rather than one walk per wheel.
    const btTransform chassis = getChassisWorldTransform();
    Vec3 lo(INFINITY), hi(-INFINITY);
    for (size_t i = 0; i < wheels_.size(); ++i) {
        const btWheelInfo& wi = getWheelInfo(static_cast<int>(i));
        const WheelCollider* w = wheels_[i];
        const Vec3 from = to_qn(chassis * wi.m_chassisConnectionPointCS);
        const Vec3 dir = to_qn(chassis.getBasis() * wi.m_wheelDirectionCS);
        // The same reach castRay uses: a shorter one here would leave ground out of candidates_.
        const Vec3 to = from + dir * (w->suspension_distance_ + w->radius_);
        lo = glm::min(lo, glm::min(from, to));
        hi = glm::max(hi, glm::max(from, to));
    }
    world_.vehicle_candidates(&body_, lo - Vec3(0.05f), hi + Vec3(0.05f), candidates_);
    btRaycastVehicle::updateVehicle(step);
}

void WheelVehicle::after_step(float dt) {
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelCollider* w = wheels_[i];
        const btWheelInfo& wi = getWheelInfo(static_cast<int>(i));
        w->grounded_ = wi.m_raycastInfo.m_isInContact;
        w->suspension_length_ = w->grounded_ ? std::clamp(wi.m_raycastInfo.m_suspensionLength, 0.0f, w->suspension_distance_)
                                             : w->suspension_distance_;
        w->spin_ = std::fmod(wi.m_rotation, 2 * kPi);
        const bool asleep = !body_.bt_body()->isActive();
        // m_deltaRotation is the step's turn in radians: 0.2 in 0.02 s is 10 radians per second,
        // about 95.5 rpm.
        w->rpm_ = asleep ? 0 : wi.m_deltaRotation / dt * 60 / (2 * kPi);
        // castRay has already stored the collider in hit_, so only the other fields are filled in
        // here.
        if (w->grounded_) {
            w->hit_.point = to_qn(wi.m_raycastInfo.m_contactPointWS);
            w->hit_.normal = to_qn(wi.m_raycastInfo.m_contactNormalWS);
            w->hit_.force = wi.m_wheelsSuspensionForce;
            const Quat rot = body_.rotation() * angle_axis(w->steer_angle_, Vec3(0, 1, 0));
            w->hit_.forward_dir = rot * Vec3(0, 0, 1);
            w->hit_.sideways_dir = rot * Vec3(1, 0, 0);
        } else {
            w->hit_ = WheelHit{};
        }
    }
}

void* WheelVehicle::Raycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    WheelVehicle& v = *vehicle;
    // Bullet does not say which wheel a ray is for, so the count since updateVehicle reset it
    // serves as the index.
    const int index = v.cast_index_++;
    if (index < 0 || index >= static_cast<int>(v.wheels_.size())) return nullptr;
    WheelCollider* w = v.wheels_[static_cast<size_t>(index)];
    const Vec3 f = to_qn(from);
    const Vec3 t = to_qn(to);
    const float len = glm::length(t - f);
    if (!(len > 0)) return nullptr;
    const Vec3 dir = (t - f) / len;
    // Bullet's ray stops at the spring's rest length; the wheel reaches down the full travel.
    const float reach = w->suspension_distance_ + w->radius_;
    RaycastHit hit;
    if (!v.world_.vehicle_ray(v.candidates_, f, f + dir * reach, hit)) {
        w->hit_.collider.reset();
        return nullptr;
    }
    w->hit_.collider = hit.collider;
    result.m_hitPointInWorld = to_bt(hit.point);
    result.m_hitNormalInWorld = to_bt(hit.normal);
    // May exceed 1, as Bullet multiplies it by its own ray length. With rest 0.15 and radius 0.5,
    // len is 0.65; ground at 0.78 gives 1.2, hence a spring length of 0.78 - 0.5 = 0.28.
    result.m_distFraction = hit.distance / len;
    return v.body_.bt_body();
}

}  // namespace qn
