#pragma once
// The clothes shop's fitting spot. Its relay sends "dress": the player stands before the mirror, the
// camera takes a fixed view and the panel opens on the HUD with the category list; a category panel
// lists its items with the prices of those not owned; choosing one tries it on, and the buy button buys
// it (money, owned and worn keys, the aim "clothes bought") or wears one already owned. Going back from
// a category, or leaving, takes off what was only tried on.
//
// Categories: 1 shirts, 2 trousers, 3 without a key or a clothing action, 4 caps, 5 hats.
#include "city/services/Drees_shop_types.hpp"
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class Image;
class PlayerCamera;
class Player_body;
class Sprite;
class Text;
class ThirdPersonUserControl;

class Dress_Shop : public Component {
 public:
    static void bind(Binder<Dress_Shop>& b);

    Ref<GameObject> panel_Dress;
    Ref<GameObject> pointer_dress;
    Ref<GameObject> mirror;
    Ref<GameObject> pos_camera;
    Ref<GameObject> pos_player;
    Ref<GameObject> pos_player_buy;
    std::vector<Ref<GameObject>> panels_shop_type;
    std::vector<Ref<Text>> text_shop_type;
    std::vector<std::string> names_shop_type_key_localization;
    int id_change_shop = 0;
    int id_change_order = 0;
    Ref<PlayerCamera> scr_PlayerCamera;
    Ref<Player_body> scr_Player_body;
    Ref<ThirdPersonUserControl> scr_ThirdPersonUserControl;
    Mission_Cameras camera_manager;
    std::vector<Drees_shop_types> shops;
    Ref<Animator> anim_button_buy;
    Ref<Image> buy_icon;
    Ref<Text> buy_text;
    bool isBuy_some = false;
    std::vector<Ref<GameObject>> dress_Curtains_on;
    std::vector<Ref<GameObject>> dress_Curtains_off;
    std::vector<Localization_module> localization_modules;
    std::vector<Ref<Sprite>> buy_sprites;

    // The owned-key prefix of a category; empty for 3 and for any number outside 1 to 5.
    static std::string prefix(int category);

    void Start() override;
    void Update() override;

    void Take_Message(std::string id_name);
    void Button_Switch_panel(int id_button);
    void Button_Switch_clothe(int id_button);
    void Button_buy();
    void Transform_UI(bool isTransform_To_Canvas);

 private:
    void fitting();
    void leaving();
    void wear(int category, int item);
    Drees_shop_source* item(int category, int index);
    Transform* player() const;
    void fade(const char* state);
    void hide_controls(bool hide);
    GameObject* buy_button() const;
};

}  // namespace qn
