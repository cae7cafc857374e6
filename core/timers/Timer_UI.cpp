/*
 * Runs a countdown on a widget that updates itself. StartTimer sets the time and plays the panel's
 * show animation, Update then passes the fields to the shared countdown_tick each frame, and the
 * frame on which time runs out invokes the callback. Time added or removed in between changes the
 * same counter, so it takes effect at the next tick.
 */
#include "core/timers/Timer_UI.hpp"

#include "core/timers/Countdown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Timer_UI::bind(Binder<Timer_UI>& b) {
    b.field("isStartTimer", &Timer_UI::isStartTimer);
    b.field("isPause", &Timer_UI::isPause);
    b.field("time_count", &Timer_UI::time_count);
    b.field("time_count_max", &Timer_UI::time_count_max);
    b.field("_minute", &Timer_UI::_minute);
    b.field("_sec", &Timer_UI::_sec);
    b.field("time_line", &Timer_UI::time_line);
    b.field("text_timer", &Timer_UI::text_timer);
    b.field("anim_parent", &Timer_UI::anim_parent);
    b.field("anim_timer", &Timer_UI::anim_timer);
    b.field("name_anim_time_gone", &Timer_UI::name_anim_time_gone);
    b.field("anim_add_time", &Timer_UI::anim_add_time);
    b.field("text_add_time", &Timer_UI::text_add_time);
    b.field("st_timer", &Timer_UI::st_timer);
    b.field("key_localize_text_timer", &Timer_UI::key_localize_text_timer);
    b.op("StartTimer", &Timer_UI::StartTimer);
    b.op("Add_time", &Timer_UI::Add_time);
    b.op("Remove_time", &Timer_UI::Remove_time);
    b.op("Pause", &Timer_UI::Pause);
    b.op("SetParentTo", &Timer_UI::SetParentTo);
    b.op("EnableTimer", &Timer_UI::EnableTimer);
}

// With _isStartTimer false the time is shown but does not run. isPause is left alone, so a paused
// timer stays paused through a new start.
void Timer_UI::StartTimer(bool _isStartTimer, float _time_count) {
    if (!key_localize_text_timer.empty()) st_timer = LocalizationService::get(key_localize_text_timer);
    time_count = time_count_max = _time_count;
    isStartTimer = _isStartTimer;
    if (Text* t = text_timer.get()) t->text = countdown_text(st_timer, time_count);
    EnableTimer(true);
}

void Timer_UI::EnableTimer(bool isEnable) {
    // Plays an animation and nothing more: the countdown goes on while the panel is hidden.
    if (Animator* a = anim_parent.get()) a->Play(isEnable ? "Message_Enable" : "Message_Disable");
}

void Timer_UI::SetCAllbackTimerGone(std::function<void()> _callback, Component* owner) {
    callbackTimer = std::move(_callback);
    callback_owner_ = owner;
}

bool Timer_UI::tick() {
    // Reports time left, so Update does not take a pause for the end.
    if (isPause) return true;
    return countdown_tick({time_count, isStartTimer, time_count_max, _minute, _sec, st_timer, text_timer.get(),
                           time_line.get(), anim_timer.get(), name_anim_time_gone});
}

void Timer_UI::Update() {
    // countdown_tick clears isStartTimer when it returns false, so the lines below run once per
    // countdown.
    if (!isStartTimer || tick()) return;
    if (!callbackTimer) return;
    // An owner that was never given lets the callback run; one that was given and has since gone
    // drops it.
    if (!callback_owner_.is_unset() && !callback_owner_) return;
    // A copy: the callback may set a new one or destroy this widget.
    std::function<void()> cb = callbackTimer;
    cb();
}

// With 50 of 60 seconds left, adding 20 gives 70 and raises the maximum to 70, so the bar is full.
// A stopped countdown gains the time but is not started.
void Timer_UI::Add_time(float s) {
    time_count += s;
    if (anim_add_time) {
        if (Text* t = text_add_time.get()) t->game_object()->set_active(true);
        time_popup(anim_add_time.get(), text_add_time.get(), "+" + std::to_string(round_to_int(s)), Color{0, 1, 0, 1},
                   "Play");
    }
    // Keeps the bar at most full.
    if (time_count > time_count_max) time_count_max = time_count;
}

// May take the counter below 0; the next tick then ends the countdown as usual.
void Timer_UI::Remove_time(float s) {
    time_count -= s;
    time_popup(anim_add_time.get(), text_add_time.get(), "-" + to_text(s), Color{1, 0, 0, 1}, "add");
}

void Timer_UI::SetParentTo(Transform* targetParent, bool isActive) {
    game_object()->set_active(isActive);
    transform()->set_parent(targetParent);
    // Undoes any scale the move to another parent leaves behind.
    transform()->set_local_scale({1, 1, 1});
    // Zero offset and zero size delta put the rectangle at its anchors, so stretched anchors make
    // it fill the new panel.
    if (auto* rt = dynamic_cast<RectTransform*>(transform())) {
        rt->set_anchored_position({0, 0});
        rt->set_size_delta({0, 0});
    }
}

}  // namespace qn
