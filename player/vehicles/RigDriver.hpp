#pragma once
// The seated non-player driver model both vehicle rigs animate: held in the seat while it drives, then
// thrown out once as a rag doll when someone else takes the vehicle.
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class AudioClip;

// While `driving`, holds `driver` at `seat`. Otherwise, once: puts it at `throw_at` (when given), lets
// every body under it fall and every collider collide, plays one of `clips` at random on its sound
// source, detaches it, destroys it after 10 s and clears `driver`.
void update_rig_driver(Ref<Transform>& driver, bool driving, Transform* seat, Transform* throw_at,
                       const std::vector<Ref<AudioClip>>& clips);

}  // namespace qn
