#pragma once
// Shared by the benchmarks that time frames of the whole game.
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/math/Types.hpp"

#include <cmath>

#include <time.h>

namespace qn::bench {

// This thread's CPU time: other programs on the machine inflate it less than the wall clock.
inline double thread_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The walk round the block passes the home's door, which would take the player inside (an interior
// built, thousands of heap calls): the doors are not what these benchmarks measure.
inline void close_doors(App& app) {
    for (Transform* root : app.roots())
        if (root->game_object()->name().rfind("Door_", 0) == 0) root->game_object()->set_active(false);
}

// The point d metres round the block south-west of the start, on its sidewalk (the walk points' ring).
inline Vec3 walk_round_block(float d) {
    constexpr float lo = 337.6f, hi = 402.4f, side = hi - lo;
    const float s = std::fmod(d, 4 * side);
    if (s < side) return {lo + s, 0.05f, lo};
    if (s < 2 * side) return {hi, 0.05f, lo + s - side};
    if (s < 3 * side) return {hi - (s - 2 * side), 0.05f, hi};
    return {lo, 0.05f, hi - (s - 3 * side)};
}

}  // namespace qn::bench
