#pragma once
// The game's clocks. Game time is scaled and carries across scenes; real time is not scaled.
#include <cstdint>

namespace qn {

struct Time {
    // Inside FixedUpdate and physics callbacks the delta is the fixed step.
    static float delta_time();
    static float unscaled_delta_time();
    static float time();            // game time since the application started
    static double time_as_double();
    static float unscaled_time();   // real time since start
    static float realtime_since_startup() { return unscaled_time(); }
    static float time_scale();
    static void set_time_scale(float s);
    static float fixed_delta_time();
    static void set_fixed_delta_time(float s);
    static float maximum_delta_time();
    static int64_t frame_count();
    static bool in_fixed_step();
};

}  // namespace qn
