#pragma once
// The aims and needs component on the minimap panel. Declared here with the needs gates and the aims
// request that jobs and the story call; the aim slots, the needs decay and their bars come with the
// aims.
#include "core/Mission_Message.hpp"
#include "platform/engine/Component.hpp"

namespace qn {

class Objectives_manager : public Component {
 public:
    static void bind(Binder<Objectives_manager>& b);

    // Advice 0 is the hungry advice, 1 the tired one.
    Mission_Message message_manager;

    // Subtract v while the need is above the low mark; false, with the tired or hungry advice, when the
    // need is then at or below it. Jobs call them with 0 as a gate.
    bool Remove_energy(float v);
    bool Remove_hungry(float v);
    // Fills the empty aim slots.
    void GenerationAims();
};

}  // namespace qn
