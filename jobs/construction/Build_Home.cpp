/*
 * Keeps the saved element states, the table of states and the elements themselves in step. Start
 * reads the saves into the table and passes each state to its element through Action; later
 * reports come in through Save_BuildElement, which writes both the save and the table.
 * Complete_element works from the table, so the table must be current when a new shift calls it.
 */
#include "jobs/construction/Build_Home.hpp"

#include "jobs/construction/Build_Element.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"

#include <algorithm>

namespace qn {

void Build_Home::bind(Binder<Build_Home>& b) {
    b.field("number_building", &Build_Home::number_building);
    b.field("scr_Build_Element", &Build_Home::scr_Build_Element);
    b.field("isTEst", &Build_Home::isTEst);
    b.field("test_id_el", &Build_Home::test_id_el);
    b.field("test_state", &Build_Home::test_state);
    b.field("state_element", &Build_Home::state_element);
    b.op("Complete_element", &Build_Home::Complete_element);
    b.op("Save_BuildElement", &Build_Home::Save_BuildElement);
    b.op("Disable_elements", &Build_Home::Disable_elements);
    b.op("Enable_elements", &Build_Home::Enable_elements);
}

std::string Build_Home::save_key(int index) const {
    return "build_element" + std::to_string(index) + std::to_string(number_building);
}

// The value is clamped for use but the save is left as it is: 7 reads as 5 and -2 as 0, and the
// error is logged again on the next read.
int Build_Home::saved_state(int index) const {
    const std::string key = save_key(index);
    const int v = Prefs::get_int(key);
    if (v >= Build_Element::kEmpty && v <= Build_Element::kDone) return v;
    const int kept = std::clamp(v, Build_Element::kEmpty, Build_Element::kDone);
    log_error("Build_Home '{}': saved state {} under '{}' is no element state; read as {}", object_name(), v, key,
              kept);
    return kept;
}

void Build_Home::Start() {
    // With test_id_el 3, elements 0 to 2 are saved as done and element 3 gets test_state, while
    // later ones keep their saves. This has to come before the loop below reads the keys.
    if (isTEst) {
        for (int i = 0; i < test_id_el; ++i) Prefs::set_int(save_key(i), Build_Element::kDone);
        Prefs::set_int(save_key(test_id_el), test_state);
    }
    // Sized in full before the loop, so that an element reporting from inside Action already has
    // its entry.
    state_element.assign(scr_Build_Element.size(), 0);
    for (size_t i = 0; i < scr_Build_Element.size(); ++i) {
        state_element[i] = saved_state(static_cast<int>(i));
        if (Build_Element* e = scr_Build_Element[i].get()) {
            e->Action(state_element[i]);
        } else {
            log_error("Build_Home '{}': element {} is missing; its saved state {} stays as it is", object_name(), i,
                      state_element[i]);
        }
    }
}

void Build_Home::Complete_element() {
    for (size_t i = 0; i < scr_Build_Element.size() && i < state_element.size(); ++i) {
        // Setting concrete goes from 3 to 4 and other states are passed over. Nothing is written
        // to the save here; that is left to Save_BuildElement.
        if (state_element[i] != Build_Element::kSetting) continue;
        state_element[i] = Build_Element::kDismantle;
        if (Build_Element* e = scr_Build_Element[i].get()) e->Action(Build_Element::kDismantle);
    }
}

void Build_Home::Save_BuildElement(Component* element) {
    // A null or a component of another type is ignored. The element is then found by its address,
    // and its position in the list gives the key.
    auto* be = dynamic_cast<Build_Element*>(element);
    if (!be) return;
    for (size_t i = 0; i < scr_Build_Element.size(); ++i) {
        if (scr_Build_Element[i].get() != be) continue;
        Prefs::set_int(save_key(static_cast<int>(i)), be->state);
        // The table follows too: the next shift of this same visit promotes what was poured today.
        if (i < state_element.size()) state_element[i] = be->state;
        return;
    }
}

void Build_Home::Disable_elements() {
    for (Ref<Build_Element>& e : scr_Build_Element)
        if (e) e->Disable_enable_element(false);
}

void Build_Home::Enable_elements() {
    for (Ref<Build_Element>& e : scr_Build_Element)
        if (e) e->Disable_enable_element(true);
}

}  // namespace qn
