/*
 * Runs a workout at one of the gym's places, from the message that starts it to the button that
 * ends it. Take_Message freezes the player and moves the camera to the place; Button_Load then
 * trades power for force, while Update drains force, smooths it into old_force and counts a
 * repetition when that nears 1. Repetitions feed muscle progress and running feeds fat progress,
 * both kept in Prefs, and the resulting levels set the power of later workouts. Button_end
 * reverses the switches Take_Message made, so a new one there needs its counterpart here. Start
 * has to find the player first.
 */
#include "jobs/gym/Gym.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/needs/Characteristic.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Template.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/clothing/Player_body.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

#include <initializer_list>
#include <string>

namespace qn {

// The strings are what outside callers and data use, so a renamed member keeps its string. The ops
// at the end are the methods that can be reached by name.
void Gym::bind(Binder<Gym>& b) {
    b.field("scr_IK_Manager", &Gym::scr_IK_Manager);
    b.field("scr_PlayerCamera", &Gym::scr_PlayerCamera);
    b.field("scr_GameUI", &Gym::scr_GameUI);
    b.field("scr_UI_element", &Gym::scr_UI_element);
    b.field("scr_Characteristic", &Gym::scr_Characteristic);
    b.field("GYM_type", &Gym::GYM_type);
    b.field("isTraining", &Gym::isTraining);
    b.field("isCanDo", &Gym::isCanDo);
    b.field("anim_push_button", &Gym::anim_push_button);
    b.field("anim", &Gym::anim);
    b.field("anim_add_count", &Gym::anim_add_count);
    b.field("anim_low_power", &Gym::anim_low_power);
    b.field("push_button", &Gym::push_button);
    b.field("player", &Gym::player);
    b.field("id_training", &Gym::id_training);
    b.field("count", &Gym::count);
    b.field("old_force", &Gym::old_force);
    b.field("force", &Gym::force);
    b.field("max_power", &Gym::max_power);
    b.field("power", &Gym::power);
    b.field("run_distance", &Gym::run_distance);
    b.field("pos_force", &Gym::pos_force);
    b.field("rot_force", &Gym::rot_force);
    b.field("gym_places", &Gym::gym_places);
    b.field("button_gym", &Gym::button_gym);
    b.field("text_amount", &Gym::text_amount);
    b.field("text_power", &Gym::text_power);
    b.field("image_progres_line", &Gym::image_progres_line);
    b.field("image_power_line", &Gym::image_power_line);
    b.field("scr_Warp_Room", &Gym::scr_Warp_Room);
    b.field("visitors", &Gym::visitors);
    b.field("visitor_run_place", &Gym::visitor_run_place);
    b.field("visitor_situp_place", &Gym::visitor_situp_place);
    b.field("localization_module", &Gym::localization_module);
    b.field("muscules_lvl", &Gym::muscules_lvl);
    b.field("isArm_Flex", &Gym::isArm_Flex);
    b.op("Take_Message", &Gym::Take_Message);
    b.op("Button_Load", &Gym::Button_Load);
    b.op("Button_end", &Gym::Button_end);
    b.op("Muscles_save", &Gym::Muscles_save);
    b.op("Speed_save", &Gym::Speed_save);
}

namespace {

const Color kGreen{0, 1, 0, 1};
const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};

// The hand bones of the player's skeleton, reached by child indices from the player's root.
Transform* child_path(Transform* from, std::initializer_list<int> path) {
    // The bounds test on each step turns a figure with a different skeleton into a null result,
    // which the caller has to handle. The indices follow the order of children, so reordering the
    // skeleton changes which bone is found.
    for (int i : path) {
        if (!from || i >= from->child_count()) return nullptr;
        from = from->get_child(i);
    }
    return from;
}

// The rotation's first Euler angle, read as a signed angle so that limits around 0 mean what they say.
float pitch_of(Quat q) {
    const float x = euler_angles(q).x;
    // Angles above 180 wrap to the negative side: 350 becomes -10, while 15 stays 15. Blending
    // from -10 to 15 then passes through 0 instead of sweeping back through 180.
    return x > 180 ? x - 360 : x;
}

// Null for an index past the end as well as for an empty slot, so a gym set up with fewer visitors
// simply shows fewer.
Animator* visitor_at(const std::vector<Ref<Animator>>& list, size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}

void switch_on(Animator* a) {
    if (a) a->game_object()->set_active(true);
}

}  // namespace

void Gym::Start() {
    // Done before anything else because the labels written during a workout read the modules'
    // names.
    for (Localization_module& m : localization_module) m.Initialization();
    if (GameObject* cam = game_object()->app().main_camera_object()) {
        scr_PlayerCamera = cam->get_component<PlayerCamera>();
        scr_GameUI = cam->get_component<GameUI>();
        scr_UI_element = cam->get_component<UI_element>();
        scr_Characteristic = cam->get_component<Characteristic>();
    }
    if (Warp_Room* door = scr_Warp_Room.get()) player = door->player;
    // The door's player comes first; the object the camera follows stands in when the door is
    // missing or has none. Without either, the error below is logged and Take_Message refuses each
    // request.
    if (!player.get())
        if (const PlayerCamera* pc = scr_PlayerCamera.get(); pc && pc->target.get()) player = pc->target->game_object();
    if (GameObject* p = player.get()) {
        anim = p->get_component<Animator>();
        scr_IK_Manager = p->get_component<IK_Manager>();
    } else {
        log_error("Gym on '{}': no player at the gym's door; workouts cannot start", object_name());
    }
    if (Animator* a = anim_push_button.get()) push_button = a->game_object()->get_component<Button>();
    // Keeps the button's own colours, so that set_push can change the pressed colour alone and
    // write the whole block back. It has to follow the line that finds the button.
    if (Button* pb = push_button.get()) temp_colorBlock = pb->colors;
    if (Text* t = text_amount.get()) anim_add_count = t->game_object()->get_component<Animator>();
    if (Text* t = text_power.get()) anim_low_power = t->game_object()->get_component<Animator>();

    const UI_element* hub = scr_UI_element.get();
    // The money text serves as a landmark: its parent is taken as the HUD that will hold the
    // workout panel.
    Transform* hud = hub && hub->text_player_money.get() ? hub->text_player_money->transform()->parent() : nullptr;
    if (GameObject* panel = button_gym.get(); panel && hud) {
        // From here on the panel is no longer under the gym's own transform, so it would outlive
        // the room if OnDestroy did not remove it. Scale, position and size are then reset to fit
        // the new parent.
        panel->transform()->set_parent(hud, false);
        panel->transform()->set_local_scale({1, 1, 1});
        if (auto* rect = dynamic_cast<RectTransform*>(panel->transform())) {
            rect->set_anchored_position({0, 0});
            rect->set_size_delta({0, 0});
        }
        panel->transform()->set_as_first_sibling();
    } else if (panel) {
        log_error("Gym on '{}': no HUD to put the workout panel on", object_name());
    }
    place_visitors();
}

// A visitor is switched on even when the running place is absent, and then stays where the scene
// put it. Only the upper bound of run_place is checked, so callers must not pass a negative one.
void Gym::place_running_visitor(int visitor, int run_place) {
    Animator* a = visitor_at(visitors, static_cast<size_t>(visitor));
    if (!a) return;
    a->game_object()->set_active(true);
    if (run_place < static_cast<int>(visitor_run_place.size()))
        if (const Transform* at = visitor_run_place[static_cast<size_t>(run_place)].get())
            a->transform()->set_position_and_rotation(at->position(), at->rotation());
    a->SetFloat("Forward", random_float(0.4f, 1.0f));
}

void Gym::place_visitors() {
    const int c = random_int(0, 2);
    const int d = random_int(0, 2);
    // The draw decides who runs: 0 or 1 brings that visitor alone, any other value brings both.
    if (c == 0 || c == 1) {
        place_running_visitor(c, d);
    } else {
        // Redraws until the second runner has a place of its own. With d = 1, for example, a draw
        // of 1 is thrown away and 0 or 2 is kept.
        int f = random_int(0, 2);
        while (f == d) f = random_int(0, 2);
        place_running_visitor(0, d);
        place_running_visitor(1, f);
    }
    // Slots in the visitor list have fixed roles: 0 and 1 run, one of 2 and 3 does sit-ups, and 4
    // trains with weights on about half of the visits. Reordering the list changes who does what.
    if (Animator* sit = visitor_at(visitors, random_int(0, 1) == 1 ? 3 : 2)) {
        sit->game_object()->set_active(true);
        if (!visitor_situp_place.empty()) {
            const Transform* at_pos =
                visitor_situp_place[static_cast<size_t>(random_index(static_cast<int>(visitor_situp_place.size())))]
                    .get();
            const Transform* at_rot =
                visitor_situp_place[static_cast<size_t>(random_index(static_cast<int>(visitor_situp_place.size())))]
                    .get();
            if (at_pos) sit->transform()->set_position(at_pos->position());
            if (at_rot) sit->transform()->set_rotation(at_rot->rotation());
        }
        sit->Play("situp_AI");
    }
    if (random_int(0, 1) == 1)
        if (Animator* bicep = visitor_at(visitors, 4)) {
            switch_on(bicep);
            bicep->Play("LH_bicep_AI");
        }
}

// Asks GameUI first and falls back to UI_element. The result can be null, in which case callers
// skip the energy and hunger checks and the workout costs nothing.
Objectives_manager* Gym::aims() const {
    const GameUI* ui = scr_GameUI.get();
    if (Objectives_manager* a = ui ? ui->scr_Objectives_manager.get() : nullptr) return a;
    const UI_element* hub = scr_UI_element.get();
    return hub ? hub->scr_Objectives_manager.get() : nullptr;
}

// The index is checked on each use because id_training is a bound field and may hold a value
// Take_Message did not set. The pointer leads into the vector, so don't keep it across a change to
// gym_places.
GYM_place* Gym::current_place() {
    if (id_training < 0 || id_training >= static_cast<int>(gym_places.size())) return nullptr;
    return &gym_places[static_cast<size_t>(id_training)];
}

void Gym::set_push(const char* state, Color pressed) {
    if (Animator* a = anim_push_button.get()) a->Play(state);
    // Changing only the pressed colour lets the button show the state of the exercise when it is
    // pressed: green while a push counts, white while the repetition returns, red when power is
    // gone.
    temp_colorBlock.pressed_color = pressed;
    if (Button* pb = push_button.get()) pb->colors = temp_colorBlock;
}

void Gym::show_count_label() {
    Text* t = text_amount.get();
    if (!t) return;
    const std::string label = localization_module.empty() ? std::string() : localization_module[0].name;
    t->text = label + ": " + std::to_string(count);
}

void Gym::show_controls(bool on) {
    if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = !on;
}

void Gym::put_player(Transform* at) {
    GameObject* p = player.get();
    if (p && at) p->transform()->set_position_and_rotation(at->position(), at->rotation());
}

void Gym::Take_Message(int id_type) {
    if (id_type < 0 || id_type >= static_cast<int>(gym_places.size())) {
        log_error("Gym on '{}': there is no training place {} (the gym has {})", object_name(), id_type,
                  gym_places.size());
        return;
    }
    // A second request during a workout is ignored; otherwise it would reset the count and power
    // and skip the clean-up of the current place.
    if (isTraining) return;
    GameObject* p = player.get();
    if (!p) {
        log_error("Gym on '{}': no player to train", object_name());
        return;
    }
    if (Objectives_manager* needs = aims()) {
        // The cost is zero, so only the answers matter: a tired or hungry player is turned away
        // before anything has been changed. Both calls are made before the test, so that a failure
        // of the first does not skip the second.
        const bool rested = needs->Remove_energy(0);
        const bool fed = needs->Remove_hungry(0);
        if (!rested || !fed) return;
    }
    GYM_place& place = gym_places[static_cast<size_t>(id_type)];
    old_force = force = 0;
    id_training = id_type;
    isTraining = true;
    isCanDo = true;
    set_shown(button_gym, true);

    // While kinematic, the body is not moved by physics, so it holds the poses that this class
    // sets directly. Button_end switches this back.
    if (auto* body = p->get_component<Rigidbody>()) body->set_is_kinematic(true);
    auto* walk = p->get_component<ThirdPersonUserControl>();
    if (walk) walk->set_enabled(false);
    if (Animator* a = anim.get()) {
        a->SetFloat("Forward", 0);
        a->SetFloat("Turn", 0);
    }
    // The follow camera is switched off so that it does not compete with the fixed camera pose set
    // further down.
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(false);
    if (walk) walk->Restore_fatigue_value(0);
    show_controls(false);

    if (Image* i = image_progres_line.get()) i->set_fill_amount(0);
    if (Image* i = image_power_line.get()) i->set_fill_amount(1);
    count = 0;
    if (id_type == kRunPlace) {
        if (Text* t = text_amount.get()) t->text = localization_module.size() > 1 ? localization_module[1].name : "";
        // Less fat gives more running power: Fat 1 gives 0.3 * 0.4 + 0.21 = 0.33, and Fat 0.11
        // gives 1.19 * 0.4 + 0.21 = 0.686. run_distance starts from the same number, so the first
        // stretch to 5 is a little shorter than the following ones.
        max_power = power = run_distance = (1.3f - Prefs::get_float("Fat")) * 0.8f * 0.5f + 0.21f;
    } else {
        show_count_label();
        // Muscle level widens the supply from 0.65 at level 0 to 1.45 at level 1. No line of
        // Update refills it, so it limits how much one workout can achieve.
        max_power = power = Prefs::get_float("Muscles") * 0.8f + 0.65f;
    }

    set_push("Push", kGreen);
    if (Animator* a = anim.get()) a->Play(place.name);
    if (const UI_element* hub = scr_UI_element.get())
        if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Locate_Disable");

    put_player(place.pos_player.get());
    if (const Transform* at = place.pos_camera.get())
        if (GameObject* cam = game_object()->app().main_camera_object())
            cam->transform()->set_position_and_rotation(at->position(), at->rotation());

    IK_Manager* ik = scr_IK_Manager.get();
    const size_t goals = place.IK_pose.size();
    // A wrong number of goals is only reported, and the workout goes on. Three goals still place
    // the hands but not the feet, and a single goal places neither.
    if (goals != 0 && goals != 2 && goals != 4)
        log_warning("Gym on '{}': place {} has {} hand and foot goals; it takes 0, 2 or 4", object_name(), id_type,
                    goals);
    if (ik && goals >= 2 && place.IK_pose[0].get() && place.IK_pose[1].get()) {
        ik->isEnable_hand = true;
        ik->IK_Goal_Stealing_LH = place.IK_pose[0];
        ik->IK_Goal_Stealing_RH = place.IK_pose[1];
    }
    if (id_type == kWeightsPlace) make_weights(place);
    // Feet need exactly four goals, whereas the hands take the first two of any longer list.
    if (ik && goals == 4 && place.IK_pose[2].get() && place.IK_pose[3].get()) {
        ik->isEnable_foot = true;
        ik->IK_Goal_LF = place.IK_pose[2];
        ik->IK_Goal_RF = place.IK_pose[3];
    }
    if (auto* body = p->get_component<Player_body>()) set_shown(body->shadow, false);
    if (Characteristic* c = scr_Characteristic.get()) c->Refresh_timers();
}

// Needs a valid player, which Take_Message has checked. The new weights are recorded in inst_pref
// so that drop_weights can find them when the workout ends.
void Gym::make_weights(GYM_place& place) {
    Template* weight = place.prefab_source.get();
    if (!weight) {
        log_error("Gym on '{}': the hand-weight place has no weight to hand out", object_name());
        return;
    }
    Transform* root = player->transform();
    // Both paths share the first five steps and part at the sixth, 0 for one arm and 2 for the
    // other. The offsets and turns below are paired with them by index.
    Transform* hands[2] = {child_path(root, {0, 0, 2, 0, 0, 0, 0, 0, 0}),
                           child_path(root, {0, 0, 2, 0, 0, 2, 0, 0, 0})};
    const Vec3 at[2] = {{0.02f, 0.12f, 0.033f}, {0, 0.141f, 0.033f}};
    const Vec3 turn[2] = {{0.756f, 170.939f, -174.71f}, {-9.683f, 164.971f, -173.42f}};
    // Forgets old entries without destroying them, so the previous set must already have gone
    // through drop_weights.
    place.inst_pref.clear();
    for (int i = 0; i < 2; ++i) {
        Transform* hand = hands[i];
        if (!hand) {
            // A figure without the skeleton still gets its weights, held at the hand point.
            log_warning("Gym on '{}': the player's figure has no hand bone {}; the weight is held at the hand point",
                        object_name(), i);
            const IK_Manager* ik = scr_IK_Manager.get();
            hand = ik && ik->pick_Up_Point.get() ? ik->pick_Up_Point->transform() : root;
        }
        GameObject* w = instantiate(weight, hand);
        if (!w) continue;
        w->transform()->set_local_position(at[i]);
        w->transform()->set_local_euler_angles(turn[i]);
        place.inst_pref.push_back(w);
    }
}

// Entries whose object is already gone are passed over. Emptying the list afterwards makes a
// repeated call harmless.
void Gym::drop_weights(GYM_place& place) {
    for (const Ref<GameObject>& w : place.inst_pref)
        if (GameObject* o = w.get()) destroy(o);
    place.inst_pref.clear();
}

void Gym::Button_Load(float /*t_*/) {
    // A push counts only while force is below 1 and the figure is not on its way back down. The
    // last accepted push may still carry force above 1.
    if (!isTraining || !isCanDo || !(force < 1)) return;
    GYM_place* place = current_place();
    if (!place) return;
    if (power <= 0) {
        if (Animator* a = anim_low_power.get()) a->Play("Bump");
        return;
    }
    if (Objectives_manager* needs = aims()) {
        // Each push is paid for in energy and half as much in hunger: difficult 5 costs 0.005 and
        // 0.0025. Both are charged before the test, and if either fails the workout ends at once
        // without adding force.
        const bool rested = needs->Remove_energy(place->difficult * 0.001f);
        const bool fed = needs->Remove_hungry(place->difficult * 0.0005f);
        if (!rested || !fed) {
            Button_end();
            return;
        }
    }
    // Power is reduced first and the remainder sets the force. With difficult 5, power 0.65 drops
    // to 0.55 and adds 0.44. Below the threshold a push costs half as much and converts at a
    // higher rate: 0.36 drops to 0.31 and adds about 0.40, so a weakening player can still finish
    // a repetition.
    if (clamp01(power) > 0.38f) {
        power -= place->difficult * 0.02f;
        force += power * 0.8f;
    } else {
        power -= place->difficult * 0.01f;
        force += power * 1.3f;
    }
}

// Moves the whole figure between the place's lower pose and its upper one in proportion to force.
// Only height and pitch change; the other coordinates and angles are kept as they are.
void Gym::follow_force_pose(const GYM_place& place, float dt) {
    const Transform* from = place.pos_player.get();
    const Transform* top = place.pos_max.get();
    GameObject* p = player.get();
    if (!from || !top || !p) return;
    Transform* t = p->transform();
    // With heights 1.0 and 1.6, force 0.5 aims at 1.3. The target is not clamped, so a force above
    // 1 aims past the upper pose. The figure only moves part of the way there in each frame.
    pos_force = from->position().y + force * (top->position().y - from->position().y);
    Vec3 at = t->position();
    at.y = lerp(at.y, pos_force, dt * place.speed_lerp);
    t->set_position(at);
    const float low = pitch_of(from->rotation());
    // Both ends are signed angles, so -10 to 15 at force 0.5 aims at 2.5.
    rot_force = low + force * (pitch_of(top->rotation()) - low);
    const Vec3 e = euler_angles(t->rotation());
    float pitch = lerp(pitch_of(t->rotation()), rot_force, dt * place.speed_lerp);
    // At this place the tilt is held within 20 degrees either way, whatever the force or the poses
    // ask for.
    if (id_training == 2) pitch = clamp(pitch, -20.0f, 20.0f);
    t->set_rotation(euler({pitch, e.y, e.z}));
}

void Gym::Update() {
    if (!isTraining) return;
    GYM_place* place = current_place();
    if (!place) return;
    const float dt = Time::delta_time();
    Animator* a = anim.get();
    if (a) a->SetFloat("GYM_force", old_force);
    // old_force trails force by a share of the gap in each frame. With speed_lerp 5 and a 0.02 s
    // frame, a jump from 0 to 0.44 shows as 0.044 at first. The bar and the repetition tests use
    // this smoothed value, not the raw one.
    if (old_force != force) old_force = lerp(old_force, force, dt * place->speed_lerp);

    if (Image* i = image_progres_line.get()) i->set_fill_amount(old_force);
    if (Image* i = image_power_line.get()) {
        // The test for zero avoids a division by zero, and the clamp keeps the bar empty once
        // power has gone below zero.
        const float share = max_power != 0 ? clamp01(power / max_power) : 0.0f;
        i->set_fill_amount(lerp(i->fill_amount(), share, dt * place->speed_lerp));
    }
    // While pushing counts, force drains by 1 per second, so a push worth 0.44 is gone in 0.44 s
    // and pushes must follow one another quickly. After a completed repetition the place's own
    // pace sets the drain instead.
    if (force > 0) force = std::max(0.0f, force - (isCanDo ? dt : dt * place->speed_lerp));

    // The smoothed value closes in on its target without landing on it, hence 0.98 rather than 1.
    // Clearing isCanDo makes one lift count once and blocks further pushes until the figure is
    // down. Running has no repetitions and is left out.
    if (isCanDo && id_training != kRunPlace && static_cast<double>(old_force) >= 0.98) {
        isCanDo = false;
        ++count;
        show_count_label();
        if (Animator* c = anim_add_count.get()) c->Play("add");
        set_push("Null", kWhite);
        Muscles_save(place->muscules_add);
    }
    // The counterpart of the test above: the next repetition opens only when the figure is almost
    // back at rest. The wide gap between 0.98 and 0.02 keeps the state from flickering.
    if (!isCanDo && old_force <= 0.02f) {
        isCanDo = true;
        set_push("Push", kGreen);
        // For a place with two states, the flag tells the animator whether the first one is
        // playing now, which lets it pick the other for the next repetition.
        if (!place->name_dop.empty() && a)
            a->SetBool("GYM_hand", a->GetCurrentAnimatorStateInfo(0).IsName(place->name));
    }
    // Comes after the green and white settings above, so that red wins when power runs out in the
    // same frame.
    if (power <= 0) set_push("Null", kRed);
    if (id_training == 1 || id_training == 2) follow_force_pose(*place, dt);
    if (id_training == kRunPlace) {
        if (a) a->SetFloat("Forward", old_force * 1.2f);
        // Distance grows with effort: a steady old_force of 1 reaches 5 in five seconds, 0.5 in
        // ten. Each time, Speed_save is called once and the count starts again from zero.
        run_distance += dt * old_force;
        if (run_distance >= 5) {
            run_distance = 0;
            Speed_save();
        }
    }
}

void Gym::Muscles_save(float value) {
    if (Characteristic* c = scr_Characteristic.get()) c->Refresh_timers();
    const float old = Prefs::get_float("Muscles");
    const float progress = Prefs::get_float("Muscles_progres") + value;
    Prefs::set_float("Muscles_progres", progress);
    // Each level asks for more: 5 points at level 0, 5.8 at 0.08 and 10 at 0.5. Points above the
    // threshold are dropped when progress is reset. A level of 1 is the top, and progress then
    // only accumulates.
    if (old < 1 && progress >= old * 10 + 5) {
        if (GameObject* p = player.get()) p->send_message("Arm_Flex", {}, SendMode::Optional);
        // Remembered until the workout ends, when Button_end uses it to delay the return of the
        // controls.
        isArm_Flex = true;
        Prefs::set_float("Muscles_progres", 0);
        const float now = std::min(old + 0.08f, 1.0f);
        Prefs::set_float("Muscles", now);
        if (Characteristic* c = scr_Characteristic.get()) c->Show(old, now, 0);
    }
}

void Gym::Speed_save() {
    const float p = Prefs::get_float("Fat_progres");
    const float f = Prefs::get_float("Fat");
    log_info("sp_pr = {}", p);
    log_info("sp_lvl = {}", f);
    // A leaner player gains less of a head start than it seems: the step grows as Fat falls, but
    // so does the threshold below. At Fat 0.5 a call adds 1.6 * 0.33 = 0.528.
    Prefs::set_float("Fat_progres", p + ((1.3f - f) * 2) * 0.33f);
    // Tests the progress read before this call's step was added. At Fat 0.5 the threshold is 1, so
    // starting from 0 the calls see 0, 0.528 and 1.056, and the third lowers Fat to 0.47.
    if (p > (1 - f) * 2 && f < 1 && f > 0.11f) {
        Prefs::set_float("Fat_progres", 0);
        // Keeps Fat from falling below 0.11: from 0.12 the plain step would give 0.09, so 0.11 is
        // stored instead.
        const float now = f - 0.03f > 0.1f ? f - 0.03f : 0.11f;
        Prefs::set_float("Fat", now);
        if (Characteristic* c = scr_Characteristic.get()) c->Show(f, now, 1);
    }
}

Routine Gym::controls_after_flex() {
    co_await wait_seconds(3);
    // Cleared before the controls return, so that a later OnDisable finds nothing left to do.
    controls_pending_ = false;
    show_controls(true);
}

// Also called by Button_Load when energy or hunger fails. Without a valid place the player, camera
// and controls are still given back; only the steps that need the place are skipped.
void Gym::Button_end() {
    if (!isTraining) return;
    GYM_place* place = current_place();
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(true);
    isTraining = false;
    if (const UI_element* hub = scr_UI_element.get())
        if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Locate_Disable");
    GameObject* p = player.get();
    // The player is moved while still kinematic, so physics resumes at the exit spot rather than
    // inside the equipment.
    if (place) put_player(place->pos_player_after.get());
    if (p) {
        if (auto* body = p->get_component<Rigidbody>()) body->set_is_kinematic(false);
        if (auto* walk = p->get_component<ThirdPersonUserControl>()) walk->set_enabled(true);
    }
    if (Animator* a = anim.get()) a->Play("Grounded");
    set_shown(button_gym, false);
    if (IK_Manager* ik = scr_IK_Manager.get()) {
        ik->isEnable_hand = false;
        ik->isEnable_foot = false;
    }
    if (place && id_training == kWeightsPlace) drop_weights(*place);
    // After a muscle level-up the controls stay hidden for three more seconds. The handle and the
    // pending flag let OnDisable cut that wait short.
    if (isArm_Flex) {
        controls_pending_ = true;
        t_controls_ = start_routine(controls_after_flex());
        isArm_Flex = false;
    } else {
        show_controls(true);
    }
    if (p)
        if (auto* body = p->get_component<Player_body>()) set_shown(body->shadow, true);
    // Running completes its aim however short it was; the other places need at least one counted
    // repetition.
    if (place && (id_training == kRunPlace || count > 0))
        Prefs::set_string("id_complete_aim", place->name_id_complete_aim);
}

void Gym::OnDisable() {
    // Leaving the room within the 3 s after a level-up must not leave the controls hidden.
    if (controls_pending_) {
        controls_pending_ = false;
        // The routine is stopped so that it cannot show the controls a second time later on.
        stop_routine(t_controls_);
        show_controls(true);
    }
}

void Gym::OnDestroy() {
    // The panel lives on the HUD while the room exists; it goes with the room.
    if (GameObject* panel = button_gym.get(); panel && !panel->transform()->is_child_of(transform())) destroy(panel);
}

}  // namespace qn
