/*
 * Plays scripted camera shots one waypoint after another, with optional fades, messages and player
 * moves around them. Start_Lerp_Camera() only raises a shot's isCanLerp flag; Comparison() then
 * opens the shot once through opening_actions() and moves the camera a step with glide() on each
 * call. At the last waypoint the shot either fades and ends or first travels back to the recorded
 * start. closing_actions() is the common end: it clears the flag, may flag the next shot and gives
 * control back. Initialization() should come first, as it supplies the camera, the player and the
 * message parts.
 */
#include "player/cameras/Mission_Cameras.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "player/cameras/PlayerCamera.hpp"

namespace qn {

namespace {

// Null without a running app or a main camera, which callers have to check.
Transform* main_camera_transform() {
    App* app = App::current_or_null();
    GameObject* cam = app ? app->main_camera_object() : nullptr;
    return cam ? cam->transform() : nullptr;
}

// Does nothing if either side is missing, so the optional player positions of a shot can be left
// empty.
void put(Transform* who, const Transform* where) {
    if (who && where) who->set_position_and_rotation(where->position(), where->rotation());
}

}  // namespace

void Cameras::bind(RecordBinder<Cameras>& b) {
    b.field("Name", &Cameras::Name);
    b.field("transforms", &Cameras::transforms);
    b.field("target", &Cameras::target);
    b.field("isCanLerp", &Cameras::isCanLerp);
    b.field("cur_camera", &Cameras::cur_camera);
    b.field("speed_camera", &Cameras::speed_camera);
    b.field("close_dist", &Cameras::close_dist);
    b.field("isBlack_in_Start", &Cameras::isBlack_in_Start);
    b.field("isBlack_in_Finish", &Cameras::isBlack_in_Finish);
    b.field("isMessage_Before", &Cameras::isMessage_Before);
    b.field("isMessage_After", &Cameras::isMessage_After);
    b.field("isMessage_Talk", &Cameras::isMessage_Talk);
    b.field("player_pos_before", &Cameras::player_pos_before);
    b.field("player_pos_after", &Cameras::player_pos_after);
    b.field("is_rec_cam_pos", &Cameras::is_rec_cam_pos);
    b.field("is_Come_Back", &Cameras::is_Come_Back);
    b.field("isNext_camera", &Cameras::isNext_camera);
}

void Mission_Cameras::bind(RecordBinder<Mission_Cameras>& b) {
    b.field("camera", &Mission_Cameras::camera);
    b.field("cameras", &Mission_Cameras::cameras);
    b.field("scr_UI_element", &Mission_Cameras::scr_UI_element);
    b.field("scr_PlayerCamera", &Mission_Cameras::scr_PlayerCamera);
    b.field("scr_GameUI", &Mission_Cameras::scr_GameUI);
    b.field("cur_cam", &Mission_Cameras::cur_cam);
    b.field("player", &Mission_Cameras::player);
    b.field("mbh", &Mission_Cameras::mbh);
    b.field("isWork", &Mission_Cameras::isWork);
    b.field("camPos_start", &Mission_Cameras::camPos_start);
    b.field("camRot_Start", &Mission_Cameras::camRot_Start);
}

void Mission_Cameras::Initialization(Mission_Message* _message_manager, Component* _mbh) {
    App* app = App::current_or_null();
    GameObject* cam = app ? app->main_camera_object() : nullptr;
    if (!cam) {
        // The message parts below are stored even so, and glide() looks for the main camera again
        // when it has none.
        log_error("Mission_Cameras: no main camera to bind");
    } else {
        scr_UI_element = cam->get_component<UI_element>();
        scr_PlayerCamera = cam->get_component<PlayerCamera>();
        scr_GameUI = cam->get_component<GameUI>();
        camera = cam->transform();
        if (scr_PlayerCamera) player = scr_PlayerCamera->target;
    }
    message_manager = _message_manager;
    mbh = _mbh;
}

// Messages are sent together with the mbh component, so without it there is no manager to use and
// the callers skip their message.
Mission_Message* Mission_Cameras::messages() const { return mbh ? message_manager : nullptr; }

void Mission_Cameras::Enable_Control(bool isEnable) {
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(isEnable);
    if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = !isEnable;
}

void Mission_Cameras::fade() {
    if (UI_element* hub = scr_UI_element.get())
        if (Animator* a = hub->anim_image_warp.get()) a->Play("Locate_Disable");
}

void Mission_Cameras::next_text(const Cameras& shot) {
    if (Mission_Message* m = messages()) m->SendMessage_text(false, mbh.get(), 0, shot.isMessage_Talk);
}

// Only raises the next shot's flag; its opening is left to Comparison().
void Mission_Cameras::chain_next(size_t i) {
    if (!cameras[i].isNext_camera) return;
    // The last shot has no next one to start.
    if (i + 1 < cameras.size()) cameras[i + 1].isCanLerp = true;
}

void Mission_Cameras::Comparison() {
    // Index loop: a shot that ends here may start the next one, which then opens in this same call.
    for (size_t i = 0; i < cameras.size(); ++i) {
        if (!cameras[i].isCanLerp) continue;
        // is_rec_cam_pos marks a shot as opened, so the start position is not recorded again on
        // each later step.
        if (!cameras[i].is_rec_cam_pos) opening_actions();
        glide(i);
    }
}

void Mission_Cameras::opening_actions() {
    Enable_Control(false);
    // Recorded before any jump to a waypoint below, because the journey back must end where the
    // camera stood before the shot.
    if (Transform* cam = camera.get()) {
        camPos_start = cam->position();
        camRot_Start = cam->rotation();
    }
    // All flagged shots are opened in this one pass, not just the one that led here; cur_cam ends
    // up as the last of them.
    for (size_t j = 0; j < cameras.size(); ++j) {
        Cameras& shot = cameras[j];
        if (!shot.isCanLerp) continue;
        shot.is_rec_cam_pos = true;
        if (shot.isMessage_Before) next_text(shot);
        cur_cam = static_cast<int>(j);
        put(player.get(), shot.player_pos_before.get());
        // The camera jumps to its current waypoint under the fade. Without the fade it stays put
        // and glides there from where it is.
        if (shot.isBlack_in_Start) {
            fade();
            if (shot.cur_camera >= 0 && static_cast<size_t>(shot.cur_camera) < shot.transforms.size())
                put(camera.get(), shot.transforms[static_cast<size_t>(shot.cur_camera)].get());
        }
    }
}

void Mission_Cameras::glide(size_t i) {
    if (!camera) camera = main_camera_transform();
    Transform* cam = camera.get();
    if (!cam) return;
    isWork = true;
    Cameras& shot = cameras[i];
    const float dt = Time::delta_time();
    // The way back eases towards the start and so never quite lands on it; within 0.03 counts as
    // arrived.
    if (shot.is_Come_Back) {
        cam->set_position(lerp(cam->position(), camPos_start, dt * 2.5f));
        cam->set_rotation(slerp(cam->rotation(), camRot_Start, clamp01(dt * 4.0f)));
        if (distance(cam->position(), camPos_start) < 0.03f) closing_actions(i);
        return;
    }
    // This also catches a shot with no waypoints, as 0 >= 0 holds. Ending it rather than just
    // returning gives control back and lets a chained shot follow.
    if (shot.cur_camera < 0 || static_cast<size_t>(shot.cur_camera) >= shot.transforms.size()) {
        log_error("Mission_Cameras: shot {} has no waypoint {}; it ends", i, shot.cur_camera);
        closing_actions(i);
        return;
    }
    const Transform* point = shot.transforms[static_cast<size_t>(shot.cur_camera)].get();
    if (!point) {
        log_error("Mission_Cameras: waypoint {} of shot {} is gone; the shot ends", shot.cur_camera, i);
        closing_actions(i);
        return;
    }
    // The share of the remaining gap covered in this step: at 0.02 seconds and speed 2 it is 0.04,
    // so the camera slows as it nears the point. The clamp stops a long frame from overshooting.
    const float t = clamp01(dt * shot.speed_camera);
    cam->set_position(lerp(cam->position(), point->position(), t));
    // A target is faced directly at each step; without one the camera turns gradually to the
    // waypoint's own rotation.
    if (const Transform* look = shot.target.get()) cam->look_at(look->position());
    else cam->set_rotation(slerp(cam->rotation(), point->rotation(), t));
    if (distance(cam->position(), point->position()) < shot.close_dist) {
        // With three waypoints, indexes 0 and 1 move on to the next, and index 2 ends the path by
        // fade or by the way back.
        if (shot.cur_camera < static_cast<int>(shot.transforms.size()) - 1) {
            shot.cur_camera += 1;
        } else if (shot.isBlack_in_Finish) {
            fade();
            closing_actions(i);
        } else {
            shot.is_Come_Back = true;
        }
    }
}

void Mission_Cameras::closing_actions(size_t i) {
    Cameras& shot = cameras[i];
    shot.isCanLerp = false;
    // When this runs inside Comparison(), the flagged next shot is reached later in the same loop.
    // If it opens there, it takes control away again after the lines below have given it back.
    chain_next(i);
    isWork = false;
    if (shot.isMessage_After) next_text(shot);
    Enable_Control(true);
    put(player.get(), shot.player_pos_after.get());
}

// As the normal ending is used, stopping a shot marked isNext_camera also starts the one after it.
void Mission_Cameras::Stop_Lerp_Camera(int id_cam) {
    fade();
    if (id_cam < 0 || static_cast<size_t>(id_cam) >= cameras.size()) {
        log_error("Mission_Cameras: no shot {} to stop", id_cam);
        return;
    }
    // What a shot that ends by itself does, then the balloon goes: the camera stays where it is.
    closing_actions(static_cast<size_t>(id_cam));
    if (Mission_Message* m = messages()) m->Hide_Talking();
}

void Mission_Cameras::Start_Lerp_Camera(int id_cam) {
    if (id_cam < 0 || static_cast<size_t>(id_cam) >= cameras.size()) {
        log_error("Mission_Cameras: no shot {} to start", id_cam);
        return;
    }
    // Nothing moves yet: the shot opens at the next Comparison(). With three shots the valid ids
    // are 0 to 2.
    cameras[static_cast<size_t>(id_cam)].isCanLerp = true;
}

}  // namespace qn
