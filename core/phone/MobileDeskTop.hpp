#pragma once
// Shows its target only while it is enabled itself.
#include "platform/engine/GameObject.hpp"

namespace qn {

class MobileDeskTop : public Component {
 public:
    static void bind(Binder<MobileDeskTop>& b) { b.field("target", &MobileDeskTop::target); }

    Ref<GameObject> target;

    void OnEnable() override {
        if (GameObject* t = target.get()) t->set_active(true);
    }
    void OnDisable() override {
        if (GameObject* t = target.get()) t->set_active(false);
    }
};

}  // namespace qn
