/*
 * Forwards each clock reading and setting to the current App and keeps no state of its own, so a
 * value is whatever that App holds at the moment of the call.
 */
#include "platform/engine/Time.hpp"

#include "platform/engine/App.hpp"

namespace qn {

float Time::delta_time() { return App::current().delta_time(); }
float Time::unscaled_delta_time() { return App::current().unscaled_delta_time(); }
// Narrowed to float: past 131072 seconds its steps are 1/64 s, where time_as_double() stays fine.
float Time::time() { return static_cast<float>(App::current().time()); }
double Time::time_as_double() { return App::current().time(); }
float Time::unscaled_time() { return static_cast<float>(App::current().real_time()); }
float Time::time_scale() { return App::current().time_scale(); }
void Time::set_time_scale(float s) { App::current().set_time_scale(s); }
float Time::fixed_delta_time() { return App::current().fixed_delta_time(); }
void Time::set_fixed_delta_time(float s) { App::current().set_fixed_delta_time(s); }
float Time::maximum_delta_time() { return App::current().maximum_delta_time(); }
int64_t Time::frame_count() { return App::current().frame_count(); }
bool Time::in_fixed_step() { return App::current().in_fixed_step(); }

}  // namespace qn
