#pragma once
// Sets a start state and up to three animator parameters when its object starts: scene props and
// characters standing idle. An empty name means "not set".
#include "platform/engine/Component.hpp"

#include <string>

namespace qn {

class Animator;

class Anim_play : public Component {
 public:
    static void bind(Binder<Anim_play>& b);

    std::string animation_name;
    std::string set_int_name;
    int set_int_value = 0;
    std::string set_float_name;
    float set_float_value = 0;
    std::string set_bool_name;
    bool set_bool_value = false;
    Ref<Animator> anim;

    void Start() override;
};

}  // namespace qn
