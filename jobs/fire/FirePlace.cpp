/*
 * Registers a fire's two scene references and its remaining strength with the record binder under
 * their member names.
 */
#include "jobs/fire/FirePlace.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"

namespace qn {

void FirePlace::bind(RecordBinder<FirePlace>& b) {
    b.field("firePoint", &FirePlace::firePoint);
    b.field("parkingPoint", &FirePlace::parkingPoint);
    b.field("strength", &FirePlace::strength);
}

}  // namespace qn
