#pragma once
// The wheels under one rigid body, driven by Bullet's raycast vehicle. Wheel rays see the world
// through the physics world's queries: never the body's own colliders, never triggers, only layers
// that collide with the body's layer.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <vector>

namespace qn {

class Collider;
class PhysicsWorld;
class Rigidbody;
class WheelCollider;

class WheelVehicle : public btRaycastVehicle {
 public:
    WheelVehicle(PhysicsWorld& world, Rigidbody& body, const std::vector<WheelCollider*>& wheels);
    ~WheelVehicle() override;

    // Lets go of the wheels (they read as off the vehicle), keeping the storage for attach.
    void detach();
    // Takes these wheels, as a new vehicle would, with no state of the last ones.
    void attach(const std::vector<WheelCollider*>& wheels);

    // Inputs and tuning of every wheel into Bullet, before a step.
    void before_step(float dt);
    // Contact, spin and suspension state back into the wheels, after a step.
    void after_step(float dt);

    void updateVehicle(btScalar step) override;

 private:
    struct Raycaster : btVehicleRaycaster {
        WheelVehicle* vehicle = nullptr;
        void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    };

    Raycaster raycaster_;
    PhysicsWorld& world_;
    Rigidbody& body_;
    std::vector<WheelCollider*> wheels_;
    std::vector<Collider*> candidates_;  // what this step's wheel rays may meet, gathered once
    int cast_index_ = 0;
    float last_steer_sum_ = 0;
};

}  // namespace qn
