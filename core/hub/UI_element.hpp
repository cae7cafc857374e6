#pragma once
// The world-state hub on the city's main camera: the world clock with its day and night light, the
// money counter that follows the stored money, and the fields and operations every subsystem shares.
#include "core/localization/Localization_module.hpp"
#include "core/rewards/Driving_licence_sources.hpp"
#include "platform/engine/GameObject.hpp"

#include <array>
#include <vector>

namespace qn {

class Animator;
class AudioClip;
class AudioSource;
class GameUI;
class Image;
class Light;
class LookAtTargetController;
class Material;
class Objectives_manager;
class Radar_target;
class RectTransform;
class Skidmarks;
class Sprite;
class Text;
class CarLayerLink;

class UI_element : public Component {
 public:
    static void bind(Binder<UI_element>& b);

    bool isDayColorEdit = true;
    Ref<GameObject> ButtonTakeMoney;
    float speed_time = 1;
    float player_money_temp = 0;
    static inline float time_world_m = 0;
    static inline float time_world_h = 0;
    int player_money = 0;
    bool isCanLerp_money = true;
    Ref<Light> dir_Light;
    Ref<Text> text_player_money;
    Ref<Text> text_player_money_add;
    Ref<Text> text_time_world;
    Ref<Text> text_message;
    Ref<Text> text_talking;
    Ref<Text> TextAdsThroungh;
    Ref<Material> sky_day;
    Ref<Material> sky_night;
    Color color_day = Color::white();
    Color color_night = Color::black();
    Color color_add_money{0, 1, 0, 1};
    Color color_remove_money{1, 0, 0, 1};
    Ref<Image> image_drive_vehicle;
    Ref<Image> TimeFreeMoney;
    Ref<RectTransform> panel_wasted;
    Ref<Animator> anim_image_warp;
    Ref<Animator> anim_player_money_add;
    Ref<AudioSource> audioSorce_money;
    std::vector<Ref<AudioClip>> audio_clip_money;
    bool isMission = false;
    Ref<GameObject> mission_obj;
    Ref<GameObject> player;
    std::vector<Ref<GameObject>> player_vehicles = std::vector<Ref<GameObject>>(2);
    static inline Ref<GameObject> player_vehicles_current;
    Ref<GameObject> temp_room;
    Ref<Skidmarks> skidmarks;
    Ref<LookAtTargetController> scr_arrow;
    std::vector<Ref<Radar_target>> warps;
    std::vector<int> layer_masks;
    std::vector<Ref<Transform>> tut_radar_objects;
    std::vector<Localization_module> localization_modules;
    std::vector<Ref<Material>> materials_day_time;
    Ref<CarLayerLink> mapGenerator_cars;
    Ref<Objectives_manager> scr_Objectives_manager;
    // Reward popups waiting while one is open: kind (0 marks a free slot), amount, picture index.
    static constexpr size_t kPopupQueue = 7;
    std::array<int, kPopupQueue> congr_turn_id{};
    std::array<int, kPopupQueue> congr_turn_money{};
    std::array<int, kPopupQueue> congr_turn_sprite{};
    std::vector<Ref<Sprite>> sprites_congratulation;  // [0] the money picture
    Ref<GameObject> button_congratulation_ok;
    Ref<Animator> anim_Driving_Licence;  // the phone's licence card
    bool isDriving_Licence_back = false;
    Driving_licence_sources driving_licence_sources;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Set_World_Time(int _h, int _m);
    // Where the sun stands at an hour of the clock (0-24): rising in the east, high in the south at noon.
    static Quat sun_rotation(float hour);
    void Enable_Warps(bool on);
    void Enable_radar_vehicle(bool on);
    void Enable_change_light(bool on);
    void Camera_render_mask(int id_mask);
    void Not_enough_player_money();
    void Button_temp_room(int number);
    // Shows a reward popup of kind 1 to 7, or queues it while one is open (an eighth waiting one is lost).
    void Congratulation(int id_cong, int _money, int id_sprite);
    void Button_ok_cong();
    void Button_Rotate_Driving_Licence();
    // Ad moments: the free-money button asks for a rewarded video, a watched one pays, the HUD's restart
    // shows an interstitial first.
    void ShowAdsTakeMoney();
    void SuccessfullyAds();
    void Reload_lvl();
    // The popup panel (two levels above the popup's licence card).
    GameObject* congratulation_panel() const;

 private:
    void clock_step(float dt);
    void light_for_hour(float h);
    void money_step(float dt);
    void play_money_clip(size_t index);
    Routine licence_sequence();
    void ads_step(float dt);
    Routine request_interstitial_later();
    // The icon of job `index` of the works list; job 0's for an index outside it.
    Ref<Sprite> work_icon(int index) const;

    Ref<GameUI> scr_GameUI;
    Color temp_day_color = Color::white();
    float temp_dir_intens = 0;
    // -1 so the first frame writes the clock text.
    int old_time = -1;
    // The hour the clock text shows: a written time that differs only in its hour must show too.
    int shown_hour_ = -1;
    std::array<Color, 2> color_material_day_time{};
    bool isLerpLight = false;
    float intensity_target_dir = 0;
    Color color_target_amb = Color::white();
    float last_logged_hour_ = -1;
    bool warned_speed_ = false;
    // Ad moments, in game time: the free-money wait, when the next interstitial countdown begins, the
    // interval between interstitials and the countdown left.
    float timeAddFreeMoney = 0;
    float timerAds = 0;
    float timeBeforAds = 300;
    float timerShow = 0;
};

}  // namespace qn
