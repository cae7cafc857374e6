#pragma once
// The city's edge, beside the streamers: walls stand round it, and a watched body that still falls
// below the world (through a gap, or put there) comes back at the nearest street. The streets are the
// baked grid's: lines every `street_spacing` metres from `street_first`, `street_count` of them each way.
// Besides the bodies named in the scene it watches the player's own vehicles that the hub holds.
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class WorldEdge : public Component {
 public:
    static void bind(Binder<WorldEdge>& b);

    std::vector<Ref<Transform>> bodies;
    float lowest_y = -20;
    float street_first = 10;
    float street_spacing = 80;
    int street_count = 10;
    float rescue_height = 0.5f;

    void Update() override;
    // The point of the nearest street centre line to (x, z), at rescue height.
    Vec3 nearest_street(Vec3 p) const;

 private:
    float street_line(float v) const;
    void rescue(Transform* t);
};

}  // namespace qn
