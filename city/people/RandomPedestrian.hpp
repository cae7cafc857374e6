#pragma once
// Dresses a pedestrian in a material drawn at random from a folder of numbered materials.
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class SkinnedMeshRenderer;

class RandomPedestrian : public Component {
 public:
    static void bind(Binder<RandomPedestrian>& b);

    std::string loadPath_materials;
    std::vector<Ref<SkinnedMeshRenderer>> renderers;

    void Start() override;
};

}  // namespace qn
