#pragma once
// Puts its object at one of several local poses, drawn once when it starts.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <vector>

namespace qn {

struct custom_place {
    static void bind(RecordBinder<custom_place>& b);
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // Euler angles, degrees
};

class Custom_placer : public Component {
 public:
    static void bind(Binder<Custom_placer>& b);

    std::vector<custom_place> random_places;
    int random_value = 0;

    void Start() override;
};

}  // namespace qn
