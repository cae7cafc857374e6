/*
 * Measures the time between frames and sleeps off what is left of each one. A deadline is the
 * previous deadline plus one period, not the wake-up time plus one, so small oversleeps do not add
 * up.
 */
#include "platform/window/FramePacer.hpp"

#include <algorithm>
#include <thread>

namespace qn {

float FramePacer::tick() {
    const Clock::time_point now = Clock::now();
    if (!started_) {
        started_ = true;
        last_ = next_due_ = now;
        return 0;
    }
    const float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return std::clamp(dt, 0.0f, 1.0f / 3.0f);
}

void FramePacer::wait(int fps) {
    const Clock::time_point now = Clock::now();
    if (fps <= 0) {
        next_due_ = now;
        return;
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    next_due_ += period;
    if (next_due_ < now) next_due_ = now;  // late: start afresh rather than rush
    else std::this_thread::sleep_until(next_due_);
}

}  // namespace qn
