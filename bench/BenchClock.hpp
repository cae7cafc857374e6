#pragma once
// Shared by the benchmarks that time frames of the whole game.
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
