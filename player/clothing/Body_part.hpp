#pragma once
// A visible piece of the player's figure (torso, legs, ...) that wears the material of one clothing
// slot of the body mesh. The figure is built of simple shapes, each drawn with one material, so the
// body mesh's slots reach the screen through its parts; `Player_body` hands them the slots whenever the
// clothes change.
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class Material;

class Body_part : public Component {
 public:
    static void bind(Binder<Body_part>& b);

    int slot = 0;

    // Takes the material of `slot`; a slot without a material shows the renderer's blank one.
    void show(const std::vector<Material*>& slots);
};

}  // namespace qn
