/*
 * Runs one call at a time on a single call screen, audio source and timer. Call checks the
 * contact's conditions and lets a routine ring before the answer; StartCallNow goes straight to
 * the answer. Both then raise the contact's event and show its panel, while Update counts the time
 * for as long as the timer text is visible. Hanging up and disabling the app both cancel a pending
 * ring and report the end to a waiting callback.
 */
#include "core/phone/App_call.hpp"

#include "core/phone/CallSetup.hpp"
#include "core/shared/Shown.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <string>

namespace qn {

namespace {

// Pads to two digits after cutting the fraction: 7.9 gives "07" and 12.3 gives "12".
std::string two_digit_text(float v) {
    const int whole = cut(v);
    return (whole < 10 ? "0" : "") + std::to_string(whole);
}

}  // namespace

void App_call::Call_Checks::bind(RecordBinder<Call_Checks>& b) {
    b.field("isSitInCar", &Call_Checks::isSitInCar);
    b.field("message_taker", &Call_Checks::message_taker);
    b.field("message_name_taker", &Call_Checks::message_name_taker);
}

void App_call::bind(Binder<App_call>& b) {
    b.field("image_call", &App_call::image_call);
    b.field("panel_bg", &App_call::panel_bg);
    b.field("panel_head", &App_call::panel_head);
    b.field("panel_content_calls", &App_call::panel_content_calls);
    b.field("panel_call", &App_call::panel_call);
    b.field("text_name_talker", &App_call::text_name_talker);
    b.field("text_call_time", &App_call::text_call_time);
    b.field("text_advice", &App_call::text_advice);
    b.field("mm", &App_call::mm);
    b.field("ss", &App_call::ss);
    b.field("start_time", &App_call::start_time);
    b.field("aSource", &App_call::aSource);
    b.field("id_call", &App_call::id_call);
    b.field("temp_callSetup", &App_call::temp_callSetup);
    b.op("Call", &App_call::Call);
    b.op("StartCallNow", &App_call::StartCallNow);
    b.op("Button_end_call", &App_call::Button_end_call);
    b.op("ExitApp", &App_call::ExitApp);
}

void App_call::Call(CallSetup* callSetup) {
    if (!callSetup) return;
    const std::string result = callSetup->CheckDemands();
    Text* advice = text_advice.get();
    // CheckDemands returns this fixed word when nothing fails; any other result is text for the
    // player.
    if (result == "good") {
        // Puts out at once a refusal that may still be fading from an earlier tap.
        if (advice) advice->CrossFadeAlpha(0, 0, true);
        Call_action(callSetup);
        return;
    }
    log_info("Calls: '{}' refused: {}", callSetup->Text_call(), result);
    if (!advice) return;
    advice->text = result;
    // Full visibility has to be set before the fade starts, or a second refusal within the six
    // seconds would begin half faded.
    advice->CrossFadeAlpha(1, 0, true);
    advice->CrossFadeAlpha(0, 6, true);
}

// Common start of both kinds of call. It zeroes the counters, but start_time is set later by
// show_timer, so ringing does not count as call time.
void App_call::show_call_screen(CallSetup* contact) {
    mm = ss = 0;
    set_shown(panel_head, false);
    set_shown(panel_bg, false);
    set_shown(panel_content_calls, false);
    set_shown(panel_call, true);
    if (Image* picture = image_call.get()) picture->sprite = contact->sprite_call;
    if (Text* name = text_name_talker.get()) name->text = contact->Text_call();
}

// Ring and greeting share one source, so starting the greeting replaces the looped ring. Without a
// source the call goes on silently.
void App_call::play(const char* clip, bool looped) {
    AudioSource* source = aSource.get();
    if (!source) return;
    source->clip = Resources::load<AudioClip>(clip);
    source->loop = looped;
    source->Play();
}

void App_call::Call_action(CallSetup* callSetup) {
    show_call_screen(callSetup);
    play("Sounds/UI/Phone_call", true);
    t_Coroutine = start_routine(ring(callSetup));
    if (Text* timer = text_call_time.get()) {
        timer->text = "00:00";
        // Hidden until the contact answers; Update leaves a hidden timer alone, so it stays at
        // "00:00" during the ring.
        set_shown(timer->game_object(), false);
    }
    log_info("Calls: ringing '{}'", callSetup->Text_call());
}

void App_call::show_timer() {
    start_time = Time::realtime_since_startup();
    if (Text* timer = text_call_time.get()) set_shown(timer->game_object(), true);
}

// Waits 0.8 to 2 seconds, answers, then shows the contact's panel one second after its event. The
// contact is held as a Ref and looked up again after each wait, because it may be gone by then;
// the greeting and timer go ahead even so.
Routine App_call::ring(Ref<CallSetup> contact) {
    co_await wait_realtime(random_float(0.8f, 2.0f));
    play("Sounds/UI/Hello_how_can_i_help_you", false);
    show_timer();
    log_info("Calls: '{}' answers", contact ? contact->Text_call() : std::string("a gone contact"));
    if (CallSetup* c = contact.get()) c->CallEvent();
    co_await wait_realtime(1);
    if (CallSetup* c = contact.get()) c->DoCall(true);
}

void App_call::StartCallNow(CallSetup* callSetup) {
    if (!callSetup) return;
    show_call_screen(callSetup);
    play("Sounds/UI/Hello_how_can_i_help_you", false);
    if (Text* timer = text_call_time.get()) timer->text = "00:00";
    show_timer();
    log_info("Calls: '{}' answers at once", callSetup->Text_call());
    callSetup->CallEvent();
    callSetup->DoCall(true);
}

void App_call::SendCallbackCallEnd(std::function<void(int)> callback) { callbackCallEnd = std::move(callback); }

// Reports the end at most once per registered callback. After a hang-up has reported 1, the 0 from
// OnDisable finds nothing to call.
void App_call::end_callback(int how) {
    if (!callbackCallEnd) return;
    // Cleared first: the callback may close the phone and so disable this app.
    auto callback = std::move(callbackCallEnd);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly for the
    // test above to work next time.
    callbackCallEnd = nullptr;
    callback(how);
}

void App_call::stop_ring() {
    if (t_Coroutine) stop_routine(t_Coroutine);
    t_Coroutine.reset();
}

void App_call::show_list() {
    set_shown(panel_head, true);
    set_shown(panel_bg, true);
    set_shown(panel_content_calls, true);
    set_shown(panel_call, false);
}

void App_call::Button_end_call() {
    end_callback(1);
    show_list();
    // Cancels a call that is still ringing; otherwise the routine would answer it over the contact
    // list.
    stop_ring();
    // A looped ring would go on over the contact list.
    if (AudioSource* source = aSource.get()) source->Stop();
    log_info("Calls: hung up");
}

void App_call::ExitApp() {}

void App_call::OnEnable() {
    show_list();
    stop_ring();
}

void App_call::OnDisable() {
    if (AudioSource* source = aSource.get()) {
        source->Stop();
        source->clip = nullptr;
    }
    stop_ring();
    // Comes last, so the callback finds the sound and the ring already stopped.
    end_callback(0);
}

void App_call::Update() {
    Text* timer = text_call_time.get();
    if (!timer || !timer->game_object()->active_in_hierarchy()) return;
    const float now = Time::realtime_since_startup();
    // Seconds since the running minute began, not since the answer. With mm at 1 and ss at 12.7
    // the text reads "01:12".
    ss = now - start_time;
    if (ss > 59) {
        mm += 1;
        start_time = now;
        ss = 0;
    }
    timer->text = two_digit_text(mm) + ":" + two_digit_text(ss);
}

}  // namespace qn
