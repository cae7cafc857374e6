/*
 * Keeps a running sum and shows it in two ways: the texts give the latest amount, while the bar
 * gives the sum against the maximum. Enabling prepares the label, and each AddCount then updates
 * text, animations and bar in one pass. The widget references are checked before use, so a scene
 * may leave them out.
 */
#include "core/timers/Counter_UI.hpp"

#include "core/timers/Countdown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/math/Math.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Counter_UI::bind(Binder<Counter_UI>& b) {
    b.field("isVisualize_count", &Counter_UI::isVisualize_count);
    b.field("text_count", &Counter_UI::text_count);
    b.field("anim_count", &Counter_UI::anim_count);
    b.field("isVisualize_addCount", &Counter_UI::isVisualize_addCount);
    b.field("text_addCount", &Counter_UI::text_addCount);
    b.field("anim_addCount", &Counter_UI::anim_addCount);
    b.field("string_first", &Counter_UI::string_first);
    b.field("string_last", &Counter_UI::string_last);
    b.field("keyLocalize_string_first", &Counter_UI::keyLocalize_string_first);
    b.field("image_capacityLine", &Counter_UI::image_capacityLine);
    b.field("maxCapacity", &Counter_UI::maxCapacity);
    b.field("capacity", &Counter_UI::capacity);
    b.op("AddCount", &Counter_UI::AddCount);
}

void Counter_UI::OnEnable() {
    // With a key the looked-up text replaces the label set in the scene; without one that label
    // stays.
    if (!keyLocalize_string_first.empty()) string_first = LocalizationService::get(keyLocalize_string_first);
    // Only the text starts again at 0; capacity keeps its sum.
    if (Text* t = text_count.get()) t->text = string_first + ":0" + string_last;
}

void Counter_UI::AddCount(int _count) {
    capacity += _count;
    // The count passed, not the sum: the sum shows on the bar.
    if (Text* t = text_count.get()) t->text = string_first + ":" + std::to_string(_count) + string_last;
    if (isVisualize_count)
        if (Animator* a = anim_count.get()) a->Play("Play");
    if (isVisualize_addCount) {
        if (Text* t = text_addCount.get()) t->text = "+" + std::to_string(_count) + string_last;
        if (Animator* a = anim_addCount.get()) {
            // The popup's object is switched on before Play, so the animation starts on an active
            // object.
            a->game_object()->set_active(true);
            a->Play("Bump");
        }
    }
    // A maximum of 0 means no bar, which also avoids dividing by zero. A sum of 15 out of 20 fills
    // 0.75 with a green of 0.6; a sum above the maximum draws as full.
    if (maxCapacity > 0) {
        if (Image* bar = image_capacityLine.get()) {
            const float fill = clamp01(static_cast<float>(capacity) / static_cast<float>(maxCapacity));
            bar->set_fill_amount(fill);
            bar->color = fill_bar_colour(fill);
        }
    }
}

}  // namespace qn
