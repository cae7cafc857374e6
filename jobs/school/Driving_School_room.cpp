/*
 * Runs the licence desk of a driving school interior, from the price list to the moment an exam
 * begins. Start fills the rows and sets out the people; after that Take_Message opens the panel,
 * Change_licence picks a row, and Button_event pays, starts or closes. The picked row is kept in
 * temp_id_licence, the first row until another is picked, and the progress of each licence in
 * Prefs. start_exam stores the pick under CurDrivingExam, shows the door to the exam and ends in
 * close_panel, which gives the controls and the camera back.
 */
#include "jobs/school/Driving_School_room.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "city/people/Simple_Movement_AI.hpp"
#include "city/services/HudPanel.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

namespace qn {

// The strings are the keys the binder knows the members by. scr_UI_element is left out because
// Start looks it up on the main camera.
void Driving_School_room::bind(Binder<Driving_School_room>& b) {
    b.field("licences", &Driving_School_room::licences);
    b.field("ui_panel_driving_school_room", &Driving_School_room::ui_panel_driving_school_room);
    b.field("anim_button_buy", &Driving_School_room::anim_button_buy);
    b.field("text_buy_button", &Driving_School_room::text_buy_button);
    b.field("icon_buy_button", &Driving_School_room::icon_buy_button);
    b.field("sprites_icon_buy_button", &Driving_School_room::sprites_icon_buy_button);
    b.field("text_cost_licence", &Driving_School_room::text_cost_licence);
    b.field("button_no", &Driving_School_room::button_no);
    b.field("button_yes", &Driving_School_room::button_yes);
    b.field("text_question", &Driving_School_room::text_question);
    b.field("localization_manager", &Driving_School_room::localization_manager);
    b.field("camera_place", &Driving_School_room::camera_place);
    b.field("scr_Warp_Room", &Driving_School_room::scr_Warp_Room);
    b.field("pointers", &Driving_School_room::pointers);
    b.field("anim_male", &Driving_School_room::anim_male);
    b.field("pos_male", &Driving_School_room::pos_male);
    b.field("head_trigger", &Driving_School_room::head_trigger);
    b.field("anim_workers", &Driving_School_room::anim_workers);
    b.field("anim_visitors", &Driving_School_room::anim_visitors);
    b.field("visitor_random_points", &Driving_School_room::visitor_random_points);
    b.field("temp_id_licence", &Driving_School_room::temp_id_licence);
    b.field("isExam", &Driving_School_room::isExam);
    b.field("player", &Driving_School_room::player);
    b.op("Take_Message", &Driving_School_room::Take_Message);
    b.op("Change_licence", &Driving_School_room::Change_licence);
    b.op("Button_event", &Driving_School_room::Button_event);
    b.op("Transform_UI", &Driving_School_room::Transform_UI);
}

// An index past the end gives an empty string, so a short translation list leaves a label blank
// instead of reading out of bounds.
std::string Driving_School_room::text_of(size_t index) const {
    const auto& t = localization_manager.translates;
    return index < t.size() ? t[index].name : std::string();
}

void Driving_School_room::Start() {
    // Comes before fill_rows, which reads the translations through text_of.
    localization_manager.Initialization();
    // -1 is no index into licences, so a choice stored by an earlier exam does not count as the
    // current one.
    Prefs::set_int("CurDrivingExam", -1);
    // Without a door the bound player stays as it is; with one, the door's player replaces it.
    if (const Warp_Room* door = scr_Warp_Room.get()) player = door->player;
    if (GameObject* cam = main_camera_object()) scr_UI_element = cam->get_component<UI_element>();
    fill_rows();
    // The exam door gets the entrance's Point2 here, so the link is in place before start_exam
    // shows that door.
    if (pointers.size() > 1 && pointers[1] && scr_Warp_Room) {
        if (auto* exam_door = pointers[1]->get_component<Warp_Room>())
            exam_door->intermediate_Warp_Room = scr_Warp_Room->Point2;
    }
    place_decor();
}

// Fills each row from its record and its stored state. With DrLicence0 at 3 and DrLicence1 at 1,
// the first row disappears and the second shows text 4 where its price would be. In state 0 or 2 a
// cost of 300 reads "300$".
void Driving_School_room::fill_rows() {
    for (size_t i = 0; i < licences.size(); ++i) {
        Driving_school_licence& l = licences[i];
        const int state = Prefs::get_int(licence_key(static_cast<int>(i)));
        Text* code = l.text_id_licence.get();
        // Hiding the parent of the code text takes the whole row away. The list itself keeps the
        // entry, so the other rows keep their indexes and Prefs keys.
        if (state == kHeld) {
            if (code && code->transform()->parent()) code->transform()->parent()->game_object()->set_active(false);
            continue;
        }
        if (code) code->text = l.id_licence;
        if (Text* cost = l.text_cost.get()) {
            if (state == kPaid) cost->text = text_of(4);
            else cost->text = std::to_string(l.cost) + "$";
        }
        // Kept for Change_licence, which labels the buy button from this flag and does not read
        // Prefs.
        if (state == kPaid) l.isAdmittance = true;
        if (Image* img = l.icon_licence.get()) img->sprite = l.sprite_licence;
        if (l.need_lvl > 0) {
            if (Text* t = l.text_need_lvl.get()) t->text = "LVL" + std::to_string(l.need_lvl);
            const int need = l.id_element_licence_need;
            // 0 is a real entry, the first licence. A value such as -1, or one past the end,
            // leaves only the level text written.
            if (need >= 0 && static_cast<size_t>(need) < licences.size()) {
                const Driving_school_licence& other = licences[static_cast<size_t>(need)];
                if (Text* t = l.text_need_id_licence.get()) t->text = other.id_licence;
                if (Image* img = l.icon_need_licence.get()) img->sprite = other.sprite_licence;
            }
        }
    }
}

// Sends the idle's name to the figure's object as a message instead of calling Play. An empty
// reference is skipped, so place_decor may pass a visitor the list does not hold.
void Driving_School_room::tell(const Ref<Animator>& who, const char* idle) {
    if (const Animator* a = who.get()) a->game_object()->send_message("Take_message", Arg(std::string(idle)));
}

// Draws the room's people anew at each Start. Visitors 1, 2 and 5 each depend on a toss of their
// own, while 3 and 4 appear together and only when 6 does not.
void Driving_School_room::place_decor() {
    auto visitor = [&](size_t i) -> Ref<Animator> {
        return i < anim_visitors.size() ? anim_visitors[i] : Ref<Animator>();
    };
    auto set_visitor = [&](size_t i, bool on) { set_shown(visitor(i), on); };
    if (!anim_workers.empty())
        tell(anim_workers[0],
             random_index(2) == 0 ? "OfficeSittingHandRestFingerTap2" : "OfficeSittingReadingLeanBackIdle");
    set_visitor(1, random_index(2) == 0);
    set_visitor(2, random_index(2) == 0);
    // Must follow the tosses above, since only active figures get a seated idle. Visitor 0 is not
    // tossed and keeps the state it already had.
    for (size_t i = 0; i < 3; ++i) {
        const Animator* v = visitor(i).get();
        if (v && v->game_object()->active_self())
            tell(visitor(i), random_index(2) == 0 ? "BenchSittingIdle" : "OfficeSittingReadingLeanBackIdle");
    }
    if (random_index(2) == 0) {
        set_visitor(3, true);
        set_visitor(4, true);
        if (Animator* v3 = visitor(3).get(); v3 && !visitor_random_points.empty()) {
            const int n = static_cast<int>(visitor_random_points.size());
            // Place and direction are two separate draws, so the figure may stand at one point
            // turned as at another. The parent is moved, which keeps the figure's own offset under
            // it.
            const Transform* at = visitor_random_points[static_cast<size_t>(random_index(n))].get();
            const Transform* turn = visitor_random_points[static_cast<size_t>(random_index(n))].get();
            if (Transform* parent = v3->transform()->parent()) {
                if (at) parent->set_position(at->position());
                if (turn) parent->set_rotation(turn->rotation());
            }
        }
        if (Animator* v3 = visitor(3).get()) v3->Play("Talk_cycle_0");
        tell(visitor(4), "CoffeeIdle");
        set_visitor(6, false);
    } else {
        set_visitor(3, false);
        set_visitor(4, false);
        set_visitor(6, true);
        tell(visitor(6), "PhoneIdle");
    }
    set_visitor(5, random_index(2) == 0);
}

// Switches the desk trigger back on once the player has stepped away. At 1.9 units it stays off,
// at exactly 2 it comes on, so it does not return under a player still standing at the desk.
// During an exam the desk is left alone.
void Driving_School_room::Update() {
    if (isExam || pointers.empty()) return;
    GameObject* desk = pointers[0].get();
    const GameObject* p = player.get();
    if (desk && p && !desk->active_self() &&
        magnitude(p->transform()->position() - desk->transform()->position()) >= kRearmDistance)
        desk->set_active(true);
}

// Without a hub or its anim_image_warp nothing plays and the caller goes on, so an exam does not
// depend on the effect.
void Driving_School_room::fade(const char* state) {
    if (UI_element* hub = scr_UI_element.get())
        if (Animator* a = hub->anim_image_warp.get()) a->Play(state);
}

// The spelling "lecences" is part of the contract with the senders and can change only together
// with them. Other texts are ignored.
void Driving_School_room::Take_Message(std::string text) {
    if (text == "lecences") open_panel();
    else if (text == "exam") fade("Locate_Disable");
}

// Moves the panel between two parents: the HUD layer while the list is open, this object while it
// is closed.
void Driving_School_room::Transform_UI(bool on) {
    GameObject* panel = ui_panel_driving_school_room.get();
    if (!panel) {
        log_error("Driving_School_room: no licence panel");
        return;
    }
    if (!on) {
        panel->transform()->set_parent(transform(), false);
        return;
    }
    if (!put_on_hud_layer(scr_UI_element.get(), panel, "Driving_School_room")) return;
    // Clears the offsets left from the old parent. A RectTransform also needs its anchored
    // position and size delta set to zero.
    panel->transform()->set_local_position({0, 0, 0});
    if (auto* rect = dynamic_cast<RectTransform*>(panel->transform())) {
        rect->set_anchored_position({0, 0});
        rect->set_size_delta({0, 0});
    }
}

// Shows the list and takes over the view. The hidden controls, the disabled PlayerCamera and the
// render mask are each put back in close_panel, so a state added here needs its counterpart there.
void Driving_School_room::open_panel() {
    Transform_UI(true);
    set_shown(ui_panel_driving_school_room, true);
    GameObject* cam = main_camera_object();
    if (GameUI* ui = cam ? cam->get_component<GameUI>() : nullptr) ui->isHide_Controls = true;
    // Switched off before the camera is placed, so that it does not move the camera away from
    // camera_place while the list is open.
    if (auto* pc = cam ? cam->get_component<PlayerCamera>() : nullptr) pc->set_enabled(false);
    if (const Transform* at = camera_place.get(); at && cam)
        cam->transform()->set_position_and_rotation(at->position(), at->rotation());
    if (GameObject* p = player.get())
        if (auto* walk = p->get_component<ThirdPersonUserControl>()) walk->Restore_fatigue_value(0);
    if (UI_element* hub = scr_UI_element.get()) hub->Camera_render_mask(1);
}

// Makes i the picked row and brings the one shared buy button to it. A bad index is logged and the
// earlier pick stays.
void Driving_School_room::Change_licence(int i) {
    if (i < 0 || static_cast<size_t>(i) >= licences.size()) {
        log_error("Driving_School_room: no licence {} in the list of {}", i, licences.size());
        return;
    }
    temp_id_licence = i;
    const Driving_school_licence& l = licences[static_cast<size_t>(i)];
    if (Animator* button = anim_button_buy.get(); button && l.text_cost) {
        Transform* bt = button->transform();
        bt->set_parent(l.text_cost->transform()->parent());
        const Vec3 at = l.text_cost->transform()->position();
        // Only y and z follow the row. A button at x 400 and a price at (250, 120, 0) put the
        // button at (400, 120, 0).
        bt->set_position({bt->position().x, at.y, at.z});
        // A visible button replays its animation for the new row; one hidden by close_panel is
        // only switched on.
        if (button->game_object()->active_self()) button->Play("buy_button_anim");
        else button->game_object()->set_active(true);
    }
    // A paid licence gets icon 1 and text 4, the same text its price shows; an unpaid one gets
    // icon 0 and text 5.
    const size_t slot = l.isAdmittance ? 1 : 0;
    if (Text* t = text_buy_button.get()) t->text = text_of(l.isAdmittance ? 4 : 5);
    if (Image* img = icon_buy_button.get(); img && slot < sprites_icon_buy_button.size())
        img->sprite = sprites_icon_buy_button[slot];
}

void Driving_School_room::Button_event(int id) {
    if (id == 1) {
        if (temp_id_licence < 0 || static_cast<size_t>(temp_id_licence) >= licences.size()) return;
        Driving_school_licence& l = licences[static_cast<size_t>(temp_id_licence)];
        const std::string key = licence_key(temp_id_licence);
        // The stored state decides here, so a fee already paid is not taken again and the button
        // leads straight to the exam.
        if (Prefs::get_int(key) != kPaid) {
            const int money = Prefs::get_int("player_money");
            // Exact money is enough: 300 against a cost of 300 leaves 0. With 299 the hub is told,
            // and neither the money nor the state changes.
            if (money < l.cost) {
                if (UI_element* hub = scr_UI_element.get()) hub->Not_enough_player_money();
                return;
            }
            Prefs::set_int("player_money", money - l.cost);
            Prefs::set_int(key, kPaid);
            // Changes together with the stored state, because Button_event reads that one and
            // Change_licence this one.
            l.isAdmittance = true;
            set_shown(text_cost_licence, false);
            set_shown(button_no, false);
            set_shown(button_yes, false);
            log_info("Driving school: the fee of licence {} is paid ({})", temp_id_licence, l.cost);
        }
        start_exam();
    } else if (id == 2) {
        start_exam();
    } else if (id == 3) {
        close_panel();
    }
}

void Driving_School_room::start_exam() {
    // Keeps Update from switching the desk trigger back on; no method of this class lowers it
    // again.
    isExam = true;
    fade("Locate_Disable");
    if (pointers.size() > 1) set_shown(pointers[1], true);
    if (pointers.size() > 2) set_shown(pointers[2], true);
    if (Warp_Room* door = scr_Warp_Room.get()) door->game_object()->set_active(false);
    // The figure is put at pos_male before isMove is raised, so its walk begins from there.
    if (Animator* male = anim_male.get()) {
        if (const Transform* at = pos_male.get())
            male->transform()->set_position_and_rotation(at->position(), at->rotation());
        if (auto* walker = male->get_component<Simple_Movement_AI>()) walker->isMove = true;
    }
    set_shown(head_trigger, false);
    if (Animator* male = anim_male.get()) male->game_object()->send_message("Take_message_trigger", Arg(game_object()));
    if (GameObject* p = player.get(); p && pos_male) p->transform()->set_rotation(pos_male->rotation());
    if (Text* q = text_question.get(); q && q->transform()->parent())
        q->transform()->parent()->game_object()->set_active(false);
    if (GameObject* cam = main_camera_object()) cam->send_message("Look_camera_forward", {}, SendMode::Optional);
    // Takes the place of the -1 written by Start.
    Prefs::set_int("CurDrivingExam", temp_id_licence);
    log_info("Driving school: the exam of licence {} starts", temp_id_licence);
    close_panel();
}

// Serves both ways out, button 3 and start_exam. The buy button is hidden as well, so after the
// next opening it appears only when a row is picked.
void Driving_School_room::close_panel() {
    set_shown(ui_panel_driving_school_room, false);
    GameObject* cam = main_camera_object();
    if (GameUI* ui = cam ? cam->get_component<GameUI>() : nullptr) ui->isHide_Controls = false;
    if (auto* pc = cam ? cam->get_component<PlayerCamera>() : nullptr) pc->set_enabled(true);
    set_shown(anim_button_buy, false);
    Transform_UI(false);
    if (UI_element* hub = scr_UI_element.get()) hub->Camera_render_mask(0);
}

}  // namespace qn
