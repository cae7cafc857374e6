/*
 * Runs the pizzeria interior around three string messages and a set of numeric menu buttons. Start
 * gathers the hub, camera and listeners, moves the menu to the HUD, fills its rows and seats
 * visitors. A purchase then goes from open_menu through select_meal and confirm to end_meal, which
 * Update triggers once the eating shot stops. The delivery branch places the scooter and
 * instantiates the job, using the hub's isMission flag to keep a second one out. Meals change
 * hands in a timed routine, so the tray and buy button follow a selection with a delay.
 */
#include "jobs/pizza/Pizzeria.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "city/people/IK_Manager_AI.hpp"
#include "city/services/HudPanel.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

namespace qn {

namespace {

// Does nothing when either side is null, so callers can pass optional scene points unchecked.
void put_at(Transform* who, const Transform* where) {
    if (who && where) who->set_position_and_rotation(where->position(), where->rotation());
}

// Climbs the given number of parents from a text and yields null if the text is unset or the
// hierarchy ends early. Panels are thus located by their nesting depth, and adding a level between
// text and panel makes this return the wrong object.
GameObject* parent_object(const Ref<Text>& t, int levels) {
    Transform* at = t ? t->transform() : nullptr;
    for (int i = 0; i < levels && at; ++i) at = at->parent();
    return at ? at->game_object() : nullptr;
}

// The name comes in separately because the menu rows show localized text while the purchase panel
// shows the meal's own name field. Unset widgets are skipped; a cost of 12 is written as "12$".
void fill_line(const Pizzeria_meal_UI& ui, const Pizzeria_meal& meal, const std::string& name) {
    if (Image* img = ui.image_meal.get()) img->sprite = meal.sprite_meal;
    if (Text* t = ui.text_name.get()) t->text = name;
    if (Text* t = ui.text_energy.get()) t->text = std::to_string(meal.hungry);
    if (Text* t = ui.text_cost.get()) t->text = std::to_string(meal.cost) + "$";
}

}  // namespace

void Pizzeria::bind(Binder<Pizzeria>& b) {
    b.field("time_multiplier", &Pizzeria::time_multiplier);
    b.field("scr_UI_element", &Pizzeria::scr_UI_element);
    b.field("scr_PlayerCamera", &Pizzeria::scr_PlayerCamera);
    b.field("player", &Pizzeria::player);
    b.field("pointers", &Pizzeria::pointers);
    b.field("anim_officiant", &Pizzeria::anim_officiant);
    b.field("scr_IK_Manager_AI", &Pizzeria::scr_IK_Manager_AI);
    b.field("camera_eat", &Pizzeria::camera_eat);
    b.field("pizzeria_AudioListener", &Pizzeria::pizzeria_AudioListener);
    b.field("player_AudioListener", &Pizzeria::player_AudioListener);
    b.field("pos_player_after_eating", &Pizzeria::pos_player_after_eating);
    b.field("pos_food_after_eating", &Pizzeria::pos_food_after_eating);
    b.field("pizza_point", &Pizzeria::pizza_point);
    b.field("pizza_startMissionPoint", &Pizzeria::pizza_startMissionPoint);
    b.field("pizzeria_meals", &Pizzeria::pizzeria_meals);
    b.field("pizzeria_meals_UI_change", &Pizzeria::pizzeria_meals_UI_change);
    b.field("pizzeria_words", &Pizzeria::pizzeria_words);
    b.field("camera_manager", &Pizzeria::camera_manager);
    b.field("isEating", &Pizzeria::isEating);
    b.field("anim_visitors", &Pizzeria::anim_visitors);
    b.field("anim_worker", &Pizzeria::anim_worker);
    b.field("anim_button_buy", &Pizzeria::anim_button_buy);
    b.field("localization_modules", &Pizzeria::localization_modules);
    b.field("cur_id_meal", &Pizzeria::cur_id_meal);
    b.op("Take_Message", &Pizzeria::Take_Message);
    b.op("Button_message", &Pizzeria::Button_message);
    b.op("Load_visitors", &Pizzeria::Load_visitors);
    b.op("Switch_food", &Pizzeria::Switch_food);
}

// Only ids 0 to 6 have an aim: 3 gives "0203", while 7 gives an empty string, which confirm takes
// as nothing to record.
std::string Pizzeria::meal_aim(int id_meal) {
    if (id_meal < 0 || id_meal > 6) return "";
    return "020" + std::to_string(id_meal);
}

GameObject* Pizzeria::menu_panel() const { return parent_object(pizzeria_words.text_food, 2); }
GameObject* Pizzeria::confirm_panel() const { return parent_object(pizzeria_words.text_are_you_shure, 1); }

GameObject* Pizzeria::inside_door() const { return pointers.size() > 2 ? pointers[2].get() : nullptr; }

// Follows the inside door's Warp_Room to its Point2 on the street and picks a child there by
// position. Child 1 is the scooter spot, and 2 and 3 are the eating-shot points, so reordering
// those children changes what is used. Any missing link gives null.
GameObject* Pizzeria::door_child(int index) const {
    GameObject* door = inside_door();
    const Warp_Room* w = door ? door->get_component<Warp_Room>() : nullptr;
    GameObject* street = w ? w->Point2.get() : nullptr;
    if (!street || index >= street->transform()->child_count()) return nullptr;
    return street->transform()->get_child(index)->game_object();
}

void Pizzeria::Start() {
    // The hub, the player camera and the player's listener are all read from the main camera
    // object, replacing whatever the bound fields held. Without a hub that has a player, the bound
    // player is kept.
    GameObject* cam = main_camera_object();
    scr_UI_element = cam ? cam->get_component<UI_element>() : nullptr;
    scr_PlayerCamera = cam ? cam->get_component<PlayerCamera>() : nullptr;
    UI_element* hub = scr_UI_element.get();
    if (hub && hub->player) player = hub->player->transform();
    if (Animator* waiter = anim_officiant.get()) scr_IK_Manager_AI = waiter->get_component<IK_Manager_AI>();
    if (Transform* c = camera_eat.get()) pizzeria_AudioListener = c->get_component<AudioListener>();
    if (cam) player_AudioListener = cam->get_component<AudioListener>();

    // Once on the HUD layer the panel is centred and its offsets are zeroed, so it doesn't keep
    // the placement it had inside the interior.
    if (GameObject* menu = menu_panel(); menu && put_on_hud_layer(hub, menu, "Pizzeria")) {
        menu->transform()->set_local_position({0, 0, 0});
        if (auto* rect = dynamic_cast<RectTransform*>(menu->transform())) {
            rect->set_anchored_position({0, 0});
            rect->set_size_delta({0, 0});
        }
    }
    for (Localization_module& m : localization_modules) m.Initialization();
    // A running job hides the story's entry, and this is checked only once, when the interior
    // starts.
    if (hub && hub->isMission && pointers.size() > 1) set_shown(pointers[1], false);
    for (const Pizzeria_meal& meal : pizzeria_meals)
        fill_line(meal.UI_sources, meal, LocalizationService::get(meal.key_localization));

    camera_manager.Initialization(nullptr, this);
    // The first camera's path is taken from the street door instead of its stored points. The list
    // is grown to two entries before it is indexed, and the points are replaced only if both
    // children exist, so the path never mixes old and new ends.
    if (!camera_manager.cameras.empty()) {
        std::vector<Ref<Transform>>& points = camera_manager.cameras[0].transforms;
        if (points.size() < 2) points.resize(2);
        GameObject* first = door_child(2);
        GameObject* second = door_child(3);
        if (first && second) {
            points[0] = first->transform();
            points[1] = second->transform();
        } else {
            log_error("Pizzeria: the street door has no eating-shot points (its children 2 and 3)");
        }
    }
    Load_visitors();
}

void Pizzeria::show_visitor(size_t visitor) {
    if (visitor < anim_visitors.size()) set_shown(anim_visitors[visitor], true);
}

// The idle's name travels as a message to the visitor's object, so the name must match what that
// object understands. An index past the list or an empty slot is ignored.
void Pizzeria::tell(size_t visitor, const char* idle) {
    if (visitor >= anim_visitors.size() || !anim_visitors[visitor]) return;
    anim_visitors[visitor]->game_object()->send_message("Take_message", Arg(std::string(idle)));
}

// Each group is drawn separately, so the room can end up empty or nearly full. Visitors 6 and 0
// are alternatives, as are 7 and 1, while 2 and 3 come as a pair. The method only shows people and
// never hides them, so calling it again adds to those already seated.
void Pizzeria::Load_visitors() {
    auto talking = [&](size_t v) {
        if (v < anim_visitors.size())
            if (Animator* a = anim_visitors[v].get()) a->SetBool("IsTalking", true);
    };
    if (random_index(3) != 0) {
        const size_t v = random_index(2) != 0 ? 6 : 0;
        show_visitor(v);
        tell(v, "OfficeSittingReadingLeanBackIdle");
    }
    if (random_index(3) != 0) {
        const size_t v = random_index(2) != 0 ? 7 : 1;
        show_visitor(v);
        tell(v, "BenchSittingIdle2");
        tell(v, "CoffeeIdle");
    }
    if (random_index(3) != 0) {
        show_visitor(2);
        show_visitor(3);
        tell(2, "OfficeSittingHandRestFingerTap2");
        tell(3, "BenchSittingIdle");
        talking(3);
    }
    if (random_index(2) == 0) {
        show_visitor(4);
        set_shown(anim_worker, true);
        talking(4);
    }
    if (Prefs::get_int("eat_comp_record") != 0) {
        const float hour = UI_element::time_world_h;
        // Hours from 19 to 21 inclusive rule this visitor out: 18.5 and 21.5 go on to the draw, 20
        // does not.
        if ((hour < 19 || hour > 21) && random_index(2) != 0) {
            const size_t v = random_index(2) != 0 ? 8 : 5;
            show_visitor(v);
            tell(v, "PhoneIdle");
        }
    }
}

void Pizzeria::Update() {
    camera_manager.Comparison();
    // The camera is advanced first, so a shot that finishes in this frame also ends the meal in
    // this frame. Going through button -4 keeps a single route to end_meal.
    if (isEating && !camera_manager.cameras.empty() && !camera_manager.cameras[0].isCanLerp) Button_message(-4);
    GameObject* counter = pointers.empty() ? nullptr : pointers[0].get();
    const Transform* p = player.get();
    // A switched-off counter returns only when the player is more than 2 units away: at 1.5 it
    // stays off, at 2.1 it comes back. This keeps it from firing again while the player is still
    // standing at it.
    if (counter && p && !counter->active_self() &&
        magnitude(p->position() - counter->transform()->position()) > kRearmDistance)
        counter->set_active(true);
}

void Pizzeria::OnDisable() {
    // Start moved the menu out to the HUD layer, so it has to be destroyed explicitly when the
    // interior goes.
    if (GameObject* menu = menu_panel()) destroy(menu);
    // A meal cut short by leaving must not leave the world clock racing.
    if (clock_fast_) {
        if (UI_element* hub = scr_UI_element.get()) hub->speed_time = speed_time_before_;
        clock_fast_ = false;
    }
}

// Matches the text exactly, including case, and ignores anything else.
void Pizzeria::Take_Message(std::string text) {
    if (text == "eating") {
        open_menu();
    } else if (text == "working") {
        start_delivery();
    } else if (text == "Hand_up") {
        if (Animator* a = anim_officiant.get()) a->Play("Hand_up");
    }
}

// Raised by open_menu and left raised by confirm, so the controls stay hidden through the meal
// until close_menu or end_meal lowers it.
void Pizzeria::set_controls_hidden(bool hidden) {
    if (GameUI* ui = camera_manager.scr_GameUI.get()) ui->isHide_Controls = hidden;
}

void Pizzeria::open_menu() {
    set_shown(menu_panel(), true);
    set_shown(confirm_panel(), false);
    // The player camera stays off from here until close_menu or end_meal turns it on again. That
    // leaves the camera free for the fixed menu view and then the eating shot.
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(false);
    put_at(camera_manager.camera.get(), camera_eat.get());
    set_controls_hidden(true);
    if (GameUI* ui = camera_manager.scr_GameUI.get()) set_shown(ui->panels.playerControl, false);
    if (Transform* p = player.get())
        if (auto* walk = p->get_component<ThirdPersonUserControl>()) walk->Restore_fatigue_value(0);
    if (UI_element* hub = scr_UI_element.get()) hub->Camera_render_mask(1);
    if (Animator* a = anim_officiant.get()) a->Play("Hands_empty");
}

void Pizzeria::start_delivery() {
    UI_element* hub = scr_UI_element.get();
    // A missing hub also leaves scooter null, so the check below covers both and hub can be used
    // without a test afterwards.
    GameObject* scooter = hub && !hub->player_vehicles.empty() ? hub->player_vehicles[0].get() : nullptr;
    if (!scooter) {
        log_error("Pizzeria: no two-wheeler to deliver on; the delivery does not start");
        return;
    }
    if (hub->isMission) {
        log_info("Pizzeria: a job is already running; no second delivery");
        return;
    }
    if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Locate_Disable");
    scooter->set_active(true);
    if (GameObject* spot = door_child(1)) {
        put_at(scooter->transform(), spot->transform());
        // Clears the motion left from the last ride, which would otherwise carry the scooter off
        // its spot.
        if (auto* body = scooter->get_component<Rigidbody>()) {
            body->set_velocity({0, 0, 0});
            body->set_angular_velocity({0, 0, 0});
        }
    } else {
        log_error("Pizzeria: the street door has no scooter spot (its child 1); the scooter stays where it is");
    }
    // The flag goes up before the job is created, so the job starts with it already set. If the
    // prefab can't be loaded it is lowered again, or every later delivery would be refused.
    hub->isMission = true;
    if (Template* t = Resources::load_template("Prefabs/Missions/Pizza_mission"))
        instantiate(t, Vec3{0, 0, 0}, Quat{1, 0, 0, 0});
    else hub->isMission = false;
    if (pointers.size() > 3) set_shown(pointers[3], false);
}

void Pizzeria::Button_message(int id) {
    // The size is cast to int because the negative button codes would turn into huge unsigned
    // values and be rejected here. With 7 meals, 6 passes, 7 is logged and dropped, and -4 reaches
    // the switch.
    if (id >= static_cast<int>(pizzeria_meals.size())) {
        log_info("Pizzeria: no meal {} on the menu of {}", id, pizzeria_meals.size());
        return;
    }
    switch (id) {
        case -1:
            set_shown(confirm_panel(), false);
            Switch_food(-1);
            return;
        case -2: confirm(); return;
        case -3: close_menu(); return;
        case -4: end_meal(); return;
        default:
            if (id >= 0) select_meal(id);
            return;
    }
}

void Pizzeria::select_meal(int id) {
    cur_id_meal = id;
    set_shown(confirm_panel(), false);
    // Indexing is unchecked here because Button_message has already limited id to the menu's
    // range.
    const Pizzeria_meal& meal = pizzeria_meals[static_cast<size_t>(id)];
    fill_line(pizzeria_meals_UI_change, meal, meal.name);
    Switch_food(id);
}

// Switches the two listeners in opposite directions so that one takes over from the other. With
// option_sound at anything but 1, neither is touched.
void Pizzeria::swap_listeners(bool eating) {
    if (Prefs::get_int("option_sound") != 1) return;
    if (AudioListener* l = pizzeria_AudioListener.get()) l->set_enabled(eating);
    if (AudioListener* l = player_AudioListener.get()) l->set_enabled(!eating);
}

void Pizzeria::confirm() {
    if (cur_id_meal < 0 || cur_id_meal >= static_cast<int>(pizzeria_meals.size())) return;
    const Pizzeria_meal& meal = pizzeria_meals[static_cast<size_t>(cur_id_meal)];
    UI_element* hub = scr_UI_element.get();
    const int money = Prefs::get_int("player_money");
    // Having exactly the price is enough: 12 against a cost of 12 leaves 0. On refusal the method
    // returns before anything has changed, so the menu stays open.
    if (money < meal.cost) {
        if (hub) hub->Not_enough_player_money();
        return;
    }
    Prefs::set_int("player_money", money - meal.cost);
    set_shown(confirm_panel(), false);
    set_shown(menu_panel(), false);
    swap_listeners(true);
    if (!camera_manager.cameras.empty()) camera_manager.Start_Lerp_Camera(0);
    // From now on Update reads a false isCanLerp on the first camera as the end of the meal, so
    // the shot has to be started along with this flag.
    isEating = true;
    // The old speed is saved once; a second confirm during the same meal would otherwise save the
    // altered value and make it permanent. A speed of 2 with a multiplier of 4 becomes 0.5, and 2
    // is restored later. A zero multiplier leaves the clock alone.
    if (hub && !clock_fast_ && time_multiplier != 0) {
        speed_time_before_ = hub->speed_time;
        hub->speed_time = hub->speed_time / time_multiplier;
        clock_fast_ = true;
    }
    GameUI* ui = camera_manager.scr_GameUI.get();
    if (Objectives_manager* aims = ui ? ui->scr_Objectives_manager.get() : nullptr) {
        // Meal values are whole percents, so 35 adds 0.35. The cast comes before the division,
        // since integer division would turn anything under 100 into 0.
        aims->Add_hungry(static_cast<float>(meal.hungry) / 100.0f);
        aims->Add_energy(static_cast<float>(meal.energy) / 100.0f);
    }
    if (const std::string aim = meal_aim(cur_id_meal); !aim.empty()) Prefs::set_string("id_complete_aim", aim);
}

void Pizzeria::close_menu() {
    set_shown(confirm_panel(), false);
    set_shown(menu_panel(), false);
    // If the waiter is already holding a tray, the same timed routine as a back-out puts it down.
    if (const IK_Manager_AI* waiter = scr_IK_Manager_AI.get(); waiter && waiter->is_Pick_Up) Switch_food(-1);
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(true);
    set_controls_hidden(false);
    if (UI_element* hub = scr_UI_element.get()) hub->Camera_render_mask(0);
}

void Pizzeria::end_meal() {
    isEating = false;
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(true);
    if (IK_Manager_AI* waiter = scr_IK_Manager_AI.get()) waiter->Drop_obj(true);
    // The tray is found as the parent of the first meal's model, which relies on all the models
    // sitting on one tray. It is attached to the pizzeria again after the waiter lets go.
    GameObject* first = pizzeria_meals.empty() ? nullptr : pizzeria_meals[0].meal.get();
    if (Transform* tray = first ? first->transform()->parent() : nullptr) {
        put_at(tray, pos_food_after_eating.get());
        tray->set_parent(transform());
    }
    for (Pizzeria_meal& meal : pizzeria_meals) set_shown(meal.meal, false);
    // Rewinds the shot so the next meal starts from its beginning.
    if (!camera_manager.cameras.empty()) {
        camera_manager.cameras[0].cur_camera = 0;
        camera_manager.cameras[0].is_rec_cam_pos = false;
    }
    swap_listeners(false);
    put_at(player.get(), pos_player_after_eating.get());
    set_controls_hidden(false);
    UI_element* hub = scr_UI_element.get();
    if (hub && clock_fast_) {
        hub->speed_time = speed_time_before_;
        clock_fast_ = false;
    }
    if (hub) hub->Camera_render_mask(0);
}

void Pizzeria::Switch_food(int id) {
    // The buy button goes away at once and returns only when the routine has finished, so it isn't
    // shown beside the old row during the change.
    if (Animator* b = anim_button_buy.get(); b && b->game_object()->active_self()) b->game_object()->set_active(false);
    if (Animator* a = anim_officiant.get()) a->SetBool("Crouch", true);
    t_switch_ = start_routine(switch_food_complete(id));
}

// The waiter stays crouched for half a second, and the tray is taken or dropped as he rises. A
// further 0.2 seconds pass before the buy button appears. A negative id means put the tray down
// and show no button.
Routine Pizzeria::switch_food_complete(int id) {
    co_await wait_seconds(0.5f);
    if (Animator* a = anim_officiant.get()) a->SetBool("Crouch", false);
    IK_Manager_AI* waiter = scr_IK_Manager_AI.get();
    if (id < 0) {
        if (waiter) waiter->Drop_obj(false);
    } else if (static_cast<size_t>(id) < pizzeria_meals.size()) {
        GameObject* model = pizzeria_meals[static_cast<size_t>(id)].meal.get();
        Transform* tray = model ? model->transform()->parent() : nullptr;
        if (waiter && tray) waiter->Take_obj(tray->game_object());
        // All models are hidden before the chosen one is shown; the other order would hide the
        // choice as well.
        for (Pizzeria_meal& meal : pizzeria_meals) set_shown(meal.meal, false);
        set_shown(model, true);
    }
    co_await wait_seconds(0.2f);
    if (id < 0 || static_cast<size_t>(id) >= pizzeria_meals.size()) co_return;
    Animator* button = anim_button_buy.get();
    const Text* cost = pizzeria_meals[static_cast<size_t>(id)].UI_sources.text_cost.get();
    if (!button || !cost) co_return;
    Transform* bt = button->transform();
    // The button joins the chosen meal's row and takes its height and depth from the cost text but
    // keeps its own x. A button at x 300 and a cost at (120, 40, 0) give (300, 40, 0).
    bt->set_parent(cost->transform()->parent());
    const Vec3 at = cost->transform()->position();
    bt->set_position({bt->position().x, at.y, at.z});
    // Switch_food hid the button, so it is active here only if another switch's routine has shown
    // it meanwhile. In that case the animation is played directly, as activating it again would
    // change nothing.
    if (button->game_object()->active_self()) button->Play("buy_button_anim");
    else button->game_object()->set_active(true);
}

}  // namespace qn
