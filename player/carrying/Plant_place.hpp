#pragma once
// A placement marker (tagged "Plant_Place"): a held object of the marker's kind put down in front of it
// is set on the marker, which then goes out; a plank put down at a formwork marker places that
// formwork piece of the building element above it. While on, the marker's look pulses between two
// opacities, one step per rendered frame.
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class Material;
class MeshRenderer;

class Plant_place : public Component {
 public:
    static void bind(Binder<Plant_place>& b);

    static constexpr float kOpacityHigh = 0.7f;
    static constexpr float kOpacityLow = 0.25f;

    Type_pick_Obj type = Type_pick_Obj::Generator;
    Ref<Material> mat;
    bool isOpacity = false;
    bool isOpacityUP = false;
    float speed = 0.01f;
    float opacity = 0;
    std::vector<Ref<MeshRenderer>> replace_material_object;

    void Start() override;
    void Update() override;

    void Plant(GameObject* object);
    void RefreshMaterial();
};

}  // namespace qn
