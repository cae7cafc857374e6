/*
 * Each frame moves the world clock, then the money counter, then the ad timers; between frames it
 * answers calls that show reward popups, switch the lighting or change what the camera draws.
 * Stored preferences carry the money: a payment is written there, and the counter picks it up once
 * it is at rest. Popups hold the counter through isCanLerp_money until OK is pressed, and wait in
 * a small fixed queue while another is on screen. Start has to run before the first Update, since
 * it loads the hour and the money.
 */
#include "core/hub/UI_element.hpp"

#include "core/ads/MobileAdsScr.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/CarLayerLink.hpp"
#include "core/hub/GameUI.hpp"
#include "core/maps/LookAtTargetController.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/Skidmarks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qn {

// Each name is a string of its own, so renaming a member leaves it unchanged. Static members go
// through shared with their address, because one copy serves every instance.
void UI_element::bind(Binder<UI_element>& b) {
    b.field("isDayColorEdit", &UI_element::isDayColorEdit);
    b.field("ButtonTakeMoney", &UI_element::ButtonTakeMoney);
    b.field("speed_time", &UI_element::speed_time);
    b.field("player_money_temp", &UI_element::player_money_temp);
    b.shared("time_world_m", &time_world_m);
    b.shared("time_world_h", &time_world_h);
    b.field("player_money", &UI_element::player_money);
    b.field("isCanLerp_money", &UI_element::isCanLerp_money);
    b.field("dir_Light", &UI_element::dir_Light);
    b.field("text_player_money", &UI_element::text_player_money);
    b.field("text_player_money_add", &UI_element::text_player_money_add);
    b.field("text_time_world", &UI_element::text_time_world);
    b.field("text_message", &UI_element::text_message);
    b.field("text_talking", &UI_element::text_talking);
    b.field("TextAdsThroungh", &UI_element::TextAdsThroungh);
    b.field("sky_day", &UI_element::sky_day);
    b.field("sky_night", &UI_element::sky_night);
    b.field("color_day", &UI_element::color_day);
    b.field("color_night", &UI_element::color_night);
    b.field("color_add_money", &UI_element::color_add_money);
    b.field("color_remove_money", &UI_element::color_remove_money);
    b.field("image_drive_vehicle", &UI_element::image_drive_vehicle);
    b.field("TimeFreeMoney", &UI_element::TimeFreeMoney);
    b.field("panel_wasted", &UI_element::panel_wasted);
    b.field("anim_image_warp", &UI_element::anim_image_warp);
    b.field("anim_player_money_add", &UI_element::anim_player_money_add);
    b.field("audioSorce_money", &UI_element::audioSorce_money);
    b.field("audio_clip_money", &UI_element::audio_clip_money);
    b.field("isMission", &UI_element::isMission);
    b.field("mission_obj", &UI_element::mission_obj);
    b.field("player", &UI_element::player);
    b.field("player_vehicles", &UI_element::player_vehicles);
    b.field("skidmarks", &UI_element::skidmarks);
    b.shared("player_vehicles_current", &player_vehicles_current);
    b.field("temp_room", &UI_element::temp_room);
    b.field("scr_arrow", &UI_element::scr_arrow);
    b.field("warps", &UI_element::warps);
    b.field("layer_masks", &UI_element::layer_masks);
    b.field("tut_radar_objects", &UI_element::tut_radar_objects);
    b.field("localization_modules", &UI_element::localization_modules);
    b.field("materials_day_time", &UI_element::materials_day_time);
    b.field("mapGenerator_cars", &UI_element::mapGenerator_cars);
    b.field("scr_Objectives_manager", &UI_element::scr_Objectives_manager);
    b.op("Set_World_Time", &UI_element::Set_World_Time);
    b.op("Enable_Warps", &UI_element::Enable_Warps);
    b.op("Enable_radar_vehicle", &UI_element::Enable_radar_vehicle);
    b.op("Enable_change_light", &UI_element::Enable_change_light);
    b.op("Camera_render_mask", &UI_element::Camera_render_mask);
    b.op("Not_enough_player_money", &UI_element::Not_enough_player_money);
    b.op("Button_temp_room", &UI_element::Button_temp_room);
    b.field("congr_turn_id", &UI_element::congr_turn_id);
    b.field("congr_turn_money", &UI_element::congr_turn_money);
    b.field("congr_turn_sprite", &UI_element::congr_turn_sprite);
    b.field("sprites_congratulation", &UI_element::sprites_congratulation);
    b.field("button_congratulation_ok", &UI_element::button_congratulation_ok);
    b.field("anim_Driving_Licence", &UI_element::anim_Driving_Licence);
    b.field("isDriving_Licence_back", &UI_element::isDriving_Licence_back);
    b.field("driving_licence_sources", &UI_element::driving_licence_sources);
    b.op("Congratulation", &UI_element::Congratulation);
    b.op("Button_ok_cong", &UI_element::Button_ok_cong);
    b.op("Button_Rotate_Driving_Licence", &UI_element::Button_Rotate_Driving_Licence);
    b.field("timeAddFreeMoney", &UI_element::timeAddFreeMoney);
    b.field("timerAds", &UI_element::timerAds);
    b.field("timeBeforAds", &UI_element::timeBeforAds);
    b.field("timerShow", &UI_element::timerShow);
    b.op("ShowAdsTakeMoney", &UI_element::ShowAdsTakeMoney);
    b.op("SuccessfullyAds", &UI_element::SuccessfullyAds);
    b.op("Reload_lvl", &UI_element::Reload_lvl);
    b.static_reset([] {
        time_world_m = 0;
        time_world_h = 0;
        player_vehicles_current.reset();
    });
}

// Sets the clock only; light and sky follow at the next hour change. Set_World_Time(7, 59) becomes
// 8:00 on the next Update and brings the light of 8 with it.
void UI_element::Set_World_Time(int _h, int _m) {
    time_world_h = static_cast<float>(_h);
    time_world_m = static_cast<float>(_m);
}

// Height is a cosine around noon, clamped at zero, and the turn is 15 degrees an hour. At 12 this
// gives height 60 and turn 0; at 15, 20 + 40 * 0.707 = 48.3 and turn 45; from 18 round to 6 the
// height rests at 20.
Quat UI_element::sun_rotation(float hour) {
    // A whole turn a day, so it never jumps; at night it stays low over the horizon, where the dim
    // sun's shadows are faint anyway.
    constexpr float kLow = 20, kHigh = 60;
    const float from_noon = hour - 12;
    const float height = kLow + (kHigh - kLow) * std::max(0.0f, std::cos(from_noon * kPi / 12));
    return euler(height, from_noon * 15, 0);
}

void UI_element::Start() {
    color_material_day_time[0] = Color{0.36f, 0.36f, 0.36f, 0.5f};
    color_material_day_time[1] = Color{0.109f, 0.109f, 0.109f, 0.5f};
    for (Localization_module& m : localization_modules) m.Initialization();
    time_world_h = Prefs::get_float("time_world_h");
    // A minute of 59 makes the first Update roll the hour over, which is what applies light and
    // sky at the start. Play therefore resumes at the next full hour: a saved 10 comes back as
    // 11:00, a saved 23 as 0:00.
    time_world_m = 59;
    player_money = Prefs::get_int("player_money");
    player_money_temp = static_cast<float>(player_money);
    if (text_player_money) text_player_money->text = "$" + std::to_string(player_money);
    scr_GameUI = get_component<GameUI>();
    if (GameObject* cam = game_object()->app().main_camera_object()) {
        if (auto* c = cam->get_component<Camera>()) {
            std::array<float, 32> d = c->layerCullDistances;
            d[15] = 130;
            d[16] = 80;
            d[17] = 45;
            c->layerCullDistances = d;
        }
    }
    isCanLerp_money = true;
    isDayColorEdit = true;
    driving_licence_sources.Start_driving_licences();
    log_info("City: money ${}", player_money);
    start_routine(request_interstitial_later());
    // The first wait is 60 seconds, not the 180 used after a video, so the fill starts at 1 -
    // 60/180, about two thirds.
    timeAddFreeMoney = 60;
    timerAds = Time::time() + timeBeforAds;
}

void UI_element::Update() {
    const float dt = Time::delta_time();
    clock_step(dt);
    money_step(dt);
    ads_step(dt);
}

void UI_element::light_for_hour(float h) {
    const float w = h <= 12 ? h / 12.0f : 2.0f - h / 12.0f;
    const float intensity = 0.9f * w;
    const Color ambient = lerp(color_night, color_day, w);
    // While Enable_change_light holds its fixed light, the hour's values go only to the saved
    // pair, so the light restored later belongs to the current hour.
    if (isDayColorEdit) {
        intensity_target_dir = intensity;
        color_target_amb = ambient;
        isLerpLight = true;
    } else {
        temp_dir_intens = intensity;
        temp_day_color = ambient;
    }
    const Color reflect = lerp(color_material_day_time[1], color_material_day_time[0], w);
    for (Ref<Material>& m : materials_day_time)
        if (m) m->SetColor("_ReflectColor", reflect);
    RenderSettings::set_skybox(h >= 7 && h < 20 ? sky_day.get() : sky_night.get());
}

// speed_time is the number of seconds a game minute takes. The hour rolls over when the count
// reaches 59, so the minutes run from 0 to 58, and at a speed_time of 2 an hour lasts 118 seconds.
void UI_element::clock_step(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative values. The flag
    // keeps the error to one line instead of one a frame.
    if (!(speed_time > 0)) {
        if (!warned_speed_) log_error("UI_element: speed_time is {}; the clock stands still", speed_time);
        warned_speed_ = true;
    } else {
        time_world_m += dt / speed_time;
    }
    if (time_world_m >= 59) {
        time_world_h += 1;
        time_world_m = 0;
        light_for_hour(time_world_h);
        if (time_world_h >= 24) time_world_h = 0;
    }
    const int minute = cut(time_world_m);
    const int hour = cut(time_world_h);
    // The hour is compared too, since Set_World_Time can change it and leave the minute as it was.
    if (minute != old_time || hour != shown_hour_) {
        if (text_time_world)
            text_time_world->text = std::to_string(hour) + (minute < 10 ? ":0" : ":") + std::to_string(minute);
        old_time = minute;
        shown_hour_ = hour;
        if (minute == 0 && time_world_h != last_logged_hour_) {
            log_info("City: clock {}:00", hour);
            last_logged_hour_ = time_world_h;
        }
    }
    if (Light* sun = dir_Light.get()) sun->transform()->set_rotation(sun_rotation(time_world_h + time_world_m / 60));
    if (isLerpLight) {
        // Each frame covers a fraction of the remaining gap, 0.3 * 0.02 = 0.006 at 50 frames a
        // second, so the light slows as it nears its target. The blend ends once the minute passes
        // 20.
        const float k = 0.3f * dt;
        if (Light* sun = dir_Light.get()) sun->intensity = lerp(sun->intensity, intensity_target_dir, k);
        RenderSettings::set_ambient_sky_color(lerp(RenderSettings::ambient_sky_color(), color_target_amb, k));
        if (time_world_m > 20) isLerpLight = false;
    }
}

void UI_element::play_money_clip(size_t index) {
    AudioSource* src = audioSorce_money.get();
    if (!src || index >= audio_clip_money.size()) return;
    src->clip = audio_clip_money[index];
    src->Play();
}

// player_money is the target and player_money_temp the figure on screen. With 100 on screen and
// 350 stored, one frame takes 350 as the target and the next starts the +$250 label. From then on
// each frame closes 2 * dt of the gap: at dt 0.02 that is 4 percent, so 100 becomes 110.
void UI_element::money_step(float dt) {
    if (!isCanLerp_money) {
        // Held for a reward popup until its OK. A request that showed nothing (no panel to show it on), or
        // a popup that went away without its OK, must not hold the counter for good.
        if (shown(congratulation_panel())) return;
        isCanLerp_money = true;
    }
    // Both sides pass through the same cast, so the test is exact once the counter rests. Money
    // that changes while the counter is moving is read after it stops, and several changes can end
    // up in one label.
    if (player_money_temp == static_cast<float>(player_money)) {
        const int stored = Prefs::get_int("player_money");
        if (stored != player_money) log_info("City: money ${}", stored);
        player_money = stored;
        return;
    }
    Animator* label = anim_player_money_add.get();
    // The hidden state marks a free label. Once "add" plays the test fails, so text and sound are
    // not started again on every frame.
    if (label && label->GetCurrentAnimatorStateInfo(0).IsName("add_money_hide")) {
        label->SetBool("isExit", false);
        const float diff = std::abs(static_cast<float>(player_money) - player_money_temp);
        const bool gain = player_money_temp < static_cast<float>(player_money);
        if (Text* t = text_player_money_add.get()) {
            t->color = gain ? color_add_money : color_remove_money;
            t->text = (gain ? "+$" : "-$") + std::to_string(round_to_int(diff));
        }
        play_money_clip(gain ? 0 : 1);
        label->Play("add");
    }
    player_money_temp = lerp(player_money_temp, static_cast<float>(player_money), 2 * dt);
    // The steps shrink with the gap, so the last few dollars are taken in one jump.
    if (std::abs(player_money_temp - static_cast<float>(player_money)) < 5) {
        // The label's animation ending lets the counter come to rest; a label that cannot play (none, or
        // switched off) would hold it a little short of the money for good, so it rests at once.
        const bool label_plays = label && label->is_active_and_enabled() && label->has_controller();
        if (!label_plays || label->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1) {
            if (label) {
                label->SetBool("isExit", true);
                label->Play("add_money_hide");
            }
            player_money_temp = static_cast<float>(player_money);
        }
    }
    if (text_player_money) text_player_money->text = "$" + std::to_string(round_to_int(player_money_temp));
}

// The hour alone is stored, since Start begins at the next rollover whatever the minute was.
void UI_element::OnDestroy() { Prefs::set_float("time_world_h", time_world_h); }

void UI_element::Enable_Warps(bool on) {
    for (Ref<Radar_target>& w : warps)
        if (w) w->game_object()->set_active(on);
}

// Works through the mark's own methods, where Enable_Warps switches whole objects; a vehicle
// without a mark is passed over.
void UI_element::Enable_radar_vehicle(bool on) {
    for (Ref<GameObject>& v : player_vehicles) {
        if (!v) continue;
        if (auto* mark = v->get_component<Radar_target>()) {
            if (on) mark->Enable();
            else mark->Disable_non_deactive();
        }
    }
}

// Off saves the running light and puts a fixed day light in its place, 0.9 being the intensity of
// noon; on restores the saved pair. Calls must alternate, because a second off in a row would save
// the fixed values over the real ones.
void UI_element::Enable_change_light(bool on) {
    if (!on) {
        temp_day_color = RenderSettings::ambient_sky_color();
        if (dir_Light) temp_dir_intens = dir_Light->intensity;
        if (dir_Light) dir_Light->intensity = 0.9f;
        RenderSettings::set_ambient_sky_color(color_day);
        // Without this, clock_step would keep pulling the light back toward the hour's targets.
        isLerpLight = false;
        isDayColorEdit = false;
    } else {
        isDayColorEdit = true;
        RenderSettings::set_ambient_sky_color(temp_day_color);
        if (dir_Light) dir_Light->intensity = temp_dir_intens;
    }
}

void UI_element::Camera_render_mask(int id_mask) {
    if (id_mask < 0 || static_cast<size_t>(id_mask) >= layer_masks.size()) {
        log_error("UI_element: no culling mask {} (the scene has {})", id_mask, layer_masks.size());
        return;
    }
    if (GameObject* cam = game_object()->app().main_camera_object())
        if (auto* c = cam->get_component<Camera>()) c->cullingMask = layer_masks[static_cast<size_t>(id_mask)];
}

// Borrows the label that money_step uses but leaves the counter alone. While "add" plays,
// money_step does not find the hidden state and so does not overwrite this text.
void UI_element::Not_enough_player_money() {
    if (Text* t = text_player_money_add.get()) {
        t->color = color_remove_money;
        if (!localization_modules.empty()) t->text = localization_modules[0].name;
    }
    if (Animator* label = anim_player_money_add.get()) label->Play("add");
    play_money_clip(2);
}

void UI_element::Button_temp_room(int number) {
    if (GameObject* room = temp_room.get()) room->send_message("Button_message", number);
}

// The panel is found as the grandparent of the licence card, so the card must stay two levels
// below it in the scene. A missing card or parent gives null.
GameObject* UI_element::congratulation_panel() const {
    Animator* card = driving_licence_sources.anim_driving_licence_cong.get();
    Transform* t = card ? card->transform()->parent() : nullptr;
    t = t ? t->parent() : nullptr;
    return t ? t->game_object() : nullptr;
}

// An index out of range falls back to the first work's icon; without a GameUI or any works the
// result is an empty reference.
Ref<Sprite> UI_element::work_icon(int index) const {
    GameUI* ui = scr_GameUI.get();
    if (!ui || ui->phone_work_info_elements.empty()) return {};
    const auto& works = ui->phone_work_info_elements;
    if (index < 0 || index >= static_cast<int>(works.size())) index = 0;
    return works[static_cast<size_t>(index)].sprite_icon_work;
}

namespace {

void show_picture(const Ref<Image>& img, const Ref<Sprite>& sprite) {
    if (Image* i = img.get()) {
        i->sprite = sprite;
        set_shown(i->game_object(), true);
    }
}

}  // namespace

// Shows a reward popup, or queues it when one is on screen. id_sprite matters for kinds 2, 4 and
// 7, which show a work icon. Kinds 5 and 6 read their name and picture from
// driving_licence_sources at the moment of showing, so those must be filled in first.
void UI_element::Congratulation(int id_cong, int _money, int id_sprite) {
    // A kind that has no popup is refused before it can stop the money counter for good.
    if (id_cong < 1 || id_cong > 7) {
        log_error("Popups: there is no reward popup of kind {}", id_cong);
        return;
    }
    // Set before anything is shown, so money paid along with the popup starts counting up after
    // its OK.
    isCanLerp_money = false;
    Driving_licence_sources& d = driving_licence_sources;
    GameObject* panel = congratulation_panel();
    if (shown(panel)) {
        for (size_t i = 0; i < kPopupQueue; ++i) {
            // Kind 0 marks a free slot, so no valid kind may be 0.
            if (congr_turn_id[i] != 0) continue;
            congr_turn_id[i] = id_cong;
            congr_turn_money[i] = _money;
            congr_turn_sprite[i] = id_sprite;
            return;
        }
        log_info("Popups: the queue is full; a reward popup of kind {} is dropped", id_cong);
        return;
    }
    if (!panel) log_error("Popups: the reward popup has no panel (two levels above its licence card)");
    set_shown(button_congratulation_ok, false);
    set_shown(panel, true);
    // A text missing from the list becomes an empty string, so a short list gives a bare " !" and
    // not a read past the end.
    auto text = [&](size_t n) {
        return n < localization_modules.size() ? localization_modules[n].name : std::string();
    };
    std::string line;
    std::string aim;
    switch (id_cong) {
        case 1:
            set_shown(d.anim_driving_licence_cong, true);
            if (Image* i = d.image_licence.get()) set_shown(i->game_object(), true);
            line = text(5) + " !";
            aim = "0003";
            break;
        case 2:
            show_picture(d.image_cong_work, work_icon(id_sprite));
            if (Image* i = d.image_plus.get()) set_shown(i->game_object(), true);
            line = text(1) + " !";
            aim = "0000";
            break;
        case 3:
            show_picture(d.image_cong_money, sprites_congratulation.empty() ? Ref<Sprite>{} : sprites_congratulation[0]);
            line = text(2) + " !";
            break;
        case 4:
            show_picture(d.image_cong_work, work_icon(id_sprite));
            if (Image* i = d.image_arrow.get()) set_shown(i->game_object(), true);
            line = text(3) + " !";
            aim = "0001";
            break;
        case 5:
            show_picture(d.image_buy_building, d.sprite_buy_building);
            line = text(4) + d.name_buy_building + " !";
            aim = "0403";
            break;
        case 6:
            show_picture(d.image_dream, d.sprite_buy_building);
            line = d.name_buy_building;
            break;
        default:
            show_picture(d.image_cong_work, work_icon(id_sprite));
            line = text(7) + " !";
            break;
    }
    if (Text* t = d.text_cong_des.get()) t->text = line;
    if (id_cong != 1) set_shown(button_congratulation_ok, true);
    // Kinds 3, 6 and 7 leave aim empty, and the stored id then keeps its earlier value.
    if (!aim.empty()) Prefs::set_string("id_complete_aim", aim);
    if (id_cong == 1) start_routine(licence_sequence());
    if (Text* m = d.text_money.get()) {
        set_shown(m->game_object(), _money >= 1);
        if (_money >= 1) m->text = std::to_string(_money) + "$";
    }
    log_info("Popups: reward popup of kind {} shown{}", id_cong, _money >= 1 ? " with " + std::to_string(_money) + "$" : "");
}

// Shows the licences already owned, turns the card after two seconds and, a second later, reveals
// the first passed licence. One popup reveals one licence; a second passed one waits for another
// popup of kind 1.
Routine UI_element::licence_sequence() {
    Driving_licence_sources& d = driving_licence_sources;
    for (size_t i = 0; i < d.count(); ++i)
        if (Prefs::get_int(Driving_licence_sources::licence_key(i)) == Driving_licence_sources::kOwned)
            d.Show_licence(i, true);
    co_await wait_seconds(2);
    if (Animator* card = d.anim_driving_licence_cong.get()) card->Play("rotate_Driving_Licence_back");
    co_await wait_seconds(1);
    for (size_t i = 0; i < d.count(); ++i) {
        if (Prefs::get_int(Driving_licence_sources::licence_key(i)) != Driving_licence_sources::kPassed) continue;
        d.Show_licence(i, true);
        // State and preferences change together: a licence left as passed in the preferences would
        // be revealed again by the next popup.
        d.set_state(i, Driving_licence_sources::kOwned);
        Prefs::set_int(Driving_licence_sources::licence_key(i), Driving_licence_sources::kOwned);
        log_info("Licences: licence {} revealed", i);
        break;
    }
    // Reached even when no passed licence was found, since the popup has no OK button until now.
    set_shown(button_congratulation_ok, true);
}

void UI_element::Button_ok_cong() {
    if (GameUI* ui = scr_GameUI.get()) set_shown(ui->panels.miniMap, true);
    Driving_licence_sources& d = driving_licence_sources;
    // The panel has to be hidden before Congratulation is called below, which would otherwise find
    // it on screen and queue the request again.
    set_shown(congratulation_panel(), false);
    set_shown(d.anim_driving_licence_cong, false);
    for (const Ref<Image>* img : {&d.image_arrow, &d.image_cong_money, &d.image_cong_work, &d.image_plus,
                                  &d.image_licence, &d.image_buy_building, &d.image_dream})
        set_shown(*img, false);
    // Released before the queue is searched: if another popup follows, Congratulation takes the
    // hold again.
    isCanLerp_money = true;
    for (size_t i = 0; i < kPopupQueue; ++i) {
        if (congr_turn_id[i] <= 0) continue;
        // The values are copied out so that the slot can be freed before the call. One OK opens
        // one popup, from the lowest filled slot.
        const int kind = congr_turn_id[i], money = congr_turn_money[i], sprite = congr_turn_sprite[i];
        congr_turn_id[i] = 0;
        congr_turn_money[i] = 0;
        congr_turn_sprite[i] = 0;
        Congratulation(kind, money, sprite);
        break;
    }
}

void UI_element::Button_Rotate_Driving_Licence() {
    if (Animator* card = anim_Driving_Licence.get())
        card->Play(isDriving_Licence_back ? "rotate_Driving_Licence_front" : "rotate_Driving_Licence_back");
    isDriving_Licence_back = !isDriving_Licence_back;
}

Routine UI_element::request_interstitial_later() {
    co_await wait_seconds(1);
    if (MobileAdsScr* ads = MobileAdsScr::current("City")) ads->RequestInterstitial();
}

// timerAds is a point in time, while timerShow and timeAddFreeMoney are seconds left. When
// timerAds is reached it moves on by timeBeforAds at once, so the interval runs from the start of
// the five-second notice and not from the ad.
void UI_element::ads_step(float dt) {
    const float now = Time::time();
    GameObject* label = TextAdsThroungh ? TextAdsThroungh->game_object() : nullptr;
    if (timerAds <= now) {
        timerAds = now + timeBeforAds;
        timerShow = 5;
        if (label) label->set_active(true);
    }
    if (timerShow > 0) {
        timerShow -= dt;
        if (Text* t = TextAdsThroungh.get()) {
            // Formed on the stack and copied into the label's own storage: the countdown runs every frame.
            char line[48];
            const int n = std::snprintf(line, sizeof line, "Ads through %d sec.", round_to_int(timerShow));
            // An int takes at most 11 characters, so the line needs no more than 28 and fits in
            // 48. The comparison skips the copy while the rounded second stays the same, as from
            // 4.4 down to 3.6.
            if (n > 0 && t->text != std::string_view(line, static_cast<size_t>(n)))
                t->text.assign(line, static_cast<size_t>(n));
        }
        if (timerShow <= 0) {
            if (label) label->set_active(false);
            if (MobileAdsScr* ads = MobileAdsScr::current("City")) ads->ShowInterstitial();
            start_routine(request_interstitial_later());
        }
    }
    if (timeAddFreeMoney > 0) {
        timeAddFreeMoney -= dt;
        if (TimeFreeMoney) TimeFreeMoney->set_fill_amount(1 - timeAddFreeMoney / 180);
    }
    GameObject* button = ButtonTakeMoney.get();
    // The button's own active state serves as the flag, so the video is requested once and not on
    // every frame while the button waits.
    if (timeAddFreeMoney <= 0 && button && !button->active_self()) {
        if (MobileAdsScr* ads = MobileAdsScr::current("City")) ads->RequestRewardBasedVideo();
        button->set_active(true);
    }
}

// Pays nothing itself; the money comes from SuccessfullyAds. The next interstitial notice is
// pushed back by a full interval, but one already counting down goes on.
void UI_element::ShowAdsTakeMoney() {
    if (MobileAdsScr* ads = MobileAdsScr::current("City")) ads->ShowRewardBasedVideo();
    timeAddFreeMoney = 180;
    timerAds = Time::time() + timeBeforAds;
    if (GameObject* button = ButtonTakeMoney.get()) button->set_active(false);
}

// Writes to preferences alone; money_step finds the new sum when the counter is at rest and runs
// it up.
void UI_element::SuccessfullyAds() {
    const int money = Prefs::get_int("player_money") + 250;
    Prefs::set_int("player_money", money);
    log_info("City: a watched video pays $250");
}

// Without an ads object the ad is skipped and the scene still loads.
void UI_element::Reload_lvl() {
    if (MobileAdsScr* ads = MobileAdsScr::current("City")) ads->ShowInterstitial();
    SceneManager::load_scene("QuennelTouch");
}

}  // namespace qn
