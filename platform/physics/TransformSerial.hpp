#pragma once
// A number that changes whenever any transform changes, so that a query can skip looking at every
// collider's transform when nothing moved. The engine does not count transform changes yet: until
// Transform offers `static uint64_t change_serial()`, every call reads as a change and each sync
// compares all transforms.
#include "platform/engine/Transform.hpp"

#include <cstdint>

namespace qn::physics_detail {

template <class T>
concept CountsChanges = requires { { T::change_serial() } -> std::convertible_to<uint64_t>; };

template <class T = Transform>
uint64_t transform_serial() {
    if constexpr (CountsChanges<T>) {
        return T::change_serial();
    } else {
        static uint64_t n = 0;
        return ++n;
    }
}

}  // namespace qn::physics_detail
