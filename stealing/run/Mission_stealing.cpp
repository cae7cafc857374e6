/*
 * Runs one night of theft from setup to payout. Take_Loader and Start_mission have to come before
 * Start, which copies the HUD into the static fields, finds the car's stock and prepares the hub.
 * Update then watches the alarm flag, the clock and the stopping car, and hands over to
 * cops_countdown, Remove_steal_obj_from_car or Finish. The night ends through Finish, Take_arrest
 * or OnDisable, and isAdd_money keeps the money from being paid twice. FinishAction puts back what
 * Start changed in the hub, so the two have to be edited together.
 */
#include "stealing/run/Mission_stealing.hpp"

#include "core/hub/CarLayerLink.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Material.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/clothing/Player_body.hpp"
#include "stealing/dealer/Load_Steal_mission.hpp"
#include "stealing/run/Warp_Room_stealing.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// Handed to timer_cop when an alarm is first noticed: the delay before the cops are placed at the
// house.
constexpr float kCopsDelay = 20;
constexpr float kRunSpeedTime = 1.18f;
// An index into the hub's `warps`, so dealer_mark needs at least 7 entries there before it reads
// this one.
constexpr size_t kDealerMark = 6;

// Gives null both for a missing component and for one without a parent, so callers can pass a HUD
// part that was never set.
GameObject* parent_object(const Component* c) {
    const Transform* p = c ? c->transform()->parent() : nullptr;
    return p ? p->game_object() : nullptr;
}

GameObject* player_of(const UI_element* hub) { return hub ? hub->player.get() : nullptr; }

}  // namespace

void Mission_stealing::bind(Binder<Mission_stealing>& b) {
    b.field("money", &Mission_stealing::money);
    b.field("add_money_coef", &Mission_stealing::add_money_coef);
    b.field("warps", &Mission_stealing::warps);
    b.field("cops", &Mission_stealing::cops);
    b.field("pointer_order", &Mission_stealing::pointer_order);
    b.field("pointer_exit", &Mission_stealing::pointer_exit);
    b.field("timer_cop", &Mission_stealing::timer_cop);
    b.field("localization_manager", &Mission_stealing::localization_manager);
    b.field("message_manager", &Mission_stealing::message_manager);
    b.field("material_safe", &Mission_stealing::material_safe);
    b.field("colors_material_safe", &Mission_stealing::colors_material_safe);
    b.field("scr_UI_element", &Mission_stealing::scr_UI_element);
    b.field("scr_Load_Steal_mission", &Mission_stealing::scr_Load_Steal_mission);
    b.field("text_amount", &Mission_stealing::text_amount);
    b.field("car_Rigidbody", &Mission_stealing::car_Rigidbody);
    b.field("car_stock", &Mission_stealing::car_stock);
    b.field("isMission", &Mission_stealing::isMission);
    b.field("isStop_car", &Mission_stealing::isStop_car);
    b.field("isWarning", &Mission_stealing::isWarning);
    b.field("isColor_safe_Up", &Mission_stealing::isColor_safe_Up);
    b.field("isAdd_money", &Mission_stealing::isAdd_money);
    b.field("temp_speed_time", &Mission_stealing::temp_speed_time);
    b.shared("button_action_stealing", &button_action_stealing);
    b.shared("text_message", &text_message);
    b.shared("text_money", &text_money);
    b.shared("noise_line", &noise_line);
    b.shared("anim_add_money", &anim_add_money);
    b.shared("anim_player", &anim_player);
    b.shared("isEnable_cops", &isEnable_cops);
    b.shared("id_cops", &id_cops);
    b.op("Start_mission", &Mission_stealing::Start_mission);
    b.op("Take_Loader", &Mission_stealing::Take_Loader);
    b.op("Take_message", &Mission_stealing::Take_message);
    b.op("Take_arrest", &Mission_stealing::Take_arrest);
    b.op("Remove_steal_obj_from_car", &Mission_stealing::Remove_steal_obj_from_car);
    b.op("Finish", &Mission_stealing::Finish);
    b.op("FinishAction", &Mission_stealing::FinishAction);
    // The shared values are static and outlive the mission object, so they need a reset of their
    // own. Without it a new session would begin with old HUD references and perhaps a pending
    // alarm. A static added to the shared list above belongs here too.
    b.static_reset([] {
        button_action_stealing = {};
        text_message = {};
        text_money = {};
        noise_line = {};
        anim_add_money = {};
        anim_player = {};
        isEnable_cops = false;
        id_cops = 0;
    });
}

// With a base of 100, level 0 gives 130, level 2 gives 145 and level 3 gives 150. From level 4 on
// the level itself is added as well, so level 4 gives 154 and level 5 gives 155.
int Mission_stealing::price_for_level(int base, int level) {
    switch (level) {
        case 0: return base + 30;
        case 1: return base + 35;
        case 2: return base + 45;
        case 3: return base + 50;
        default: return base + level + 50;
    }
}

// The points are 8% of the earnings, clamped and then cut to a whole number: 310 earned gives
// 24.8, so "03024". Below 125 the result stays at 10 and above 625 at 50, which keeps the number
// at two digits and the code at five characters.
std::string Mission_stealing::progress_code(int earned) {
    const int points = static_cast<int>(std::trunc(clamp(0.08f * static_cast<float>(earned), 10.0f, 50.0f)));
    return "030" + std::to_string(points);
}

// Just raises the flag. Start reads it to decide whether to prepare the night, so it has to be set
// before Start runs; set later, Update would run with the base price and an unprepared hub.
void Mission_stealing::Start_mission() { isMission = true; }

// The reference is replaced before the check, so a component of the wrong type leaves it null and
// Start then takes its branch without HUD. The player's animator is published here, ahead of
// Start, because Steal_noise finds the player's body through it.
void Mission_stealing::Take_Loader(Component* loader) {
    scr_Load_Steal_mission = dynamic_cast<Load_Steal_mission*>(loader);
    Load_Steal_mission* l = scr_Load_Steal_mission.get();
    if (!l) {
        log_error("Mission_stealing '{}': the loader is no dealer's place", object_name());
        return;
    }
    if (GameObject* p = l->player.get()) anim_player = p->get_component<Animator>();
}

// Works in two parts: the links to the HUD and the car are made in any case, while the price, the
// hub's state and the cops are touched only when isMission is already set.
void Mission_stealing::Start() {
    GameObject* cam = main_camera_object();
    scr_UI_element = cam ? cam->get_component<UI_element>() : nullptr;
    UI_element* hub = scr_UI_element.get();
    localization_manager.Initialization();

    if (Load_Steal_mission* l = scr_Load_Steal_mission.get()) {
        button_action_stealing = l->_button_action_stealing;
        text_message = l->_text_message;
        noise_line = l->_noise_line;
        text_money = l->text_money;
        anim_add_money = l->anim_add_money;
        text_amount = l->text_amount;
        set_shown(parent_object(text_amount.get()), true);
    } else {
        log_error("Mission_stealing '{}': started without a dealer's place; the stealing HUD stays empty",
                  object_name());
    }

    // The countdown writes into the same label as the messages. The first child of that label,
    // when there is one, supplies the text and the animator for added time.
    timer_cop.text_timer = text_message;
    if (Text* t = text_message.get(); t && t->transform()->child_count() > 0) {
        timer_cop.text_add_time = t->transform()->get_child(0)->game_object()->get_component_in_children<Text>(true);
        if (Text* added = timer_cop.text_add_time.get())
            timer_cop.anim_add_time = added->game_object()->get_component<Animator>();
    }

    // The car is the second entry of the hub's vehicles. Without it the night still runs, but
    // car_stock stays null, so no loot is found to sell and the drop point is not switched on.
    GameObject* car = hub && hub->player_vehicles.size() > 1 ? hub->player_vehicles[1].get() : nullptr;
    if (car) {
        car_stock = car->get_component_in_children<Obj_stock>(true);
        car_Rigidbody = car->get_component<Rigidbody>();
    } else {
        log_error("Mission_stealing '{}': the player has no car; loot cannot be loaded", object_name());
    }
    if (Obj_stock* stock = car_stock.get()) {
        stock->text_count = text_amount;
        stock->Text_count();
    } else if (car) {
        log_error("Mission_stealing '{}': the car '{}' has no stock for loot", object_name(), car->name());
    }

    if (hub && hub->mapGenerator_cars) hub->mapGenerator_cars->HideAll(false);
    // Must be saved before the run's own speed is written below, since FinishAction restores the
    // hub from this value.
    temp_speed_time = hub ? hub->speed_time : 1;
    if (!isMission) return;

    // A countdown left pending by an earlier night must not send cops into this one.
    isEnable_cops = false;
    id_cops = 0;
    // The result overwrites its own input, so this may run only once per mission object: base 20
    // at level 1 becomes 55, and a second pass would make it 90.
    add_money_coef = price_for_level(add_money_coef, Prefs::get_int("Thieflvl"));
    message_manager.SendMessage_text(false, this, 0, false);
    if (hub) {
        hub->isMission = true;
        hub->speed_time = kRunSpeedTime;
        hub->Enable_Warps(false);
    }
    set_shown(parent_object(text_money.get()), true);
    write_money();
    GameObject* p = player_of(hub);
    if (p) p->send_message("Active_Mission", Arg(true));
    // The cops learn whom to follow now and are then switched off. They stay hidden until
    // cops_countdown moves them to a house and switches them on.
    for (Ref<Transform>& cop : cops) {
        if (!cop) continue;
        if (p) cop->game_object()->send_message("Take_target_ticket", Arg(p->transform()));
        cop->game_object()->set_active(false);
    }
}

// Shows for example "Money: 165$" if the first translation is "Money". With no translations loaded
// the label is empty and the line starts with the colon.
void Mission_stealing::write_money() {
    Text* t = text_money.get();
    if (!t) return;
    const std::string label =
        localization_manager.translates.empty() ? std::string() : localization_manager.translates[0].name;
    t->text = label + ": " + std::to_string(money) + "$";
}

void Mission_stealing::Update() {
    if (!isMission) return;
    UI_element* hub = scr_UI_element.get();
    if (isEnable_cops) cops_countdown();

    // The drop point appears once the car holds at least one item, as there is nothing to sell
    // before that.
    if (GameObject* drop = pointer_order.get(); drop && !drop->active_self() && car_stock && car_stock->Count >= 1)
        drop->set_active(true);

    // The exit appears only while the hub has no temp_room and the player is more than 2 units
    // away (4 is the squared distance), so it does not come up right under the player.
    if (GameObject* exit = pointer_exit.get(); exit && !exit->active_self() && hub && !hub->temp_room) {
        GameObject* p = player_of(hub);
        if (p && sqr_distance(p->transform()->position(), exit->transform()->position()) > 4) exit->set_active(true);
    }

    // Morning begins at 6 and the test holds until just before 23, so a night started at 23 or
    // later is not cut short at once. isWarning lets this run a single time; from then on the
    // doors are off, the exit is shown and the next stop at the drop point ends the night.
    const float h = UI_element::time_world_h;
    if (!isWarning && h >= 6 && h < 23) {
        isWarning = true;
        message_manager.cur_id_text = 1;
        message_manager.SendMessage_text(false, this, 0, false);
        for (Ref<Warp_Room_stealing>& door : warps)
            if (door) door->game_object()->set_active(false);
        set_shown(pointer_exit, true);
    }

    // Makes the glow swing between two colours. A lerp slows down near its goal and may not quite
    // reach it, so the direction turns within 0.1 of the end: with alphas 0.2 and 0.8 it turns
    // down above 0.7 and up below 0.3.
    if (Material* glow = material_safe.get()) {
        const Color& low = colors_material_safe[0];
        const Color& high = colors_material_safe[1];
        const Color now = glow->GetColor("_TintColor");
        const Color next = lerp(now, isColor_safe_Up ? high : low, 4 * Time::delta_time());
        glow->SetColor("_TintColor", next);
        if (next.a > high.a - 0.1f) isColor_safe_Up = false;
        if (next.a < low.a + 0.1f) isColor_safe_Up = true;
    }

    if (isStop_car) {
        if (Rigidbody* body = car_Rigidbody.get()) {
            // At a frame time of 0.02 the factor is 0.4, so a speed of 10 falls to 6, then 3.6,
            // and drops under 0.5 on the sixth frame if nothing else pushes the car. The snap to
            // zero is needed because scaling alone would leave a small rest. The loot is sold only
            // once the car stands.
            Vec3 v = glm::mix(body->velocity(), Vec3(0), clamp01(20 * Time::delta_time()));
            if (magnitude(v) < 0.5f) {
                body->set_velocity(Vec3(0));
                Remove_steal_obj_from_car();
                isStop_car = false;
            } else {
                body->set_velocity(v);
            }
        } else {
            Remove_steal_obj_from_car();
            isStop_car = false;
        }
    }
}

// Called each frame while an alarm is pending: it starts the timer the first time, shows the label
// while time is left, and on expiry places the cops and closes the houses to further robbery.
void Mission_stealing::cops_countdown() {
    Text* label = timer_cop.text_timer.get();
    if (!timer_cop.isStartTimer) timer_cop.StartTimer(true, kCopsDelay);
    if (timer_cop.Update_timer()) {
        if (label) set_shown(label->game_object(), true);
        return;
    }
    const int level = Prefs::get_int("Thieflvl");
    Warp_Room_stealing* house = id_cops >= 0 && static_cast<size_t>(id_cops) < warps.size()
                                    ? warps[static_cast<size_t>(id_cops)].get()
                                    : nullptr;
    if (!house) log_error("Mission_stealing '{}': no house door {} for the cops to come to", object_name(), id_cops);
    // One cop per thief level and at least one, limited by the house's points and by the cops
    // available: level 3 with 2 points and 4 cops sends 2. A missing house gives 0, which also
    // keeps the loop from reading through the null `house`.
    size_t count = static_cast<size_t>(std::max(level, 1));
    count = std::min(count, house ? house->cop_points.size() : 0);
    count = std::min(count, cops.size());
    for (size_t i = 0; i < count; ++i) {
        Transform* cop = cops[i].get();
        const Transform* at = house->cop_points[i].get();
        if (!cop || !at) continue;
        cop->set_position(at->position());
        cop->set_rotation(at->rotation());
        cop->game_object()->set_active(true);
    }
    // Clearing the flag stops Update from coming back here in the next frame and placing the cops
    // again.
    isEnable_cops = false;
    if (label) set_shown(label->game_object(), false);
    for (Ref<Warp_Room_stealing>& door : warps) {
        if (!door) continue;
        if (Radar_target* mark = door->game_object()->get_component_in_children<Radar_target>(true))
            mark->Add_Remove_Target(false);
        door->game_object()->set_active(false);
    }
    // The dealer's mark is forced to the border for the escape; close_houses later sets it back
    // according to its map_status.
    if (Radar_target* dealer = dealer_mark()) {
        dealer->Enable();
        dealer->radar_source.set_IsInBorder(true);
    }
    set_shown(pointer_order, false);
    message_manager.SendMessage_text(false, this, 0, false);
    message_manager.SendMessage_text_fail();
}

Radar_target* Mission_stealing::dealer_mark() const {
    const UI_element* hub = scr_UI_element.get();
    return hub && hub->warps.size() > kDealerMark ? hub->warps[kDealerMark].get() : nullptr;
}

// Car_stop only sets a flag, because the sale has to wait until Update has braked the car. Other
// names are ignored.
void Mission_stealing::Take_message(const std::string& id_name) {
    if (id_name == "Exit_mission") Finish();
    if (id_name == "Car_stop") isStop_car = true;
}

// Slots whose object is already gone are skipped and not counted, so the caller pays only for
// items that were really destroyed here. No stock or an empty collection gives 0.
int Mission_stealing::remove_loot() {
    Obj_stock* stock = car_stock.get();
    if (!stock || stock->collection.empty()) return 0;
    std::vector<Ref<Transform>>& recorded = stock->collection[0].obj;
    int removed = 0;
    for (Ref<Transform>& loot : recorded) {
        if (!loot) continue;
        destroy(loot->game_object());
        loot.reset();
        ++removed;
    }
    if (removed == 0 && stock->Count > 0)
        log_warning(
            "Mission_stealing '{}': the car counts {} items but holds none (destroyed on the way); the stock "
            "is emptied",
            object_name(), stock->Count);
    for (size_t i = 0; i < recorded.size(); ++i) stock->Remove_Obj();
    return removed;
}

// Three items at 55 add 165 to `money`. With nothing sold, neither the car nor the money changes.
// The HUD is not refreshed here; a caller that stays in the night has to call write_money.
int Mission_stealing::sell_loot(bool place_car) {
    const int sold = remove_loot();
    if (sold == 0) return 0;
    if (place_car) put_car_on_drop_point();
    money += sold * add_money_coef;
    return sold;
}

void Mission_stealing::put_car_on_drop_point() {
    Rigidbody* body = car_Rigidbody.get();
    const GameObject* drop = pointer_order.get();
    if (!body || !drop) return;
    body->set_position(drop->transform()->position());
    body->set_rotation(drop->transform()->rotation());
}

// The sale is made without moving the car so that the fade can start first and cover the jump to
// the drop point. `sum` is for the popup alone, as sell_loot has already added it to `money`.
void Mission_stealing::Remove_steal_obj_from_car() {
    UI_element* hub = scr_UI_element.get();
    const int sold = sell_loot(false);
    if (sold > 0) {
        const int sum = sold * add_money_coef;
        if (hub)
            if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Location_very_long_disable");
        put_car_on_drop_point();
        write_money();
        if (Animator* pop = anim_add_money.get()) {
            set_shown(pop->game_object(), true);
            if (Text* t = pop->game_object()->get_component_in_children<Text>(true))
                t->text = "+" + std::to_string(sum) + "$";
            pop->Play("Play");
        }
    }
    // After the morning warning a stop ends the night even if nothing was sold.
    if (isWarning) Finish();
}

// The flag is set before anything is paid, so a second call returns at once and the OnDisable that
// follows the destroy pays nothing. Loot still in the car is sold here too, wherever the car is. A
// night without earnings skips the reward and the progress but is still closed.
void Mission_stealing::Finish() {
    if (isAdd_money) return;
    isAdd_money = true;
    message_manager.Hide_Message();
    sell_loot(true);
    UI_element* hub = scr_UI_element.get();
    if (money > 0) {
        if (hub) hub->Congratulation(3, money, 0);
        Prefs::set_int("player_money", Prefs::get_int("player_money") + money);
        if (GameObject* cam = main_camera_object())
            cam->send_message("Take_message_phone_work", Arg(progress_code(money)));
        Prefs::set_string("id_complete_aim", "0104");
    }
    close_houses();
    FinishAction();
    destroy(game_object());
}

// The rooms hang on the doors' `temp` and not on this object, so they have to be destroyed one by
// one.
void Mission_stealing::close_houses() {
    for (Ref<Warp_Room_stealing>& door : warps)
        if (door)
            if (GameObject* room = door->temp.get()) destroy(room);
    if (Radar_target* dealer = dealer_mark()) dealer->radar_source.set_IsInBorder(dealer->map_status == 1);
}

// Restores the player, the hub and the car but neither pays nor destroys; Finish and Take_arrest
// do that around it.
void Mission_stealing::FinishAction() {
    UI_element* hub = scr_UI_element.get();
    GameObject* p = player_of(hub);
    if (p)
        if (Player_body* body = p->get_component<Player_body>()) body->Load_Clothes();
    isMission = false;
    if (hub) {
        hub->isMission = false;
        hub->Enable_Warps(true);
        // Zero is the field's default, left when Start has stored no speed, so 1 is used in its
        // place.
        hub->speed_time = temp_speed_time != 0 ? temp_speed_time : 1;
    }
    if (p) p->send_message("Active_Mission", Arg(false));
    // The panel two levels above the loot counter, and the cops after it, are moved under this
    // object so that they go with it when the caller destroys it.
    if (Obj_stock* stock = car_stock.get())
        if (Text* counter = stock->text_count.get())
            if (Transform* parent = counter->transform()->parent())
                if (Transform* panel = parent->parent()) panel->set_parent(transform());
    for (Ref<Transform>& cop : cops)
        if (cop) cop->set_parent(transform());
    if (hub && hub->mapGenerator_cars) hub->mapGenerator_cars->HideAll(true);
    if (Rigidbody* body = car_Rigidbody.get()) body->set_is_kinematic(false);
}

// Calls remove_loot and not sell_loot, so the items vanish without payment, and what was earned
// earlier tonight is dropped as well.
void Mission_stealing::Take_arrest() {
    if (GameObject* button_panel = parent_object(button_action_stealing.get()))
        button_panel->transform()->set_parent(transform());
    money = 0;
    remove_loot();
    // Nothing more may be paid for this night, whatever ends it later.
    isAdd_money = true;
    close_houses();
    FinishAction();
    destroy(game_object());
}

// Covers a night cut off from outside, such as by unloading the scene: the loot and the earnings
// are still paid, but without the congratulation or the job progress. After Finish or Take_arrest
// the first line returns.
void Mission_stealing::OnDisable() {
    if (!isMission || isAdd_money) return;
    isAdd_money = true;
    // The car is moved only if the drop point still exists, as it may have been destroyed before
    // this object.
    sell_loot(pointer_order.get() != nullptr);
    if (money > 0) Prefs::set_int("player_money", Prefs::get_int("player_money") + money);
}

}  // namespace qn
