#pragma once
// Sizes a horizontal list's content rectangle to its visible cells, from the grid layout beside it.
#include "platform/engine/GameObject.hpp"

namespace qn {

class RectTransform;

class Recalc_length_content : public Component {
 public:
    static void bind(Binder<Recalc_length_content>& b);

    void Recalculate_length_RectTransform(RectTransform* rect);
    void OnEnable() override;

 private:
    // By name, with the rectangle as a transform.
    void recalculate_transform(Transform* rect);
};

}  // namespace qn
