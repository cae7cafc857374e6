#pragma once
// One row of the phone's stats app: a stored value from 0 to 1 as a bar and a percentage.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>

namespace qn {

class Image;
class Text;

struct Stats_info_source {
    std::string pprefs_key;
    Ref<Image> image_progres;
    Ref<Text> text_name;
    Ref<Text> text_value;

    // The bar takes the stored value, the text that value × 100 cut to a whole number.
    void fill() const;

    static void bind(RecordBinder<Stats_info_source>& b);
};

}  // namespace qn
