#pragma once
// A job's row in the phone's works app. Only the parts the phone touches exist so far; the row's
// display comes with the job careers.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Image;
class Text;

class UI_WorkInfo : public Component {
 public:
    static void bind(Binder<UI_WorkInfo>& b);

    Ref<Image> image_arrow;
    Ref<Text> text_not_received;
};

}  // namespace qn
