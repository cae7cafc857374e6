/*
 * Runs the repeating day at the building: formwork moves from one element to the next, the
 * generator is fuelled, the mixer is filled with dry goods and water, and the concrete is carried
 * to the new element. The start message makes choose_elements look at the element states and enter
 * the chain at dismantling or at fuelling. From there Steps drives the work, with negative steps
 * announcing and positive ones waiting for a goal, while carry_watch switches between picking up
 * and carrying. The temp_ fields remember the object last carried, so that one put down is pointed
 * at again before a new one is offered.
 */
#include "jobs/construction/Builder_LvL_1_3.hpp"

#include "jobs/construction/Build_Element.hpp"
#include "jobs/construction/Build_Home.hpp"
#include "jobs/construction/Build_info.hpp"
#include "jobs/construction/Concrete_Mixer.hpp"
#include "jobs/construction/Generator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/head/Look_at.hpp"

namespace qn {

void Builder_LvL_1_3::bind(Binder<Builder_LvL_1_3>& b) {
    b.inherit<Builder_shift>();
    b.field("isTutorial", &Builder_LvL_1_3::isTutorial);
    b.field("workform_old", &Builder_LvL_1_3::workform_old);
    b.field("workform_new", &Builder_LvL_1_3::workform_new);
    b.field("garbage_container", &Builder_LvL_1_3::garbage_container);
    b.field("temp_garbage", &Builder_LvL_1_3::temp_garbage);
    b.field("temp_wood", &Builder_LvL_1_3::temp_wood);
    b.field("temp_canister", &Builder_LvL_1_3::temp_canister);
    b.field("temp_solid", &Builder_LvL_1_3::temp_solid);
    b.field("generator", &Builder_LvL_1_3::generator);
    b.field("concrete_Mixer", &Builder_LvL_1_3::concrete_Mixer);
}

// Any stored value but 1 means tutorial mode; finish_shift writes the 1, so one finished shift
// ends it.
void Builder_LvL_1_3::read_mode() { isTutorial = Prefs::get_int("build_tutorial_2") != 1; }

void Builder_LvL_1_3::Start() {
    read_mode();
    Builder_shift::Start();
}

void Builder_LvL_1_3::set_up() {
    if (Build_info* info = scr_Build_info.get()) info->Enable_Components(true);
    look_up();
    garbage_container = first_garbage_container();
    generator = first_generator();
    if (Generator* g = generator.get()) {
        // Step 3 takes any fuel above zero as its goal, so fuel left in the tank would skip the
        // refuelling.
        g->fuel = 0;
        g->Stop_generator();
    }
    concrete_Mixer = first_mixer();
    // The last batch left the mixer closed to deliveries; every day opens it again.
    if (Concrete_Mixer* m = concrete_Mixer.get()) m->game_object()->set_tag("Stock");
    struct Fill {
        Obj_stock* pile;
        int lo, hi;
    } fills[] = {{first_wood(), 4, 7},
                 {first_canister(), 4, 7},
                 {first_cement(), 5, 11},
                 {first_sand(), 2, 11},
                 {first_stone(), 3, 11}};
    // A missing pile is passed over; the others get a random stock within their own bounds and
    // start closed until a step opens them.
    for (const Fill& f : fills) {
        if (!f.pile) continue;
        f.pile->Enable_obj(random_int(f.lo, f.hi));
        f.pile->isPickable = false;
    }
}

void Builder_LvL_1_3::Take_Message(const std::string& text) {
    log_info("Take_Message {}", text);
    if (text != "Start_mission") return;
    // A shift made at the moment of the request hears this before its own start: the mode must be
    // known for the first announcement already.
    read_mode();
    dress();
    choose_elements();
}

// The first element, in list order, that is in kDismantle, kPour or kFormwork decides the day;
// those in other states are passed over. The three cases set different fields: a pour leaves
// workform_old alone, since it skips the dismantling and starts at the generator.
void Builder_LvL_1_3::choose_elements() {
    Build_Home* home = building();
    const size_t n = home ? home->scr_Build_Element.size() : 0;
    for (size_t i = 0; i < n; ++i) {
        Build_Element* e = home->scr_Build_Element[i].get();
        if (!e) continue;
        if (e->state == Build_Element::kDismantle) {
            workform_old = e;
            // With 5 elements, dismantling index 2 makes index 3 the new one; dismantling index 4
            // gives null, because 5 is out of range. A null here makes step 2 send planks to the
            // rubbish and lets dismantle end the shift by itself.
            workform_new = i + 1 < n ? home->scr_Build_Element[i + 1].get() : nullptr;
            if (Build_Element* next = workform_new.get()) {
                next->Action(Build_Element::kFormwork);
            } else {
                log_info("Builder_LvL_1_3: the top of the building is dismantled today; nothing follows it");
            }
            Steps(-1);
            return;
        }
        if (e->state == Build_Element::kPour) {
            workform_new = e;
            set_pickable(first_canister(), true);
            message_manager.cur_id_text = 1;
            Steps(-3);
            return;
        }
        // Formwork was already begun, so planks may still stand on the element below. At index 0
        // there is none below, and the planks come from the pile.
        if (e->state == Build_Element::kFormwork) {
            workform_new = e;
            workform_old = i > 0 ? home->scr_Build_Element[i - 1].get() : nullptr;
            Steps(-1);
            return;
        }
    }
    log_error("Builder_LvL_1_3: no element to dismantle, plant or pour; the shift is called off");
    if (Build_info* info = scr_Build_info.get()) info->cancel_shift();
    destroy(game_object());
}

// The texts come in pairs, the spoken line of announcement k (2k) and its short panel line (2k + 1):
// each mode shows its own line of the pair, however the announcements before it went.
void Builder_LvL_1_3::say(int k) {
    if (isTutorial) {
        message_manager.cur_id_text = 2 * k - 1;
        announce(k);
        return;
    }
    message_manager.cur_id_text = 2 * k;
    announce_panel();
}

// False also when there is no old element, so callers turn to the plank pile in both cases.
bool Builder_LvL_1_3::old_stands() const { return workform_old && workform_old->workform_Count >= 1; }

// Takes the tag off the old pieces while a removed one still lies about, which keeps the
// dismantling to one piece at a time. Hidden pieces are included, unlike in open_old_pieces.
void Builder_LvL_1_3::close_old_pieces() {
    if (Build_Element* old = workform_old.get())
        for (Ref<MeshRenderer>& p : old->workforms)
            if (p)
                for (Transform* c : p->transform()->children()) c->game_object()->set_tag("Untagged");
}

// Only pieces whose renderer is still enabled get the tag back; a piece already taken off must not
// be offered again.
void Builder_LvL_1_3::open_old_pieces() {
    if (Build_Element* old = workform_old.get())
        for (Ref<MeshRenderer>& p : old->workforms)
            if (p && p->enabled())
                for (Transform* c : p->transform()->children()) c->game_object()->set_tag("Stock");
}

// Reached from step 10 when the pour is complete, or from dismantle when nothing follows the old
// element. The mixer's counts are zeroed so that the next day's filling starts from nothing.
void Builder_LvL_1_3::finish_shift() {
    if (Generator* g = generator.get()) g->Stop_generator();
    if (Concrete_Mixer* m = concrete_Mixer.get()) m->ZeroingCount();
    Prefs::set_int("build_tutorial_2", 1);
    message_manager.Hide_Message();
    if (Build_info* info = scr_Build_info.get()) info->Finish(money);
    if (Generator* g = generator.get()) {
        g->fuel = 0;
        g->Stop_generator();
    }
    destroy(game_object());
    // No test in carry_watch matches -13, so a check that still comes after the destroy call
    // starts nothing.
    cur_step = -13;
}

// Step 1: the old element's pieces, one at a time, until the new element has all its planks.
void Builder_LvL_1_3::dismantle() {
    Obj_stock* planks = first_wood();
    Build_Element* fresh = workform_new.get();
    // Rubbish is looked at before planks, because step 2 stores a piece of rubbish in both
    // temp_garbage and temp_wood.
    if (temp_garbage) {
        if (temp_garbage->active_self()) {
            point(temp_garbage.get(), 1.5f);
            close_old_pieces();
        } else {
            temp_garbage = nullptr;
            // The second pass finds the same object in temp_wood, now inactive, and so clears that
            // slot too and opens the old pieces again. The return keeps the rest of this pass from
            // running on outdated state.
            Steps(1);
            return;
        }
    } else if (temp_wood) {
        log_info("temp wood enable");
        if (temp_wood->active_self()) {
            log_info("temp wood visible");
            point(temp_wood.get(), 1);
            close_old_pieces();
        } else {
            log_info("temp wood not visible");
            temp_wood = nullptr;
            // Tested only after a carried piece is gone, the moment at which the new element may
            // have received its last plank.
            if (fresh && fresh->all_planted()) {
                arrow_off(arrow_one);
                set_pickable(first_canister(), true);
                Steps(-3);
            } else if (!old_stands()) {
                // The old element's planks are used up first; the pile opens only when none are
                // left standing.
                point(planks ? planks->game_object() : nullptr, 3);
                set_pickable(planks, true);
            } else {
                point(workform_old->game_object(), 5);
            }
            open_old_pieces();
        }
    } else {
        if (!old_stands()) {
            set_pickable(planks, true);
            point(planks ? planks->game_object() : nullptr, 3);
        } else {
            point(workform_old->game_object(), 5);
            open_old_pieces();
        }
    }
    if (Look_at* a = arrow_one.get()) a->game_object()->set_active(true);
    // The building's top has nothing after it: once its formwork is gone, the day's work is done.
    if (!fresh && cur_step == 1 && !temp_garbage && !temp_wood && !old_stands()) finish_shift();
}

void Builder_LvL_1_3::Steps(int n) {
    cur_step = n;
    Concrete_Mixer* m = concrete_Mixer.get();
    Generator* g = generator.get();
    Obj_stock* canisters = first_canister();
    Obj_stock* dry[3] = {first_cement(), first_sand(), first_stone()};
    switch (n) {
        case 0: set_up(); break;
        case -1:
        case -3:
        case -5:
        case -7:
        case -9:
            // Maps -1, -3, -5, -7 and -9 to announcements 0 to 4: for -7, (7 - 1) / 2 = 3, and
            // then step 7 follows.
            say((-n - 1) / 2);
            Steps(-n);
            break;
        case -10:
            // Needs its own case: the formula above would give (10 - 1) / 2 = 4 in whole numbers,
            // repeating the announcement of -9.
            say(5);
            Steps(10);
            break;
        case 1: dismantle(); break;
        case 2: {
            GameObject* held = carried();
            if (carrying(Type_pick_Obj::Garbage)) {
                temp_garbage = held;
                // Both slots get the same object, so that when the rubbish is gone dismantle goes
                // through its temp_wood branch, where the old pieces are opened again.
                temp_wood = held;
                point(garbage_container.get(), 3);
                break;
            }
            // A plank put down and picked up again is already stored; only a new one fills the
            // slot.
            if (!temp_wood) temp_wood = held;
            set_pickable(first_wood(), false);
            if (Build_Element* fresh = workform_new.get()) {
                point(fresh->game_object(), 5);
                // The element may already be at kPour while something is carried; the shift then
                // goes straight to fuelling.
                if (fresh->state == Build_Element::kPour) {
                    set_pickable(canisters, true);
                    Steps(-3);
                }
            } else {
                // Nothing to plant it on today: it goes with the rubbish.
                point(garbage_container.get(), 3);
            }
            break;
        }
        case 3:
            if (temp_canister) {
                point(temp_canister.get(), 1);
            } else {
                point(canisters ? canisters->game_object() : nullptr, 3);
            }
            if (g && g->fuel > 0) {
                arrows_off();
                // One empty slot each for cement, sand and stone, in the order that dry and the
                // mixer's counts share in step 5.
                arrows.assign(3, nullptr);
                Steps(-5);
            }
            break;
        case 4:
            temp_canister = carried();
            point(g ? g->game_object() : nullptr, 3);
            break;
        case 5: {
            arrow_off(arrow_one);
            if (temp_solid) {
                // A sack put down keeps its arrow, and the piles stay closed until it is gone.
                if (temp_solid->active_self()) {
                    point(temp_solid.get(), 1);
                } else {
                    temp_solid = nullptr;
                }
            }
            if (!temp_solid) {
                arrows.resize(3);
                for (size_t i = 0; i < 3; ++i) {
                    // Only the tutorial marks the piles, and only those the mixer still lacks:
                    // with sand at its limit, arrow 1 goes off while 0 and 2 may stay. The piles
                    // can be used in both modes.
                    if (isTutorial && m && m->counts[i] < m->limits[i]) {
                        point(arrows[i], dry[i] ? dry[i]->game_object() : nullptr, 3);
                    } else {
                        arrow_off(arrows[i]);
                    }
                }
                for (Obj_stock* s : dry) set_pickable(s, true);
            }
            if (m && m->counts[0] + m->counts[1] + m->counts[2] == m->dry_total()) {
                // Step 7 uses the same slot for the water, so the fuel canister has to be
                // forgotten first or the arrow would go to it.
                temp_canister = nullptr;
                arrows_off();
                Steps(-7);
            }
            break;
        }
        case 6:
            arrows_off();
            // An empty slot means a new load: the piles close and it is stored. A load picked up
            // again finds the piles closed already.
            if (!temp_solid) {
                for (Obj_stock* s : dry) set_pickable(s, false);
                temp_solid = carried();
            }
            point(m ? m->game_object() : nullptr, 3.5f);
            break;
        case 7: {
            forget_if_gone(temp_canister);
            if (temp_canister) {
                point(temp_canister.get(), 1.8f);
            } else {
                Obj_stock* water = first_water();
                point(water ? water->game_object() : nullptr, 2.5f);
            }
            // Water is tested apart from the dry goods because it is poured last, after their sum
            // has reached dry_total.
            if (m && m->counts[Concrete_Mixer::kWater] == m->limits[Concrete_Mixer::kWater]) {
                arrow_off(arrow_one);
                Steps(-9);
            }
            break;
        }
        case 8:
            if (!temp_canister) temp_canister = carried();
            point(m ? m->game_object() : nullptr, 3);
            break;
        case 10: {
            arrow_off(arrow_one);
            const size_t buckets = m ? m->buckets.size() : 0;
            // Slots that exist keep their arrows from the last pass, so returning from step 11
            // reuses them; added slots start empty.
            arrows.resize(buckets);
            for (size_t i = 0; i < buckets; ++i) {
                Transform* bucket = m->buckets[i].get();
                // Only active buckets get an arrow, so one that has been switched off loses its
                // mark on the next pass.
                if (bucket && bucket->game_object()->active_self()) {
                    point(arrows[i], bucket->game_object(), 1.5f);
                } else {
                    arrow_off(arrows[i]);
                }
            }
            // Reached or passed: an odd maximum is passed by the last bucket.
            Build_Element* fresh = workform_new.get();
            if (fresh && fresh->concreteCount >= fresh->concreteMaxCount) {
                arrows_off();
                arrow_off(arrow_one);
                finish_shift();
            }
            break;
        }
        case 11:
            arrows_off();
            arrow_off(arrow_one);
            point(workform_new ? workform_new->game_object() : nullptr, 5);
            break;
        default: break;
    }
}

// The pairs are 1 and 2, 3 and 4, 5 and 6, 7 and 8, then 10 and 11. Going back to the lower step
// runs its goal test again, which is how a delivery gets noticed.
void Builder_LvL_1_3::carry_watch() {
    if (cur_step == 1 && (carrying(Type_pick_Obj::Wood) || carrying(Type_pick_Obj::Garbage))) Steps(2);
    if (cur_step == 2 && !carrying()) Steps(1);
    if (cur_step == 3 && carrying(Type_pick_Obj::Canister)) Steps(4);
    if (cur_step == 4 && !carrying()) Steps(3);
    if (cur_step == 5 &&
        (carrying(Type_pick_Obj::Cement) || carrying(Type_pick_Obj::Sand) || carrying(Type_pick_Obj::Stone)))
        Steps(6);
    if (cur_step == 6 && !carrying()) Steps(5);
    if (cur_step == 7 && carrying(Type_pick_Obj::Water)) Steps(8);
    if (cur_step == 8 && !carrying()) Steps(7);
    // Step 9 has no case in Steps and waits here for the mixer: the first bucket becoming active
    // is the sign that the concrete is ready.
    if (cur_step == 9) {
        Concrete_Mixer* m = concrete_Mixer.get();
        Transform* first_bucket = m && !m->buckets.empty() ? m->buckets[0].get() : nullptr;
        if (first_bucket && first_bucket->game_object()->active_self()) {
            set_active(panel_of(m->text_need_energy.get()), false);
            // Closes the mixer to further deliveries while the buckets are emptied; set_up puts
            // the "Stock" tag back.
            m->game_object()->set_tag("Untagged");
            arrows_off();
            arrows.assign(m->buckets.size(), nullptr);
            Steps(-10);
        }
    }
    if (cur_step == 10 && carrying(Type_pick_Obj::Concrete)) Steps(11);
    if (cur_step == 11 && !carrying()) Steps(10);
}

}  // namespace qn
