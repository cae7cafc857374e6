/*
 * Runs the player's interface: the phone that pauses the game, the mini and big maps with their
 * marks, the car gauges and the job careers in the works app. Update picks the control panel and
 * moves the mini map until the phone overlay is up; ShowBigMap takes over cameras, controls and
 * time scale, and hands them back on closing. Marks live in mapUI.radar_source, where a mark's id
 * is its index. Job reports change the saved level and experience, which the works app shows.
 */
#include "core/hub/GameUI.hpp"

#include "core/ads/AdsBuild.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/careers/UI_WorkInfo.hpp"
#include "core/hub/DashboardLink.hpp"
#include "core/hub/OrbitCameraLink.hpp"
#include "core/hub/StartPointLink.hpp"
#include "core/hub/UI_element.hpp"
#include "core/hub/VehicleCameraLink.hpp"
#include "core/maps/Map_manager.hpp"
#include "core/maps/MoveMap.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/maps/miniMapBorderUI.hpp"
#include "core/phone/App_SMS.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Application.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Template.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/GridLayoutGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Outline.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/ScrollRect.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

namespace qn {

namespace {
std::string two_digits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
}  // namespace

void GameUI::bind(Binder<GameUI>& b) {
    b.field("scr_Map_manager", &GameUI::scr_Map_manager);
    b.field("scr_Objectives_manager", &GameUI::scr_Objectives_manager);
    b.field("scr_App_SMS", &GameUI::scr_App_SMS);
    b.field("scr_zorl_start", &GameUI::scr_zorl_start);
    b.field("scr_DashboardInputs", &GameUI::scr_DashboardInputs);
    b.field("scr_miniMapBorderUI", &GameUI::scr_miniMapBorderUI);
    b.field("scrolrect_workInfo", &GameUI::scrolrect_workInfo);
    b.field("isDriver", &GameUI::isDriver);
    b.shared("instPlayerIcon", &instPlayerIcon);
    b.field("panels", &GameUI::panels);
    b.field("mapUI", &GameUI::mapUI);
    b.field("vehicleUI", &GameUI::vehicleUI);
    b.field("player", &GameUI::player);
    b.field("curPosBigMap", &GameUI::curPosBigMap);
    b.field("phone_work_info_elements", &GameUI::phone_work_info_elements);
    b.field("phone_work_info_panels_demands", &GameUI::phone_work_info_panels_demands);
    b.field("phone_work_info_source_demands", &GameUI::phone_work_info_source_demands);
    b.field("phone_stats_source", &GameUI::phone_stats_source);
    b.field("localization_modules", &GameUI::localization_modules);
    b.field("isHide_Controls", &GameUI::isHide_Controls);
    b.property("count_rate_panel", &GameUI::count_rate_panel);
    b.property("isPlayerCamera", &GameUI::isPlayerCamera);
    b.property("isVehicleCamera", &GameUI::isVehicleCamera);
    b.op("Button_ShowBigMap", &GameUI::Button_ShowBigMap);
    b.op("ShowBigMap", &GameUI::ShowBigMap);
    b.op("Button_phone", &GameUI::Button_phone);
    b.op("phone_load_pause", &GameUI::phone_load_pause);
    b.op("phone_active_deactive_pause", &GameUI::phone_active_deactive_pause);
    b.op("SetEnterToRoom", &GameUI::SetEnterToRoom);
    b.op("Anim_Pickup_hands", &GameUI::Anim_Pickup_hands);
    b.op("ShowVehicleUI", &GameUI::ShowVehicleUI);
    b.property("radar_count", &GameUI::radar_count);
    b.op("Add_Radar_Target", &GameUI::Add_Radar_Target);
    b.op("Hide_Radar_Target", &GameUI::Hide_Radar_Target);
    b.op("Unhide_Radar_Target", &GameUI::Unhide_Radar_Target);
    b.op("Remove_Radar_Target", &GameUI::Remove_Radar_Target);
    b.op("ShowMiniMapUI", &GameUI::ShowMiniMapUI);
    b.op("Radar_delay_distance", &GameUI::Radar_delay_distance);
    b.op("MapSize", &GameUI::MapSize);
    b.op("Take_message_phone_work", &GameUI::Take_message_phone_work);
    b.op("Check_work_demands", &GameUI::Check_work_demands);
    b.op("Button_phone_works", &GameUI::Button_phone_works);
    b.op("Rename_work_info_elements", &GameUI::Rename_work_info_elements);
    b.op("Find_elements", &GameUI::Find_elements);
    // instPlayerIcon belongs to the class, not to one GameUI, so it outlives an instance; the
    // reset keeps a later one from starting with an old icon.
    b.static_reset([] { instPlayerIcon.reset(); });
}

void GameUI::Awake() {
    // The message operations work from the first start on, although the messages app's panel is closed.
    if (App_SMS* app = scr_App_SMS.get()) app->Initialization();
}

// Gathers the components on the same object, then builds what the per-frame code expects. The
// orbit camera has to be found first, since the player is taken from what it follows; with no
// player the mini map and the hand animation stay idle.
void GameUI::Start() {
    scr_UI_element = get_component<UI_element>();
    scr_PlayerCamera = get_component<OrbitCameraLink>();
    scr_VehicleCamera = get_component<VehicleCameraLink>();
    if (Camera* big = mapUI.bigMapView.get()) curPosBigMap = big->transform()->position();
    if (GameObject* main = game_object()->app().main_camera_object()) cam = main->transform();
    if (OrbitCameraLink* pc = scr_PlayerCamera.get()) player = pc->followed();
    if (!player) log_error("GameUI: the orbit camera has no player to follow");
    if (Template* icon = mapUI.playerIcon.get()) instPlayerIcon = instantiate(icon, Vec3{0, 0, 0}, identity_quat());
    // The helper becomes a child of the player, so it moves along and ShowMiniMapUI has only to
    // turn it. Its heading is the fallback direction for a mark with no horizontal offset.
    if (Transform* p = player.get()) {
        GameObject* helper = game_object()->app().create_object("radar_helper");
        helper->transform()->set_position(p->position());
        helper->transform()->set_parent(p);
        mapUI.radar_helper = helper->transform();
    }
    for (Localization_module& m : localization_modules) m.Initialization();
    const std::string not_received = LocalizationService::get("Not_received");
    for (Work_info_element& e : phone_work_info_elements) {
        e.name = LocalizationService::get(e.name_localize_key);
        if (UI_WorkInfo* row = e.source.get())
            if (Text* t = row->text_not_received.get()) t->text = not_received;
    }
    Work_info_source_demands& d = phone_work_info_source_demands;
    // Entries 3 and 4 are read below, so the list has to hold at least five. With four, both
    // titles keep their scene text.
    if (d.localization_modules.size() >= 5) {
        if (Text* t = d.text_promo_needed.get()) t->text = LocalizationService::get(d.localization_modules[3].key_localization);
        if (Text* t = d.text_works.get()) t->text = LocalizationService::get(d.localization_modules[4].key_localization);
    } else {
        log_warning("GameUI: the works app has {} text modules, not 5; its titles stay as they are",
                    d.localization_modules.size());
    }
}

void GameUI::Update() {
    // With the overlay up the frame ends here, so the icons that place_icons_on_big_map spread
    // over the big map stay put and the panels hidden by ShowBigMap stay hidden.
    if (shown(panels.bigMap.get())) return;
    ShowMiniMapUI();
    GameObject* driving = panels.vehicleControl.get();
    GameObject* on_foot = panels.playerControl.get();
    if (isHide_Controls) {
        set_shown(driving, false);
        set_shown(on_foot, false);
    } else if (VehicleCameraLink* vc = scr_VehicleCamera.get(); vc && vc->enabled()) {
        // A passenger's driving panel keeps whatever state it had.
        if (isDriver) set_shown(driving, true);
        set_shown(on_foot, false);
    } else {
        set_shown(driving, false);
        set_shown(on_foot, true);
    }
}

bool GameUI::phone_open() const { return shown(panels.bigMap.get()) || phone_in_flight(); }

// Toggles the phone. The direction comes from the overlay's active flag, which ShowBigMap changes
// near its end, so a toggle during the transition would read the old state; that is why it is
// turned away first.
void GameUI::Button_ShowBigMap() {
    GameObject* phone = panels.bigMap.get();
    if (!phone) {
        log_error("GameUI: the scene sets no phone overlay (panels.bigMap)");
        return;
    }
    if (phone_in_flight()) {
        log_info("Phone: still opening or closing; the second toggle is ignored");
        return;
    }
    const bool opening = !phone->active_self();
    if (opening) {
        // The saved count makes a cycle of six openings: from 0, four openings raise it to 4, the
        // fifth requests an interstitial and stores 5, and the sixth shows it and stores 0.
        // Requesting one opening ahead gives the ad time to load. Closings do not count.
        int clicks = Prefs::get_int("load_number_click");
        if (clicks == 4) {
            AdsBuild::RequestInterstitial();
            clicks = 5;
        } else if (clicks == 5) {
            AdsBuild::ShowInterstitial();
            clicks = 0;
        } else {
            clicks += 1;
        }
        Prefs::set_int("load_number_click", clicks);
    }
    start_phone(opening);
}

// Serves the toggle and the back button on the home screen. The guard keeps a second ShowBigMap
// from running beside the first, as both would change the same cameras, panels and time scale.
void GameUI::start_phone(bool active) {
    if (phone_in_flight()) return;
    t_phone_ = start_routine(ShowBigMap(active));
}

// After a single wait the rest runs without yielding, so cameras, controls, overlay and pause
// change together. The overlay and the time scale come last, when the screens behind them are set
// up.
Routine GameUI::ShowBigMap(bool active) {
    if (!active)
        if (Animator* home = panels.phone_icons.get()) home->Play("Null");
    // Waits in real time because closing starts with the time scale at 0, where a wait in game
    // time would not end.
    co_await wait_realtime(0);
    if (active)
        if (Text* advise = panels.text_phone_advise.get()) advise->CrossFadeAlpha(0, 0, true);
    if (active) place_icons_on_big_map();
    if (Map_manager* legend = scr_Map_manager.get()) legend->Hide(active);
    if (!active)
        if (StartPointLink* start = scr_zorl_start.get()) start->Start_anim();
    if (active) {
        // While isRating is 0 and Story_mission is at least 5, each opening takes one off the
        // countdown. At 0 it restarts at 15 and message 4 goes out, so the next one comes 15
        // openings later.
        if (Prefs::get_int("isRating") == 0 && Prefs::get_int("Story_mission") >= 5) {
            --count_rate_panel;
            if (count_rate_panel <= 0) {
                count_rate_panel = 15;
                App_SMS::Active_SMS(4);
            }
        }
        Button_phone(-2);
    }
    // A far plane of 0.11 leaves the main camera almost nothing to draw behind the phone. Closing
    // sets 200, whatever the value was before.
    if (Transform* c = cam.get())
        if (Camera* main = c->game_object()->get_component<Camera>()) main->farClipPlane = active ? 0.11f : 200.0f;
    if (Camera* big = mapUI.bigMapView.get()) {
        // Put back on both opening and closing, so panning the big map lasts for one visit.
        big->transform()->set_position(curPosBigMap);
        big->set_enabled(active);
    }
    if (Camera* mini = mapUI.miniMapView.get()) mini->set_enabled(!active);
    OrbitCameraLink* orbit = scr_PlayerCamera.get();
    VehicleCameraLink* vehicle = scr_VehicleCamera.get();
    if (!active) {
        if (Transform* plane = mapUI.mapPlane.get())
            if (MoveMap* pan = plane->game_object()->get_component<MoveMap>()) pan->set_enabled(false);
        // A camera is enabled again only if it was flagged at opening, and the flags are then
        // cleared for the next one. With neither flag set, both cameras keep their state.
        if (orbit && isPlayerCamera) orbit->set_enabled(true);
        if (vehicle && isVehicleCamera) vehicle->set_enabled(true);
        isPlayerCamera = false;
        isVehicleCamera = false;
    } else {
        // Only ever set here: whatever was in control when the phone opened gets control back.
        if (orbit && orbit->enabled()) isPlayerCamera = true;
        if (vehicle && vehicle->enabled()) isVehicleCamera = true;
        if (orbit) orbit->set_enabled(false);
        if (vehicle) vehicle->set_enabled(false);
    }
    set_controls_shown(!active);
    if (active) {
        set_shown(mapUI.mini_map_black, true);
    } else {
        const bool inside = scr_UI_element && scr_UI_element->temp_room;
        if (!inside) set_shown(mapUI.mini_map_black, false);
    }
    if (active)
        if (Text* clock = phone_work_info_source_demands.text_time_mobile.get())
            clock->text = two_digits(cut(UI_element::time_world_h)) + ":" + two_digits(cut(UI_element::time_world_m));
    set_shown(panels.bigMap, active);
    // A scale of 0 stops game time, so a routine that has to go on while the phone is up must wait
    // in real time, as phone_load_pause does. Closing sets 1, not the scale from before.
    Time::set_time_scale(active ? 0.0f : 1.0f);
    log_info(active ? "Phone: open, the game is paused" : "Phone: closed, the game runs");
}

void GameUI::set_controls_shown(bool on) {
    set_shown(panels.playerControl, on);
    set_shown(panels.vehicleControl, on);
}

// A new app panel has to join this list, or it would still be visible beside the home screen when
// the phone is reopened.
void GameUI::show_home_and_hide_apps() {
    set_shown(panels.phone_icons, true);
    for (const Ref<GameObject>* app : {&panels.phone_map, &panels.phone_driving_licencies, &panels.phone_works,
                                       &panels.phone_stats, &panels.phone_buildings, &panels.phone_sms,
                                       &panels.phone_bank, &panels.phone_calls})
        set_shown(*app, false);
}

// Handles a phone button by number: -3 and 4 open store pages, -2 resets to the home screen, -1
// goes back, and 0 to 3 open the map, the works, the licences and the stats. Other numbers only
// hide phone_loop_load.
void GameUI::Button_phone(int id_button) {
    if (id_button == -3)
        Application::open_url("market://search?q=pub:" + Settings::get_string("store_publisher_id"));
    set_shown(panels.phone_loop_load, false);
    GameObject* home = panels.phone_icons ? panels.phone_icons->game_object() : nullptr;
    MoveMap* pan = nullptr;
    if (Transform* plane = mapUI.mapPlane.get()) pan = plane->game_object()->get_component<MoveMap>();
    switch (id_button) {
        case -2:
            show_home_and_hide_apps();
            break;
        // Back works in two steps: from an app it returns to the home screen, and from the home
        // screen it closes the phone. Map panning stops in both.
        case -1:
            if (pan) pan->set_enabled(false);
            if (shown(home)) {
                start_phone(false);
                return;
            }
            set_shown(home, true);
            set_shown(panels.phone_map, false);
            set_shown(panels.phone_driving_licencies, false);
            set_shown(panels.phone_buildings, false);
            // The works panel needs more than hiding: -1 also folds the demand panels and restores
            // the row outlines for the next visit.
            if (shown(panels.phone_works.get())) {
                set_shown(panels.phone_works, false);
                Button_phone_works(-1);
            }
            set_shown(panels.phone_stats, false);
            set_shown(panels.phone_sms, false);
            set_shown(panels.phone_bank, false);
            set_shown(panels.phone_calls, false);
            break;
        case 0:
            if (Animator* icons = panels.phone_icons.get()) icons->Play("Null");
            set_shown(panels.phone_map, true);
            start_routine(phone_load_pause());
            if (pan) pan->set_enabled(true);
            break;
        case 1:
            // -2 refreshes the names and arrow buttons without folding anything. Each job then
            // checks its lock and reloads its level, and the arrows turn to the closed position,
            // so no row counts as open when the list appears.
            Button_phone_works(-2);
            for (Work_info_element& e : phone_work_info_elements) {
                e.CheckOpenedOrNot();
                e.Show();
            }
            for (Work_info_element& e : phone_work_info_elements)
                if (UI_WorkInfo* row = e.source.get())
                    if (Image* arrow = row->image_arrow.get()) arrow->transform()->set_local_euler_angles(rot_90);
            set_shown(home, false);
            set_shown(panels.phone_works, true);
            if (ScrollRect* list = scrolrect_workInfo.get()) Recalculate_length_RectTransform(list->content.get());
            break;
        case 2:
            set_shown(home, false);
            set_shown(panels.phone_driving_licencies, true);
            break;
        case 3:
            set_shown(home, false);
            set_shown(panels.phone_stats, true);
            for (const Stats_info_source& row : phone_stats_source) row.fill();
            break;
        case 4:
            Application::open_url("market://details?id=" + Settings::get_string("store_package_id"));
            break;
        default:
            break;
    }
}

Routine GameUI::phone_load_pause() {
    co_await wait_realtime(0.01f);
    set_shown(panels.phone_icons, false);
}

// Switches the overlay alone: cameras, controls and time scale stay as they are, so it does not
// replace ShowBigMap for a full opening or closing.
Routine GameUI::phone_active_deactive_pause(bool active) {
    co_await wait_realtime(0.01f);
    set_shown(panels.bigMap, active);
}

void GameUI::SetEnterToRoom(bool isEnter) {
    set_shown(mapUI.mini_map_black, isEnter);
    set_shown(scr_miniMapBorderUI, !isEnter);
}

void GameUI::Anim_Pickup_hands(int id_value) {
    Transform* p = player.get();
    if (!p) return;
    if (!anim_player) anim_player = p->game_object()->get_component<Animator>();
    if (Animator* a = anim_player.get()) a->SetInteger("Pickup_hands", id_value);
}

// Stores the car's readings without drawing them; ShowVehicleUI has to run afterwards to show
// them.
void GameUI::set_vehicle_values(int gear, bool neutral, float speed, bool automatic, float rpm, float shift) {
    currentGear = gear;
    neutralGear = neutral;
    vehicleSpeed = speed;
    automaticGear = automatic;
    motorRPM = rpm;
    powerShift = shift;
}

void GameUI::ShowVehicleUI() {
    set_shown(panels.tachometer, true);
    gearst = currentGear;
    if (Text* speed = vehicleUI.speedText.get()) speed->text = std::to_string(cut(vehicleSpeed));
    if (Text* gear = vehicleUI.gearText.get()) {
        const Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, white = Color::white();
        // The text starts as a white N and changes only where a rule below applies. An automatic
        // shows N up to a speed of 1, then a green number for gears above 0 and a red R for the
        // rest. A manual ignores speed: neutral shows N, gear 0 shows R, another gear its number.
        std::string shows = "N";
        Color colour = white;
        if (automaticGear) {
            if (currentGear > 0 && vehicleSpeed > 1) {
                shows = std::to_string(currentGear);
                colour = green;
            } else if (vehicleSpeed > 1) {
                shows = "R";
                colour = red;
            }
        } else if (!neutralGear) {
            shows = currentGear != 0 ? std::to_string(currentGear) : "R";
            colour = currentGear != 0 ? green : red;
        }
        gear->text = shows;
        gear->color = colour;
    }
    // Twenty rpm make one degree, offset by 175: 0 rpm gives -175, 3500 gives 0 and 5300 gives 90,
    // where the clamp holds the needle for higher values. The sign flips when the angle is
    // applied, so at 0 rpm the needle is turned to +175.
    thisAngle = std::clamp(motorRPM / 20 - 175, -180.0f, 90.0f);
    if (Image* needle = vehicleUI.tachometerNeedle.get()) needle->transform()->set_local_euler_angles({0, 0, -thisAngle});
    if (Image* bar = vehicleUI.barShiftGUI.get()) bar->transform()->set_local_scale({powerShift / 100, 1, 1});
}

// Registers a map mark: adds it to the list, creates its icon and, if there is a border, has the
// border track it. The id it gets is the handle for hiding, showing and removing it.
void GameUI::Add_Radar_Target(Component* mark) {
    auto* m = dynamic_cast<Radar_target*>(mark);
    if (!m) {
        log_error("GameUI: Add_Radar_Target wants a map mark (Radar_target), got {}",
                  mark ? mark->object_name() : std::string("nothing"));
        return;
    }
    for (const Ref<Radar_target>& known : mapUI.radar_source)
        if (known.get() == m) {
            log_warning("GameUI: the map mark {} is registered already; it keeps its id {}", m->object_name(),
                        m->radar_source.id_radar);
            return;
        }
    Radar_Source& r = m->radar_source;
    // A mark that names no target is tracked by its own transform. This has to be settled before
    // the border is told what to follow.
    if (!r.target) r.target = m->transform();
    mapUI.radar_source.emplace_back(m);
    GameObject* icon = game_object()->app().create_object("Radar_Target___" + m->game_object()->name());
    auto* sr = icon->add_component<SpriteRenderer>();
    sr->sprite = r.sprite;
    sr->sortingOrder = r.sortingOrder;
    icon->set_layer(9);
    icon->transform()->set_euler_angles_world({90, 0, 0});
    icon->transform()->set_local_scale(r.scale);
    // The mark is already in the list, so the last index is its own: with three marks before it,
    // the count is 4 and the id 3.
    r.id_radar = radar_count() - 1;
    r.radar_icon = icon->transform();
    if (miniMapBorderUI* border = scr_miniMapBorderUI.get()) {
        border->Set_track_target(r.target.get(), r.sprite.get(), r.IsInBorder());
        Ref<miniMapBorderUI> hold(border);
        r.AddHook([hold](Transform* t, bool on) {
            if (miniMapBorderUI* b = hold.get()) b->IsInBorder(t, on);
        });
    }
}

// Takes the mark off the map but keeps its list entry, so the ids stay as they are and
// Unhide_Radar_Target can reverse it. An id outside the list is ignored.
void GameUI::Hide_Radar_Target(int id) {
    if (id < 0 || id >= radar_count()) return;
    Radar_target* m = mapUI.radar_source[id].get();
    if (!m) return;
    if (Transform* icon = m->radar_source.radar_icon.get()) icon->game_object()->set_active(false);
    if (miniMapBorderUI* border = scr_miniMapBorderUI.get()) border->Hide_track(m->radar_source.target.get(), true);
}

void GameUI::Unhide_Radar_Target(int id) {
    if (id < 0 || id >= radar_count()) return;
    Radar_target* m = mapUI.radar_source[id].get();
    if (!m) return;
    if (Transform* icon = m->radar_source.radar_icon.get()) icon->game_object()->set_active(true);
    if (miniMapBorderUI* border = scr_miniMapBorderUI.get()) border->Hide_track(m->radar_source.target.get(), false);
}

void GameUI::Remove_Radar_Target(int id) {
    if (id < 0 || id >= radar_count()) return;
    if (Radar_target* m = mapUI.radar_source[id].get()) {
        if (Transform* icon = m->radar_source.radar_icon.get()) destroy(icon->game_object());
        m->radar_source.radar_icon.reset();
        if (miniMapBorderUI* border = scr_miniMapBorderUI.get()) border->RemoveTarget(m->radar_source.target.get());
    }
    // Erasing closes the gap, so later marks move down one index and their ids follow: removing id
    // 1 of four turns ids 2 and 3 into 1 and 2. A caller that copied an id earlier has to read it
    // again from the mark.
    for (size_t i = static_cast<size_t>(id) + 1; i < mapUI.radar_source.size(); ++i)
        if (Radar_target* later = mapUI.radar_source[i].get()) later->radar_source.id_radar -= 1;
    mapUI.radar_source.erase(mapUI.radar_source.begin() + id);
}

// Places the player's icon, the mini map camera and the marks' icons for this frame. Icons lie 5
// above the map plane and the camera 10 above, so it looks down on them. Without a player nothing
// moves and no distances are fed.
void GameUI::ShowMiniMapUI() {
    Transform* p = player.get();
    if (!p) return;
    const Vec3 pp = p->position();
    const float plane_y = mapUI.mapPlane ? mapUI.mapPlane->position().y : 0.0f;
    Vec3 icon_pos{pp.x, plane_y + 5, pp.z};
    if (GameObject* pi = instPlayerIcon.get()) {
        pi->transform()->set_position_and_rotation(icon_pos, euler(90, p->euler_angles_world().y, 0));
        icon_pos = pi->transform()->position();
    }
    const float cam_yaw = cam ? cam->euler_angles_world().y : 0.0f;
    if (Camera* mini = mapUI.miniMapView.get())
        mini->transform()->set_position_and_rotation({pp.x, plane_y + 10, pp.z}, euler(90, cam_yaw + 180, 0));
    const Quat icon_rot = euler(90, cam_yaw, 0);
    const float r = mapUI.radar_border_dist;
    // The helper ends up turned toward the last far mark, as if it had been turned toward each in turn.
    Vec3 helper_dir{0, 0, 0};
    // An icon under a parent gets a world rotation, so the parent's own turn does not affect it.
    // One without a parent is written only when its rotation differs, which spares needless
    // transform updates.
    auto turn = [&](Transform* icon) {
        if (icon->parent()) icon->set_rotation(icon_rot);
        else if (icon->local_rotation() != icon_rot) icon->set_local_rotation(icon_rot);
    };
    for (const Ref<Radar_target>& ref : mapUI.radar_source) {
        Radar_target* m = ref.get();
        if (!m) continue;
        Radar_Source& s = m->radar_source;
        Transform* icon = s.radar_icon.get();
        if (!icon) continue;
        Transform* target = s.target.get();
        if (s.IsInBorder() && target) {
            const Vec3 tp = target->position();
            // Squares are compared to avoid a root, and a mark exactly at the radius counts as
            // far. With r = 50 and a mark 60 along x and 80 along z at the player's height, the
            // distance is 100, the direction (0.6, 0, 0.8), and the icon goes to the rim at an
            // offset of (30, 0, 40).
            if (sqr_distance(tp, pp) >= r * r) {
                const Vec3 flat{tp.x - pp.x, 0, tp.z - pp.z};
                // Straight above or below the player: the helper keeps its heading.
                Vec3 dir = helper_dir;
                if (sqr_magnitude(flat) > 0) dir = helper_dir = normalized(flat);
                else if (Transform* helper = mapUI.radar_helper.get()) dir = helper->forward();
                icon->set_position(icon_pos + dir * r);
            } else {
                icon->set_position({tp.x, plane_y + 5, tp.z});
            }
        }
        turn(icon);
    }
    // The direction is still zero if no far mark gave one this frame; the helper then keeps its
    // heading, since a zero vector has no rotation to look along.
    if (sqr_magnitude(helper_dir) > 0)
        if (Transform* helper = mapUI.radar_helper.get()) helper->set_rotation(look_rotation(helper_dir));
    // The routine's own pace (feed, then rest a second of game time), counted here: starting a routine
    // every second would make a warm frame allocate.
    if (scr_miniMapBorderUI) {
        radar_delay_left_ -= Time::delta_time();
        if (radar_delay_left_ <= 0) {
            feed_radar_distances();
            // Set to a full second rather than carrying the remainder over, so one long frame
            // causes a single feed.
            radar_delay_left_ = 1;
        }
    }
}

Routine GameUI::Radar_delay_distance() {
    feed_radar_distances();
    co_await wait_seconds(1);
}

// Tells the border how far each mark is, as a squared distance: 30 away is passed as 900. The list
// position names the icon, so a mark without a target is skipped without shifting the numbers of
// those after it.
void GameUI::feed_radar_distances() {
    if (miniMapBorderUI* border = scr_miniMapBorderUI.get()) {
        const Vec3 pp = player ? player->position() : Vec3{0, 0, 0};
        for (size_t i = 0; i < mapUI.radar_source.size(); ++i) {
            Radar_target* m = mapUI.radar_source[i].get();
            Transform* target = m ? m->radar_source.target.get() : nullptr;
            if (!target) {
                log_warning("not set a target!!!");
                continue;
            }
            border->SetDistanceToIcon(static_cast<int>(i), sqr_distance(target->position(), pp));
        }
    }
}

// On the big map the icons stand over their targets at any distance, not pulled in to the rim of
// the mini map. ShowBigMap calls this before the overlay appears; once the phone closes,
// ShowMiniMapUI moves the icons again.
void GameUI::place_icons_on_big_map() {
    const float plane_y = mapUI.mapPlane ? mapUI.mapPlane->position().y : 0.0f;
    const Quat rot = mapUI.miniMapView ? mapUI.miniMapView->transform()->rotation() : euler(90, 0, 0);
    for (const Ref<Radar_target>& ref : mapUI.radar_source) {
        Radar_target* m = ref.get();
        if (!m) continue;
        Transform* icon = m->radar_source.radar_icon.get();
        Transform* target = m->radar_source.target.get();
        if (!icon || !target) continue;
        const Vec3 tp = target->position();
        icon->set_position_and_rotation({tp.x, plane_y + 5, tp.z}, rot);
    }
}

// A positive value shows more of the map, a negative one zooms in. The change adds to the current
// size, and closing the phone does not undo it.
void GameUI::MapSize(float value) {
    if (Camera* big = mapUI.bigMapView.get()) big->orthographicSize += value;
}

namespace {

// The whole number in text; 0 when it does not parse.
int parse_number(std::string_view text) {
    int v = 0;
    if (text.empty()) return 0;
    for (char c : text) {
        // One character other than a digit, a sign included, makes the whole text 0. The callers
        // pass at most three characters, so v stays at or below 999.
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

// An arrow with no rotation marks the row whose demand list is open.
bool no_rotation(Vec3 e) {
    // Angles wrap around at 360, so a turn just below zero can read as nearly 360 and has to count
    // as zero as well.
    auto zero = [](float a) { return a < 0.01f || a > 359.99f; };
    return zero(e.x) && zero(e.y) && zero(e.z);
}

}  // namespace

// Takes a job report: the first two characters are the job's index and the last three the points,
// so 03025 gives job 3 25 points. A text under three characters carries 0 points. The points go to
// the saved experience, may raise the job's level and may be what opens another job.
void GameUI::Take_message_phone_work(std::string id_name) {
    const int index = parse_number(std::string_view(id_name).substr(0, std::min<size_t>(2, id_name.size())));
    const int points = id_name.size() >= 3 ? parse_number(std::string_view(id_name).substr(id_name.size() - 3)) : 0;
    if (index < 0 || index >= static_cast<int>(phone_work_info_elements.size())) {
        log_error("Careers: job report {} names no job of the works list ({} jobs)", id_name,
                  phone_work_info_elements.size());
        return;
    }
    Work_info_element& e = phone_work_info_elements[static_cast<size_t>(index)];
    // Reloaded from the save first, because the need and the demand check below both work from
    // cur_lvl.
    e.cur_lvl = e.stored_level();
    const float E = e.stored_experience();
    const float P = static_cast<float>(points);
    const float N = e.need(e.cur_lvl);
    const std::string exp_key = e.pprefs_key_job + "exp";
    // Take a need of 100, 90 stored and 25 reported: the sum of 115 reaches it. With demands
    // unmet, 99 is stored, so the next report of at least 1 point tries again; otherwise the level
    // rises and 15 is kept. A report raises one level at most, even if the remainder would cover
    // the next.
    if (E + P < N) {
        Prefs::set_float(exp_key, E + P);
    } else if (Check_work_demands(index)) {
        Prefs::set_float(exp_key, N - 1);
        log_info("Careers: {} waits at level {} until its demands are met", e.pprefs_key_job, e.cur_lvl);
    } else {
        e.cur_lvl += 1;
        Prefs::set_int(e.pprefs_key_job + "lvl", e.cur_lvl);
        Prefs::set_float(exp_key, E + P - N);
        log_info("Careers: {} rises to level {}", e.pprefs_key_job, e.cur_lvl);
        if (UI_element* hub = scr_UI_element.get()) hub->Congratulation(4, 0, index);
    }
    // Goes through the jobs that wait on another job's level, after a new level has been saved.
    // The saved lock flag marks a job whose opening was already announced, so the congratulation
    // is not repeated.
    for (size_t i = 0; i < phone_work_info_elements.size(); ++i) {
        Work_info_element& other = phone_work_info_elements[i];
        if (other.openNeed_key.empty()) continue;
        const std::string lock_key = other.pprefs_key_job + "lock";
        if (Prefs::get_int(lock_key) != 0 || !other.CheckOpenedOrNot()) continue;
        Prefs::set_int(lock_key, 1);
        log_info("Careers: {} is open", other.pprefs_key_job);
        if (UI_element* hub = scr_UI_element.get()) hub->Congratulation(7, 0, static_cast<int>(i));
    }
}

// True means that something is still missing, not that the demands are met. The check uses the
// cached cur_lvl, so that has to be current. A level without an entry in lvl_demands gives false,
// as does a bad index, which is also logged.
bool GameUI::Check_work_demands(int id_work_check) {
    if (id_work_check < 0 || id_work_check >= static_cast<int>(phone_work_info_elements.size())) {
        log_error("Careers: there is no job {} to check", id_work_check);
        return false;
    }
    const Work_info_element& e = phone_work_info_elements[static_cast<size_t>(id_work_check)];
    if (e.cur_lvl < 0 || e.cur_lvl >= static_cast<int>(e.lvl_demands.size())) return false;
    return e.lvl_demands[static_cast<size_t>(e.cur_lvl)].any_unmet();
}

void GameUI::Rename_work_info_elements() {
    for (Work_info_element& e : phone_work_info_elements) {
        UI_WorkInfo* row = e.source.get();
        if (!row) continue;
        if (Text* t = row->text_work_name.get()) t->text = e.name;
        if (Image* i = row->image_work_icon.get()) i->sprite = e.sprite_icon_work;
    }
}

// Fills the demand panels for the job's current level. Panel 0 shows whenever the level has an
// entry, and panel g + 1 belongs to demand group g, so group 2, the licence, uses panel 3. A group
// that is met is hidden, and a level without an entry hides all the panels.
void GameUI::show_demands(const Work_info_element& e) {
    auto panel = [&](size_t i) { return i < phone_work_info_panels_demands.size() ? phone_work_info_panels_demands[i].get() : nullptr; };
    auto show_panel = [&](size_t i, bool on) {
        if (Transform* t = panel(i)) set_shown(t->game_object(), on);
    };
    if (e.cur_lvl < 0 || e.cur_lvl >= static_cast<int>(e.lvl_demands.size())) {
        for (size_t i = 0; i < phone_work_info_panels_demands.size(); ++i) show_panel(i, false);
        return;
    }
    const Work_info_demands& d = e.lvl_demands[static_cast<size_t>(e.cur_lvl)];
    Work_info_source_demands& w = phone_work_info_source_demands;
    auto module = [&](size_t i) {
        return i < w.localization_modules.size() ? LocalizationService::get(w.localization_modules[i].key_localization)
                                                 : std::string();
    };
    auto set = [](const Ref<Text>& t, const std::string& v) {
        if (Text* p = t.get()) p->text = v;
    };
    auto picture = [](const Ref<Image>& i, const Ref<Sprite>& s) {
        if (Image* p = i.get()) p->sprite = s;
    };
    auto looked_up = [](const std::string& key) { return key.empty() ? std::string() : LocalizationService::get(key); };
    show_panel(0, true);
    for (int g = 0; g < 7; ++g) {
        const bool on = d.unmet(g);
        show_panel(static_cast<size_t>(g) + 1, on);
        if (!on) continue;
        switch (g) {
            case 0:
                set(w.text_characteristic_needed, looked_up(d.lk_name_char));
                set(w.text_characteristic_value_needed, to_text(d.f_need_char));
                break;
            case 1:
                set(w.text_characteristic2_needed, looked_up(d.lk_name_char2));
                set(w.text_characteristic2_value_needed, to_text(d.f_need_char2));
                break;
            case 2:
                set(w.text_licence_needed, module(0) + " " + d.name_licence);
                picture(w.image_licence_needed, d.sprite_licencies);
                break;
            case 3:
                set(w.text_work_lvl_needed, d.name_work + " " + std::to_string(d.need_work_lvl));
                picture(w.image_work_lvl_needed, d.sprite_work);
                break;
            case 4: set(w.text_vehicle_needed, module(1) + " " + d.name_vehicle); break;
            case 5: set(w.text_clothes_needed, module(2) + " " + d.descrc_closes + " " + d.name_clothes); break;
            default: set(w.text_clothes2_needed, module(2) + " " + d.descrc_closes2 + " " + d.name_clothes2); break;
        }
    }
}

// Drives the works list: -1 folds it, other negative numbers only refresh names and arrow buttons,
// and a row's index opens that row's demands or closes them if they are open. Apart from an index
// past the end, each path goes on to measure and scroll the list.
void GameUI::Button_phone_works(int id_work) {
    auto arrow_button = [](UI_WorkInfo* row) -> GameObject* {
        Image* arrow = row ? row->image_arrow.get() : nullptr;
        Transform* p = arrow ? arrow->transform()->parent() : nullptr;
        return p ? p->game_object() : nullptr;
    };
    auto outlines_on = [&] {
        for (Work_info_element& e : phone_work_info_elements)
            if (UI_WorkInfo* row = e.source.get())
                if (Outline* o = row->fon_outline.get()) o->set_enabled(true);
    };
    auto hide_demands = [&] {
        for (Ref<Transform>& t : phone_work_info_panels_demands)
            if (t) set_shown(t->game_object(), false);
    };
    // The arrow button shows only for a job with unmet demands, as other rows have no demands to
    // unfold.
    auto refresh = [&] {
        for (size_t i = 0; i < phone_work_info_elements.size(); ++i)
            set_shown(arrow_button(phone_work_info_elements[i].source.get()), Check_work_demands(static_cast<int>(i)));
        Rename_work_info_elements();
    };
    if (id_work == -1) {
        hide_demands();
        outlines_on();
        refresh();
    } else if (id_work < 0) {
        refresh();
    } else if (id_work < static_cast<int>(phone_work_info_elements.size())) {
        Work_info_element& e = phone_work_info_elements[static_cast<size_t>(id_work)];
        Work_info_source_demands& w = phone_work_info_source_demands;
        if (Image* up = w.image_promo_up.get()) {
            // Either saved value is enough: level 0 with 10 experience already picks sprite 1.
            const bool taken = Prefs::get_int(e.pprefs_key_job + "lvl") != 0 || Prefs::get_float(e.pprefs_key_job + "exp") != 0;
            const size_t which = taken ? 1 : 0;
            if (which < w.sprites_promo_up.size()) up->sprite = w.sprites_promo_up[which];
        }
        outlines_on();
        UI_WorkInfo* row = e.source.get();
        if (row)
            if (Outline* o = row->fon_outline.get()) o->set_enabled(false);
        Image* arrow = row ? row->image_arrow.get() : nullptr;
        // The arrow's rotation is the state: none means open, rot_90 closed. Code that turns an
        // arrow therefore also changes what the next tap does.
        const bool open = arrow && no_rotation(arrow->transform()->local_euler_angles());
        if (open) {
            arrow->transform()->set_local_euler_angles(rot_90);
            hide_demands();
        } else {
            // The rows share one set of demand panels, so the other arrows close before this one
            // opens.
            for (Work_info_element& other : phone_work_info_elements)
                if (UI_WorkInfo* r = other.source.get())
                    if (Image* a = r->image_arrow.get()) a->transform()->set_local_euler_angles(rot_90);
            if (arrow) arrow->transform()->set_local_euler_angles({0, 0, 0});
            if (row) {
                const int base = row->transform()->sibling_index();
                for (size_t i = 0; i < phone_work_info_panels_demands.size(); ++i)
                    if (Transform* t = phone_work_info_panels_demands[i].get()) t->set_sibling_index(base + 1 + static_cast<int>(i));
            }
            show_demands(e);
        }
    } else {
        log_error("Careers: the works app has no row {}", id_work);
        return;
    }
    ScrollRect* list = scrolrect_workInfo.get();
    if (!list) return;
    RectTransform* content = list->content.get();
    // The height depends on the panels just shown or hidden, and the scroll position below is a
    // fraction of it. Measuring also resets the content's position, so the scroll has to be set
    // afterwards.
    Recalculate_length_RectTransform(content);
    if (!content) return;
    // 1 is the top of the list, used for row 0. Otherwise the offset is counted in steps of the
    // first child's height: with h0 = 100, H = 1500 and row 2 it is 101 * 3 + 93 = 396, and v = 1
    // - 396 / 1500 = 0.736. A height of 0 gives 1 and avoids the division.
    float v = 1;
    if (id_work != 0) {
        const auto children = content->children();
        const float h0 = children.empty() ? 0 : dynamic_cast<RectTransform*>(children.front()) ? dynamic_cast<RectTransform*>(children.front())->size().y : 0;
        const float H = content->size().y;
        v = H > 0 ? 1 - ((h0 + 1) * static_cast<float>(id_work + 1) + 93) / H : 1;
    }
    list->set_normalized_position({0, v});
}

namespace {

// Leaves the reference alone when the root or the path is missing, so one set earlier survives. If
// the path exists but has no such component, the reference becomes empty.
template <class C>
void find_widget(Ref<C>& into, Transform* root, std::string_view path) {
    if (!root) return;
    if (Transform* t = root->find(path)) into = t->game_object()->get_component<C>();
}

}  // namespace

// Fills widget references by their paths in the scene tree, so the object names there have to
// match these strings. A row without panels_father is skipped.
void GameUI::Find_elements() {
    for (Work_info_element& e : phone_work_info_elements) {
        UI_WorkInfo* row = e.source.get();
        GameObject* father = row ? row->panels_father.get() : nullptr;
        if (!father) continue;
        Transform* t = father->transform();
        find_widget(row->image_arrow, t, "Button_Arrow/Image_Arrow");
        find_widget(row->image_work_icon, t, "Icon/image_work_icon");
        find_widget(row->text_work_name, t, "Icon/Text_works");
        find_widget(row->text_work_lvl, t, "Line_fon/Text_lvl");
        find_widget(row->text_work_progres, t, "Line_fon/Text_progress");
        find_widget(row->image_cur_lvl, t, "Line_fon/Line_promotion");
    }
    ScrollRect* list = scrolrect_workInfo.get();
    RectTransform* content = list ? list->content.get() : nullptr;
    Work_info_source_demands& w = phone_work_info_source_demands;
    if (content) {
        find_widget(w.text_promo_needed, content, "Demands_name/text_promo_needed");
        find_widget(w.image_promo_up, content, "Demands_name/image_promo_up");
    }
    auto panel = [&](size_t i) -> Transform* {
        return i < phone_work_info_panels_demands.size() ? phone_work_info_panels_demands[i].get() : nullptr;
    };
    // Panels 1 to 7 follow the group order of show_demands. Panels 1 and 2 have children of the
    // same names, and so do 6 and 7, so the panel index alone tells the first set of widgets from
    // the second.
    find_widget(w.text_characteristic_needed, panel(1), "Line_fon/text_characteristic_needed");
    find_widget(w.image_char_line_needed, panel(1), "Line_fon/image_char_line_needed");
    find_widget(w.text_characteristic_value_needed, panel(1), "Line_fon/text_characteristic_value");
    find_widget(w.text_characteristic2_needed, panel(2), "Line_fon/text_characteristic_needed");
    find_widget(w.image_char2_line_needed, panel(2), "Line_fon/image_char_line_needed");
    find_widget(w.text_characteristic2_value_needed, panel(2), "Line_fon/text_characteristic_value");
    find_widget(w.text_licence_needed, panel(3), "Icon/text_licence_needed");
    find_widget(w.image_licence_needed, panel(3), "Icon/image_licence_needed");
    find_widget(w.text_work_lvl_needed, panel(4), "Icon/text_work_lvl_needed");
    find_widget(w.image_work_lvl_needed, panel(4), "Icon/image_work_lvl_needed");
    find_widget(w.text_vehicle_needed, panel(5), "Icon/text_vehicle_needed");
    find_widget(w.image_vehicle_needed, panel(5), "Icon/image_vehicle_needed");
    find_widget(w.text_clothes_needed, panel(6), "Icon/text_clothes_needed");
    find_widget(w.image_clothes_needed, panel(6), "Icon/image_clothes_needed");
    find_widget(w.text_clothes2_needed, panel(7), "Icon/text_clothes_needed");
    find_widget(w.image_clothes2_needed, panel(7), "Icon/image_clothes_needed");
    Recalculate_length_RectTransform(content);
}

// Sets the list's height to the top padding plus one cell and gap for each active child after the
// first. With padding 10, cells of 100, gaps of 5 and four active children that is 10 + 3 * 105 =
// 325. It has to run again whenever children are shown or hidden.
void GameUI::Recalculate_length_RectTransform(RectTransform* rect) {
    if (!rect) return;
    const auto* grid = rect->game_object()->get_component<GridLayoutGroup>();
    if (!grid) {
        log_warning("GameUI: the works list '{}' has no grid layout to measure", rect->game_object()->name());
        return;
    }
    float height = static_cast<float>(grid->padding.top);
    bool first = true;
    for (Transform* child : rect->children()) {
        if (!child->game_object()->active_self()) continue;
        if (first) {
            first = false;
            continue;
        }
        height += grid->cell_size.y + grid->spacing.y;
    }
    rect->set_size_delta({rect->size_delta().x, height});
    rect->set_anchored_position({0, 0});
}

}  // namespace qn
