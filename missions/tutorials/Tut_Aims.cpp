/*
 * Runs the tutorial as a chain of numbered steps held in cur_step. Start() finds the HUD parts
 * from the main camera and hangs the hand and circle under the minimap panel. Update() polls for
 * what ends a step (the popup gone, the big map open, a deadline passed) and calls Steps(), which
 * stores the new number and does that step's work. Step 1 hands control to the briefing()
 * coroutine, which moves on to step 2 itself when its waits are over. Step 5 calls Finish(), which
 * restores the HUD, advances the story and destroys the objects.
 */
#include "missions/tutorials/Tut_Aims.hpp"

#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"

namespace qn {

void Tut_Aims::bind(Binder<Tut_Aims>& b) {
    b.field("scr_UI_element", &Tut_Aims::scr_UI_element);
    b.field("scr_Objectives_manager", &Tut_Aims::scr_Objectives_manager);
    b.field("scr_GameUI", &Tut_Aims::scr_GameUI);
    b.field("cur_step", &Tut_Aims::cur_step);
    b.field("tutorial_hand", &Tut_Aims::tutorial_hand);
    b.field("tutorial_circle", &Tut_Aims::tutorial_circle);
    b.field("message_manager", &Tut_Aims::message_manager);
    b.field("timer_message", &Tut_Aims::timer_message);
}

namespace {

// Under `panel`, four places from the end of its children, as the HUD draws its own parts last.
void hang_under(GameObject* what, Transform* panel, Vec3 scale) {
    if (!what || !panel) return;
    what->transform()->set_parent(panel, true);
    // The count is taken after the reparenting, so it includes the new child: six earlier children
    // make 7, and 7 - 4 puts it at index 3. With few children the index stops at 0.
    what->transform()->set_sibling_index(std::max(0, panel->child_count() - 4));
    what->transform()->set_local_scale(scale);
}

}  // namespace

void Tut_Aims::Start() {
    GameObject* cam = game_object()->app().main_camera_object();
    if (cam) {
        scr_GameUI = cam->get_component<GameUI>();
        scr_UI_element = cam->get_component<UI_element>();
    }
    const GameUI* ui = scr_GameUI.get();
    GameObject* mini = ui ? ui->panels.miniMap.get() : nullptr;
    if (mini) scr_Objectives_manager = mini->get_component_in_children<Objectives_manager>(true);
    if (!scr_Objectives_manager.get()) log_error("Tut_Aims: no aims under the minimap panel");
    timer_message = 3;
    Transform* panel = mini ? mini->transform() : nullptr;
    if (GameObject* hand = tutorial_hand.get(); hand && panel) {
        hang_under(hand, panel, {2, 2, 2});
        hand->transform()->set_position(panel->position());
    }
    if (GameObject* circle = tutorial_circle.get(); circle && panel) {
        hang_under(circle, panel, {1, 1, 1});
        // The circle starts on the slot with index 1; briefing() later moves it to the mood glow.
        if (const Objectives_manager* aims = scr_Objectives_manager.get())
            if (const Image* slot = aims->aim_sources[1].image_aims.get())
                circle->transform()->set_position(slot->transform()->position());
    }
}

// A run makes this call eight times with the same arguments, six in briefing() and one each in
// steps 3 and 4, so an added or dropped call shifts the lines against the highlights.
void Tut_Aims::next_line() { message_manager.SendMessage_text(false, this, 0, true); }

void Tut_Aims::map_button(bool on) {
    if (const GameUI* ui = scr_GameUI.get())
        if (Button* b = ui->mapUI.button_show_map.get()) b->set_enabled(on);
}

void Tut_Aims::hide_controls(bool on) {
    if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = on;
}

// Every change made for `on` is undone by `off`: the image, the animation and the doubled scale.
void Tut_Aims::mood_glow(bool on) {
    Objectives_manager* aims = scr_Objectives_manager.get();
    Image* glow = aims ? aims->needs.image_mood_glow.get() : nullptr;
    if (!glow) return;
    glow->set_enabled(on);
    auto* anim = glow->game_object()->get_component<Animator>();
    if (on) {
        // The fill is read once, a hundredth above the mood (0.50 gives 0.51), and does not follow
        // later changes of the mood.
        glow->set_fill_amount(aims->needs.amount_mood + 0.01f);
        if (anim) anim->Play("mood_glow");
        glow->transform()->set_local_scale({2, 2, 2});
    } else {
        if (anim) anim->Play("Null");
        glow->transform()->set_local_scale({1, 1, 1});
    }
}

void Tut_Aims::Update() {
    // Finish() may run before the object is really gone; the flag keeps a further Update() from
    // acting.
    if (finished_) return;
    const UI_element* hub = scr_UI_element.get();
    const GameObject* popup = hub ? hub->congratulation_panel() : nullptr;
    if (cur_step == 0 && !shown(popup)) Steps(1);
    const GameUI* ui = scr_GameUI.get();
    if (cur_step == 2 && ui && shown(ui->panels.bigMap.get())) Steps(3);
    // Read after step 3 may have been set above, and before step 4 is: both deadlines lie seconds
    // ahead of it, so one call cannot run through steps 3, 4 and 5 at once.
    const float now = Time::realtime_since_startup();
    if (cur_step == 3 && timer_message < now) Steps(4);
    if (cur_step == 4 && timer_message < now) Steps(5);
}

void Tut_Aims::Steps(int n) {
    // Stored before the work, so the condition in Update() that led here no longer holds on the
    // next frame and the step starts once.
    cur_step = n;
    switch (n) {
        case 1: start_routine(briefing()); break;
        case 2:
            map_button(true);
            set_shown(tutorial_hand, true);
            break;
        case 3:
            set_shown(tutorial_hand, false);
            next_line();
            timer_message = Time::realtime_since_startup() + 7;
            break;
        case 4:
            timer_message = Time::realtime_since_startup() + 7;
            next_line();
            break;
        case 5:
            message_manager.Hide_Talking();
            Finish();
            break;
        default: break;
    }
}

// The waits add up to 36.5 seconds. Pointers are taken from their Refs again after a wait instead
// of being kept across it, since the objects may go away meanwhile.
Routine Tut_Aims::briefing() {
    map_button(false);
    co_await wait_seconds(0.5f);
    // Stays set through all later steps; Finish() clears it.
    hide_controls(true);
    if (Objectives_manager* aims = scr_Objectives_manager.get()) aims->Take_aim(0, 1, 1);
    co_await wait_seconds(2);
    next_line();
    set_shown(message_manager.button_skip, false);
    co_await wait_seconds(1);
    set_shown(tutorial_circle, true);
    co_await wait_seconds(4);
    set_shown(tutorial_circle, false);
    co_await wait_seconds(1);
    next_line();
    // From here the circle stays visible until Finish() destroys it, while the glow goes off after
    // 12 seconds.
    set_shown(tutorial_circle, true);
    mood_glow(true);
    if (GameObject* circle = tutorial_circle.get()) {
        const Objectives_manager* aims = scr_Objectives_manager.get();
        if (const Image* glow = aims ? aims->needs.image_mood_glow.get() : nullptr)
            circle->transform()->set_position(glow->transform()->position());
        if (auto* anim = circle->get_component<Animator>()) anim->Play("tutorial_circle");
    }
    co_await wait_seconds(6);
    next_line();
    co_await wait_seconds(6);
    next_line();
    mood_glow(false);
    co_await wait_seconds(6);
    next_line();
    co_await wait_seconds(6);
    next_line();
    co_await wait_seconds(4);
    map_button(true);
    Steps(2);
}

void Tut_Aims::Finish() {
    finished_ = true;
    if (Objectives_manager* aims = scr_Objectives_manager.get()) aims->isRemoving_needs = true;
    set_shown(message_manager.button_skip, true);
    hide_controls(false);
    // Raised before Load_Mission is sent, so that its receiver can already read the new number.
    Prefs::set_int("Story_mission", Prefs::get_int("Story_mission") + 1);
    if (UI_element* hub = scr_UI_element.get()) hub->game_object()->send_message("Load_Mission");
    // Start() moved the hand under the minimap panel, so destroying this object would not take it
    // along.
    if (GameObject* hand = tutorial_hand.get()) destroy(hand);
    // The circle hangs under the minimap; it goes with the tutorial instead of staying on the HUD.
    if (GameObject* circle = tutorial_circle.get()) destroy(circle);
    log_info("Tutorial: the aims tutorial is over");
    destroy(game_object());
}

}  // namespace qn
