#pragma once
// A periodic gate in game time: true until its period has passed, then false once and re-armed. Open at
// the first call.
namespace qn {

class Timer_simple {
 public:
    explicit Timer_simple(float period) : addTime(period) {}
    bool UpdateTimer();

 private:
    float raw_timer = 0;
    float addTime;
};

}  // namespace qn
