#pragma once
// A cone of the exam course: reports the first vehicle that touches it, once.
#include "platform/engine/Component.hpp"

#include <string>

namespace qn {

class Driving_Cone : public Component {
 public:
    static void bind(Binder<Driving_Cone>& b);

    Ref<GameObject> message_taker;
    std::string name_taker;
    std::string text_message;
    bool status = false;

    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace qn
