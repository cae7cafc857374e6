#pragma once
// The widgets of one row of the phone hack: for an entry position its background and two marker images
// with its digit, for a history row a background and a digit per position.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace qn {

class Image;
class Text;

struct Hack_phone_code_source {
    std::vector<Ref<Image>> image_history_fon;
    std::vector<Ref<Text>> text_history_number;

    Image* image(size_t i) const;
    Text* text(size_t i) const;

    static void bind(RecordBinder<Hack_phone_code_source>& b);
};

}  // namespace qn
