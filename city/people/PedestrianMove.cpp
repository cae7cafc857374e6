/*
 * Each frame picks a target point, checks the way ahead, then turns, steps forward and settles on
 * the ground. A blocked way ends the frame early, so a standing pedestrian neither turns nor
 * follows the ground.
 */
#include "city/people/PedestrianMove.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/engine/Time.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "player/head/LookAt_Rotation.hpp"

namespace qn {

void PedestrianMove::bind(Binder<PedestrianMove>& b) {
    b.field("movePoint", &PedestrianMove::movePoint);
    b.field("hitMask", &PedestrianMove::hitMask);
    b.field("anim", &PedestrianMove::anim);
    b.field("isWalk", &PedestrianMove::isWalk);
}

void PedestrianMove::Start() {
    my_transform = transform();
    lane_navigation = get_component<LaneNavigation>();
}

void PedestrianMove::OnEnable() {
    Transform* t = transform();
    // Keeps only the heading and drops any tilt left over from a slope.
    t->set_rotation(euler(0, euler_angles(t->rotation()).y, 0));
}

void PedestrianMove::Update() {
    Transform* t = transform();
    const float dt = Time::delta_time();
    if (LaneNavigation* lane = lane_navigation.get()) {
        lane->advance(t->position());
        movePoint = lane->target();
    }
    // Starts one unit up and one ahead, so the ray covers the stretch from one to two units in
    // front.
    const Vec3 probe = t->position() + Vec3{0, 1, 0} + t->forward();
    if (Physics::Raycast(probe, t->forward(), 1)) {
        // The clip is started only on a change of state, not again on each frame.
        if (isWalk) {
            if (Animation* a = anim.get()) a->Play("LowBoneIdle");
            isWalk = false;
        }
        return;
    }
    if (!isWalk) {
        if (Animation* a = anim.get()) a->Play("LowBoneWalk");
        isWalk = true;
    }
    const Vec3 to = movePoint - t->position();
    const Vec3 e = euler_angles(t->rotation());
    const Quat wanted = euler(e.x, LookAt_Rotation::yaw_of(to.x, to.z, e.y), e.z);
    // With dt 0.02 this turns 11% of the remaining way.
    t->set_rotation(slerp(t->rotation(), wanted, 5.5f * dt));
    t->set_position(t->position() + t->forward() * (kPace * dt));
    RaycastHit hit;
    // From one unit above the feet, the ray finds ground up to 1 higher or 9 lower; without a hit
    // the height stays.
    if (Physics::Raycast(t->position() + Vec3{0, 1, 0}, {0, -1, 0}, hit, 10, hitMask)) {
        t->set_position(hit.point);
        t->set_rotation(from_to_rotation(t->up(), hit.normal) * t->rotation());
    }
}

}  // namespace qn
