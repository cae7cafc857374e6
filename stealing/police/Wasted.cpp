/*
 * Runs the arrest screen, from slow motion to the player's release. Arest sets a deadline and
 * activates the object; OnEnable prepares text, sounds and the "Show" animation; First_Slow,
 * Second_Slow and Check lower the time scale to 0.3, 0.1 and 0. Update watches the deadline in
 * real time and calls ExitWasted, which frees the player, moves him and his car, takes the fine
 * and sets the clock. A mission failure shares the screen but is closed by Check without those
 * penalties. Time scale, gray picture and hidden HUD are global effects, so each way out has to
 * restore them.
 */
#include "stealing/police/Wasted.hpp"

#include "core/hub/CarLayerLink.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/GrayscaleEffect.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/entry/DriveVehicle.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

#include <algorithm>

namespace qn {

namespace {

constexpr float kHeartVolume = 0.58f;

// Accepts null, so the result of get_component can be passed straight in.
void switch_on(Component* c, bool on) {
    if (c) c->set_enabled(on);
}

}  // namespace

void Wasted::bind(Binder<Wasted>& b) {
    b.field("isMissionFail", &Wasted::isMissionFail);
    b.field("Text_Wasted", &Wasted::Text_Wasted);
    b.field("GamePlay", &Wasted::GamePlay);
    b.field("text_fade", &Wasted::text_fade);
    b.field("posPlayer_after_arrest", &Wasted::posPlayer_after_arrest);
    b.field("posCar_arrest", &Wasted::posCar_arrest);
    b.field("isArrest", &Wasted::isArrest);
    b.field("timer_arrest", &Wasted::timer_arrest);
    b.field("scr_UI_element", &Wasted::scr_UI_element);
    b.field("grayscale", &Wasted::grayscale);
    b.field("AudioSource_SlowMo", &Wasted::AudioSource_SlowMo);
    b.field("AudioSource_Heart", &Wasted::AudioSource_Heart);
    b.op("Arest", &Wasted::Arest);
    b.op("First_Slow", &Wasted::First_Slow);
    b.op("Second_Slow", &Wasted::Second_Slow);
    b.op("Check", &Wasted::Check);
    b.op("ExitWasted", &Wasted::ExitWasted);
}

// Finds the screen through the hub on the main camera, so callers need no reference to it. A
// missing link anywhere in that chain ends in the log message, and the player stays held.
void Wasted::arrest_now() {
    GameObject* cam = main_camera_object();
    UI_element* hub = cam ? cam->get_component<UI_element>() : nullptr;
    RectTransform* panel = hub ? hub->panel_wasted.get() : nullptr;
    Wasted* screen = panel ? panel->game_object()->get_component<Wasted>() : nullptr;
    if (!screen) {
        log_error("Wasted: the hub has no arrest screen (UI_element.panel_wasted); the arrest is lost");
        return;
    }
    screen->Arest();
}

void Wasted::find_parts() {
    GameObject* cam = main_camera_object();
    if (!cam) return;
    if (!scr_UI_element) scr_UI_element = cam->get_component<UI_element>();
    if (!grayscale) grayscale = cam->get_component<GrayscaleEffect>();
}

void Wasted::set_gray(bool on) {
    if (GrayscaleEffect* g = grayscale.get()) g->set_enabled(on);
}

// The source is a child of the main camera at its position, so the sound travels with the view.
// Without a camera it returns null, and the users of both sources check for that.
AudioSource* Wasted::make_source(const char* name) {
    GameObject* cam = main_camera_object();
    if (!cam) return nullptr;
    GameObject* go = game_object()->app().create_object(name, cam->transform());
    go->transform()->set_position(cam->transform()->position());
    AudioSource* s = go->add_component<AudioSource>();
    // Playback waits for First_Slow, so that the sounds begin with the slow-down.
    s->playOnAwake = false;
    return s;
}

void Wasted::Arest() {
    isArrest = true;
    // Real time is used because Check sets the time scale to 0; a deadline in scaled time would
    // then never be reached.
    timer_arrest = Time::realtime_since_startup() + kHoldSeconds;
    // Needed here too: the hub is used on the next lines, before the activation below brings
    // OnEnable.
    find_parts();
    if (UI_element* hub = scr_UI_element.get())
        if (Text* message = hub->text_message.get())
            if (Transform* parent = message->transform()->parent())
                if (Animator* a = parent->game_object()->get_component<Animator>()) a->Play("Message_Null");
    game_object()->set_active(true);
}

void Wasted::OnEnable() {
    if (Text* t = Text_Wasted.get())
        t->text = LocalizationService::get(isMissionFail ? "police_mission_fail" : "police_wasted");
    find_parts();
    // Sources are created once and kept; their clips are loaded anew at each opening because
    // OnDisable lets them go.
    if (!AudioSource_SlowMo) AudioSource_SlowMo = make_source("Wasted_SlowMo");
    if (!AudioSource_Heart) AudioSource_Heart = make_source("Wasted_Heart");
    if (AudioSource* s = AudioSource_SlowMo.get()) s->clip = Resources::load<AudioClip>("Sounds/Wasted/SlowMo");
    if (AudioSource* s = AudioSource_Heart.get()) {
        s->clip = Resources::load<AudioClip>("Sounds/Humans/heart_bump_slow");
        s->loop = true;
        s->volume = kHeartVolume;
    }
    if (GameObject* hud = GamePlay.get()) hud->set_active(false);
    // The slow-down plays from its start at every arrest, not only the first.
    if (Animator* a = get_component<Animator>()) a->Play("Show", 0, 0);
}

void Wasted::OnDisable() {
    // The clips are released before unload_unused_assets, which could not free them while the
    // sources still refer to them.
    if (AudioSource* s = AudioSource_SlowMo.get()) s->clip = {};
    if (AudioSource* s = AudioSource_Heart.get()) s->clip = {};
    Resources::unload_unused_assets();
    // A last restore of time scale and picture, so that the game does not stay slow or gray
    // however the screen was closed.
    Time::set_time_scale(1);
    set_gray(false);
    // The next opening counts as an arrest unless the flag is set again.
    isMissionFail = false;
}

void Wasted::First_Slow() {
    Time::set_time_scale(0.3f);
    if (AudioSource* s = AudioSource_SlowMo.get()) s->Play();
    if (AudioSource* s = AudioSource_Heart.get()) s->Play();
}

void Wasted::Second_Slow() {
    Time::set_time_scale(0.1f);
    set_gray(true);
}

void Wasted::Check() {
    // A failed mission ends here: the HUD returns and the screen closes, with no fine, no move and
    // no change of clock.
    if (isMissionFail) {
        Time::set_time_scale(1);
        set_gray(false);
        isMissionFail = false;
        if (GameObject* hud = GamePlay.get()) hud->set_active(true);
        game_object()->set_active(false);
        return;
    }
    // For an arrest the camera control stops and the world freezes; ExitWasted switches both on
    // again.
    if (GameObject* cam = main_camera_object()) switch_on(cam->get_component<PlayerCamera>(), false);
    Time::set_time_scale(0);
}

void Wasted::Update() {
    const float now = Time::realtime_since_startup();
    if (isArrest) {
        // The first frame past the deadline only clears the flag; the release follows in the next
        // Update.
        if (now > timer_arrest) isArrest = false;
        return;
    }
    if (now > timer_arrest) ExitWasted();
}

void Wasted::ExitWasted() {
    find_parts();
    UI_element* hub = scr_UI_element.get();
    GameObject* cam = main_camera_object();
    GameObject* player = hub ? hub->player.get() : nullptr;
    DriveVehicle* drive = player ? player->get_component<DriveVehicle>() : nullptr;
    // A cop that grabbed a rider held the two-wheeler still; it is let go with the rider.
    Rigidbody* bike_body = nullptr;
    if (drive && drive->bikeComponents && drive->playerBikeStatus != DriveVehicle::PlayerBikeStatus::Idle)
        bike_body = drive->bikeComponents->game_object()->get_component<Rigidbody>();
    if (const Animator* a = player ? player->get_component<Animator>() : nullptr;
        a && (a->GetBool("DriveCar") || a->GetBool("DriveBike")))
        log_info("Wasted: the player is taken out of his vehicle and let go on foot");
    // Getting out comes after the bike's body has been looked up, because that lookup depends on
    // the riding state, and before the player is moved, so that he is placed as a walker.
    if (drive) drive->SetGetOutFromCar();
    if (bike_body) bike_body->set_is_kinematic(false);
    if (hub && hub->mapGenerator_cars) hub->mapGenerator_cars->HideAll(false);

    if (player) {
        Rigidbody* body = player->get_component<Rigidbody>();
        if (Transform* at = posPlayer_after_arrest.get()) {
            // Out of any seat or cop's hold first, so that the place is the world's.
            player->transform()->set_parent(nullptr);
            player->transform()->set_position_and_rotation(at->position(), at->rotation());
            if (body) {
                // The body gets the same pose as the transform, so that physics does not keep
                // working from the place of the arrest.
                body->set_position(at->position());
                body->set_rotation(at->rotation());
            }
        } else {
            log_error("Wasted '{}': no release point; the player is let go where he stands", object_name());
        }
        if (Animator* a = player->get_component<Animator>()) {
            // Clears the driving and the police parameters before playing "Grounded"; a value left
            // over could lead the animator back into a seat or a hold.
            a->SetBool("DriveCar", false);
            a->SetFloat("CarStatus", 0);
            a->SetBool("DriveBike", false);
            a->SetFloat("BikeStatus", 0);
            a->SetInteger("Police_anim", 0);
            a->SetInteger("Police_state", 0);
            a->Play("Grounded");
        }
        ThirdPersonUserControl* control = player->get_component<ThirdPersonUserControl>();
        ThirdPersonCharacter* character = player->get_component<ThirdPersonCharacter>();
        switch_on(control, true);
        switch_on(character, true);
        // A pull-out switched the vehicle controller off; without it the player could never drive again.
        switch_on(drive, true);
        if (body) {
            // Undoes the kinematic hold of the grab first, then clears the speed, so that the
            // player starts from rest at the release point.
            body->set_is_kinematic(false);
            body->set_velocity({0, 0, 0});
        }
        // Input and root motion return to the values Police_victim sets on an escape, since its
        // event 2 does not run on the way through an arrest.
        if (control) control->isCanInput = true;
        if (character) character->isApplyRootMotion = false;
    }
    if (cam) {
        // Reverses the switch-off in Check and leaves the vehicle camera, as the player is now on
        // foot.
        switch_on(cam->get_component<PlayerCamera>(), true);
        switch_on(cam->get_component<VehicleCamera>(), false);
        if (GameUI* ui = cam->get_component<GameUI>()) ui->isHide_Controls = false;
    }
    // Index 1 needs a list of at least two vehicles; with fewer, or with no posCar_arrest, no car
    // is moved.
    GameObject* car = hub && hub->player_vehicles.size() > 1 ? hub->player_vehicles[1].get() : nullptr;
    if (car && posCar_arrest) {
        Transform* at = posCar_arrest.get();
        car->transform()->set_position_and_rotation(at->position(), at->rotation());
        if (Rigidbody* body = car->get_component<Rigidbody>()) {
            body->set_position(at->position());
            body->set_rotation(at->rotation());
            // Stops the car, so that it does not roll on from its new place with the speed of the
            // chase.
            body->set_velocity({0, 0, 0});
        }
    }
    if (hub)
        if (GameObject* mission = hub->mission_obj.get()) mission->send_message("Take_arrest");

    set_gray(false);
    if (hub)
        if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Location_very_long_disable");
    Time::set_time_scale(1);
    isMissionFail = false;
    if (GameObject* hud = GamePlay.get()) hud->set_active(true);
    if (Text* t = text_fade.get()) t->CrossFadeAlpha(0, 0, true);

    // The balance stops at 0: a player who has less than the fine loses what he has and does not
    // go into debt.
    Prefs::set_int("player_money", std::max(0, Prefs::get_int("player_money") - kFine));
    UI_element::Set_World_Time(kReleaseHour, kReleaseMinute);
    // Comes last because deactivating runs OnDisable, which releases the clips and resets the
    // shared state once more.
    game_object()->set_active(false);
}

}  // namespace qn
