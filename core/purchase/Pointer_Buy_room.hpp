#pragma once
// A building's purchase point: a trigger with a price sign in front of a building the player can own.
// Walking in while it is for sale buys it when the money suffices; walking in while it is owned opens
// the sale panel. Ownership is stored under the point's own preference key.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class Image;
class MeshRenderer;
class Radar_target;
class Sprite;
class Text;

class Pointer_Buy_room : public Component {
 public:
    static void bind(Binder<Pointer_Buy_room>& b);

    // Entry 0 the purchase price, entry 1 the sale price.
    std::vector<int> costs;
    std::string reaction_tag = "Player";
    std::string pprefs_key;
    Ref<MeshRenderer> m_render;
    std::vector<Ref<Sprite>> sprites;
    Ref<Image> image_buy;
    Ref<Text> text_buy;
    Ref<Transform> panel_sale;
    Ref<Sprite> sprite_this_build;
    Ref<Image> image_icon_sale;
    std::vector<Localization_module> localization_module;
    std::vector<Ref<GameObject>> Enable_objects;
    Ref<Radar_target> scr_Radar_target;

    // The legend entry whose saved state a building for sale is tracked under.
    static constexpr const char* kLegendKey = "map_status_10";

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void EnDis_objects(bool isEnable);
    void Button_action(int id_button);
    // Walking in by hand (the trigger's effect for the player).
    void Enter_point();

    int state_now() const { return state; }

 private:
    int cost(int entry) const;
    void show_sign();
    std::string building_name() const;
    int state = 0;
};

}  // namespace qn
