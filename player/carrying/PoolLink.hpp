#pragma once
// What carrying knows of the shared object pool on the main camera (the city implements it): an
// active object of a named entry, or none.
#include "platform/engine/Component.hpp"

#include <string>

namespace qn {

class GameObject;

class PoolLink : public Component {
 public:
    virtual GameObject* Instantiate_obj(const std::string& name) = 0;
};

}  // namespace qn
