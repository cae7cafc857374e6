/*
 * Runs the practice as a small chain of steps. Start turns the saved progress into a starting
 * point, Update watches the door and the panel's zone and moves the chain on, and Steps shows the
 * text that belongs to the new step. Step 3 judges the try and hides the controls while the
 * comment is read; Skip_talk then either resets the panel and returns to step 2 or ends the
 * tutorial. cur_lvl_tut is saved between sessions, while cur_step lives only as long as this
 * object.
 */
#include "stealing/tutorials/Tuttorial_signalling_code.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Routine.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "stealing/locks/Ray_trigger_breaking_lock.hpp"

namespace qn {

namespace {

constexpr float kFirstPause = 0.5f;
constexpr float kLineSeconds = 6.2f;

}  // namespace

void Tuttorial_signalling_code::bind(Binder<Tuttorial_signalling_code>& b) {
    b.field("door", &Tuttorial_signalling_code::door);
    b.field("signalling", &Tuttorial_signalling_code::signalling);
    b.field("camera_manager", &Tuttorial_signalling_code::camera_manager);
    b.field("message_manager", &Tuttorial_signalling_code::message_manager);
    b.field("cur_lvl_tut", &Tuttorial_signalling_code::cur_lvl_tut);
    b.field("cur_step", &Tuttorial_signalling_code::cur_step);
    b.field("isComplete", &Tuttorial_signalling_code::isComplete);
    b.op("Steps", &Tuttorial_signalling_code::Steps);
    b.op("Skip_talk", &Tuttorial_signalling_code::Skip_talk);
    b.op("Finish", &Tuttorial_signalling_code::Finish);
    b.op("briefing", &Tuttorial_signalling_code::briefing);
}

void Tuttorial_signalling_code::Start() {
    camera_manager.Initialization(&message_manager, this);
    if (!door || !signalling)
        log_error(
            "Tuttorial_signalling_code '{}': the practice door or alarm panel is missing; the tutorial "
            "cannot go past its step",
            object_name());
    cur_lvl_tut = Prefs::get_int("tut_steal");
    if (cur_lvl_tut < 0 || cur_lvl_tut > kDone) {
        log_warning("Tuttorial_signalling_code '{}': \"tut_steal\" {} is out of range; the tutorial starts over",
                    object_name(), cur_lvl_tut);
        cur_lvl_tut = 0;
        Prefs::set_int("tut_steal", 0);
    }
    if (cur_lvl_tut == kDone) {
        Finish();
        return;
    }
    // Any progress from 1 to 5 skips the briefing and starts at the practice door, even when the
    // earlier failures were at the panel.
    if (cur_lvl_tut != 0) Steps(1);
    else start_routine(briefing());
}

// Plays three lines unattended, which takes 0.5 + 3 * 6.2 = 19.1 seconds. cur_step stays 0 all
// that time, so neither the checks in Update nor Skip_talk can act. Progress is saved only at the
// end, so a player who leaves halfway hears the briefing again.
Routine Tuttorial_signalling_code::briefing() {
    camera_manager.Start_Lerp_Camera(0);
    co_await wait_seconds(kFirstPause);
    message_manager.SendMessage_text(false, this, 0, true);
    if (GameObject* skip = message_manager.button_skip.get()) skip->set_active(false);
    co_await wait_seconds(kLineSeconds);
    message_manager.SendMessage_text(false, this, 0, true);
    co_await wait_seconds(kLineSeconds);
    message_manager.SendMessage_text(false, this, 0, true);
    co_await wait_seconds(kLineSeconds);
    message_manager.Hide_Talking();
    camera_manager.Stop_Lerp_Camera(0);
    if (GameObject* skip = message_manager.button_skip.get()) skip->set_active(true);
    ++cur_lvl_tut;
    Prefs::set_int("tut_steal", cur_lvl_tut);
    Steps(1);
}

void Tuttorial_signalling_code::hide_controls(bool hide) {
    if (GameUI* ui = camera_manager.scr_GameUI.get()) ui->isHide_Controls = hide;
}

// Steps 1 and 2 set the text number outright rather than going on from the last one, because step
// 2 is entered again after each failed try.
void Tuttorial_signalling_code::Steps(int t_step) {
    cur_step = t_step;
    switch (t_step) {
        case 1:
            message_manager.cur_id_text = 2;
            message_manager.SendMessage_text(false, this, 0, false);
            break;
        case 2:
            message_manager.cur_id_text = 3;
            message_manager.SendMessage_text(false, this, 0, false);
            break;
        case 3: {
            hide_controls(true);
            const Ray_trigger_breaking_lock* zone = signalling.get();
            if (zone && zone->isTuttorial_fail) {
                // Failures raise the level up to 5 and no further, so failing can never reach the
                // 6 that means done. The first failure turns 1 into 2; a failure at 5 leaves it at
                // 5.
                if (cur_lvl_tut <= kMostFailures - 1) {
                    ++cur_lvl_tut;
                    Prefs::set_int("tut_steal", cur_lvl_tut);
                }
                // Picks a comment by the number of failures: level 2 gives 4 and level 5 gives 7,
                // so from the fourth failure on the same number is used.
                message_manager.cur_id_text = cur_lvl_tut + 2;
                message_manager.SendMessage_text(false, this, 0, true);
                message_manager.Hide_Message_fail();
            } else {
                message_manager.Hide_Message();
                message_manager.cur_id_text = 8;
                message_manager.SendMessage_text(false, this, 0, true);
                // Tells Skip_talk to close the tutorial instead of setting the panel up again.
                isComplete = true;
            }
            break;
        }
        default: break;
    }
}

// A step ends when its object has been switched off. For the panel that is not enough: load_object
// must be empty too before the try is judged.
void Tuttorial_signalling_code::Update() {
    camera_manager.Comparison();
    if (cur_step == 1 && door && !door->active_self()) Steps(2);
    if (cur_step == 2)
        if (Ray_trigger_breaking_lock* zone = signalling.get();
            zone && !zone->game_object()->active_self() && !zone->load_object)
            Steps(3);
}

void Tuttorial_signalling_code::Skip_talk() {
    if (isComplete) {
        // After a success one more line is sent while the counter stands at 9; at any other value
        // the skip ends the tutorial.
        if (message_manager.cur_id_text == 9) {
            message_manager.SendMessage_text(false, this, 0, true);
            return;
        }
        message_manager.Hide_Talking();
        hide_controls(false);
        Finish();
        return;
    }
    // Before the try has been judged there is nothing to reset, so a skip during steps 1 and 2 is
    // ignored.
    if (cur_step != 3) return;
    if (Ray_trigger_breaking_lock* zone = signalling.get()) {
        // Must happen before the next Update in step 2, which would take the zone that is still
        // switched off for a finished try. The failure flag is cleared with it, or the next
        // success would be judged a failure.
        zone->game_object()->set_active(true);
        zone->isTuttorial_fail = false;
        // A countdown stopped by the failure must not end the next try on its first frame.
        zone->isTimer_to_signal = false;
    }
    hide_controls(false);
    if (UI_element* hub = camera_manager.scr_UI_element.get())
        if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Locate_Disable");
    message_manager.Hide_Talking();
    Steps(2);
}

// Reached after a success and also from Start when the progress is already complete, so it must
// work without any step having run.
void Tuttorial_signalling_code::Finish() {
    Prefs::set_int("tut_steal", kDone);
    set_enabled(false);
}

}  // namespace qn
