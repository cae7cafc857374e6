/*
 * Plays an eating contest between the player and two opponents against the clock. Take_Message
 * lets the player in, through a two-text briefing the first time, and Start_competition seats
 * everyone and starts the 3-2-1 count. From then on Button_action scores the player's presses,
 * AI_timer_bites scores the opponents, and Update calls Finish when time runs out; pre_finish
 * shows the podium and Button_exit pays a record and gives the controls back. While isFinish is
 * true presses and bites do not count, in_match_ spans the match from seating to exit, and exited_
 * lets the exit run once per match.
 */
#include "missions/contest/Competition_Eating.hpp"

#include "city/people/IK_Manager_AI.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/needs/Characteristic.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

#include <algorithm>

namespace qn {

void Competition_Eating::bind(Binder<Competition_Eating>& b) {
    b.field("panel_buttons", &Competition_Eating::panel_buttons);
    b.field("panel_gameplay", &Competition_Eating::panel_gameplay);
    b.field("panel_finish", &Competition_Eating::panel_finish);
    b.field("pointer_competition", &Competition_Eating::pointer_competition);
    b.field("images_target", &Competition_Eating::images_target);
    b.field("target_colors", &Competition_Eating::target_colors);
    b.field("color_add_scores", &Competition_Eating::color_add_scores);
    b.field("target_rotation", &Competition_Eating::target_rotation);
    b.field("text_add_scores", &Competition_Eating::text_add_scores);
    b.field("anim_add_scores", &Competition_Eating::anim_add_scores);
    b.field("localization_modules", &Competition_Eating::localization_modules);
    b.field("id_new_targets", &Competition_Eating::id_new_targets);
    b.field("id_target", &Competition_Eating::id_target);
    b.field("id_text_add_score", &Competition_Eating::id_text_add_score);
    b.field("timer_manager", &Competition_Eating::timer_manager);
    b.field("scores_player", &Competition_Eating::scores_player);
    b.field("record", &Competition_Eating::record);
    b.field("isFinish", &Competition_Eating::isFinish);
    b.field("text_start_timer", &Competition_Eating::text_start_timer);
    b.field("clip_eat", &Competition_Eating::clip_eat);
    b.field("audio_sources_eat", &Competition_Eating::audio_sources_eat);
    b.field("burger_transform", &Competition_Eating::burger_transform);
    b.field("anim_player_ik", &Competition_Eating::anim_player_ik);
    b.field("scr_IK_Manager", &Competition_Eating::scr_IK_Manager);
    b.field("IK_points", &Competition_Eating::IK_points);
    b.field("point_player_sit", &Competition_Eating::point_player_sit);
    b.field("point_camera", &Competition_Eating::point_camera);
    b.field("oponents_burger_transform", &Competition_Eating::oponents_burger_transform);
    b.field("oponents_point_sit", &Competition_Eating::oponents_point_sit);
    b.field("oponents_anim_ik", &Competition_Eating::oponents_anim_ik);
    b.field("oponents_anim_human", &Competition_Eating::oponents_anim_human);
    b.field("oponents_scores", &Competition_Eating::oponents_scores);
    b.field("oponents_bites", &Competition_Eating::oponents_bites);
    b.field("oponents_bites_count", &Competition_Eating::oponents_bites_count);
    b.field("oponent_pause_bites", &Competition_Eating::oponent_pause_bites);
    b.field("oponent_audioSource", &Competition_Eating::oponent_audioSource);
    b.field("panel_competition", &Competition_Eating::panel_competition);
    b.field("point_stay_start", &Competition_Eating::point_stay_start);
    b.field("point_stand", &Competition_Eating::point_stand);
    b.field("finish_obj", &Competition_Eating::finish_obj);
    b.field("finish_canvas", &Competition_Eating::finish_canvas);
    b.field("Text_finish_position", &Competition_Eating::Text_finish_position);
    b.field("sprite_record", &Competition_Eating::sprite_record);
    b.field("aSource_clapping", &Competition_Eating::aSource_clapping);
    b.field("camera_manager", &Competition_Eating::camera_manager);
    b.field("message_manager", &Competition_Eating::message_manager);
    b.field("scr_Objectives_manager", &Competition_Eating::scr_Objectives_manager);
    b.field("food", &Competition_Eating::food);
    b.field("isFirst_play", &Competition_Eating::isFirst_play);
    b.field("id_briefing", &Competition_Eating::id_briefing);
    b.property("in_match", &Competition_Eating::in_match);
    b.op("Take_Message", &Competition_Eating::Take_Message);
    b.op("Button_action", &Competition_Eating::Button_action);
    b.op("Button_exit", &Competition_Eating::Button_exit);
    b.op("Skip_talk", &Competition_Eating::Skip_talk);
}

namespace {

// Gives null for an index past the end as well as for an empty reference, so a scene with short
// lists makes callers skip a step instead of failing.
template <class T>
T* at(const std::vector<Ref<T>>& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

void put(Transform* who, const Transform* where) {
    if (who && where) who->set_position_and_rotation(where->position(), where->rotation());
}

UI_element* hub_of(const Mission_Cameras& c) { return c.scr_UI_element.get(); }

}  // namespace

std::string Competition_Eating::module_text(size_t i) const {
    return i < localization_modules.size() ? localization_modules[i].name : std::string();
}

// The modules have fixed places: 0 is the warning for a wrong press, 1 the player's score, 2 the
// opponents' scores with one target each, 3 the record.
Text* Competition_Eating::module_target(size_t module, size_t target) const {
    if (module >= localization_modules.size()) return nullptr;
    return at(localization_modules[module].text_target, target);
}

// Compares for equality, so the hour has to be exactly 19 or 20; the 21 set by Button_exit counts
// as closed.
bool Competition_Eating::open_now() const {
    const float h = UI_element::time_world_h;
    return h == 19 || h == 20;
}

void Competition_Eating::Start() {
    // Keeps the buttons dead until start_timer has finished its count.
    isFinish = true;
    camera_manager.Initialization(nullptr, this);
    if (const GameUI* ui = camera_manager.scr_GameUI.get()) scr_Objectives_manager = ui->scr_Objectives_manager;
    if (const UI_element* hub = hub_of(camera_manager); hub && hub->isMission) set_shown(pointer_competition, false);
    // Logged but not fatal: later code looks these entries up through checks and passes over the
    // ones that are absent.
    if (oponents_anim_human.size() < 2 || point_stand.size() < 3 || Text_finish_position.size() < 3 ||
        IK_points.size() < 2 || localization_modules.size() < 4)
        log_error("Competition_Eating on '{}': the contest lacks opponents, podium, hand points or texts",
                  object_name());
    bool open;
    // A stored record of 0 means that no match has been started yet, and then the table is open at
    // any hour. Start_competition stores a record at once, so the next Start goes by the clock.
    if (Prefs::get_int("eat_comp_record") == 0) {
        isFirst_play = true;
        open = true;
    } else {
        open = open_now();
    }
    Enable_disable_competition(open);
    set_shown(finish_canvas, false);
}

// Closing only shifts the food to -10 on its local z axis and leaves the opponents alone. Opening
// brings the food back and stands both opponents at their start points, switching them on again if
// Button_exit had turned them off.
void Competition_Eating::Enable_disable_competition(bool isEnable) {
    if (!isEnable) {
        if (Transform* f = food.get()) f->set_local_position({0, 0, -10});
        return;
    }
    if (Transform* f = food.get()) f->set_local_position({0, 0, 0});
    for (size_t i = 0; i < 2; ++i)
        if (Animator* body = at(oponents_anim_human, i)) {
            if (!body->game_object()->active_self()) body->game_object()->set_active(true);
            put(body->transform(), at(point_stay_start, i));
        }
}

void Competition_Eating::Take_Message(const std::string& text) {
    if (text != "EnterCompetition") return;
    // A second arrival while eating changes nothing.
    if (in_match_) return;
    if (isFirst_play) {
        camera_manager.Start_Lerp_Camera(1);
        // A repeated message must not run two briefings side by side; the new one picks up at the
        // text id_briefing points to.
        stop_routine(t_briefing_);
        t_briefing_ = start_routine(briefing());
    } else if (open_now()) {
        Start_competition();
    } else {
        message_manager.cur_id_text = -1;
        message_manager.SendMessage_text(false, this, 0, false);
        stop_routine(temp_Coroutine);
        temp_Coroutine = start_routine(disable_message());
    }
}

Routine Competition_Eating::disable_message() {
    co_await wait_seconds(6);
    close_notice();
    // An empty handle tells OnDisable that no notice is waiting to be closed.
    temp_Coroutine = {};
}

// The HUD text can be taken over by another message, so the notice is closed only while its own
// words are still showing.
void Competition_Eating::close_notice() const {
    const UI_element* hub = hub_of(camera_manager);
    const Text* shown_text = hub ? hub->text_message.get() : nullptr;
    if (shown_text && shown_text->text == message_manager.text_at(0))
        if (Transform* parent = shown_text->transform()->parent())
            if (auto* anim = parent->game_object()->get_component<Animator>()) anim->Play("Message_Disable");
}

// Shows two texts for 6 seconds each and then starts the match. id_briefing holds the progress
// outside the routine, so that a restart after a skip goes straight to the second text when it is
// 1.
Routine Competition_Eating::briefing() {
    if (id_briefing >= 2) co_return;
    if (id_briefing == 0) {
        message_manager.cur_id_text = 0;
        message_manager.SendMessage_text(false, this, 0, true);
        set_shown(message_manager.button_skip, true);
        co_await wait_seconds(6);
        id_briefing = 1;
    }
    message_manager.cur_id_text = 1;
    message_manager.SendMessage_text(false, this, 0, true);
    co_await wait_seconds(6);
    id_briefing = 2;
    camera_manager.Stop_Lerp_Camera(1);
    Start_competition();
}

void Competition_Eating::Skip_talk() {
    // Once the briefing is over a skip must not start a second match over the running one.
    if (id_briefing >= 2 || in_match_) return;
    stop_routine(t_briefing_);
    // The first skip finds 0, raises it to 1 and restarts the briefing at the second text; the
    // next finds 1, raises it to 2 and starts the match.
    const int was = id_briefing++;
    if (was == 0) {
        t_briefing_ = start_routine(briefing());
        return;
    }
    camera_manager.Stop_Lerp_Camera(1);
    message_manager.Hide_Talking();
    Start_competition();
}

// Moves the contest panel between this object, where it is hidden, and the HUD, where it is shown.
// Start_competition calls it with true; Button_exit and OnDisable call it with false.
void Competition_Eating::Transform_UI(bool isTransform_To_Canvas) {
    GameObject* panel = panel_competition.get();
    if (!panel) return;
    if (!isTransform_To_Canvas) {
        panel->set_active(false);
        panel->transform()->set_parent(transform(), false);
        return;
    }
    const UI_element* hub = hub_of(camera_manager);
    Transform* hud = hub && hub->text_player_money.get() ? hub->text_player_money->transform()->parent() : nullptr;
    if (!hud) {
        log_error("Competition_Eating on '{}': no HUD for the contest panel", object_name());
        return;
    }
    Transform* t = panel->transform();
    t->set_parent(hud, false);
    t->set_as_first_sibling();
    // Local scale and position are relative to the parent, so they are set after the panel has
    // been moved under the HUD.
    t->set_local_scale({0.6250779f, 0.6250779f, 1});
    t->set_local_position({0, 0, 0});
    if (auto* rect = dynamic_cast<RectTransform*>(t)) rect->set_anchored_position({0, 0});
    panel->set_active(true);
}

// A negative number stands for the player, 0 and 1 for the opponents, the same indices as in
// oponents_scores.
void Competition_Eating::score_label(int who) {
    if (who < 0) {
        if (Text* t = module_target(1, 0)) t->text = module_text(1) + ":\n" + std::to_string(scores_player);
        return;
    }
    if (Text* t = module_target(2, static_cast<size_t>(who)))
        t->text = module_text(2) + ":\n" + std::to_string(oponents_scores[static_cast<size_t>(who)]);
}

// Sets up a whole match and can run again on the same table, so scores, bite counts, labels and
// panels are all reset here. Without a player it returns before anything is changed. What is taken
// from the player here, walking input, camera, physics and controls, is given back by
// release_player; a new lock added here needs its release there.
void Competition_Eating::Start_competition() {
    UI_element* hub = hub_of(camera_manager);
    GameObject* player = hub ? hub->player.get() : nullptr;
    if (!player) {
        log_error("Competition_Eating on '{}': no player to seat", object_name());
        return;
    }
    // Raised early, because Take_Message and Skip_talk look at it to refuse a second match.
    in_match_ = true;
    exited_ = false;
    scr_IK_Manager = player->get_component<IK_Manager>();
    Enable_disable_competition(true);
    const int stored = Prefs::get_int("eat_comp_record");
    if (stored != 0) {
        record = stored;
    } else {
        record = kFirstRecord;
        // Stored before the match is played: even a match broken off leaves a record, so Start no
        // longer sees a first play.
        Prefs::set_int("eat_comp_record", kFirstRecord);
    }
    Transform_UI(true);
    for (Localization_module& m : localization_modules) m.Initialization();
    if (Text* warning = module_target(0, 0)) warning->CrossFadeAlpha(0, 0, false);
    if (Text* t = module_target(3, 0)) t->text = module_text(3) + ": " + std::to_string(record);
    scores_player = id_target = id_text_add_score = 0;
    isFinish = true;
    score_label(-1);
    // The match time proper begins when start_timer calls this again with true, after the count of
    // three.
    timer_manager.StartTimer(false, kMatchSeconds);
    for (const Ref<Image>& img : images_target)
        if (Image* i = img.get()) i->set_enabled(false);
    // One bite sound per target, made once for the life of the table.
    while (audio_sources_eat.size() < images_target.size()) {
        GameObject* o = game_object()->app().create_object("Eat_sound", transform());
        auto* s = o->add_component<AudioSource>();
        s->playOnAwake = false;
        s->clip = clip_eat;
        audio_sources_eat.push_back(s);
    }
    set_shown(panel_gameplay, true);
    set_shown(panel_finish, false);
    // A second match on the same table needs its buttons and clock back.
    set_shown(panel_buttons, true);
    if (Text* clock = timer_manager.text_timer.get())
        if (Transform* p = clock->transform()->parent()) p->game_object()->set_active(true);
    stop_routine(t_count_);
    t_count_ = start_routine(start_timer());

    if (auto* walk = player->get_component<ThirdPersonUserControl>()) walk->isCanInput = false;
    if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Locate_Disable");
    if (PlayerCamera* pc = camera_manager.scr_PlayerCamera.get()) pc->set_enabled(false);
    if (Transform* cam = camera_manager.camera.get()) put(cam, point_camera.get());
    put(player->transform(), point_player_sit.get());
    IK_Manager* ik = scr_IK_Manager.get();
    if (ik) {
        ik->IK_Goal_Stealing_LH = IK_points.size() > 0 ? IK_points[0] : Ref<Transform>();
        ik->IK_Goal_Stealing_RH = IK_points.size() > 1 ? IK_points[1] : Ref<Transform>();
        ik->isEnable_hand = true;
        if (Animator* hands = anim_player_ik.get(); hands && ik->pick_Up_Point.get())
            if (Transform* holder = ik->pick_Up_Point->transform()->parent()) {
                hands->transform()->set_parent(holder, false);
                hands->transform()->set_local_position({1.099645f, -0.3552807f, -0.6342871f});
                hands->transform()->set_local_euler_angles({10.704f, -51.822f, -3.448f});
            }
    }
    if (Animator* body = ik ? ik->anim.get() : player->get_component<Animator>()) body->Play("eat_competition");
    if (auto* rb = player->get_component<Rigidbody>()) rb->set_is_kinematic(true);
    if (GameUI* ui = camera_manager.scr_GameUI.get()) ui->isHide_Controls = true;

    for (size_t i = 0; i < 2; ++i) {
        Animator* body = at(oponents_anim_human, i);
        IK_Manager_AI* ai = body ? body->game_object()->get_component<IK_Manager_AI>() : nullptr;
        Animator* hands = at(oponents_anim_ik, i);
        if (ai && hands && ai->pick_Up_Point.get())
            hands->transform()->set_parent(ai->pick_Up_Point->transform()->parent(), false);
        if (ai) ai->base_IK.isTest_hand = true;
        if (hands) hands->game_object()->set_active(true);
    }
    for (size_t i = 0; i < 2; ++i) {
        // A record too small for the draw still leaves each opponent one bite.
        oponents_bites[i] = std::max(1, record / 10 - random_int(4, 24));
        // Spreads the bites evenly over the match. With a record of 300 and a draw of 10 the
        // opponent gets 300 / 10 - 10 = 20 bites, a pause of a twentieth of kMatchSeconds and at
        // most 200 points. The minimum of one bite also keeps this division away from zero.
        oponent_pause_bites[i] = kMatchSeconds / static_cast<float>(oponents_bites[i]);
        oponents_scores[i] = 0;
        oponents_bites_count[i] = 0;
    }
    for (size_t i = 0; i < 2; ++i) {
        Animator* body = at(oponents_anim_human, i);
        if (Animator* hands = at(oponents_anim_ik, i)) hands->game_object()->set_active(true);
        if (body) {
            if (auto* ai = body->game_object()->get_component<IK_Manager_AI>()) ai->base_IK.isTest_hand = true;
            put(body->transform(), at(oponents_point_sit, i));
            body->Play("Empty");
            body->Play("eat_competition");
        }
        score_label(static_cast<int>(i));
    }
    while (oponent_audioSource.size() < 2) {
        GameObject* o = game_object()->app().create_object("Oponent_eat_sound", transform());
        auto* s = o->add_component<AudioSource>();
        s->playOnAwake = false;
        s->clip = clip_eat;
        s->pitch = random_float(0.8f, 1.2f);
        s->volume = random_float(0.3f, 0.4f);
        oponent_audioSource.push_back(s);
    }
    log_info("Contest: a match starts (record {})", record);
}

// The digit jumps to full strength and fades out over one second, the same second start_timer
// waits before the next one.
void Competition_Eating::show_count(const char* digit) {
    Text* t = text_start_timer.get();
    if (!t) return;
    t->text = digit;
    t->CrossFadeAlpha(1, 0, false);
    t->CrossFadeAlpha(0, 1, false);
}

Routine Competition_Eating::start_timer() {
    for (const char* digit : {"3", "2", "1"}) {
        show_count(digit);
        co_await wait_seconds(1);
    }
    // Targets must exist before isFinish is cleared, since from that moment Button_action compares
    // presses with id_new_targets.
    Generate_targets();
    isFinish = false;
    timer_manager.StartTimer(true, kMatchSeconds);
    for (int i = 0; i < 2; ++i) start_routine(AI_timer_bites(i));
}

// The drawn index is colour, rotation and expected button in one, so target_colors and
// target_rotation have to be in the order of the button numbers. Draws are independent and a row
// can repeat an index; a rotation missing from its list counts as 0.
void Competition_Eating::Generate_targets() {
    id_new_targets.assign(images_target.size(), 0);
    if (target_colors.empty()) {
        log_error("Competition_Eating on '{}': no target colours", object_name());
        return;
    }
    for (size_t i = 0; i < images_target.size(); ++i) {
        const int index = random_index(static_cast<int>(target_colors.size()));
        id_new_targets[i] = index;
        Image* img = images_target[i].get();
        if (!img) continue;
        img->set_enabled(true);
        img->color = target_colors[static_cast<size_t>(index)];
        const float turn =
            static_cast<size_t>(index) < target_rotation.size() ? target_rotation[static_cast<size_t>(index)] : 0.0f;
        img->transform()->set_local_euler_angles({0, 0, turn});
    }
}

// Presses are matched against the target at id_target. A right one adds 10 and moves on to the
// next target; a wrong one takes 15 and leaves the same target waiting. Nothing happens before the
// count is over or after the time is up.
void Competition_Eating::Button_action(int id_button) {
    if (isFinish) return;
    const size_t texts = text_add_scores.size();
    Text* floating = at(text_add_scores, static_cast<size_t>(id_text_add_score));
    if (Animator* a = at(anim_add_scores, static_cast<size_t>(id_text_add_score))) a->Play("add");
    if (floating) floating->transform()->set_local_position({random_float(-240, 240), 0, 0});
    const bool right = static_cast<size_t>(id_target) < id_new_targets.size() &&
                       id_button == id_new_targets[static_cast<size_t>(id_target)];
    if (right) {
        if (Image* img = at(images_target, static_cast<size_t>(id_target))) img->color.a = 0.2f;
        if (AudioSource* s = at(audio_sources_eat, static_cast<size_t>(id_target))) {
            s->pitch = random_float(0.8f, 1.2f);
            s->volume = random_float(0.8f, 1.0f);
            s->Play();
        }
        if (++id_target >= static_cast<int>(images_target.size())) {
            id_target = 0;
            Generate_targets();
        }
        if (floating) {
            floating->text = "+10";
            if (!color_add_scores.empty()) floating->color = color_add_scores[0];
        }
        scores_player += 10;
        // id_target has already moved on, so the second hit of a row leaves 1 - 0.2 * 2 = 0.6 of
        // the burger, and the hit that finishes a row makes it whole again.
        if (Transform* burger = burger_transform.get())
            burger->set_local_scale({1, 1, 1 - 0.2f * static_cast<float>(id_target)});
        if (Animator* hands = anim_player_ik.get()) hands->Play("start");
        if (Objectives_manager* needs = scr_Objectives_manager.get()) needs->Add_hungry(0.023f);
    } else {
        if (Text* warning = module_target(0, 0)) {
            warning->CrossFadeAlpha(1, 0, true);
            warning->CrossFadeAlpha(0, 3, true);
        }
        if (floating) {
            floating->text = "-15";
            if (color_add_scores.size() > 1) floating->color = color_add_scores[1];
        }
        // The score never drops below 0: 10 minus 15 gives 0.
        scores_player = std::max(0, scores_player - 15);
    }
    score_label(-1);
    if (++id_text_add_score >= static_cast<int>(texts)) id_text_add_score = 0;
}

// One call is one bite; it starts the next call itself until the score reaches ten times the drawn
// number of bites. With 20 bites the chain ends at 200 points.
Routine Competition_Eating::AI_timer_bites(int id_AI) {
    const size_t i = static_cast<size_t>(id_AI);
    co_await wait_seconds(oponent_pause_bites[i]);
    // A bite that was still waiting when the time ran out does not count.
    if (isFinish) co_return;
    if (Animator* hands = at(oponents_anim_ik, i)) hands->Play("start");
    // The count wraps at 5, so the burger shrinks over four bites and is whole again on the fifth.
    if (++oponents_bites_count[i] >= 5) oponents_bites_count[i] = 0;
    oponents_scores[i] += 10;
    score_label(id_AI);
    // Started before the short wait below, so that the 0.2 seconds for the sound do not lengthen
    // the pause between bites.
    if (oponents_scores[i] < oponents_bites[i] * 10) start_routine(AI_timer_bites(id_AI));
    co_await wait_seconds(0.2f);
    if (AudioSource* s = at(oponent_audioSource, i)) {
        s->Stop();
        s->Play();
    }
    if (Transform* burger = at(oponents_burger_transform, i))
        burger->set_local_scale({1, 1, 1 - 0.2f * static_cast<float>(oponents_bites_count[i])});
}

void Competition_Eating::Update() {
    // Update_timer returning false means the time is up. Finish sets isFinish, which keeps this
    // branch from running again in the next frame.
    if (!isFinish && in_match_ && !timer_manager.Update_timer()) {
        if (Text* clock = timer_manager.text_timer.get())
            if (Transform* p = clock->transform()->parent()) p->game_object()->set_active(false);
        set_shown(panel_buttons, false);
        Finish();
    }
    camera_manager.Comparison();
}

// The place counts the rivals whose score is at least as high, so 0 is the winner: 200 against 150
// and 250 gives 1. A tie counts against the score asked about, so two equal leaders would both get
// 1 and leave first place empty, which is why Finish separates equal scores first.
int Competition_Eating::Get_finish_position(int score_0, int score_1, int score_2) {
    return (score_1 >= score_0 ? 1 : 0) + (score_2 >= score_0 ? 1 : 0);
}

void Competition_Eating::Finish() {
    isFinish = true;
    int& a = oponents_scores[0];
    int& b = oponents_scores[1];
    // Ties go to the player. Opponents score in tens and the player in fives, so taking 1 or 2
    // away cannot make a new tie: three scores of 200 become 200 for the player, 199 and 198.
    if (a == scores_player || a == b) {
        a -= 1;
        score_label(0);
    }
    if (b == scores_player || b == a) {
        b -= 2;
        score_label(1);
    }
    for (size_t i = 0; i < 2; ++i) {
        if (Animator* hands = at(oponents_anim_ik, i)) hands->Play("hands_eat_finish");
        if (Animator* body = at(oponents_anim_human, i)) body->SetBool("isFinish_eat_competition", true);
    }
    if (Animator* hands = anim_player_ik.get()) hands->Play("hands_eat_finish");
    if (IK_Manager* ik = scr_IK_Manager.get())
        if (Animator* body = ik->anim.get()) body->SetBool("isFinish_eat_competition", true);
    log_info("Contest: time is up, {} against {} and {}", scores_player, a, b);
    // The handle is kept so that Button_exit can cut the podium scene short.
    t_pre_finish_ = start_routine(pre_finish());
}

// The place counts from 0 and indexes the podium steps and their labels, so place 0 with 250
// points reads "1." above "250". With no body only the move and the label are done.
void Competition_Eating::stand_on_podium(Animator* body, Transform* who, int place, int score) {
    if (body) {
        body->SetFloat("Forward", 0);
        body->SetFloat("Turn", 0);
        body->SetFloat("JumpLeg", 0);
        body->Play("Grounded");
        if (place == 0) {
            body->Play("Joy");
            body->SetFloat("Joy_state", static_cast<float>(random_int(0, 3)));
        } else {
            body->Play("Stomachache");
        }
    }
    put(who, at(point_stand, static_cast<size_t>(place)));
    if (Text* t = at(Text_finish_position, static_cast<size_t>(place)))
        t->text = std::to_string(place + 1) + ".\n" + std::to_string(score);
    log_info("t_pos = {}", place);
}

Routine Competition_Eating::pre_finish() {
    co_await wait_seconds(3);
    set_shown(finish_canvas, true);
    if (GameObject* podium = finish_obj.get()) podium->transform()->set_local_position({0, 0, 0});
    set_shown(panel_gameplay, false);
    set_shown(panel_finish, true);
    camera_manager.Start_Lerp_Camera(0);
    set_shown(finish_obj, true);

    const int s0 = oponents_scores[0];
    const int s1 = oponents_scores[1];
    IK_Manager* ik = scr_IK_Manager.get();
    if (ik) {
        ik->IK_Goal_Stealing_LH = {};
        ik->IK_Goal_Stealing_RH = {};
        ik->isEnable_hand = false;
    }
    if (Animator* hands = anim_player_ik.get()) {
        // The hands were put under the player's hand holder in Start_competition; they come back
        // to this object before being hidden.
        hands->transform()->set_parent(transform(), false);
        hands->game_object()->set_active(false);
    }
    const UI_element* hub = hub_of(camera_manager);
    GameObject* player = hub ? hub->player.get() : nullptr;
    Animator* body = ik ? ik->anim.get() : nullptr;
    stand_on_podium(body, player ? player->transform() : nullptr, Get_finish_position(scores_player, s0, s1),
                    scores_player);
    const int places[2] = {Get_finish_position(s0, scores_player, s1), Get_finish_position(s1, scores_player, s0)};
    for (size_t i = 0; i < 2; ++i) {
        Animator* human = at(oponents_anim_human, i);
        if (human)
            if (auto* ai = human->game_object()->get_component<IK_Manager_AI>()) ai->base_IK.isTest_hand = false;
        if (Animator* hands = at(oponents_anim_ik, i)) hands->game_object()->set_active(false);
        stand_on_podium(human, human ? human->transform() : nullptr, places[i], oponents_scores[i]);
    }
    if (!camera_manager.cameras.empty() && player)
        if (Transform* look = camera_manager.cameras[0].target.get())
            look->set_position(player->transform()->position() + Vec3{0, 1, 0});
    // The opponents are put on their steps a second time after a moment, so that a shift caused by
    // the animations just started does not last.
    co_await wait_seconds(0.05f);
    for (size_t i = 0; i < 2; ++i)
        if (Animator* human = at(oponents_anim_human, i))
            put(human->transform(), at(point_stand, static_cast<size_t>(places[i])));
    if (AudioSource* clap = aSource_clapping.get()) clap->Play();
    co_await wait_seconds(6);
    // Emptied before the exit, because Button_exit stops the routine behind this handle and that
    // would be the one running now.
    t_pre_finish_ = {};
    Button_exit();
}

// Undoes what Start_competition locked, both for the normal exit and for a table that is disabled
// during a match. The player is not moved.
void Competition_Eating::release_player() {
    UI_element* hub = hub_of(camera_manager);
    GameObject* player = hub ? hub->player.get() : nullptr;
    if (PlayerCamera* pc = camera_manager.scr_PlayerCamera.get()) pc->set_enabled(true);
    if (IK_Manager* ik = scr_IK_Manager.get()) {
        ik->isEnable_hand = false;
        if (Animator* body = ik->anim.get()) body->Play("Empty_right_hand");
    }
    if (player) {
        if (auto* rb = player->get_component<Rigidbody>()) rb->set_is_kinematic(false);
        if (auto* walk = player->get_component<ThirdPersonUserControl>()) walk->isCanInput = true;
    }
    if (GameUI* ui = camera_manager.scr_GameUI.get()) ui->isHide_Controls = false;
}

void Competition_Eating::Button_exit() {
    // pre_finish calls this at its end even if the exit was asked for earlier; exited_ lets only
    // the first call through.
    if (!in_match_ || exited_) return;
    exited_ = true;
    set_shown(finish_canvas, false);
    UI_element* hub = hub_of(camera_manager);
    if (GameObject* cam = game_object()->app().main_camera_object())
        if (auto* body = cam->get_component<Characteristic>()) body->Add_Characteristic(1, 0.03f);
    if (AudioSource* clap = aSource_clapping.get()) clap->Stop();
    stop_routine(t_pre_finish_);
    camera_manager.Stop_Lerp_Camera(0);
    if (hub)
        if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Location_very_long_disable");
    release_player();
    set_shown(finish_obj, false);
    Transform_UI(false);
    for (size_t i = 0; i < 2; ++i)
        if (Animator* body = at(oponents_anim_human, i)) body->game_object()->set_active(false);
    // Equalling the record is not enough. A new one is paid kRecordPay and also makes the next
    // match harder, since the opponents' bites are drawn from a tenth of it.
    if (scores_player > record) {
        if (hub) {
            hub->driving_licence_sources.sprite_buy_building = sprite_record;
            hub->driving_licence_sources.name_buy_building = "You set a new record: " + std::to_string(scores_player);
            hub->Congratulation(6, 0, 0);
            hub->Congratulation(3, kRecordPay, 0);
        }
        Prefs::set_int("player_money", Prefs::get_int("player_money") + kRecordPay);
        Prefs::set_int("eat_comp_record", scores_player);
        log_info("Contest: a new record of {}", scores_player);
    }
    Prefs::set_string("id_complete_aim", "0204");
    // Normally the clock jumps past opening time once the match is over. A first match that ends
    // outside opening hours leaves it alone: 14 stays 14, while 19 becomes 21. isFirst_play is
    // read here, so it may be cleared only afterwards.
    if (!(isFirst_play && !open_now())) {
        UI_element::time_world_h = 21;
        UI_element::time_world_m = static_cast<float>(random_int(1, 44));
    }
    // A table played once opens by the clock from now on, like any later visit.
    isFirst_play = false;
    in_match_ = false;
}

void Competition_Eating::OnDisable() {
    // A handle that still has a state means a notice is up; it is closed at once instead of after
    // its 6 seconds.
    if (temp_Coroutine.state()) {
        stop_routine(temp_Coroutine);
        close_notice();
        temp_Coroutine = {};
    }
    if (in_match_ && !exited_) {
        // A contest taken away in the middle of a match gives the player back, unrewarded.
        log_warning("Competition_Eating on '{}': the contest went away during a match; the player is released",
                    object_name());
        isFinish = true;
        release_player();
        Transform_UI(false);
        in_match_ = false;
    }
}

}  // namespace qn
