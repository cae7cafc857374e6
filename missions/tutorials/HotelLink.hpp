#pragma once
// What the tutorials know of the hotel (the jobs subsystem implements it): an interior that carries
// it is the hotel.
#include "platform/engine/Component.hpp"

namespace qn {

class HotelLink : public Component {};

}  // namespace qn
