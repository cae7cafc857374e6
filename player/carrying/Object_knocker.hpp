#pragma once
// A marker that scene objects carry; it does nothing of its own.
#include "platform/engine/Component.hpp"

namespace qn {

class Object_knocker : public Component {
 public:
    static void bind(Binder<Object_knocker>&) {}
};

}  // namespace qn
