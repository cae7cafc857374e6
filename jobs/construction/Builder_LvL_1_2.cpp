/*
 * Runs one shift as a state machine: Steps stores the step in cur_step, sets the arrows, piles and
 * panels for it, and moves on once the step's goal is met. A negative step makes its announcement
 * and goes on to the positive step of the same number. After the set-up in step 0, the positive
 * steps come in pairs, odd while something is to be picked up and even while it is carried, and
 * carry_watch switches between the two by what is in the hands. Goals are tested on the odd side,
 * so a delivery counts once the hands are empty again.
 */
#include "jobs/construction/Builder_LvL_1_2.hpp"

#include "jobs/construction/Build_Element.hpp"
#include "jobs/construction/Build_Home.hpp"
#include "jobs/construction/Build_info.hpp"
#include "jobs/construction/Concrete_Mixer.hpp"
#include "jobs/construction/Generator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/head/Look_at.hpp"

namespace qn {

void Builder_LvL_1_2::bind(Binder<Builder_LvL_1_2>& b) {
    b.inherit<Builder_shift>();
    b.field("stock_counts", &Builder_LvL_1_2::stock_counts);
    b.field("car_Stock", &Builder_LvL_1_2::car_Stock);
    b.field("solids", &Builder_LvL_1_2::solids);
    b.field("temp_canister", &Builder_LvL_1_2::temp_canister);
    b.field("temp_wood", &Builder_LvL_1_2::temp_wood);
    b.field("generator", &Builder_LvL_1_2::generator);
    b.field("workform", &Builder_LvL_1_2::workform);
    b.field("garbages", &Builder_LvL_1_2::garbages);
    b.field("garbage_container", &Builder_LvL_1_2::garbage_container);
}

// Whatever element the field holds is emptied before the base start runs; set_up overwrites the
// field with the building's first element.
void Builder_LvL_1_2::Start() {
    if (Build_Element* e = workform.get()) e->Action(Build_Element::kEmpty);
    Builder_shift::Start();
}

// Null for a kind other than these three or when the pile itself is not found, so step 2 tests the
// result before using it.
Obj_stock* Builder_LvL_1_2::pile_of(Type_pick_Obj kind) const {
    switch (kind) {
        case Type_pick_Obj::Cement: return first_cement();
        case Type_pick_Obj::Sand: return first_sand();
        case Type_pick_Obj::Stone: return first_stone();
        default: return nullptr;
    }
}

// Closes the piles and the car and untags the rubbish, so that each step opens just what it needs:
// the car at -1, the canisters when step 1 ends, the planks once the generator has fuel, the
// rubbish when the formwork is done.
void Builder_LvL_1_2::set_up() {
    if (Build_info* info = scr_Build_info.get()) info->Enable_Components(true);
    look_up();
    arrows.assign(solids.size(), nullptr);
    for (Ref<GameObject>& g : garbages)
        if (g) g->set_tag("Untagged");
    garbage_container = first_garbage_container();
    generator = first_generator();
    if (Concrete_Mixer* m = first_mixer()) set_active(panel_of(m->text_need_energy.get()), false);
    for (Obj_stock* s : {first_cement(), first_sand(), first_stone()}) set_pickable(s, false);
    if (Obj_stock* w = first_wood()) {
        w->Enable_obj(stock_counts.wood);
        w->isPickable = false;
    }
    if (Obj_stock* c = first_canister()) {
        c->Enable_obj(stock_counts.canister);
        c->isPickable = false;
    }
    Build_Home* home = building();
    // Null without a building or with an empty element list, which is why each use of workform
    // tests it first.
    workform = home && !home->scr_Build_Element.empty() ? home->scr_Build_Element[0].get() : nullptr;
    set_pickable(car_Stock.get(), false);
}

void Builder_LvL_1_2::finish_shift() {
    if (Build_Element* e = workform.get()) e->Action(Build_Element::kSetting);
    message_manager.Hide_Message();
    end_shift();
}

void Builder_LvL_1_2::Steps(int n) {
    cur_step = n;
    Obj_stock* car = car_Stock.get();
    Obj_stock* canisters = first_canister();
    Obj_stock* planks = first_wood();
    Generator* g = generator.get();
    switch (n) {
        case 0: set_up(); break;
        case -1:
            set_pickable(car, true);
            announce(0);
            Steps(1);
            break;
        case 1: {
            // In steps 1 and 2 temp_canister holds the cement, sand or stone last carried. While
            // that load still lies about, the car stays closed, so it has to be delivered before
            // another is taken.
            forget_if_gone(temp_canister);
            if (temp_canister) {
                point(temp_canister.get(), 1);
                set_pickable(car, false);
            } else {
                point(car ? car->game_object() : nullptr, 3);
                set_pickable(car, true);
            }
            Obj_stock* c = first_cement();
            Obj_stock* s = first_sand();
            Obj_stock* st = first_stone();
            // The unloading is done at exactly 2 cement, 2 sand and 3 stone. At 2, 2 and 2 the
            // step stays 1 and waits for one more stone.
            if (c && s && st && c->Count == 2 && s->Count == 2 && st->Count == 3) {
                Concrete_Mixer* m = first_mixer();
                if (m) set_active(panel_of(m->text_need_energy.get()), true);
                set_pickable(canisters, true);
                if (g) {
                    set_active(g->fuel_Empty ? g->fuel_Empty->game_object() : nullptr, true);
                    if (Concrete_Mixer* gm = g->scr_concrete_mixer.get())
                        if (Text* t = gm->text_need_energy.get())
                            set_active(t->transform()->parent()->game_object(), true);
                }
                // This nested call has already moved cur_step to 7 or further when it returns, so
                // code added after it must not assume step 1.
                Steps(-7);
            }
            break;
        }
        case 2: {
            set_pickable(car, false);
            temp_canister = carried();
            Obj_stock* pile = pile_of(scr_IK_Manager->type_pick_up);
            point(pile ? pile->game_object() : nullptr, 3);
            break;
        }
        case -7:
            for (Obj_stock* s : {first_cement(), first_sand(), first_stone()}) set_pickable(s, false);
            if (scr_IK_Manager) scr_IK_Manager->Enable_Button(false);
            announce(1);
            Steps(7);
            break;
        case 7:
            // From here temp_canister stands for the fuel canister: one that was put down is
            // pointed at, otherwise the pile is opened.
            if (temp_canister && temp_canister->active_self()) {
                point(temp_canister.get(), 1);
            } else {
                set_pickable(canisters, true);
                point(canisters ? canisters->game_object() : nullptr, 3);
            }
            // Also tested on entry from -7, so a generator that already has fuel skips the
            // carrying.
            if (g && g->fuel > 0) {
                if (Concrete_Mixer* m = first_mixer()) set_active(panel_of(m->text_need_energy.get()), false);
                set_pickable(planks, true);
                if (Build_Element* e = workform.get()) e->Action(Build_Element::kFormwork);
                arrow_off(arrow_one);
                Steps(-9);
            }
            break;
        case 8:
            // A canister put down and picked up again keeps its place here, and the pile, closed
            // at the first pick-up, stays closed.
            if (!temp_canister) {
                set_pickable(canisters, false);
                temp_canister = carried();
            }
            point(g ? g->game_object() : nullptr, 3);
            break;
        case -9:
            announce(2);
            Steps(9);
            break;
        case 9: {
            if (temp_wood && temp_wood->active_self()) {
                point(temp_wood.get(), 1);
            } else {
                // A plank that is set but inactive is gone: the pile opens for the next one, and
                // the slot is cleared so that step 10 can store it.
                if (temp_wood) {
                    set_pickable(planks, true);
                    temp_wood = nullptr;
                }
                point(planks ? planks->game_object() : nullptr, 3);
            }
            Build_Element* e = workform.get();
            // No planks are counted here; the element reaching kPour is what ends the planting.
            if (e && e->state == Build_Element::kPour) {
                set_active(panel_of(e->processing_line.get()), false);
                set_pickable(planks, false);
                arrow_off(arrow_one);
                for (Ref<GameObject>& r : garbages)
                    if (r) r->set_tag("Pick_up");
                // The arrow slots are rebuilt, one for each piece of rubbish, before step 11 hands
                // both lists to point_each.
                arrows.assign(garbages.size(), nullptr);
                Steps(-11);
            }
            break;
        }
        case 10:
            if (!temp_wood) {
                set_pickable(planks, false);
                temp_wood = carried();
            }
            point(workform ? workform->game_object() : nullptr, 5);
            break;
        case -11:
            announce(3);
            Steps(11);
            break;
        case 11: {
            arrow_off(arrow_one);
            // A false result is taken as no rubbish left. The value -13 matches no test in
            // carry_watch, so no later check can bring a step back.
            if (!point_each(arrows, garbages, 1.5f)) {
                finish_shift();
                cur_step = -13;
            }
            break;
        }
        case 12:
            arrows_off();
            arrow_off(arrow_one);
            point(garbage_container.get(), 3);
            break;
        default: break;
    }
}

// Each test reads cur_step afresh, so a change made by one line is seen by the next. With sand in
// hand at step 1, Steps(2) runs; when the hands are empty, Steps(1) counts the piles again and
// either waits for the next load or goes on to 7.
void Builder_LvL_1_2::carry_watch() {
    if (cur_step == 1 &&
        (carrying(Type_pick_Obj::Cement) || carrying(Type_pick_Obj::Sand) || carrying(Type_pick_Obj::Stone)))
        Steps(2);
    if (cur_step == 2 && !carrying()) Steps(1);
    if (cur_step == 7 && carrying(Type_pick_Obj::Canister)) Steps(8);
    if (cur_step == 8 && !carrying()) Steps(7);
    if (cur_step == 9 && carrying(Type_pick_Obj::Wood)) Steps(10);
    if (cur_step == 10 && !carrying()) Steps(9);
    if (cur_step == 11 && carrying(Type_pick_Obj::Garbage)) Steps(12);
    if (cur_step == 12 && !carrying()) Steps(11);
}

}  // namespace qn
