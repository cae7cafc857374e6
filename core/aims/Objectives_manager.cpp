/*
 * Runs three aim slots and the player's needs from a two-second timer. GenerateAIM chooses an aim
 * into next_aims and starts place_aim, which waits and then calls Take_aim to write the code into
 * id_aim and show the widgets. Completion arrives through the "id_complete_aim" preference: Update
 * reads it, finds the slot holding the same code and calls Complete_aim, which starts a mood rise.
 * When that rise is over, Update clears the slot's widgets. A slot counts as busy while its id_aim
 * is not kEmpty or its routine is still running.
 */
#include "core/aims/Objectives_manager.hpp"

#include "core/hub/GameUI.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <cctype>

namespace qn {

void Objectives_manager::bind(Binder<Objectives_manager>& b) {
    b.field("needs", &Objectives_manager::needs);
    b.field("dream_manager", &Objectives_manager::dream_manager);
    b.field("isRemoving_needs", &Objectives_manager::isRemoving_needs);
    b.field("aims", &Objectives_manager::aims);
    b.field("aim_types", &Objectives_manager::aim_types);
    b.field("id_aim", &Objectives_manager::id_aim);
    b.shared("id_complete_aim", &id_complete_aim);
    b.shared("amount_hungry", &Needs::amount_hungry);
    b.shared("amount_energy", &Needs::amount_energy);
    b.field("cur_aim_disable", &Objectives_manager::cur_aim_disable);
    b.field("aim_sources", &Objectives_manager::aim_sources);
    b.field("panel_congratulation", &Objectives_manager::panel_congratulation);
    b.field("message_manager", &Objectives_manager::message_manager);
    b.op("Remove_energy", &Objectives_manager::Remove_energy);
    b.op("Remove_hungry", &Objectives_manager::Remove_hungry);
    b.op("Add_energy", &Objectives_manager::Add_energy);
    b.op("Add_hungry", &Objectives_manager::Add_hungry);
    b.op("SetNeeds", &Objectives_manager::SetNeeds);
    b.op("GenerationAims", &Objectives_manager::GenerationAims);
    b.op("GenerateAIM", &Objectives_manager::GenerateAIM);
    b.op("Take_aim", &Objectives_manager::Take_aim);
    b.op("Complete_aim", &Objectives_manager::Complete_aim);
    // These values are static, so they outlive a single instance and need an explicit reset to
    // their starting state.
    b.static_reset([] {
        id_complete_aim = kNothing;
        Needs::reset_shared();
    });
}

std::string Objectives_manager::aim_code(int type, int element) {
    // The fixed width holds for 0 to 99 only: 100 takes three digits, and parse_aim_code then
    // refuses the longer code.
    auto two = [](int v) { return (v <= 9 ? "0" : "") + std::to_string(v); };
    return two(type) + two(element);
}

bool Objectives_manager::parse_aim_code(const std::string& code, int& type, int& element) {
    // The length test comes first because the lines below index four characters. It also turns
    // away kNothing and kEmpty, which are two characters long. On false, type and element keep
    // what the caller put in them.
    if (code.size() != 4) return false;
    for (char c : code)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // "0402" gives type 4 and element 2.
    type = (code[0] - '0') * 10 + (code[1] - '0');
    element = (code[2] - '0') * 10 + (code[3] - '0');
    return true;
}

// Both indexes are checked, so codes from preferences can be passed in directly. The pointer
// refers into aim_types and is valid only while those vectors are not changed.
const Aim* Objectives_manager::find_aim(int type, int element) const {
    if (type < 0 || type >= static_cast<int>(aim_types.size())) return nullptr;
    const std::vector<Aim>& list = aim_types[static_cast<size_t>(type)].aims;
    if (element < 0 || element >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<size_t>(element)];
}

namespace {

// Climbs two parents from the description text to reach the panel; a missing text or parent gives
// null instead of a crash.
GameObject* slot_panel(const AIM_source& s) {
    Text* t = s.aim_description.get();
    Transform* p = t ? t->transform()->parent() : nullptr;
    p = p ? p->parent() : nullptr;
    return p ? p->game_object() : nullptr;
}

}  // namespace

namespace {

// The purchase progression runs from 0 to 5. A damaged value is kept as saved (the purchase slot then
// keeps the element it had) and only reported.
int stored_subject() {
    // A value such as 7 is returned unchanged, so callers must test the range themselves.
    // GenerateAIM then matches neither of its branches, and Complete_aim does not advance the
    // value.
    const int v = Prefs::get_int("subject_aim");
    if (v < 0 || v > 5)
        log_warning("Aims: the saved purchase progression {} is outside 0 to 5; the purchase aim stays as it was", v);
    return v;
}

}  // namespace

void Objectives_manager::Start() {
    // The preference and its static copy are emptied together, so a report left from an earlier
    // session cannot complete an aim in this one.
    Prefs::set_string("id_complete_aim", kNothing);
    id_complete_aim = kNothing;
    needs.Initialization(this);
    dream_manager.Initialization(this);
    // Slots always start empty, whatever was bound into id_aim. Both arrays have three entries, so
    // one index serves them both.
    for (size_t i = 0; i < id_aim.size(); ++i) {
        id_aim[i] = kEmpty;
        if (Image* icon = aim_sources[i].image_aims.get()) icon->set_enabled(false);
        set_shown(slot_panel(aim_sources[i]), false);
    }
    for (Aims_type& type : aim_types)
        for (Aim& aim : type.aims) aim.description = LocalizationService::get(aim.key_localization);
    timer = Timer_simple(2);
}

void Objectives_manager::Update() {
    if (!timer.UpdateTimer()) {
        // The 2 is the timer's period in seconds; change it together with the timer, or the needs
        // drain at another rate.
        if (isRemoving_needs) needs.Tick(2);
        // While the congratulation panel is up the mailbox is not read, so a report waits in the
        // preference until a tick that finds the panel hidden.
        if (!shown(panel_congratulation.get())) {
            std::string stored = Prefs::get_string("id_complete_aim");
            int type = 0, element = 0;
            // Clearing a malformed code also stops the same warning from returning on every tick.
            if (stored != kNothing && !parse_aim_code(stored, type, element)) {
                log_warning("Aims: the reported aim code \"{}\" is not four digits; it is discarded", stored);
                Prefs::set_string("id_complete_aim", kNothing);
                stored = kNothing;
            }
            id_complete_aim = stored;
            for (size_t i = 0; i < id_aim.size(); ++i) {
                // kEmpty and kNothing must stay different strings: if they were equal, an empty
                // mailbox would complete the first empty slot. A well-formed code that no slot
                // holds stays in the preference and is compared again on the next tick.
                if (id_aim[i] == id_complete_aim) {
                    // The slot is emptied after the call because Complete_aim reads the code from
                    // it. One slot at most is completed per tick.
                    Complete_aim(static_cast<int>(i));
                    id_aim[i] = kEmpty;
                    break;
                }
            }
        }
        dream_manager.Tick();
    }
    // Tested on every update, not just on ticks, so the finished aim stays visible during the mood
    // rise and goes as soon as it ends. By then id_aim is already empty; only the widgets are left
    // to clear.
    if (isAim_disable && !needs.isLerpUp_mood) {
        clear_slot_widgets(cur_aim_disable);
        isAim_disable = false;
    }
}

void Objectives_manager::clear_slot_widgets(int slot) {
    if (slot < 0 || slot >= static_cast<int>(aim_sources.size())) return;
    AIM_source& s = aim_sources[static_cast<size_t>(slot)];
    if (Animator* a = s.anim_effects.get()) {
        a->Play("Null");
        a->set_enabled(false);
    }
    if (Image* icon = s.image_aims.get()) icon->set_enabled(false);
    // White with zero alpha makes the lines and stars invisible while their images stay enabled.
    if (Image* lines = s.image_lines.get()) lines->color = color_white_alpha;
    if (Image* stars = s.image_stars.get()) stars->color = color_white_alpha;
    set_shown(slot_panel(s), false);
}

void Objectives_manager::OnDestroy() { needs.Save(); }

bool Objectives_manager::Remove_energy(float v) {
    // The subtraction is skipped once energy is at or below the mark, and the test that follows
    // sees the new value. One call can therefore spend the last usable energy and still return
    // false.
    if (Needs::amount_energy > Needs::kLowThreshold) Needs::amount_energy -= v;
    if (Needs::amount_energy <= Needs::kLowThreshold) {
        message_manager.Send_Advise(1);
        return false;
    }
    return true;
}

bool Objectives_manager::Remove_hungry(float v) {
    // Same order as in Remove_energy: subtract first, then judge the result, so crossing the mark
    // sends the advice in the same call.
    if (Needs::amount_hungry > Needs::kLowThreshold) Needs::amount_hungry -= v;
    if (Needs::amount_hungry <= Needs::kLowThreshold) {
        message_manager.Send_Advise(0);
        return false;
    }
    return true;
}

void Objectives_manager::Add_energy(float v) { needs.Add_energy(v); }
void Objectives_manager::Add_hungry(float v) { needs.Add_hungry(v); }
void Objectives_manager::SetNeeds(float v) { needs.SetNeeds(v); }

void Objectives_manager::Complete_aim(int id_aim_compl) {
    if (id_aim_compl < 0 || id_aim_compl >= static_cast<int>(id_aim.size())) {
        log_error("Aims: there is no slot {}", id_aim_compl);
        return;
    }
    const size_t slot = static_cast<size_t>(id_aim_compl);
    // The code is only copied here; the slot stays filled until Update empties it after this call
    // returns.
    id_complete_aim = id_aim[slot];
    cur_aim_disable = id_aim_compl;
    isAim_disable = true;
    int type = 0, element = 0;
    const Aim* aim = parse_aim_code(id_complete_aim, type, element) ? find_aim(type, element) : nullptr;
    if (!aim) log_error("Aims: the aims table has no aim {}; it is completed without a reward", id_complete_aim);
    // An aim missing from the table adds 0, so the rise is still started and the clean-up in
    // Update follows the same path. With mood 0.5 and a reward of 0.1, the target is 0.6.
    needs.Start_mood_rise(needs.amount_mood + (aim ? aim->add_mood_value : 0));
    if (Animator* a = aim_sources[slot].anim_effects.get()) {
        a->set_enabled(true);
        a->Play("Stars");
    }
    log_info("Aims: aim {} completed in slot {}", id_complete_aim, id_aim_compl);
    // Empties the mailbox so that the next tick does not find this report again.
    Prefs::set_string("id_complete_aim", kNothing);
    // Slot 2 holds the purchase aims, and completing one moves the progression a step: 3 becomes
    // 4, and 4 becomes 5. At 5 it stays, and GenerateAIM draws from its later list.
    if (id_aim_compl == 2) {
        const int subject = stored_subject();
        if (subject >= 0 && subject <= 4) Prefs::set_int("subject_aim", subject + 1);
    }
}

void Objectives_manager::Take_aim(int number_aim, int id_array_aim, int id_element_aim) {
    if (number_aim < 0 || number_aim >= static_cast<int>(id_aim.size())) {
        log_error("Aims: there is no slot {}", number_aim);
        return;
    }
    // The table is checked before anything is written, so a refused aim leaves both the stored
    // code and the widgets untouched.
    const Aim* aim = find_aim(id_array_aim, id_element_aim);
    const std::string code = aim_code(id_array_aim, id_element_aim);
    if (!aim) {
        log_error("Aims: the aims table has no aim {}; slot {} stays as it is", code, number_aim);
        return;
    }
    const size_t slot = static_cast<size_t>(number_aim);
    // From here on Update can match a report to this slot, and GenerateAIM leaves the slot alone.
    id_aim[slot] = code;
    AIM_source& s = aim_sources[slot];
    if (Image* icon = s.image_aims.get()) {
        icon->set_enabled(true);
        icon->sprite = aim->sprite;
    }
    set_shown(slot_panel(s), true);
    if (Text* t = s.aim_description.get()) t->text = aim->description;
    if (Animator* a = s.anim_effects.get()) {
        a->set_enabled(true);
        a->Play("Enable_aim");
    }
    log_info("Aims: slot {} shows aim {}", number_aim, code);
    start_routine(end_enable_effect(number_aim));
}

Routine Objectives_manager::end_enable_effect(int slot) {
    // Lets the appearance effect run for four seconds. The slot needs no check after the wait
    // because Take_aim validated it before starting the routine.
    co_await wait_seconds(4);
    if (Animator* a = aim_sources[static_cast<size_t>(slot)].anim_effects.get()) {
        a->Play("Null");
        a->set_enabled(false);
        if (auto* sound = a->game_object()->get_component<AudioSource>()) sound->set_enabled(false);
    }
}

bool Objectives_manager::aim_pending(int slot) const {
    return slot >= 0 && slot < 3 && aim_corotines[static_cast<size_t>(slot)].is_running();
}

Routine Objectives_manager::place_aim(int slot, int delay) {
    co_await wait_seconds(static_cast<float>(delay));
    // Read after the wait, not before it. The choice cannot have changed meanwhile, since
    // GenerateAIM returns early while this slot's routine is running.
    const next_aim& next = next_aims[static_cast<size_t>(slot)];
    Take_aim(slot, next.id_array_aim, next.id_element_aim);
    // Dropping the handle ends the pending state. If Take_aim refused the aim, id_aim is still
    // kEmpty and the slot can be generated again.
    aim_corotines[static_cast<size_t>(slot)] = {};
}

void Objectives_manager::GenerateAIM(int id_gen_aim) {
    // Looked up on first use and tried again on later calls while it is still null.
    if (!scr_GameUI)
        if (GameObject* cam = game_object()->app().main_camera_object()) scr_GameUI = cam->get_component<GameUI>();
    if (id_gen_aim < 0 || id_gen_aim >= static_cast<int>(id_aim.size())) {
        log_error("Aims: there is no slot {}", id_gen_aim);
        return;
    }
    const size_t slot = static_cast<size_t>(id_gen_aim);
    if (aim_pending(id_gen_aim) || id_aim[slot] != kEmpty) return;
    // A reference into next_aims, so the assignments below are what place_aim reads later.
    next_aim& next = next_aims[slot];
    int delay = 0;
    if (slot == 0) {
        // Hunger is tested first: with hunger at 0.4 and energy at 0.2 the slot still gets a type
        // 2 aim. Low needs also bring the aim sooner, after 3 to 5 seconds instead of 10 to 89.
        if (Needs::amount_hungry < 0.5f) {
            next = {2, random_int(0, 5)};
            delay = random_int(3, 5);
        } else if (Needs::amount_energy < 0.4f) {
            next = {0, 2};
            delay = random_int(3, 5);
        } else {
            next = {3, random_int(0, 3)};
            delay = random_int(10, 89);
        }
    } else if (slot == 1) {
        int jobs = 0, started = 0;
        if (GameUI* ui = scr_GameUI.get()) {
            for (const Work_info_element& e : ui->phone_work_info_elements) {
                ++jobs;
                // Either value is enough: a job at level 0 with some experience counts, and so
                // does one at level 2 whose experience is 0.
                if (Prefs::get_int(e.pprefs_key_job + "lvl") != 0 || Prefs::get_float(e.pprefs_key_job + "exp") != 0)
                    ++started;
            }
        }
        int r = random_int(0, 3);
        // The licence aim is offered only while one of the three licences is not at 3. Otherwise r
        // becomes 0, which is why this block has to stand before the chain that tests r.
        if (r == 3) {
            bool all_owned = true;
            for (const char* key : {"DrLicence0", "DrLicence1", "DrLicence2"})
                if (Prefs::get_int(key) != 3) all_owned = false;
            if (!all_owned) next = {0, 3};
            else r = 0;
        }
        // With 2 of 5 jobs started, r == 1 gives element 0 and r == 2 gives element 1, because the
        // first wants all jobs started and the second just one. For r == 0, the test on started
        // keeps the upper bound from going negative.
        if (r == 1) next = {0, started == jobs ? 1 : 0};
        else if (r == 2) next = {0, started >= 1 ? 1 : 0};
        else if (r == 0) next = {1, started > 0 ? 1 + random_int(0, started - 1) : 1};
        delay = random_int(5, 19);
    } else {
        const int subject = stored_subject();
        static constexpr int kElementOf[] = {3, 4, 0, 1, 2};
        static constexpr int kLater[] = {0, 4, 1, 3};
        next.id_array_aim = 4;
        // The table maps progress to element: subject 2 gives element 0, code "0400", and after
        // its completion subject 3 gives "0401". A value outside 0 to 5 leaves id_element_aim as
        // it was.
        if (subject >= 0 && subject <= 4) next.id_element_aim = kElementOf[subject];
        else if (subject == 5) next.id_element_aim = kLater[random_index(4)];
        delay = random_int(4, 7);
    }
    // Keeping the handle is what makes aim_pending true, so repeated calls during the delay do not
    // start a second routine.
    aim_corotines[slot] = start_routine(place_aim(id_gen_aim, delay));
}

void Objectives_manager::GenerationAims() {
    log_info("Aims: new aims asked for");
    // Can be called while some slots are busy, since GenerateAIM passes over those without
    // changing them.
    for (int slot = 0; slot < 3; ++slot) GenerateAIM(slot);
}

}  // namespace qn
