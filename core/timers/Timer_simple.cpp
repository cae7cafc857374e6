/*
 * Compares game time with a stored deadline; a late call re-arms from now, not from the missed
 * deadline.
 */
#include "core/timers/Timer_simple.hpp"

#include "platform/engine/Time.hpp"

namespace qn {

bool Timer_simple::UpdateTimer() {
    const float now = Time::time();
    if (raw_timer < now) {
        raw_timer = now + addTime;
        return false;
    }
    return true;
}

}  // namespace qn
