#pragma once
// Dents a skinned mesh through its blend shapes when a vehicle or an untagged object hits it: cars
// collect dents at the front or the rear, street lights bend once toward the side they were hit from.
#include "platform/engine/Component.hpp"

namespace qn {

class SkinnedMeshRenderer;

class Deformation : public Component {
 public:
    enum Deformation_type { Car = 0, Street_light = 1 };

    static void bind(Binder<Deformation>& b);

    int type = Car;
    Ref<SkinnedMeshRenderer> deform_skin;
    float deformation_value = 0;

    void Start() override;
    void OnCollisionEnter(const Collision& c) override;

    // The dents of a hit by an object at `other` (world position).
    void dent_from(Vec3 other);
    bool armed() const { return isCanDefform; }
    bool bent() const { return isDeform; }

 private:
    Routine arm();

    Vec3 col_pos{0};
    bool isDeform = false;
    bool isCanDefform = false;
};

}  // namespace qn
