/*
 * Runs the shift that sets the site up from nothing as a chain of numbered steps. Steps enters a
 * step, and carry_watch moves on when the player takes something up or puts it down: odd steps
 * wait for a load, the even step after each waits until it is let go. Negative steps announce the
 * next stage and go straight on to its positive number. The order is garbage, mixer boxes,
 * generator, boxes for the piles, wood, canisters. temp_box holds the load last carried, so the
 * arrow can follow it when it is put down short of its goal.
 */
#include "jobs/construction/Builder_LvL_1_1.hpp"

#include "core/hub/UI_element.hpp"
#include "jobs/construction/Build_info.hpp"
#include "jobs/construction/Concrete_Mixer.hpp"
#include "jobs/construction/Generator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/head/Look_at.hpp"

namespace qn {

void Builder_LvL_1_1::bind(Binder<Builder_LvL_1_1>& b) {
    b.inherit<Builder_shift>();
    b.field("car_stock", &Builder_LvL_1_1::car_stock);
    b.field("trailer_stock", &Builder_LvL_1_1::trailer_stock);
    b.field("temp_box", &Builder_LvL_1_1::temp_box);
    b.field("garbages", &Builder_LvL_1_1::garbages);
    b.field("garbage_Container", &Builder_LvL_1_1::garbage_Container);
    b.field("concrete_Mixer", &Builder_LvL_1_1::concrete_Mixer);
    b.field("generator", &Builder_LvL_1_1::generator);
    b.field("stocks", &Builder_LvL_1_1::stocks);
    b.field("arrows2", &Builder_LvL_1_1::arrows2);
}

// Gives null for an index out of range or an empty entry, so callers need a single check.
Obj_stock* Builder_LvL_1_1::box_point(int i) const {
    return i >= 0 && static_cast<size_t>(i) < stocks.size() ? stocks[static_cast<size_t>(i)].get() : nullptr;
}

// The order has to match that of stocks: a box delivered at box point i brings up pile i. Steps 10
// and 12 count on it too, with 3 for wood and 4 for canisters.
Obj_stock* Builder_LvL_1_1::pile_for(int i) const {
    switch (i) {
        case 0: return first_cement();
        case 1: return first_sand();
        case 2: return first_stone();
        case 3: return first_wood();
        case 4: return first_canister();
        default: return nullptr;
    }
}

GameObject* Builder_LvL_1_1::marker() const { return generator ? generator->plant_place.get() : nullptr; }

// Changes one kind of load that a vehicle offers. A negative count leaves the stored number alone,
// and an index outside the list is ignored.
void Builder_LvL_1_1::collection(Obj_stock* s, int i, bool pickable, int count) {
    if (!s || i < 0 || static_cast<size_t>(i) >= s->collection.size()) return;
    Obj_collection& c = s->collection[static_cast<size_t>(i)];
    c.isPickable = pickable;
    if (count >= 0) c.count_obj = count;
}

// The arrow over the load the player put down somewhere (the vehicle closed meanwhile), or over the
// vehicle to take the next one from.
void Builder_LvL_1_1::follow_box(Obj_stock* vehicle) {
    // Has to come first, or the arrow could be set over a load that is already gone.
    forget_if_gone(temp_box);
    if (temp_box) {
        point(temp_box.get(), 1);
        set_pickable(vehicle, false);
    } else {
        point(vehicle ? vehicle->game_object() : nullptr, 3);
        set_pickable(vehicle, true);
    }
}

// Brings the site to its bare state. The panels of wood and canisters are switched off on their
// own and come back at the end of steps 7 and 9, when their loads are due. The generator must be
// fetched before marker() is used, since the marker is read from it.
void Builder_LvL_1_1::set_up() {
    look_up();
    arrows.assign(garbages.size(), nullptr);
    garbage_Container = first_garbage_container();
    set_active(concrete_Mixer ? concrete_Mixer->game_object() : nullptr, false);
    if (Concrete_Mixer* m = first_mixer()) set_active(panel_of(m->text_need_energy.get()), false);
    generator = first_generator();
    if (Generator* g = generator.get()) {
        set_active(panel_of(g->fuel_line.get()), false);
        set_active(g->plant_place.get(), false);
    }
    for (Ref<Obj_stock>& s : stocks)
        if (s) s->game_object()->set_active(false);
    clear_site();
    for (Obj_stock* s : {first_cement(), first_sand(), first_stone(), first_wood(), first_canister()})
        if (s) set_active(panel_of(s->text_count.get()), false);
}

void Builder_LvL_1_1::Steps(int n) {
    // Set before the switch because steps call each other: Steps(1) can run on through -3 to 3,
    // and the innermost call leaves the final number here.
    cur_step = n;
    Obj_stock* trailer = trailer_stock.get();
    Obj_stock* car = car_stock.get();
    switch (n) {
        // Neither this step nor carry_watch leads on to -1, so the shift waits here until it is
        // told to start.
        case 0: set_up(); break;
        case -1:
            announce(0);
            for (Ref<GameObject>& g : garbages)
                if (g) g->set_tag("Pick_up");
            Steps(1);
            break;
        case 1: {
            arrow_off(arrow_one);
            // While garbage is left to point at, the step waits. Otherwise the box pile appears
            // and the trailer gets as many loads as that pile holds.
            if (!point_each(arrows, garbages, 1.5f)) {
                Obj_stock* boxes = concrete_Mixer.get();
                set_active(boxes ? boxes->game_object() : nullptr, true);
                collection(trailer, 0, true);
                if (trailer && boxes) trailer->Count = boxes->maxCount;
                Steps(-3);
            }
            break;
        }
        case 2:
            arrows_off();
            arrow_off(arrow_one);
            point(garbage_Container.get(), 2.5f);
            break;
        case -3:
            announce(1);
            Steps(3);
            break;
        case 3: {
            // This concrete_Mixer is a pile that counts delivered boxes, not the machine; the
            // machine comes from first_mixer and replaces the pile once it is full.
            Obj_stock* boxes = concrete_Mixer.get();
            if (boxes && boxes->Count == boxes->maxCount) {
                boxes->game_object()->set_active(false);
                if (Concrete_Mixer* m = first_mixer()) m->game_object()->set_active(true);
                arrow_off(arrow_one);
                // Without this, step 5 would take the last mixer box for the generator and keep
                // the arrow on it.
                temp_box = nullptr;
                if (trailer) {
                    // The trailer now offers a single load of its second kind, the first being
                    // closed.
                    trailer->Count = 1;
                    trailer->isPickable = true;
                }
                collection(trailer, 0, false);
                collection(trailer, 1, true);
                set_active(marker(), true);
                Steps(-5);
                break;
            }
            follow_box(trailer);
            break;
        }
        case 4:
            // Remembered while it is in the hands, so that step 3 can point at it if it is put
            // down away from the pile.
            temp_box = carried();
            set_pickable(trailer, false);
            point(concrete_Mixer ? concrete_Mixer->game_object() : nullptr, 3);
            break;
        case -5:
            announce(2);
            Steps(5);
            break;
        case 5: {
            if (temp_box) {
                // The carried generator put down somewhere: the arrow keeps to it as it was.
                if (Look_at* a = arrow_one.get()) a->Pos_target = temp_box;
            } else {
                point(trailer ? trailer->game_object() : nullptr, 3);
            }
            set_active(marker(), true);
            GameObject* planted = temp_box.get();
            // The tag "Stock" is read as the sign that the carried generator stands on its marker.
            // Until then the step waits with the marker showing.
            if (planted && planted->compare_tag("Stock")) {
                for (Ref<Obj_stock>& s : stocks)
                    if (s) s->game_object()->set_active(true);
                // One arrow slot per box point, empty until step 8 fills them.
                arrows2.assign(stocks.size(), nullptr);
                set_active(marker(), false);
                if (Generator* pg = planted->get_component<Generator>())
                    set_active(pg->fuel_Empty ? pg->fuel_Empty->game_object() : nullptr, false);
                // The site's own generator takes over the place and rotation of the carried one,
                // which is then switched off. Later code therefore goes on working with the
                // generator the site already knows.
                if (Generator* g = generator.get()) {
                    g->transform()->set_position_and_rotation(planted->transform()->position(),
                                                              planted->transform()->rotation());
                    g->game_object()->set_tag("Stock");
                    g->game_object()->set_active(true);
                }
                planted->set_active(false);
                // Cleared so that step 7 starts with the arrow over the trailer.
                temp_box = nullptr;
                // Five loads, one for each of the piles that pile_for knows.
                if (trailer) trailer->Count = 5;
                collection(trailer, 0, true);
                collection(trailer, 1, false);
                Steps(-7);
            }
            break;
        }
        case 6: {
            temp_box = carried();
            Generator* held = temp_box ? temp_box->get_component<Generator>() : nullptr;
            if (!held) {
                // Only the generator can stand on the marker; anything else carried here is ignored.
                log_warning("Builder_LvL_1_1: carried '{}' is no generator", temp_box ? temp_box->name() : "");
                // The step number stays 6, so carry_watch returns to step 5 when the thing is put
                // down, and the empty temp_box sends the arrow back to the trailer.
                temp_box = nullptr;
                break;
            }
            // The carried generator is given the marker of the site's generator, so both refer to
            // the same place.
            held->plant_place = marker();
            set_active(marker(), true);
            point(marker(), 2);
            break;
        }
        case -7:
            announce(3);
            Steps(7);
            break;
        case 7: {
            forget_if_gone(temp_box);
            for (Ref<Look_at>& a : arrows2) arrow_off(a);
            // A box point still switched on is one still waiting for its box; carry_watch switches
            // it off on delivery. When none is left, the car is opened with six loads of wood.
            bool any = false;
            for (Ref<Obj_stock>& s : stocks) any = any || (s && s->game_object()->active_self());
            if (any) {
                follow_box(trailer);
                break;
            }
            if (Obj_stock* w = first_wood()) set_active(panel_of(w->text_count.get()), true);
            collection(car, 1, true, 6);
            if (car) {
                car->Count = 6;
                car->isPickable = true;
            }
            Steps(-9);
            break;
        }
        case 8:
            temp_box = carried();
            arrow_off(arrow_one);
            set_pickable(trailer, false);
            // The loop below indexes arrows2 by box point, so both lists must have the same
            // length.
            arrows2.resize(stocks.size());
            for (size_t i = 0; i < stocks.size(); ++i) {
                if (stocks[i] && stocks[i]->game_object()->active_self()) {
                    // Every open box point gets an arrow, since the box may go to more than one of
                    // them; those already served lose theirs.
                    point(arrows2[i], stocks[i]->game_object(), 3);
                } else {
                    arrow_off(arrows2[i]);
                }
            }
            break;
        case -9:
            announce(4);
            Steps(9);
            break;
        case 9:
        // Wood and canisters share the same handling of arrow and car and differ in the pile they
        // count and in what follows.
        case 11: {
            follow_box(car);
            if (n == 9) {
                Obj_stock* w = first_wood();
                // Six wood on the pile end this stage. The car then changes from its second kind
                // to its first, with five canisters, matching the count that step 11 waits for.
                if (w && w->Count >= 6) {
                    if (Obj_stock* c = first_canister()) set_active(panel_of(c->text_count.get()), true);
                    collection(car, 0, true, 5);
                    collection(car, 1, false);
                    if (car) {
                        car->Count = 5;
                        car->isPickable = true;
                    }
                    // Emptied so that step 11 points at the car and not at the last piece of wood.
                    temp_box = nullptr;
                    Steps(-11);
                }
            } else {
                Obj_stock* c = first_canister();
                if (c && c->Count >= 5) {
                    message_manager.Hide_Message();
                    temp_box = nullptr;
                    arrow_off(arrow_one);
                    Steps(13);
                }
            }
            break;
        }
        case 10:
            set_pickable(car, false);
            temp_box = carried();
            point(box_point(3) ? box_point(3)->game_object() : nullptr, 3);
            break;
        case -11:
            announce_panel();
            Steps(11);
            break;
        case 12:
            temp_box = carried();
            point(box_point(4) ? box_point(4)->game_object() : nullptr, 3);
            break;
        case 13:
            if (UI_element* hub = scr_Build_info ? scr_Build_info->scr_UI_element.get() : nullptr)
                hub->Congratulation(2, 0, 2);
            end_shift();
            break;
        default: break;
    }
}

// The checks run from top to bottom against the current cur_step, so one call can pass through
// more than one change. Steps 1, 3, 7, 9 and 11 react to one kind of load, and other things in the
// hands do not move them on. Step 5 accepts anything, which is why step 6 checks for a generator
// itself.
void Builder_LvL_1_1::carry_watch() {
    if (cur_step == 1 && carrying(Type_pick_Obj::Garbage)) Steps(2);
    if (cur_step == 2 && !carrying()) Steps(1);
    if (cur_step == 3 && carrying(Type_pick_Obj::ConstructionBox)) Steps(4);
    if (cur_step == 4 && !carrying()) Steps(3);
    if (cur_step == 5 && carrying()) Steps(6);
    if (cur_step == 6 && !carrying()) Steps(5);
    if (cur_step == 7 && carrying(Type_pick_Obj::ConstructionBox)) Steps(8);
    if (cur_step == 8 && !carrying()) {
        for (int i = 0; i < static_cast<int>(stocks.size()); ++i) {
            Obj_stock* s = box_point(i);
            // A box point with a Count of at least 1 has received its box: it is switched off and
            // its pile switched on. If the box was put down elsewhere, nothing matches and step 7
            // points the arrow at it.
            if (!s || !s->game_object()->active_self() || s->Count < 1) continue;
            s->game_object()->set_active(false);
            if (Obj_stock* pile = pile_for(i)) pile->game_object()->set_active(true);
        }
        // Has to follow the loop, because step 7 decides by the box points still switched on
        // whether the stage is over.
        Steps(7);
    }
    if (cur_step == 9 && carrying(Type_pick_Obj::Wood)) Steps(10);
    if (cur_step == 10 && !carrying()) Steps(9);
    if (cur_step == 11 && carrying(Type_pick_Obj::Canister)) Steps(12);
    if (cur_step == 12 && !carrying()) Steps(11);
}

}  // namespace qn
