/*
 * Runs the construction site from one shift to the next. Start restores the shift number and
 * creates that shift's script object; Take_Messages checks the entry conditions and either shows a
 * refusal or goes on to start_shift, which switches work mode on and tells the script to begin.
 * The shift ends through Finish, with pay and progress, or through cancel_shift, without them.
 * Both let go of mission_obj, so the next start_shift creates a new script from the current
 * cur_mission. running_, the HUD's isMission and work mode are switched together and must stay in
 * agreement.
 */
#include "jobs/construction/Build_info.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "jobs/construction/Build_Home.hpp"
#include "jobs/construction/Concrete_Mixer.hpp"
#include "jobs/construction/Generator.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/carrying/Plant_place.hpp"
#include "player/clothing/Player_body.hpp"

#include <cmath>

namespace qn {

void Build_info::bind(Binder<Build_info>& b) {
    b.field("cur_mission", &Build_info::cur_mission);
    b.field("Mission_names", &Build_info::Mission_names);
    b.field("player", &Build_info::player);
    b.field("scr_Build_Home", &Build_info::scr_Build_Home);
    b.field("concrete_Mixers", &Build_info::concrete_Mixers);
    b.field("generators", &Build_info::generators);
    b.field("stocks", &Build_info::stocks);
    b.field("mission_pointer", &Build_info::mission_pointer);
    b.field("speed_time_normal", &Build_info::speed_time_normal);
    b.field("mission_obj", &Build_info::mission_obj);
    b.field("scr_UI_element", &Build_info::scr_UI_element);
    b.field("message_manager", &Build_info::message_manager);
    b.field("scr_Warp_Room", &Build_info::scr_Warp_Room);
    b.field("isTest", &Build_info::isTest);
    b.field("miss_numb", &Build_info::miss_numb);
    b.op("Take_Messages", &Build_info::Take_Messages);
    b.op("Finish", &Build_info::Finish);
    b.op("Enable_Components", &Build_info::Enable_Components);
    b.op("hide_refusal", &Build_info::hide_refusal);
}

namespace {

const std::string kFolder = "Prefabs/Building/Missions/";

void set_active(GameObject* o, bool on) {
    if (o) o->set_active(on);
}

// Climbs `levels` parents from the component's own object, 0 giving that object itself. A null
// component or a chain that ends too early gives null, which set_active accepts. The panels are
// found this way from their texts, so the level counts used below depend on how deep each text
// sits in its panel.
GameObject* up(Component* c, int levels) {
    if (!c) return nullptr;
    Transform* t = c->transform();
    for (int i = 0; i < levels && t; ++i) t = t->parent();
    return t ? t->game_object() : nullptr;
}

}  // namespace

// A base pay of 100 gives 120 at level 0, 200 at level 2 and 220 at level 3. From level 4 the
// bonus is 120 plus 6 for each level, so level 4 gives 244.
int Build_info::pay_for(int money, int level) {
    switch (level) {
        case 0: return money + 20;
        case 1: return money + 50;
        case 2: return money + 100;
        case 3: return money + 120;
        default: return money + 6 * level + 120;
    }
}

GameObject* Build_info::door() const { return scr_Warp_Room ? scr_Warp_Room->game_object() : nullptr; }

void Build_info::Start() {
    // The test values are written before anything is read, so the rest of Start takes them like a
    // normal save.
    if (isTest) {
        Prefs::set_int("Build_mission", miss_numb);
        UI_element::Set_World_Time(7, 0);
    }
    if (Warp_Room* d = scr_Warp_Room.get()) player = d->player;
    cur_mission = Prefs::get_int("Build_mission");
    // With three shifts a saved 5 becomes 2, and a negative number becomes 0. With no shift names
    // `last` is -1, the upper bound is not applied, and create_shift reports the missing template.
    // The corrected number is not written back here.
    const int last = static_cast<int>(Mission_names.size()) - 1;
    if (cur_mission < 0 || (last >= 0 && cur_mission > last)) {
        const int kept = cur_mission < 0 ? 0 : last;
        log_error("Build_info: saved shift {} is not one of the {} shifts; the site goes on with shift {}", cur_mission,
                  Mission_names.size(), kept);
        cur_mission = kept;
    }
    GameObject* cam = game_object()->app().main_camera_object();
    scr_UI_element = cam ? cam->get_component<UI_element>() : nullptr;
    if (cur_mission > 0 && !generators.empty() && generators[0]) {
        // Set up on the first shift: the generator already stands on its marker.
        Generator* g = generators[0].get();
        if (Plant_place* marker = g->plant_place ? g->plant_place->get_component<Plant_place>() : nullptr) {
            marker->Plant(g->game_object());
        } else {
            log_error("Build_info: the generator has no placement marker to stand on");
        }
        // Runs even when the marker was missing, so the generator is set up in either case.
        g->Plant_generator();
    }
    create_shift();
}

void Build_info::create_shift() {
    if (cur_mission < 0 || static_cast<size_t>(cur_mission) >= Mission_names.size()) {
        log_error("Build_info: no shift template for shift {}", cur_mission);
        return;
    }
    Template* t = Resources::load_template(kFolder + Mission_names[static_cast<size_t>(cur_mission)]);
    if (!t) return;
    // Both paths put the shift under the site, so its places are the site's wherever the site stands.
    GameObject* shift = instantiate(t, transform());
    if (!shift) return;
    // Stored before the message goes out, so mission_obj is already valid if the script uses this
    // component while handling SetBuild_Info. The script gets its controller here, ahead of the
    // Start_mission sent by start_shift.
    mission_obj = shift;
    shift->send_message("SetBuild_Info", Arg(static_cast<Component*>(this)));
}

void Build_info::Update() {
    Transform* marker = mission_pointer.get();
    UI_element* hub = scr_UI_element.get();
    // Nothing to do while a shift runs or the pointer is already showing. Otherwise it comes back
    // once the player is more than 3 units away, so it does not reappear right where the player
    // stands.
    if (!marker || !hub || hub->isMission || marker->game_object()->active_self()) return;
    GameObject* p = player.get();
    if (!p) return;
    if (distance(p->transform()->position(), marker->position()) > kRearmDistance)
        marker->game_object()->set_active(true);
}

void Build_info::OnDisable() {
    // The stopped routine can no longer close the refusal after its wait, so the message is closed
    // here at once.
    if (temp_Coroutine) {
        stop_routine(temp_Coroutine);
        temp_Coroutine.reset();
        play_message_disable();
    }
}

// The checks run in a fixed order and the first refusal ends the call: building finished, hour,
// career demands, then the player's needs. A building without elements has last_state -1 and so
// does not count as finished.
void Build_info::Take_Messages(const std::string& text) {
    if (text != "Start_mission") return;
    if (Build_Home* home = scr_Build_Home.get(); home && home->last_state() >= 4) {
        // Also once the top's formwork is gone: the building is finished either way.
        refuse(1);
        return;
    }
    const float hour = UI_element::time_world_h;
    // Both ends are included: 7 and 10 pass, 6 and 11 are refused.
    if (hour < kFirstHour || hour > kLastHour) {
        refuse(0);
        return;
    }
    GameObject* cam = game_object()->app().main_camera_object();
    GameUI* ui = cam ? cam->get_component<GameUI>() : nullptr;
    // The entry demands are asked only at level 0. A true answer from Check_work_demands leads to
    // the refusal.
    if (Prefs::get_int("Builderlvl") == 0 && ui && ui->Check_work_demands(kCareer)) {
        refuse(2);
        return;
    }
    Objectives_manager* aims = ui ? ui->scr_Objectives_manager.get() : nullptr;
    // The HUD component serves as a second way to the aims when the camera has no GameUI or its
    // reference is empty.
    if (!aims && scr_UI_element) aims = scr_UI_element->scr_Objectives_manager.get();
    if (!aims) {
        log_error("Build_info: no aims component on the main camera's HUD; the needs are not checked");
        start_shift();
        return;
    }
    // Both always asked, so that each low need shows its own advice.
    const bool rested = aims->Remove_energy(0);
    const bool fed = aims->Remove_hungry(0);
    if (rested && fed) start_shift();
}

void Build_info::refuse(int text) {
    // Set to one below the wanted text: -1 for text 0, 1 for text 2.
    message_manager.cur_id_text = text - 1;
    message_manager.SendMessage_text(false, this, 0, false);
    // A refusal still on screen has its timer replaced, so the 8 seconds count from the latest one
    // and an old timer cannot close the new message early.
    if (temp_Coroutine) stop_routine(temp_Coroutine);
    temp_Coroutine = start_routine(hide_refusal());
}

Routine Build_info::hide_refusal() {
    co_await wait_seconds(kRefusalSeconds);
    play_message_disable();
    // Clearing the handle tells OnDisable that no refusal is left to close.
    temp_Coroutine.reset();
}

void Build_info::play_message_disable() {
    UI_element* hub = scr_UI_element.get();
    Text* t = hub ? hub->text_message.get() : nullptr;
    Transform* panel = t ? t->transform()->parent() : nullptr;
    if (Animator* a = panel ? panel->game_object()->get_component<Animator>() : nullptr) a->Play("Message_Disable");
}

void Build_info::start_shift() {
    // mission_obj is empty after a finished or cancelled shift, or when creation failed in Start,
    // so creation is tried again here.
    if (!mission_obj) create_shift();
    GameObject* shift = mission_obj.get();
    if (!shift) {
        log_error("Build_info: shift {} has no script to run; no shift starts", cur_mission);
        return;
    }
    // Has to come before Start_mission, so that the script finds the last shift's concrete already
    // turned into formwork to dismantle.
    if (Build_Home* home = scr_Build_Home.get()) home->Complete_element();
    GameObject* p = player.get();
    if (IK_Manager* ik = p ? p->get_component<IK_Manager>() : nullptr) ik->mission = true;
    running_ = true;
    if (UI_element* hub = scr_UI_element.get()) hub->isMission = true;
    shift->send_message("Take_Message", Arg(std::string("Start_mission")));
    work_mode(true);
}

// Calls must alternate between on and off. Switching on stores the current clock speed for the way
// back; a second call with true would store the work speed 0.5 as the normal one. The door is
// hidden during work.
void Build_info::work_mode(bool on) {
    set_active(door(), !on);
    if (UI_element* hub = scr_UI_element.get()) {
        if (on) {
            speed_time_normal = hub->speed_time;
            hub->speed_time = kShiftSpeedTime;
        } else {
            hub->speed_time = speed_time_normal;
        }
    }
    if (GameObject* p = player.get()) p->send_message("Active_Mission", Arg(on));
}

void Build_info::Finish(int money) {
    // The level is read before the work message goes out, so a level change caused by that message
    // does not affect this pay.
    const int pay = pay_for(money, Prefs::get_int("Builderlvl"));
    GameObject* cam = game_object()->app().main_camera_object();
    if (cam) cam->send_message("Take_message_phone_work", Arg(std::string("02025")));
    UI_element* hub = scr_UI_element.get();
    if (hub) hub->Congratulation(3, pay, 0);
    Prefs::set_string("id_complete_aim", "0103");
    Prefs::set_int("player_money", Prefs::get_int("player_money") + pay);
    // The number goes from 0 to 1 and from 1 to 2, then stays at 2, so that shift is the one
    // repeated from then on.
    if (cur_mission <= 1) {
        ++cur_mission;
        Prefs::set_int("Build_mission", cur_mission);
    }
    Enable_Components(false);
    mission_obj = nullptr;
    running_ = false;
    if (hub) hub->isMission = false;
    work_mode(false);
    // A shift that ends at 9 moves the clock to 11:59, one that ends at 11 or later leaves it
    // alone. Either way the hour is then past the last starting hour.
    if (UI_element::time_world_h <= kLastHour) {
        UI_element::time_world_h = 11;
        UI_element::time_world_m = 59;
    }
}

void Build_info::cancel_shift() {
    // Makes a second call, or one after Finish, do nothing. Unlike Finish, this destroys the
    // script object and does not touch pay, saved progress or the clock.
    if (!running_) return;
    log_warning("Build_info: shift {} cannot go on; it ends unpaid", cur_mission);
    if (GameObject* shift = mission_obj.get()) destroy(shift);
    mission_obj = nullptr;
    running_ = false;
    Enable_Components(false);
    if (UI_element* hub = scr_UI_element.get()) hub->isMission = false;
    work_mode(false);
    if (GameObject* p = player.get())
        if (Player_body* body = p->get_component<Player_body>()) body->Load_Clothes();
}

// Switches the site's panels and whether its piles can be picked from, while the machines and most
// piles stay visible. Water is the exception: its whole object is switched.
void Build_info::Enable_Components(bool isEnable) {
    for (Ref<Concrete_Mixer>& m : concrete_Mixers)
        if (m) set_active(up(m->text_need_energy.get(), 2), isEnable);
    for (Ref<Generator>& g : generators)
        if (g) set_active(up(g->fuel_Empty.get(), 1), isEnable);
    for (std::vector<Ref<Obj_stock>>* list :
         {&stocks.cement, &stocks.sand, &stocks.stone, &stocks.wood, &stocks.canisters}) {
        for (Ref<Obj_stock>& s : *list) {
            if (!s) continue;
            set_active(up(s->text_count.get(), 2), isEnable);
            s->isPickable = isEnable;
        }
    }
    for (Ref<Obj_stock>& s : stocks.water)
        if (s) s->game_object()->set_active(isEnable);
}

// Unlike Enable_Components, this switches off the machines and piles themselves, water included.
void Build_info::clear_site() {
    for (Ref<Concrete_Mixer>& m : concrete_Mixers)
        if (m) m->game_object()->set_active(false);
    for (Ref<Generator>& g : generators)
        if (g) g->game_object()->set_active(false);
    for (auto* list : {&stocks.cement, &stocks.sand, &stocks.stone, &stocks.water, &stocks.wood, &stocks.canisters})
        for (Ref<Obj_stock>& s : *list)
            if (s) s->game_object()->set_active(false);
}

}  // namespace qn
