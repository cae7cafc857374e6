#pragma once
// Tells a reflection material the box of its room (from a box object's position and scale) when the
// room starts.
#include "platform/engine/Component.hpp"

namespace qn {

class Material;

class InfoToReflMaterial : public Component {
 public:
    static void bind(Binder<InfoToReflMaterial>& b);

    Ref<GameObject> boundingBox;
    Ref<Material> material;

    void Start() override;
};

}  // namespace qn
