#pragma once
// Keeps the window's frames at or below the game's frame-rate target (Application's, set by the
// options): after a frame it sleeps until the next one is due. No target (or vsync alone) waits for
// nothing. A frame that ran late does not make the next ones hurry.
#include <chrono>

namespace qn {

class FramePacer {
 public:
    using Clock = std::chrono::steady_clock;

    // Real seconds since the previous call (the first call gives 0), kept within 0..1/3 s.
    float tick();
    // Sleeps as long as the target leaves of this frame; `fps` of 0 or less means no cap.
    void wait(int fps);

 private:
    Clock::time_point last_{};
    Clock::time_point next_due_{};
    bool started_ = false;
};

}  // namespace qn
