/*
 * Puts the shared hunger and energy back to full; mood, kept per record, is untouched.
 */
#include "core/Needs.hpp"

namespace qn {

void Needs::reset_shared() {
    amount_hungry = 1;
    amount_energy = 1;
}

}  // namespace qn
