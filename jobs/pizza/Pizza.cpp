/*
 * Runs one delivery as a small step machine. Start collects the parts it needs from the camera,
 * the hub and the player, then enters step 11, which picks a customer and starts the clock. Update
 * switches between 12 (outdoors) and 13 (back in a room) by watching the hub's temp_room, and the
 * "Player_end" message leads to 14, the paid ending. cur_step and failing_ together let one ending
 * start and keep the other out. Both endings give back what Start borrowed, such as the warps, the
 * hands and the timer panel, and then destroy the job.
 */
#include "jobs/pizza/Pizza.hpp"

#include "city/pool/Pool.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/LookAtTargetController.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/shared/Shown.hpp"
#include "jobs/pizza/Pizzeria.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Template.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/head/Look_at.hpp"

namespace qn {

namespace {

// Anchored position of the timer panel once Start has hung it beside the money text; it is
// relative to that parent.
constexpr Vec2 kTimerPanelAt{-145.0861f, -53.97824f};

}  // namespace

void Pizza::bind(Binder<Pizza>& b) {
    b.field("text_time", &Pizza::text_time);
    b.field("image_progres", &Pizza::image_progres);
    b.field("player", &Pizza::player);
    b.field("scooter_stock", &Pizza::scooter_stock);
    b.field("warp_pizzeria_out", &Pizza::warp_pizzeria_out);
    b.field("pizza_points", &Pizza::pizza_points);
    b.field("scr_GameControl", &Pizza::scr_GameControl);
    b.field("pool", &Pizza::pool);
    b.field("scr_UI_element", &Pizza::scr_UI_element);
    b.field("scr_GameUI", &Pizza::scr_GameUI);
    b.field("scr_IK_Manager", &Pizza::scr_IK_Manager);
    b.field("scr_arrow", &Pizza::scr_arrow);
    b.field("id_taker", &Pizza::id_taker);
    b.field("cur_step", &Pizza::cur_step);
    b.field("add_money", &Pizza::add_money);
    b.field("temp_pizza", &Pizza::temp_pizza);
    b.field("arrow_one", &Pizza::arrow_one);
    b.field("client", &Pizza::client);
    b.field("timer_manager", &Pizza::timer_manager);
    b.field("message_manager", &Pizza::message_manager);
    b.field("pointer_scoter", &Pizza::pointer_scoter);
    b.field("pointer_deal", &Pizza::pointer_deal);
    b.field("isTest", &Pizza::isTest);
    b.field("testIdPoint", &Pizza::testIdPoint);
    b.field("bag", &Pizza::bag);
    b.op("Steps", &Pizza::Steps);
    b.op("Take_Messages", &Pizza::Take_Messages);
    b.op("Change_Taker", &Pizza::Change_Taker);
    b.op("CheckFirstDelivery", &Pizza::CheckFirstDelivery);
    b.op("Add_client", &Pizza::Add_client);
    b.op("End_delivery", &Pizza::End_delivery);
    b.op("Fail_delivery", &Pizza::Fail_delivery);
    b.op("add_points", &Pizza::add_points);
    b.op("Enable_Disable_Pizza_points", &Pizza::Enable_Disable_Pizza_points);
}

// Seconds allowed: a base that shrinks by 8 per level, plus 0.08 per unit of distance. For 500
// units, level 0 gives 80 + 40 = 120 s and level 2 gives 44 + 40 = 84 s.
float Pizza::delivery_time(int level, float distance) {
    const float base = level == 0 ? 80.0f : 60.0f - 8.0f * static_cast<float>(level);
    return base + 0.08f * distance;
}

// The bonus is fixed up to level 3 and then grows by 6 per level. With add_money at 50, levels 1
// to 4 pay 50, 55, 60 and 84.
int Pizza::delivery_pay(int add_money, int level) {
    if (level <= 1) return add_money;
    if (level == 2) return add_money + 5;
    if (level == 3) return add_money + 10;
    return add_money + 6 * level + 10;
}

// The panel has no field of its own: it is found as the grandparent of text_time, so that nesting
// must be kept when the layout changes.
GameObject* Pizza::timer_panel() const {
    Transform* t = text_time ? text_time->transform()->parent() : nullptr;
    t = t ? t->parent() : nullptr;
    return t ? t->game_object() : nullptr;
}

Animator* Pizza::timer_anim() const {
    GameObject* panel = timer_panel();
    return panel ? panel->get_component<Animator>() : nullptr;
}

// Null outdoors and in a room without a Pizzeria component, so callers have to test the result
// each time.
Pizzeria* Pizza::current_pizzeria() const {
    const UI_element* hub = scr_UI_element.get();
    GameObject* room = hub ? hub->temp_room.get() : nullptr;
    return room ? room->get_component<Pizzeria>() : nullptr;
}

// Without a camera, hub or player the component disables itself before it has borrowed anything,
// so there is nothing to give back. Other absent parts are tolerated, and the code that uses them
// tests for null.
void Pizza::Start() {
    GameObject* cam = main_camera_object();
    if (!cam) {
        log_error("Pizza: no main camera; the delivery does not run");
        set_enabled(false);
        return;
    }
    scr_GameControl = cam->get_component<VehicleInputHub>();
    pool = cam->get_component<Pool>();
    scr_UI_element = cam->get_component<UI_element>();
    scr_GameUI = cam->get_component<GameUI>();
    UI_element* hub = scr_UI_element.get();
    if (!hub) {
        log_error("Pizza: no hub on the main camera; the delivery does not run");
        set_enabled(false);
        return;
    }
    scr_arrow = hub->scr_arrow;
    if (Pizzeria* p = current_pizzeria(); p && p->pointers.size() > 2) warp_pizzeria_out = p->pointers[2];
    // The stock is found by position in the hierarchy: vehicle 0, its first child, then that
    // child's first child. Reordering those children would lose it.
    if (GameObject* scooter = hub->player_vehicles.empty() ? nullptr : hub->player_vehicles[0].get()) {
        Transform* first = scooter->transform()->child_count() > 0 ? scooter->transform()->get_child(0) : nullptr;
        Transform* holder = first && first->child_count() > 0 ? first->get_child(0) : nullptr;
        if (holder) scooter_stock = holder->get_component<Obj_stock>();
    }
    player = hub->player;
    if (!player) {
        log_error("Pizza: no player; the delivery does not run");
        set_enabled(false);
        return;
    }
    if (!scooter_stock) log_error("Pizza: the two-wheeler carries no pizza stock; the boxes cannot be taken");
    // The pizzeria loads a box onto an empty scooter: a box lost on an earlier run must not leave the
    // next customer without one.
    if (Obj_stock* s = scooter_stock.get(); s && s->Count <= 0) s->Enable_obj(1);
    if (Pizzeria* p = current_pizzeria(); p && p->pizza_startMissionPoint) {
        const Transform* at = p->pizza_startMissionPoint.get();
        player->transform()->set_position_and_rotation(at->position(), at->rotation());
    }
    if (auto* pc = cam->get_component<PlayerCamera>()) pc->Look_camera_forward();
    scr_IK_Manager = player->get_component<IK_Manager>();
    if (IK_Manager* ik = scr_IK_Manager.get()) ik->Active_Mission(true);
    hub->Enable_Warps(false);
    // This has to follow the general switch-off, so that the first warp is on again while the rest
    // stay as Enable_Warps left them.
    if (!hub->warps.empty() && hub->warps[0]) hub->warps[0]->game_object()->set_active(true);
    if (GameObject* panel = timer_panel()) {
        Transform* area = hub->text_player_money ? hub->text_player_money->transform()->parent() : nullptr;
        // The panel leaves the job's own hierarchy here, so destroying the job would no longer
        // remove it; finish_panels_and_destroy moves it back first.
        if (area) panel->transform()->set_parent(area, false);
        panel->transform()->set_local_scale({1, 1, 1});
        if (auto* rect = dynamic_cast<RectTransform*>(panel->transform())) rect->set_anchored_position(kTimerPanelAt);
        panel->set_active(true);
        if (Animator* a = timer_anim()) a->Play("Message_Enable");
    }
    // The timer needs its image and text before step 11, because Change_Taker starts it at once.
    timer_manager.Initialize(image_progres, text_time);
    Steps(11);
}

bool Pizza::CheckFirstDelivery() const { return Prefs::get_float("Pizza_deliveryexp") == 0; }

void Pizza::Change_Taker() {
    const int count = static_cast<int>(pizza_points.size());
    if (count == 0) {
        start_failure("the job has no delivery points");
        return;
    }
    // A test run and the very first delivery share the fixed point testIdPoint. The clamp keeps it
    // inside the list: with 5 points, a setting of 9 gives point 4.
    if (isTest || CheckFirstDelivery()) id_taker = clamp(testIdPoint, 0, count - 1);
    else id_taker = random_index(count);
    const Pizza_point& point = pizza_points[static_cast<size_t>(id_taker)];
    const int level = Prefs::get_int("Pizza_deliverylvl");
    // Straight-line distance from the scooter's stock to the customer's parking point, measured
    // now. If either is absent it stays 0 and the player gets only the base time.
    float distance = 0;
    if (point.point_scooter && scooter_stock)
        distance = magnitude(point.point_scooter->transform()->position() - scooter_stock->transform()->position());
    timer_manager.StartTimer(true, delivery_time(level, distance));
    // Both markers are moved and left hidden. Step 11 shows pointer_deal after this method
    // returns, so switching it on must stay behind this call.
    if (GameObject* m = pointer_scoter.get(); m && point.point_scooter) {
        m->transform()->set_position(point.point_scooter->transform()->position());
        m->set_active(false);
    }
    if (GameObject* m = pointer_deal.get(); m && point.point_deal) {
        m->transform()->set_position(point.point_deal->transform()->position());
        m->set_active(false);
    }
    Add_client(true);
    log_info("Pizza: delivery to point {} in {} s", id_taker, timer_manager.time_count);
}

// With true it takes a customer from the pool, stands it at the chosen point and switches it on
// with its body kinematic, so physics does not push it about. With false it undoes the last two on
// the same object. An empty pool result leaves client null, and the delivery goes on without a
// figure.
void Pizza::Add_client(bool flag) {
    if (flag) {
        Pool* p = pool.get();
        client = p ? p->Instantiate_obj("Male_client_1") : nullptr;
        const Transform* at = id_taker >= 0 && static_cast<size_t>(id_taker) < pizza_points.size()
                                  ? pizza_points[static_cast<size_t>(id_taker)].human_pos.get()
                                  : nullptr;
        if (GameObject* c = client.get(); c && at)
            c->transform()->set_position_and_rotation(at->position(), at->rotation());
    }
    GameObject* c = client.get();
    if (!c) return;
    if (auto* body = c->get_component<Rigidbody>()) body->set_is_kinematic(flag);
    c->set_active(flag);
}

void Pizza::aim_at(Transform* target, bool smooth) {
    LookAtTargetController* arrow = scr_arrow.get();
    if (!arrow || !target) return;
    arrow->game_object()->set_active(true);
    arrow->SetTarget(target, smooth);
}

void Pizza::hide_arrow() {
    if (LookAtTargetController* arrow = scr_arrow.get()) arrow->game_object()->set_active(false);
}

void Pizza::Steps(int id_step) {
    // Stored before the switch, because the code called from a step reads it: start_failure, for
    // one, refuses to run once it is 14.
    cur_step = id_step;
    switch (id_step) {
        case 11:
            Change_Taker();
            // With no delivery points Change_Taker has already started the failure, so the bag,
            // arrow and message must not be set up on top of it.
            if (failing_) return;
            if (Template* t = bag.get(); t && scr_IK_Manager)
                if (GameObject* b = instantiate(t, Vec3{0, 0, 0}, Quat{1, 0, 0, 0})) scr_IK_Manager->BagSet(b);
            set_shown(pointer_deal, true);
            // While the player is still inside, the arrow leads to the exit; step 12 turns it to
            // the customer.
            if (GameObject* door = warp_pizzeria_out.get()) aim_at(door->transform(), true);
            message_manager.SendMessage_text(0);
            return;
        case 12:
            message_manager.SendMessage_text(1);
            if (GameObject* deal = pointer_deal.get()) aim_at(deal->transform(), true);
            return;
        case 13:
            message_manager.SendMessage_text(0);
            // The door is read from the room entered now, not from warp_pizzeria_out, which was
            // stored at the start. In a room that is not a pizzeria the arrow keeps its old
            // target.
            if (Pizzeria* p = current_pizzeria(); p && p->pointers.size() > 2 && p->pointers[2])
                aim_at(p->pointers[2]->transform(), true);
            return;
        case 14: {
            message_manager.Hide_Message();
            if (UI_element* hub = scr_UI_element.get())
                hub->game_object()->send_message("Take_message_phone_work", Arg(std::string(kProgressCode)));
            if (Animator* a = timer_anim()) a->Play("Message_Disable");
            if (IK_Manager* ik = scr_IK_Manager.get()) ik->Enable_Button(false);
            if (GameUI* ui = scr_GameUI.get()) {
                // GameUI stays off through the handover; End_delivery switches it on again.
                ui->set_enabled(false);
                set_shown(ui->panels.playerControl, false);
            }
            if (GameObject* c = client.get())
                if (auto* a = c->get_component<Animator>()) a->Play("Take_money");
            if (Obj_stock* s = scooter_stock.get()) s->game_object()->set_active(true);
            if (UI_element* hub = scr_UI_element.get()) hub->isMission = false;
            t_end_ = start_routine(End_delivery());
            return;
        }
        default: return;
    }
}

void Pizza::Take_Messages(std::string text) {
    // A relay that fires twice must not pay twice.
    if (text == "Player_end" && !failing_ && cur_step < 14) Steps(14);
}

void Pizza::start_failure(const char* why) {
    // Update may report the same failure on every frame, and the time may run out during the paid
    // ending. Setting failing_ before the routine starts makes the first report the only one that
    // counts.
    if (failing_ || cur_step == 14) return;
    failing_ = true;
    log_info("Pizza: the delivery fails: {}", why);
    t_end_ = start_routine(Fail_delivery());
}

void Pizza::Update() {
    // Read before Update_timer, so that a false result counts as time running out only if the
    // clock was going when the frame began. A timer that was never started cannot fail the job.
    const bool running = timer_manager.isStartTimer;
    if (!timer_manager.Update_timer() && running && cur_step != 14) start_failure("time is up");
    const UI_element* hub = scr_UI_element.get();
    // Any room counts as inside, not just the pizzeria. The value is fixed for the three tests
    // below, so they make at most one step change per frame: after 12 is entered for being
    // outdoors, the test for 13 cannot pass.
    const bool inside = hub && hub->temp_room;
    if (cur_step == 11 && !inside) Steps(12);
    if (cur_step == 12 && inside) Steps(13);
    if (cur_step == 13 && !inside) Steps(12);
    // The customer's door gone (the place was pulled down under the run): nobody can be paid.
    if (cur_step >= 11 && cur_step < 14 && !failing_ && static_cast<size_t>(id_taker) < pizza_points.size() &&
        !pizza_points[static_cast<size_t>(id_taker)].point_deal)
        start_failure("the customer's place is gone");
    // Remember the box the player takes off the scooter, wherever it is put down later.
    if (const IK_Manager* ik = scr_IK_Manager.get(); ik && ik->is_Pick_Up && ik->type_pick_up == Type_pick_Obj::Pizza) {
        if (box_.get() != ik->obj.get()) box_ = ik->obj;
    }
}

void Pizza::give_back_box() {
    // The box goes back to the pool (switched off) whether it is held or lies where it was dropped.
    if (GameObject* box = box_.get()) {
        const Obj_stock* s = scooter_stock.get();
        // A box that is back under the scooter's stock is not lost, so it stays as it is.
        if (s && box->transform()->parent() == s->transform()) return;
        box->set_active(false);
    }
}

Routine Pizza::End_delivery() {
    hide_arrow();
    message_manager.Hide_Message();
    if (Animator* a = timer_anim()) a->Play("Message_Complete");
    co_await wait_seconds(2.0f);
    UI_element* hub = scr_UI_element.get();
    if (hub)
        if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Location_very_long");
    // The half second lets the fade get going before the customer and the box disappear.
    co_await wait_seconds(0.5f);
    set_shown(client, false);
    if (IK_Manager* ik = scr_IK_Manager.get()) {
        // The hands are emptied before give_back_box, which decides by the parent the box has at
        // that moment.
        if (ik->is_Pick_Up) ik->Up_Down();
        ik->Enable_Button(false);
        ik->Active_Mission(false);
    }
    give_back_box();
    set_shown(temp_pizza, false);
    if (GameUI* ui = scr_GameUI.get()) ui->set_enabled(true);
    if (hub) hub->Enable_Warps(true);
    Prefs::set_string("id_complete_aim", kAimCode);
    // The level is read at payment, not when the delivery began. The same sum goes to the
    // congratulation and to the stored money, so the two agree.
    const int pay = delivery_pay(add_money, Prefs::get_int("Pizza_deliverylvl"));
    if (hub) hub->Congratulation(3, pay, 0);
    Prefs::set_int("player_money", Prefs::get_int("player_money") + pay);
    log_info("Pizza: delivered to point {}, paid {}", id_taker, pay);
    finish_panels_and_destroy();
}

Routine Pizza::Fail_delivery() {
    // Set here as well because this routine is also bound by name and can be started without
    // start_failure; otherwise Update could begin a second failure during the waits.
    failing_ = true;
    hide_arrow();
    message_manager.Hide_Message_fail();
    if (Animator* a = timer_anim()) a->Play("Message_Disable");
    co_await wait_seconds(2.0f);
    UI_element* hub = scr_UI_element.get();
    if (hub)
        if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Location_very_long");
    co_await wait_seconds(0.5f);
    set_shown(warp_pizzeria_out, true);
    set_shown(temp_pizza, false);
    // Time can run out while the player is riding, so the vehicle is left before the hands are
    // cleared.
    if (VehicleInputHub* input = scr_GameControl.get()) input->Get_out();
    set_shown(client, false);
    if (IK_Manager* ik = scr_IK_Manager.get()) {
        set_shown(ik->obj, false);
        ik->Up_Down();
        ik->Enable_Button(false);
        ik->Active_Mission(false);
    }
    // ik->obj covers what is held now; this call covers a box that was put down earlier and is
    // remembered in box_.
    give_back_box();
    if (GameUI* ui = scr_GameUI.get()) ui->set_enabled(true);
    if (Look_at* a = arrow_one.get()) a->game_object()->set_active(false);
    if (Obj_stock* s = scooter_stock.get()) {
        // If this leaves the stock empty, the Start of the next delivery puts one box back.
        s->Remove_Obj();
        s->game_object()->set_tag("Stock");
        s->game_object()->set_active(true);
    }
    if (hub) {
        // The paid ending clears this flag earlier, in step 14, which a failed run does not reach.
        hub->isMission = false;
        hub->Enable_Warps(true);
    }
    finish_panels_and_destroy();
}

void Pizza::finish_panels_and_destroy() {
    // The panel was hung in the hub's display by Start. Under the job again it is destroyed
    // together with it; otherwise it would stay on screen and pile up with each delivery.
    if (GameObject* panel = timer_panel()) panel->transform()->set_parent(transform(), false);
    if (GameObject* p = temp_pizza.get()) p->transform()->set_parent(transform());
    destroy(game_object());
}

void Pizza::OnDisable() {
    // Neither ending removes the bag given in step 11, so this is where it goes. It also covers a
    // job switched off halfway, and the null test covers a Start that gave up before finding the
    // hands.
    if (IK_Manager* ik = scr_IK_Manager.get()) ik->BagClean();
    hide_arrow();
}

// Rebuilds the list from the job's children. The order inside each child is fixed: 0 the scooter
// marker, 1 the deal marker, 2 the customer's spot. Children with fewer than three of their own,
// and UI ones such as the timer panel's kind, are skipped, so an index in the list may be lower
// than the child's own index.
void Pizza::add_points() {
    pizza_points.clear();
    Transform* t = transform();
    for (int i = 0; i < t->child_count(); ++i) {
        Transform* c = t->get_child(i);
        if (c->child_count() < 3 || dynamic_cast<RectTransform*>(c)) continue;
        Pizza_point p;
        p.point_scooter = c->get_child(0)->game_object();
        p.point_deal = c->get_child(1)->game_object();
        p.human_pos = c->get_child(2);
        pizza_points.push_back(p);
    }
}

void Pizza::Enable_Disable_Pizza_points() {
    if (pizza_points.empty()) return;
    // The first point decides for all, so a mixed set ends up uniform: if its customer spot is
    // off, everything is shown, otherwise everything is hidden. A first point without a spot also
    // means hide.
    const bool show = pizza_points[0].human_pos && !pizza_points[0].human_pos->game_object()->active_self();
    for (Pizza_point& p : pizza_points) {
        set_shown(p.point_scooter, show);
        set_shown(p.point_deal, show);
        if (p.human_pos) set_shown(p.human_pos->game_object(), show);
    }
}

}  // namespace qn
