/*
 * Runs a countdown for an owner that calls Update_timer itself. StartTimer sets the label, the
 * time and the start value the bar is measured against; the shared countdown_tick then does each
 * frame's work on these fields. There is no callback: the owner learns of the end from the return
 * value.
 */
#include "core/timers/Timer_manager.hpp"

#include "core/timers/Countdown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Timer_manager::bind(RecordBinder<Timer_manager>& b) {
    // The start value is not bound, so a countdown switched on by the scene without StartTimer has
    // a start value of 0 and a full bar until time is up.
    b.field("isStartTimer", &Timer_manager::isStartTimer);
    b.field("time_count", &Timer_manager::time_count);
    b.field("time_line", &Timer_manager::time_line);
    b.field("text_timer", &Timer_manager::text_timer);
    b.field("anim_timer", &Timer_manager::anim_timer);
    b.field("name_anim_time_gone", &Timer_manager::name_anim_time_gone);
    b.field("anim_add_time", &Timer_manager::anim_add_time);
    b.field("text_add_time", &Timer_manager::text_add_time);
    b.field("st_timer", &Timer_manager::st_timer);
    b.field("key_localize_text_timer", &Timer_manager::key_localize_text_timer);
}

void Timer_manager::Initialize(Ref<Image> _time_line, Ref<Text> _text_timer) {
    time_line = _time_line;
    text_timer = _text_timer;
}

void Timer_manager::StartTimer(bool _isStartTimer, float _time_count) {
    st_timer = LocalizationService::get(key_localize_text_timer);
    time_count = time_count_max = _time_count;
    isStartTimer = _isStartTimer;
    if (Text* t = text_timer.get()) t->text = countdown_text(st_timer, time_count);
}

bool Timer_manager::Update_timer() {
    // An idle timer and one that has just run out both give false; isStartTimer read before the
    // call tells them apart.
    if (!isStartTimer) return false;
    return countdown_tick({time_count, isStartTimer, time_count_max, _minute, _sec, st_timer, text_timer.get(),
                           time_line.get(), anim_timer.get(), name_anim_time_gone});
}

// The start value stays: from 60, a counter raised to 80 shows a full bar until it drops below 60.
void Timer_manager::Add_time(float s) {
    time_count += s;
    time_popup(anim_add_time.get(), text_add_time.get(), "+" + to_text(s), Color{0, 1, 0, 1}, "add");
}

void Timer_manager::Remove_time(float s) {
    time_count -= s;
    time_popup(anim_add_time.get(), text_add_time.get(), "-" + to_text(s), Color{1, 0, 0, 1}, "add");
}

}  // namespace qn
