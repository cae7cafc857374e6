/*
 * Turns wheel slip into a bounded list of marks. Take_vehicle gathers the wheels and body of one
 * vehicle, and each physics step then measures the slip of its grounded wheels and passes those
 * slipping enough, and far enough from their last mark, to the ring. Wheels and last mark
 * positions are parallel lists, so they must be rebuilt together. Changing vehicle leaves the
 * marks already laid.
 */
#include "platform/vehicles/Skidmarks.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/vehicles/BikeController.hpp"
#include "platform/vehicles/CarController.hpp"
#include "platform/vehicles/SimpleCarController.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void Skidmarks::bind(Binder<Skidmarks>& b) {
    b.field("target", &Skidmarks::target);
    b.field("maxMarks", &Skidmarks::maxMarks);
    b.field("slipThreshold", &Skidmarks::slipThreshold);
    b.field("markSpacing", &Skidmarks::markSpacing);
    b.op("Take_vehicle", &Skidmarks::Take_vehicle);
}

void Skidmarks::Start() {
    Transform* t = transform();
    if (t->position() != Vec3(0)) t->set_position(Vec3(0));
    if (GameObject* v = target.get()) Take_vehicle(v);
}

void Skidmarks::Take_vehicle(GameObject* vehicle) {
    target = vehicle;
    wheels_.clear();
    body_.reset();
    if (vehicle) {
        body_ = vehicle->get_component<Rigidbody>();
        if (CarController* cc = vehicle->get_component<CarController>())
            wheels_ = cc->wheels;
        else if (SimpleCarController* kit = vehicle->get_component<SimpleCarController>())
            wheels_ = kit->wheels;
        else if (BikeController* bike = vehicle->get_component<BikeController>())
            wheels_ = bike->wheels;
        else
            for (WheelCollider* w : vehicle->get_components_in_children<WheelCollider>()) wheels_.emplace_back(w);
        // Empty slots go before last_ is sized below, so both lists share their indices.
        std::erase_if(wheels_, [](const Ref<WheelCollider>& w) { return !w; });
        if (wheels_.empty()) log_warning("Skidmarks: '{}' has no wheels to follow", vehicle->name());
    }
    // An infinite position makes the first distance infinite, so each wheel's first mark passes
    // the spacing test.
    last_.assign(wheels_.size(), Vec3(std::numeric_limits<float>::infinity()));
}

void Skidmarks::add(const SkidMark& m) {
    const size_t cap = static_cast<size_t>(std::max(1, maxMarks));
    if (marks_.size() < cap) {
        marks_.push_back(m);
        return;
    }
    // Once full, next_ points at the oldest mark: with a cap of 1024, mark 1025 overwrites index
    // 0. From then on the list is no longer in order of age.
    marks_[next_ % cap] = m;
    next_ = (next_ + 1) % cap;
}

void Skidmarks::FixedUpdate() {
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelCollider* w = wheels_[i].get();
        if (!w) continue;
        WheelHit hit;
        if (!w->GetGroundHit(hit)) continue;
        const Rigidbody* rb = body_.get();
        if (!rb) return;
        const Vec3 v = rb->velocity();
        const float along = glm::dot(v, hit.forward_dir);
        const float spin = w->rpm() * 0.10471976f * w->radius();  // rpm to surface speed
        // Combines sideways sliding with the gap between tread and road speed. A 0.3 m wheel at
        // 600 rpm has a surface speed of about 18.85 m/s; at 15 m/s straight ahead the slip is
        // 3.85.
        const float slip = std::hypot(glm::dot(v, hit.sideways_dir), spin - along);
        if (!std::isfinite(slip) || slip < slipThreshold) continue;
        if (glm::length(hit.point - last_[i]) < markSpacing) continue;
        last_[i] = hit.point;
        // Lifted slightly along the normal so the mark does not coincide with the road surface. A
        // slip of 3.85 over a threshold of 2 gives intensity 0.23; 10 or more gives 1.
        add({hit.point + hit.normal * 0.02f, hit.normal, std::clamp((slip - slipThreshold) / 8, 0.1f, 1.0f)});
    }
}

}  // namespace qn
