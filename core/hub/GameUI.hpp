#pragma once
// The HUD and phone hub on the city's main camera, beside the world-state hub. Every frame it switches
// the on-foot and the driving control panels; it opens and closes the phone overlay (which pauses the
// game: time scale 0, both gameplay cameras off, the city not drawn) and routes the phone's buttons to
// its apps. Other features write isHide_Controls and isDriver and show or hide panels directly.
#include "core/careers/Work_info_element.hpp"
#include "core/careers/Work_info_source_demands.hpp"
#include "core/hub/Panels.hpp"
#include "core/hub/VehicleUI.hpp"
#include "core/localization/Localization_module.hpp"
#include "core/maps/MapUI.hpp"
#include "core/phone/Stats_info_source.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class App_SMS;
class DashboardLink;
class Map_manager;
class miniMapBorderUI;
class Objectives_manager;
class OrbitCameraLink;
class Radar_target;
class ScrollRect;
class UI_element;
class VehicleCameraLink;
class StartPointLink;

class GameUI : public Component {
 public:
    static void bind(Binder<GameUI>& b);

    Ref<Map_manager> scr_Map_manager;
    Ref<Objectives_manager> scr_Objectives_manager;
    Ref<App_SMS> scr_App_SMS;
    Ref<StartPointLink> scr_zorl_start;
    Ref<DashboardLink> scr_DashboardInputs;
    Ref<miniMapBorderUI> scr_miniMapBorderUI;
    Ref<ScrollRect> scrolrect_workInfo;
    bool isDriver = false;
    static inline Ref<GameObject> instPlayerIcon;
    Panels panels;
    MapUI mapUI;
    VehicleUI vehicleUI;
    Ref<Transform> player;
    Vec3 curPosBigMap{0, 0, 0};
    std::vector<Work_info_element> phone_work_info_elements;
    std::vector<Ref<Transform>> phone_work_info_panels_demands;
    Work_info_source_demands phone_work_info_source_demands;
    std::vector<Stats_info_source> phone_stats_source;
    std::vector<Localization_module> localization_modules;
    bool isHide_Controls = false;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Opens the phone when it is closed (counting the opening for the interstitial), closes it otherwise.
    // A toggle while the phone is still opening or closing is ignored: one tap, one change.
    void Button_ShowBigMap();
    Routine ShowBigMap(bool active);
    void Button_phone(int id_button);
    Routine phone_load_pause();
    Routine phone_active_deactive_pause(bool active);
    void SetEnterToRoom(bool isEnter);
    void Anim_Pickup_hands(int id_value);
    // Fills the gauges from what the driven vehicle's controller reported: gear, speed, revolutions, shift power.
    void ShowVehicleUI();

    // The map-mark registry: a mark's id is its position in mapUI.radar_source.
    void Add_Radar_Target(Component* mark);
    void Hide_Radar_Target(int id);
    void Unhide_Radar_Target(int id);
    void Remove_Radar_Target(int id);
    int radar_count() const { return static_cast<int>(mapUI.radar_source.size()); }
    // Moves the player icon, the minimap camera and the marks' icons; every frame while the phone is closed.
    void ShowMiniMapUI();
    // Feeds the screen-edge indicator the marks' squared distances, then rests a second of game time.
    Routine Radar_delay_distance();
    void feed_radar_distances();
    void MapSize(float value);
    // A job's report ("00015": job 0, 15 points): experience, at most one promotion, job openings.
    void Take_message_phone_work(std::string id_name);
    bool Check_work_demands(int id_work_check);
    void Button_phone_works(int id_work);
    void Recalculate_length_RectTransform(RectTransform* rect);
    void Rename_work_info_elements();
    // Looks the rows' and the demand panels' widgets up by their child names.
    void Find_elements();

    // The phone is open, or opening or closing.
    bool phone_open() const;
    bool phone_in_flight() const { return t_phone_.is_running(); }
    int rate_panel_countdown() const { return count_rate_panel; }
    // What a controller reports; the car and bike controllers come with the vehicles.
    void set_vehicle_values(int gear, bool neutral, float speed, bool automatic, float rpm, float shift);

 private:
    void start_phone(bool active);
    void show_home_and_hide_apps();
    void set_controls_shown(bool on);
    void show_demands(const Work_info_element& e);

    Ref<UI_element> scr_UI_element;
    Ref<OrbitCameraLink> scr_PlayerCamera;
    Ref<VehicleCameraLink> scr_VehicleCamera;
    bool isPlayerCamera = false;
    bool isVehicleCamera = false;
    Ref<Transform> cam;
    int gearst = 0;
    float thisAngle = -150;
    // Copied from the vehicle kit's controller by ShowVehicleUI.
    int currentGear = 0;
    bool neutralGear = true;
    float vehicleSpeed = 0;
    bool automaticGear = true;
    float motorRPM = 0;
    float powerShift = 0;
    Vec3 rot_90{0, 0, 90};
    int count_rate_panel = 3;
    Ref<Animator> anim_player;
    RoutineHandle t_phone_;
    float radar_delay_left_ = 0;  // game seconds until the edge indicator is fed again
    void place_icons_on_big_map();
};

}  // namespace qn
