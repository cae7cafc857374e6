/*
 * Empty bodies only: binding, fixed updates and setting a target change nothing.
 */
#include "missions/Target_track.hpp"

namespace qn {

void Target_track::bind(Binder<Target_track>&) {}
void Target_track::Start() {}
void Target_track::FixedUpdate() {}
void Target_track::Set_track_target(Transform*, Transform*) {}

}  // namespace qn
