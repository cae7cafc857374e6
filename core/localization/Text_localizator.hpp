#pragma once
// Fills its texts in the current language when it starts.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class Text_localizator : public Component {
 public:
    static void bind(Binder<Text_localizator>& b) {
        b.field("localization_modules", &Text_localizator::localization_modules);
    }
    std::vector<Localization_module> localization_modules;
    void Start() override {
        for (Localization_module& m : localization_modules) m.Initialization();
    }
};

}  // namespace qn
