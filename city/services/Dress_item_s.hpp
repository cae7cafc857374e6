#pragma once
// One category of the wardrobe's item rectangles.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace qn {

class RectTransform;

struct Dress_item_s {
    std::vector<Ref<RectTransform>> items;

    static void bind(RecordBinder<Dress_item_s>& b);
};

}  // namespace qn
