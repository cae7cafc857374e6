#pragma once
// Applies the stored language when a scene is created, before anything in it starts.
#include "platform/engine/GameObject.hpp"

#include <array>
#include <string>
#include <vector>

namespace qn {

class Localization : public Component {
 public:
    static void bind(Binder<Localization>& b);

    std::array<std::string, 2> langs{"en", "ru"};
    static inline std::vector<std::string> text_menu_button;
    bool isRu = false;
    bool isEn = false;

    void Awake() override;
    void change_lang(int index);

 private:
    int language = 0;
};

}  // namespace qn
