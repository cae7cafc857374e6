#pragma once
// A counter text with a bump animation, a popup of the amount added and a capacity bar; scenes bind
// AddCount to events that carry a whole number.
#include "platform/engine/GameObject.hpp"

#include <string>

namespace qn {

class Animator;
class Image;
class Text;

class Counter_UI : public Component {
 public:
    static void bind(Binder<Counter_UI>& b);

    bool isVisualize_count = false;
    Ref<Text> text_count;
    Ref<Animator> anim_count;
    bool isVisualize_addCount = false;
    Ref<Text> text_addCount;
    Ref<Animator> anim_addCount;
    std::string string_first;
    std::string string_last;
    std::string keyLocalize_string_first;
    Ref<Image> image_capacityLine;
    int maxCapacity = 0;
    int capacity = 0;

    void AddCount(int _count);
    void OnEnable() override;
};

}  // namespace qn
