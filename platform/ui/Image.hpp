#pragma once
// A sprite drawn in the widget's rectangle, tinted by colour; filled images show only `fill_amount`
// of it (kept within 0..1).
#include "platform/render/Sprite.hpp"
#include "platform/ui/Graphic.hpp"

namespace qn {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
 public:
    static void bind(Binder<Image>& b);

    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fill_method = FillMethod::Radial360;

    float fill_amount() const { return fill_amount_; }
    // Clamped to [0, 1]; a value that is not a number is refused (logged, the amount kept).
    void set_fill_amount(float v);

 private:
    float fill_amount_ = 1;
};

}  // namespace qn
