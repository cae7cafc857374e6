#pragma once
// The hitch of a trailer (a child of the trailer's body, with a trigger): near a car's
// "Trailer_connector" the T key couples the trailer to the car with a hinge and puts it on its wheels;
// T again, or a broken joint, uncouples it onto its parking supports.
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class Collider;
class HingeJoint;
class Rigidbody;
class WheelCollider;

class Trailer : public Component {
 public:
    static void bind(Binder<Trailer>& b);

    std::vector<Ref<Collider>> support;
    std::vector<Ref<WheelCollider>> wheelColliders;
    bool isConnect = false;
    bool isCanConnect = false;
    Ref<HingeJoint> t_hingeJoint;
    Ref<Rigidbody> carRB;
    float trt = 1000;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void Connect();

    static constexpr float kSwingLimit = 60;  // degrees either way

 private:
    void couple();
    void uncouple();
    void set_wheels(bool on);
};

}  // namespace qn
