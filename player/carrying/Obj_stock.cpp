/*
 * Keeps a pile's count, its visible slot objects and its label in step. Awake brings the starting
 * values into range, then Add_Obj and Remove_Obj move the count by one, with slot Count - 1 as the
 * top of the pile. Stocks that feed machines leave the count alone on delivery and send messages
 * to their own object or to the one two parents up. A mixed stock also counts per collection, and
 * a taker asks type_pick_up_collection for the kind before it calls Remove_Obj.
 */
#include "player/carrying/Obj_stock.hpp"

#include "platform/engine/Transform.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/Pick_up_object.hpp"

#include <algorithm>

namespace qn {

void Obj_collection::bind(RecordBinder<Obj_collection>& b) {
    b.field("name", &Obj_collection::name);
    b.field("type", &Obj_collection::type);
    b.field("isPickable", &Obj_collection::isPickable);
    b.field("count_obj", &Obj_collection::count_obj);
    b.field("obj", &Obj_collection::obj);
}

void Obj_stock::bind(Binder<Obj_stock>& b) {
    b.field("type", &Obj_stock::type);
    b.field("Stock_obj", &Obj_stock::Stock_obj);
    b.field("Count", &Obj_stock::Count);
    b.field("text_count", &Obj_stock::text_count);
    b.field("isPickable", &Obj_stock::isPickable);
    b.field("collection", &Obj_stock::collection);
    b.field("maxCount", &Obj_stock::maxCount);
    b.field("plant_place", &Obj_stock::plant_place);
    b.field("name_text_count", &Obj_stock::name_text_count);
    b.op("Add_Obj", &Obj_stock::Add_Obj);
    b.op("Remove_Obj", &Obj_stock::Remove_Obj);
    b.op("Text_count", &Obj_stock::Text_count);
    b.op("Enable_obj", &Obj_stock::Enable_obj);
    b.op("Clean_obj", &Obj_stock::Clean_obj);
    b.op("Plant_place_active", &Obj_stock::Plant_place_active);
    b.op("Enable_Disable_obj", &Obj_stock::Enable_Disable_obj);
}

void Obj_stock::Awake() {
    if (!is_type_pick_obj(static_cast<int>(type))) {
        // Nothing can be matched to a kind that does not exist: the stock only stands there.
        log_error("Obj_stock on '{}': unknown kind {}; nothing is taken from it", object_name(),
                  static_cast<int>(type));
        isPickable = false;
    }
    if (Count < 0) {
        log_error("Obj_stock on '{}': count {} is below 0; it holds 0", object_name(), Count);
        Count = 0;
    }
    if (!Stock_obj.empty()) {
        // The count may exceed the slots: a Count of 12 with 8 slots lights all 8. Slots past the
        // count are not switched off here.
        const int shown = std::min(Count, slot_count());
        for (int i = 0; i < shown; ++i) show_slot(i, true);
    }
    if (text_count) Text_count();
}

void Obj_stock::Start() {
    if (type == Type_pick_Obj::Steal) name_text_count = LocalizationService::get("name_text_count");
}

// Ignores an index outside the slots and an empty slot reference, so callers can pass a position
// worked out from Count without checking it.
void Obj_stock::show_slot(int index, bool on) {
    if (index < 0 || index >= slot_count()) return;
    if (Transform* t = Stock_obj[static_cast<size_t>(index)].get()) t->game_object()->set_active(on);
}

// The delivered object is not destroyed; it lives on, inactive, as a child of the stock.
void Obj_stock::keep(GameObject* object) {
    object->set_active(false);
    object->transform()->set_parent(transform());
}

void Obj_stock::Text_count() {
    Text* t = text_count.get();
    if (!t) return;
    t->color = Count <= 0 ? Color::red() : Color::white();
    // maxCount only changes the label; room in Add_Obj is decided by slot_count. With Count 3,
    // maxCount 0 and 8 slots the label ends in "3/8".
    t->text = name_text_count + std::to_string(Count) + "/" + std::to_string(maxCount > 0 ? maxCount : slot_count());
}

void Obj_stock::Add_Obj(GameObject* object) {
    if (!object) return;
    const Pick_up_object* carried = object->get_component<Pick_up_object>();
    if (!carried) {
        log_warning("Obj_stock on '{}': '{}' is no carried object; it stays where it is", object_name(),
                    object->name());
        return;
    }
    const Type_pick_Obj k = carried->type;
    // These kinds consume a delivery instead of piling it up, so this branch returns before Count
    // is touched. A kind valued below Concrete is announced on this object, Concrete is reported
    // two parents up, and anything else is just hidden.
    if (type == Type_pick_Obj::Concrete || type == Type_pick_Obj::Garbage || type == Type_pick_Obj::ConcreteMixer) {
        if (static_cast<int>(k) < static_cast<int>(Type_pick_Obj::Concrete)) {
            keep(object);
            game_object()->send_message("AddObj", Arg(object));
        } else if (k == Type_pick_Obj::Concrete) {
            Transform* parent = transform()->parent();
            Transform* grand = parent ? parent->parent() : nullptr;
            if (grand) {
                grand->game_object()->send_message("Add_Concrete");
            } else {
                log_error("Obj_stock on '{}': no building element above it to pour concrete into", object_name());
            }
            keep(object);
        } else {
            keep(object);
        }
        return;
    }
    // A full stock of most kinds takes nothing, and the object stays as the caller left it. A
    // ConstructionBox stock is the exception below: it counts on past its slots with nothing more
    // to show.
    if (Count < slot_count()) {
        ++Count;
        if (text_count) Text_count();
        show_slot(Count - 1, true);
        keep(object);
        if (type == Type_pick_Obj::Steal) {
            // A record shorter than the slots grows to hold the new object.
            const size_t at = static_cast<size_t>(Count - 1);
            for (Obj_collection& c : collection) {
                if (c.type != Type_pick_Obj::Steal) continue;
                // If Count has just gone from 2 to 3, at is 2 and a record of two entries grows to
                // three before the write.
                if (c.obj.size() <= at) c.obj.resize(at + 1);
                c.obj[at] = object->transform();
            }
        }
    } else if (type == Type_pick_Obj::ConstructionBox) {
        ++Count;
        if (text_count) Text_count();
        keep(object);
    }
    // Checked apart from the count above, so a canister refills the generator even when the slots
    // are full.
    if (k == Type_pick_Obj::Canister && type == Type_pick_Obj::Generator) {
        object->set_active(false);
        game_object()->send_message("Refill");
        object->transform()->set_parent(transform());
    }
}

void Obj_stock::Remove_Obj() {
    if (type == Type_pick_Obj::Cement_Sand_Stone_Canister_Wood) {
        if (Count <= 0) return;
        --Count;
        // The label follows the count here as for every other kind.
        if (text_count) Text_count();
        for (Obj_collection& c : collection) {
            if (c.count_obj <= 0 || !c.isPickable) continue;
            // Searches from the back so that the last shown object goes first. Testing i before
            // lowering it lets the unsigned index stop at 0 without wrapping.
            for (size_t i = c.obj.size(); i-- > 0;) {
                Transform* t = c.obj[i].get();
                if (t && t->game_object()->active_self()) {
                    t->game_object()->set_active(false);
                    --c.count_obj;
                    return;
                }
            }
        }
        return;
    }
    // Water does not run out: taking it leaves the count and label as they are.
    if (type == Type_pick_Obj::Water) return;
    if (Count <= 0) return;
    --Count;
    if (text_count) Text_count();
    // Surplus above the slots has nothing to hide. Going from 10 to 9 with 8 slots returns here;
    // from 9 to 8 passes, but show_slot(8) is out of range and changes nothing; from 8 to 7 hides
    // slot 7.
    if (Count > slot_count()) return;
    if (type == Type_pick_Obj::WorkForm || type == Type_pick_Obj::Garbage) {
        Transform* parent = transform()->parent();
        Transform* grand = parent ? parent->parent() : nullptr;
        if (grand) {
            // The slot is not hidden here; the object two parents up is told which child the
            // removal concerns.
            grand->game_object()->send_message("Remove", Arg(parent->game_object()));
        } else {
            log_error("Obj_stock on '{}': no building element above it to report the removal to", object_name());
        }
    } else {
        show_slot(Count, false);
    }
}

// The first pickable collection with something left wins: counts of 0, 2 and 5 give the second
// one's type. The stock's own mixed kind serves as the answer for "nothing to give", which
// take_from_stock tests for.
Type_pick_Obj Obj_stock::type_pick_up_collection() const {
    if (Count <= 0) return Type_pick_Obj::Cement_Sand_Stone_Canister_Wood;
    for (const Obj_collection& c : collection)
        if (c.count_obj > 0 && c.isPickable) return c.type;
    return Type_pick_Obj::Cement_Sand_Stone_Canister_Wood;
}

// Sets the count outright and may exceed the slots: 10 with 8 slots lights all 8 and keeps Count
// at 10.
void Obj_stock::Enable_obj(int count) {
    if (count < 0) {
        log_error("Obj_stock on '{}': count {} is below 0; it holds 0", object_name(), count);
        count = 0;
    }
    Count = count;
    // Slots past the new count go out, so a lowered count shows no stale objects.
    for (int i = 0; i < slot_count(); ++i) show_slot(i, i < count);
    if (text_count) Text_count();
}

// Changes only what is seen; Count and the label stay as they are.
void Obj_stock::Clean_obj() {
    for (int i = 0; i < slot_count(); ++i) show_slot(i, false);
}

void Obj_stock::Plant_place_active(bool on) {
    if (GameObject* p = plant_place.get()) p->set_active(on);
}

void Obj_stock::Enable_Disable_obj() {
    if (type == Type_pick_Obj::Cement_Sand_Stone_Canister_Wood) {
        const Transform* first =
            !collection.empty() && !collection[0].obj.empty() ? collection[0].obj[0].get() : nullptr;
        // The first object decides for the whole stock: if it is showing, all are hidden,
        // otherwise all are shown. A missing first object means show.
        const bool hide = first && first->game_object()->active_self();
        for (Obj_collection& c : collection) {
            for (Ref<Transform>& r : c.obj) {
                Transform* t = r.get();
                if (!t) continue;
                t->game_object()->set_active(!hide);
                // Without their tag these objects match none of the tags the player's reach looks
                // for.
                t->game_object()->set_tag("Untagged");
                // A hidden object never takes a count below 0.
                if (hide) {
                    c.count_obj = std::max(0, c.count_obj - 1);
                    Count = std::max(0, Count - 1);
                } else {
                    ++c.count_obj;
                    ++Count;
                }
            }
        }
        return;
    }
    // For the other kinds the toggle changes only visibility and tags, not Count.
    const Transform* first = Stock_obj.empty() ? nullptr : Stock_obj[0].get();
    const bool hide = first && first->game_object()->active_self();
    for (Ref<Transform>& r : Stock_obj) {
        if (Transform* t = r.get()) {
            t->game_object()->set_active(!hide);
            t->game_object()->set_tag("Untagged");
        }
    }
}

}  // namespace qn
