/*
 * Moves and zooms the big map's camera while the map is open. Enabling sets the opening size,
 * places the camera by the player's icon and copies the mark list from the HUD. Each update turns
 * touch or mouse input into a camera position and size when id_state is 1, then clamps both and
 * rescales the copied marks' icons whatever the state. Disabling returns the icons to their own
 * scale.
 */
#include "core/maps/MoveMap.hpp"

#include "core/hub/GameUI.hpp"
#include "core/maps/Radar_target.hpp"
#include "platform/engine/App.hpp"
#include "platform/input/Application.hpp"
#include "platform/render/Camera.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void MoveMap::bind(Binder<MoveMap>& b) {
    b.field("bigMapView", &MoveMap::bigMapView);
    b.property("id_state", &MoveMap::id_state);
    b.property("multipler_touch_transform", &MoveMap::multipler_touch_transform);
    b.property("scale_multipler", &MoveMap::scale_multipler);
    b.op("SwitchState", &MoveMap::SwitchState);
}

void MoveMap::OnEnable() {
    Camera* cam = bigMapView.get();
    if (!scr_GameUI)
        if (GameObject* main = game_object()->app().main_camera_object()) scr_GameUI = main->get_component<GameUI>();
    if (!cam) return;
    Transform* t = cam->transform();
    currentStartPosition = t->position();
    curScreenPoint = currentStartPosition;
    cam->orthographicSize = kOpenSize;
    if (GameObject* icon = GameUI::instPlayerIcon.get()) {
        const Vec3 ip = icon->transform()->position();
        // The camera keeps its height: an icon at x 0, z 400 puts it at x -120, z 450. The bounds
        // are applied by the next update, not here.
        t->set_position({ip.x - 120, currentStartPosition.y, ip.z + 50});
    }
    radar_sources.clear();
    // This is a copy, so a mark registered while the map is open is not rescaled until the map is
    // enabled again.
    if (GameUI* hud = scr_GameUI.get()) radar_sources = hud->mapUI.radar_source;
    // The yaw written here is the quaternion's y component taken as degrees.
    const float q = t->rotation().y;
    // A unit rotation has y between -1 and 1, so the yaw stays within one degree of -90: 0.7 gives
    // -89.3.
    const Quat icon_rot = euler(90, q - 90, 0);
    for (const Ref<Radar_target>& ref : radar_sources)
        if (Radar_target* m = ref.get())
            if (Transform* icon = m->radar_source.radar_icon.get()) {
                icon->set_local_scale(m->radar_source.scale);
                icon->set_rotation(icon_rot);
            }
}

void MoveMap::OnDisable() {
    for (const Ref<Radar_target>& ref : radar_sources)
        if (Radar_target* m = ref.get())
            if (Transform* icon = m->radar_source.radar_icon.get()) icon->set_local_scale(m->radar_source.scale);
}

void MoveMap::Update() {
    Camera* cam = bigMapView.get();
    if (!cam) return;
    Transform* t = cam->transform();
    if (id_state == 1) {
        if (Application::is_mobile_platform()) {
            const int n = Input::touch_count();
            if (n == 1) {
                currentTouch = Input::get_touch(0);
                if (currentTouch.phase == TouchPhase::Began) {
                    // A drag is kept as its start plus the summed movement, so the sum has to
                    // restart at zero with each new touch.
                    offset = t->position();
                    curScreenPoint = {0, 0, 0};
                } else if (currentTouch.phase == TouchPhase::Moved) {
                    const Vec2 d = currentTouch.deltaPosition;
                    curScreenPoint += Vec3{-d.y, 0, d.x} / multipler_touch_transform;
                    t->set_position(offset + curScreenPoint);
                }
            } else if (n >= 2) {
                const Touch a = Input::get_touch(0);
                const Touch b = Input::get_touch(1);
                // The second finger's landing sets the base distance; without it the first move
                // would be measured against the previous pinch and the zoom would jump.
                if (b.phase == TouchPhase::Began) dist_touch_old = distance(a.position, b.position);
                if (a.phase == TouchPhase::Moved || b.phase == TouchPhase::Moved) {
                    dist_touch = distance(a.position, b.position);
                    cam->orthographicSize += (dist_touch - dist_touch_old) * 0.003f;
                    dist_touch_old = dist_touch;
                    // Size -440 gives (-440 + 1200) / 200 = 3.8 and -200 gives 5, so a drag moves
                    // the camera less the closer the view is; the floor of 1 prevents a zero
                    // divisor at -1200.
                    multipler_touch_transform = std::max(1.0f, (cam->orthographicSize + 1200) / 200);
                }
            }
        } else if (Application::platform() != RuntimePlatform::WebGLPlayer) {
            if (Input::get_mouse_button_down(0)) {
                offset = t->position();
                curScreenPoint = {0, 0, 0};
            } else if (Input::get_mouse_button(0)) {
                curScreenPoint += Vec3{-20 * Input::get_axis("Mouse Y"), 0, 20 * Input::get_axis("Mouse X")} * 2.0f;
                t->set_position(offset + curScreenPoint);
            }
            const float wheel = Input::mouse_scroll_delta().y;
            if (wheel != 0) cam->orthographicSize += wheel * 100;
        }
    }
    apply_limits();
}

void MoveMap::apply_limits() {
    Camera* cam = bigMapView.get();
    if (!cam) return;
    // Clamping lets NaN through, so a broken size is replaced first.
    if (!std::isfinite(cam->orthographicSize)) cam->orthographicSize = kOpenSize;
    cam->orthographicSize = std::clamp(cam->orthographicSize, kMinSize, kMaxSize);
    // Sizes are negative, and so is the factor: -440 gives -1.1 and -200 gives -0.5.
    scale_multipler = cam->orthographicSize * 0.0025f;
    for (const Ref<Radar_target>& ref : radar_sources)
        if (Radar_target* m = ref.get())
            if (Transform* icon = m->radar_source.radar_icon.get())
                icon->set_local_scale(m->radar_source.scale * scale_multipler);
    Transform* t = cam->transform();
    Vec3 p = t->local_position();
    p.x = std::clamp(p.x, -820.0f, 320.0f);
    p.z = std::clamp(p.z, 325.0f, 1700.0f);
    t->set_local_position(p);
}

}  // namespace qn
