/*
 * Plays the opening on two tracks: Update drives the cameras while the briefing routine speaks the
 * lines and ends in Finish. The line index lives in message_manager and not in the routine, so it
 * survives when a skip stops the routine and starts another.
 */
#include "missions/story/Story_opening.hpp"

#include "missions/kit/Target_track.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"

namespace qn {

void Story_opening::bind(Binder<Story_opening>& b) {
    b.field("message_manager", &Story_opening::message_manager);
    b.field("camera_manager", &Story_opening::camera_manager);
    b.field("next_place", &Story_opening::next_place);
    b.field("scr_Target_track", &Story_opening::scr_Target_track);
    b.field("isFinished", &Story_opening::isFinished);
    b.op("Skip_talk", &Story_opening::Skip_talk);
    b.op("Finish", &Story_opening::Finish);
}

void Story_opening::Start() {
    // Past step 0 the object goes inactive before any camera or routine is set up.
    if (Prefs::get_int("Story_mission") != 0) {
        game_object()->set_active(false);
        return;
    }
    camera_manager.Initialization(&message_manager, this);
    if (!camera_manager.cameras.empty()) camera_manager.Start_Lerp_Camera(0);
    t_briefing_ = start_routine(briefing());
}

void Story_opening::Update() { camera_manager.Comparison(); }

Routine Story_opening::briefing() {
    const int lines = static_cast<int>(message_manager.message_sources.size());
    // The loop relies on SendMessage_text moving cur_id_text on. Starting from -1 and moving by
    // one, 3 lines take three passes, 18 s in all, before Finish.
    while (message_manager.cur_id_text + 1 < lines) {
        message_manager.SendMessage_text(false, this, 0, true);
        co_await wait_seconds(6.0f);
    }
    Finish();
}

// The new routine drops what is left of the 6 s wait and goes on with the next line. On the last
// line the loop condition already fails, so the skip leads to Finish.
void Story_opening::Skip_talk() {
    if (isFinished) return;
    stop_routine(t_briefing_);
    t_briefing_ = start_routine(briefing());
}

void Story_opening::Finish() {
    if (isFinished) return;
    isFinished = true;
    stop_routine(t_briefing_);
    message_manager.Hide_Talking();
    Transform* player = camera_manager.player.get();
    if (Target_track* arrow = scr_Target_track.get()) arrow->Set_track_target(next_place.get(), player);
    log_info("Story: the opening is over; the arrow points at the next place");
}

}  // namespace qn
