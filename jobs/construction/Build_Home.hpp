#pragma once
// The site's building: its elements in building order, each state saved under "build_element" +
// element index + building number. The table of states is filled from those keys when the building
// starts and kept up with every state an element reports, so the day after a shift finds the concrete
// of that shift ready to be dismantled.
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class Build_Element;

class Build_Home : public Component {
 public:
    static void bind(Binder<Build_Home>& b);

    int number_building = 0;
    std::vector<Ref<Build_Element>> scr_Build_Element;
    bool isTEst = false;
    int test_id_el = 0;
    int test_state = 0;
    std::vector<int> state_element;

    void Start() override;

    void Complete_element();
    void Save_BuildElement(Component* element);
    void Disable_elements();
    void Enable_elements();

    // The key of element `index` (both numbers joined without a separator, as saves hold them).
    std::string save_key(int index) const;
    // The saved state of element `index`, 0 to 5; anything else in the save is logged and read as the
    // nearest state.
    int saved_state(int index) const;
    // The last element's entry of the table, -1 for a building without elements.
    int last_state() const { return state_element.empty() ? -1 : state_element.back(); }
};

}  // namespace qn
