#pragma once
// The owned-buildings panel: every building the purchase points sell, coloured by its owned flag, with
// its daily income caption, and a choice panel that switches the building's mark on the minimap's edge.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/math/Color.hpp"

#include <string>
#include <vector>

namespace qn {

class Image;
class Map_manager;
class Sprite;
class Text;

class Progr_static_buildings : public Component {
 public:
    static void bind(Binder<Progr_static_buildings>& b);

    std::vector<Ref<GameObject>> checks;
    std::vector<Ref<Image>> icons;
    std::vector<Ref<Image>> image_bg;
    std::vector<Color> colors;
    std::vector<Ref<Sprite>> sprites;
    Ref<Image> image_icon_question;
    Ref<Text> text_icon_question;
    Ref<Text> text_your_buildings;
    std::vector<int> get_money;
    std::vector<int> id_in_map;
    std::vector<Localization_manager> localization_manager;
    std::vector<Localization_module> localization_module;
    std::vector<std::string> pprefs_keys;
    Ref<Map_manager> scr_Map_manager;
    Ref<GameObject> panel_choise;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Chose_build(int id_button);
    void Enable_in_minimap(bool isActive);

 private:
    void show_states();
    Color color(size_t i) const;

    int prefs_state = 0;
    int choice = 0;
    std::string name_get_money;
    std::string name_day;
    std::string name_your_buildings;
};

}  // namespace qn
