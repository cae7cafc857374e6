/*
 * Spends the shared energy and hunger through one helper, which sends an advice and returns false
 * when the need ends up low.
 */
#include "core/Objectives_manager.hpp"

#include "core/Needs.hpp"
#include "platform/log/Log.hpp"

namespace qn {

void Objectives_manager::bind(Binder<Objectives_manager>& b) {
    b.field("message_manager", &Objectives_manager::message_manager);
    b.op("GenerationAims", &Objectives_manager::GenerationAims);
}

namespace {

bool remove_need(float& need, float v, Mission_Message& messages, int advice) {
    // A need already low is not lowered further. The level is tested again after the subtraction:
    // 0.2 less 0.1 is spent, yet still returns false.
    if (need > Needs::kLowThreshold) need -= v;
    if (need <= Needs::kLowThreshold) {
        messages.Send_Advise(advice);
        return false;
    }
    return true;
}

}  // namespace

bool Objectives_manager::Remove_energy(float v) { return remove_need(Needs::amount_energy, v, message_manager, 1); }

bool Objectives_manager::Remove_hungry(float v) { return remove_need(Needs::amount_hungry, v, message_manager, 0); }

void Objectives_manager::GenerationAims() { log_info("Aims: new aims asked for"); }

}  // namespace qn
