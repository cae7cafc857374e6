#pragma once
// The start menu: writes a new game's defaults once, applies the language, and enters the city.
#include "core/localization/Localization_module.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class Main_Menu : public Component {
 public:
    static void bind(Binder<Main_Menu>& b);

    Ref<Animator> anim_start;
    Ref<GameObject> panel_icons;
    Ref<GameObject> panel_options;
    std::vector<Localization_module> localization_modules;

    void Start() override;
    void Button_enter(int id_button);
    // The first-start defaults, in their order; only while "First_start" reads 0.
    static void write_first_start_defaults();

 private:
    Routine request_ads_later();
};

}  // namespace qn
