#pragma once
// The big-map legend. Declared here so the phone can tell it when it opens and closes; its entries and
// their saved states come with the maps.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Map_manager : public Component {
 public:
    static void bind(Binder<Map_manager>& b) { b.op("Hide", &Map_manager::Hide); }

    void Hide(bool) {}
};

}  // namespace qn
