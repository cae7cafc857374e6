#pragma once
// A wardrobe entry: it shows itself only while the item it stands for is owned.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>

namespace qn {

class Dress_item : public Component {
 public:
    static void bind(Binder<Dress_item>& b);

    Localization_module localization_module;
    std::string pprefs_key;

    void OnEnable() override;
    void Start() override;
};

}  // namespace qn
