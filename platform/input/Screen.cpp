#include "platform/input/Screen.hpp"

#include "platform/engine/Settings.hpp"

#include <algorithm>

namespace qn {

// A zero or negative size would divide by zero in every camera and layout: at least one pixel.
int Screen::width() { return std::max(1, Settings::screen_width()); }
int Screen::height() { return std::max(1, Settings::screen_height()); }
float Screen::dpi() { return std::max(0.0f, Settings::get_float("screen_dpi", 0)); }

}  // namespace qn
