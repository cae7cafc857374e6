#pragma once
// The scene's skid-mark drawer: follows one vehicle's wheels and lays a mark under every grounded wheel
// that slips (sliding sideways or spinning against the road), kept as render data in a ring of the
// newest marks. It sits at the world origin, since the marks are in world space.
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class Rigidbody;
class WheelCollider;

struct SkidMark {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float intensity = 0;  // 0 to 1
};

class Skidmarks : public Component {
 public:
    static void bind(Binder<Skidmarks>& b);

    Ref<GameObject> target;
    int maxMarks = 1024;
    float slipThreshold = 2;  // m/s of slip before a mark shows
    float markSpacing = 0.2f; // metres between marks of one wheel

    // Makes the vehicle its target and collects its wheels.
    void Take_vehicle(GameObject* vehicle);

    const std::vector<SkidMark>& marks() const { return marks_; }
    size_t wheel_count() const { return wheels_.size(); }

    void Start() override;
    void FixedUpdate() override;

 private:
    void add(const SkidMark& m);

    Ref<Rigidbody> body_;
    std::vector<Ref<WheelCollider>> wheels_;
    std::vector<Vec3> last_;  // where each wheel left its last mark
    std::vector<SkidMark> marks_;
    size_t next_ = 0;
};

}  // namespace qn
