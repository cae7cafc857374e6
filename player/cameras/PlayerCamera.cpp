/*
 * Turns stick, mouse and finger input into a wanted pitch, y, and yaw, pos_cam, and places the
 * camera on an orbit round the target. LateUpdate runs the frame in a fixed order: axes, field of
 * view, drags or the pull behind the player, re-centring, smoothing, obstacle tests, and last the
 * transform. Drags and the public requests steer through y, pos_cam and time_to_forward, which
 * LateUpdate turns into a pose. time_to_forward is the clock they share: from zero up it is the
 * moment the drift back may start, below zero it is a requested re-centre.
 */
#include "player/cameras/PlayerCamera.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Application.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/PointerDispatcher.hpp"
#include "platform/vehicles/TouchDragArea.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void PlayerCamera::bind(Binder<PlayerCamera>& b) {
    b.field("target", &PlayerCamera::target);
    b.field("lineOfSightMask", &PlayerCamera::lineOfSightMask);
    b.field("smoothTime", &PlayerCamera::smoothTime);
    b.field("smoothRotate", &PlayerCamera::smoothRotate);
    b.field("xSpeed", &PlayerCamera::xSpeed);
    b.field("ySpeed", &PlayerCamera::ySpeed);
    b.field("yMinLimit", &PlayerCamera::yMinLimit);
    b.field("yMaxLimit", &PlayerCamera::yMaxLimit);
    b.field("cameraDistance", &PlayerCamera::cameraDistance);
    b.field("targetOffset", &PlayerCamera::targetOffset);
    b.field("visibleMouseCursor", &PlayerCamera::visibleMouseCursor);
    b.field("x", &PlayerCamera::x);
    b.field("y", &PlayerCamera::y);
    b.field("ySmooth", &PlayerCamera::ySmooth);
    b.field("distance", &PlayerCamera::distance);
    b.field("pos_cam", &PlayerCamera::pos_cam);
    b.field("add_time_to_forvard", &PlayerCamera::add_time_to_forvard);
    b.field("time_to_forward", &PlayerCamera::time_to_forward);
    b.field("colors_button", &PlayerCamera::colors_button);
    b.field("button_allignCamera", &PlayerCamera::button_allignCamera);
    b.field("button_run", &PlayerCamera::button_run);
    b.field("drag_area", &PlayerCamera::drag_area);
    b.op("Look_camera_forward", &PlayerCamera::Look_camera_forward);
    b.op("Button_look_camera_forward", &PlayerCamera::Button_look_camera_forward);
    b.op("Look_camera", &PlayerCamera::Look_camera);
}

// Folds one turn at most before cutting to the limits: with -40 to 60, 370 becomes 10, while 730
// becomes 370 and is cut to 60.
float PlayerCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return clamp(angle, min, max);
}

float PlayerCamera::AdjustLineOfSight(Vec3 from, Vec3 direction) const {
    // The player's own body and the triggers never hide the player.
    const Transform* own = target.get();
    // Starts at the smoothed distance, so with nothing in the way the ray's full length comes
    // back. All hits are needed, since the nearest may be the player's own collider and hide a
    // wall behind it.
    float nearest = distance;
    Physics::RaycastAll(from, direction, distance, lineOfSightMask, QueryTriggerInteraction::Ignore, sight_hits_);
    for (const RaycastHit& hit : sight_hits_) {
        const Transform* t = hit.collider ? hit.collider.get()->transform() : nullptr;
        if (own && t && t->is_child_of(own)) continue;
        nearest = std::min(nearest, hit.distance);
    }
    return nearest;
}

// A thin ray can pass beside an edge that the near plane would still cut, hence the sphere. With a
// near plane of 0.3 its radius is 0.42. The result stays within 0 and `wanted`, so this test can
// only shorten what the ray allowed.
float PlayerCamera::clear_view_distance(Vec3 from, Vec3 direction, float wanted) const {
    const Camera* c = cam.get();
    const float near_plane = c ? c->nearClipPlane : 0.3f;
    // The near plane's corners lie up to about 1.3 times its distance from the camera (16:9, 60 degrees).
    const float reach = std::max(0.05f, near_plane * 1.4f);
    const Transform* own = target.get();
    RaycastHit hit;
    if (!Physics::SphereCast(from, reach, direction, hit, wanted, lineOfSightMask, QueryTriggerInteraction::Ignore))
        return wanted;
    const Transform* t = hit.collider ? hit.collider.get()->transform() : nullptr;
    if (own && t && t->is_child_of(own)) return wanted;
    return std::clamp(hit.distance, 0.0f, wanted);
}

// The yaw jumps at once because pos_cam is not damped, while the pitch glides to 20 through
// ySmooth.
void PlayerCamera::Look_camera_forward() {
    y = 20;
    if (Transform* t = target.get()) pos_cam = t->euler_angles_world().y;
}

// Only button 1 files the request; LateUpdate does the turning over the following frames, once the
// sticks are at rest.
void PlayerCamera::Button_look_camera_forward(int id_button) {
    if (id_button == 1) time_to_forward = -1;
}

// Holds the given view before the drift resumes: asked at time 100 with a pause of 3, the camera
// starts back at 103. The pitch is still cut to the limits in LateUpdate.
void PlayerCamera::Look_camera(float yaw, float pitch, float pause_to_forward) {
    pos_cam = yaw;
    y = pitch;
    time_to_forward = Time::time() + pause_to_forward;
}

void PlayerCamera::Start() {
    // The body is looked up here and not again in LateUpdate, so the target has to be set before
    // Start; without a body the speed counts as 0.
    if (Transform* t = target.get()) controller = t->game_object()->get_component<Rigidbody>();
    cam = get_component<Camera>();
    // Room for a crowded line of sight, so that a new high of hits in play touches no heap.
    sight_hits_.reserve(64);
    Cursor::set_visible(visibleMouseCursor);
    Vec3 e = transform()->euler_angles_world();
    x = e.y;
    y = e.x;
    pos_cam = 0;
}

void PlayerCamera::OnDisable() {
    // LateUpdate widens the view with speed, so it goes back to the base of 60 when this component
    // lets go of the camera.
    if (Camera* c = cam.get()) c->fieldOfView = 60;
}

void PlayerCamera::LateUpdate() {
    const float dt = Time::delta_time();
    Transform* tgt = target.get();
    // With the clock stopped or no target the camera stays exactly where it is.
    if (!(dt > 0) || !tgt) return;
    const float now = Time::time();
    Rigidbody* body = controller.get();
    const float speed = body ? length(body->velocity()) : 0.0f;
    const float target_yaw = tgt->euler_angles_world().y;

    int mode = VehicleInputHub::current_control_mode();
    if (mode == VehicleInputHub::kKeyboard) {
        h = Input::get_axis("Horizontal");
        v = Input::get_axis("Vertical");
        input_x = Input::get_axis("Mouse X");
        input_y = Input::get_axis("Mouse Y");
        if (Input::get_key_down(KeyCode::F)) time_to_forward = -1;
    } else if (mode == VehicleInputHub::kTouch) {
        h = Input::get_axis("HorizontalJoystick");
        v = Input::get_axis("VerticalJoystick");
    }

    if (Camera* c = cam.get()) {
        // At speed 5 the view heads for 60 + 5 * 0.34 * 7 = 71.9 degrees. At 3 or below it eases
        // back, and the snap under 60.03 ends an approach that would otherwise never quite arrive.
        if (speed > 3)
            c->fieldOfView = lerp(c->fieldOfView, 60 + speed * 0.34f * 7, 2 * dt);
        else if (c->fieldOfView > 60.03f)
            c->fieldOfView = lerp(c->fieldOfView, 60.0f, 2 * dt);
        if (c->fieldOfView < 60.03f) c->fieldOfView = 60;
    }

    if (speed > 1) {
        // The pull behind the player needs both axes in use. With v at -0.8 or lower the player
        // walks towards the camera, and following the yaw then would keep swinging the view round;
        // only the pause restarts.
        if (h != 0 && v != 0) {
            if (v > -0.8f) {
                y = lerp_angle(y, 20, 5 * dt);
                pos_cam = lerp_angle(pos_cam, target_yaw, 2 * dt);
            }
            time_to_forward = now + add_time_to_forvard;
        }
    } else {
        // In the editor bare mouse movement turns the view: an axis value of 1 at xSpeed 150 gives
        // 3 degrees. Elsewhere a finger turns it here only while both axes are at rest.
        if (Application::is_editor()) {
            y -= input_y * ySpeed * 0.02f;
            pos_cam += input_x * xSpeed * 0.02f;
            if (input_x != 0 || input_y != 0) time_to_forward = now + add_time_to_forvard;
        } else if (h == 0 && v == 0) {
            finger_drag(now);
        }
        colour_buttons(target_yaw);
    }
    // On the desktop the mouse turns the view while walking too: the keys alone could not steer it.
    if (mode == VehicleInputHub::kKeyboard && !Application::is_editor()) mouse_look(now);

    // Runs after the drags, so one made this frame has already moved the deadline and is not
    // fought by the drift. A request turns the yaw at rate 5, the idle drift at about 0.7.
    if (h == 0 && v == 0 && now >= time_to_forward) {
        if (time_to_forward < 0) {
            // in_drag_area refuses drags while the value is -1, so the touch that made the request
            // cannot cancel it. From -2 on a drag is accepted, and its new deadline ends the
            // re-centring.
            if (time_to_forward == -1) time_to_forward = -2;
            y = lerp_angle(y, 20, 3 * dt);
            pos_cam = lerp_angle(pos_cam, target_yaw, 5 * dt);
        } else {
            y = lerp_angle(y, 20, dt);
            pos_cam = lerp_angle(pos_cam, target_yaw, dt / 1.4f);
        }
    }

    xSmooth2 = smooth_damp(xSmooth2, input_x / 5, xSmooth2Velocity_, 0.1f, dt);
    ySmooth2 = smooth_damp(ySmooth2, input_y / 5, ySmooth2Velocity_, 0.1f, dt);
    // Clamped after the last change to y and before its uses below, so the distance and the
    // smoothed pitch work from an allowed angle.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    // A negative pitch brings the camera closer: with a cameraDistance of 2.5, y = -30 aims for
    // 1.5, while y = 20 leaves 2.5.
    distance = smooth_damp(distance, cameraDistance + clamp(y / 30, -100.0f, 0.0f), distanceVelocity_, 0.2f, dt);
    ySmooth = smooth_damp(ySmooth, y, yVelocity_, smoothTime, dt);
    zSmooth = smooth_damp(zSmooth, 0, zVelocity_, smoothTime, dt);
    Quat rotation = euler({ySmooth, pos_cam, zSmooth});

    Transform* self = transform();
    // A small sway from mouse movement, at most 0.4 sideways and 0.2 in height. The sideways part
    // uses the rotation of the previous frame, as the new one is not set yet.
    Vec3 look = self->transform_direction({clamp(xSmooth2, -0.4f, 0.4f), 0, 0}) +
                Vec3{0, targetOffset.y - clamp(ySmooth2, -0.2f, 0.2f), 0};
    // targetPos is an offset from the player, not a world position. Only the offset is smoothed
    // and the player's position is added raw, so the camera does not trail behind a moving player.
    targetPos = smooth_damp(targetPos, look, posVelocity_, smoothRotate, dt);
    Vec3 back = rotate(rotation, {0, 0, -1});
    float view = AdjustLineOfSight(targetPos + tgt->position(), back);
    view = clear_view_distance(targetPos + tgt->position(), back, view);
    // The rotation goes first because the shoulder offset in the next statement is turned by the
    // transform's current rotation.
    self->set_rotation(rotation);
    self->set_position(targetPos + tgt->position() + self->transform_direction({targetOffset.x, 0, 0.1f}) + back * view);
}

bool PlayerCamera::over_control(Vec2 screen) const {
    const PointerDispatcher* pointers = App::current().find_service<PointerDispatcher>();
    GameObject* hit = pointers ? pointers->raycast(screen) : nullptr;
    // Climbs from the object hit to its ancestors, so a press on a button's label still counts as
    // the button. The nearest object with a deciding component settles it; with nothing hit the
    // answer is no.
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->game_object()->components()) {
            if (dynamic_cast<const TouchDragArea*>(c.get())) return false;  // the look area is no control
            if (dynamic_cast<const PointerDownHandler*>(c.get()) || dynamic_cast<const PointerClickHandler*>(c.get()) ||
                dynamic_cast<const DragHandler*>(c.get()))
                return true;
        }
    }
    return false;
}

void PlayerCamera::mouse_look(float now) {
    const Vec3 m = Input::mouse_position();
    const bool pressed = Input::get_mouse_button_down(0) || Input::get_mouse_button_down(1);
    // Decided once at the press and kept until release, so a drag that later crosses a button goes
    // on turning the view.
    if (Input::get_mouse_button_down(0)) mouse_look_ = !over_control({m.x, m.y});
    if (!Input::get_mouse_button(0)) mouse_look_ = false;
    // The press frame's travel is the way to the press point, not a drag.
    if (!mouse_looking() || pressed) return;
    // The desktop rule of the orbit camera, here for a drag: the turn follows the mouse's travel.
    y -= input_y * ySpeed * 0.02f;
    pos_cam += input_x * xSpeed * 0.02f;
    if (input_x != 0 || input_y != 0) time_to_forward = now + add_time_to_forvard;
}

// Without an area, a 1920 by 1080 screen accepts points with x above 960 and y below 720.
bool PlayerCamera::in_drag_area(Vec2 p) const {
    if (time_to_forward == -1) return false;
    if (TouchDragArea* area = drag_area.get()) return area->contains(p);
    return p.x > Settings::screen_width() * 0.5f && p.y < Settings::screen_height() / 1.5f;
}

void PlayerCamera::finger_drag(float now) {
    bool pressed = false;
    bool held = false;
    Vec2 pointer{0, 0};
    // With a keyboard the mouse turns the view by its own rule (mouse_look); fingers keep this one.
    const bool desktop = VehicleInputHub::current_control_mode() == VehicleInputHub::kKeyboard;
    // The pointer comes from the drag area if there is one, else from the first touch, else from
    // the mouse when no keyboard mode is active.
    if (TouchDragArea* area = drag_area.get()) {
        const bool by_mouse = desktop && area->held_by_mouse();
        pressed = area->pressed_this_frame() && !by_mouse;
        held = area->held() && !by_mouse;
        pointer = area->position();
    } else if (Input::touch_count() > 0) {
        Touch t = Input::get_touch(0);
        pointer = t.position;
        pressed = t.phase == TouchPhase::Began;
        held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    } else if (!desktop) {
        Vec3 m = Input::mouse_position();
        pointer = {m.x, m.y};
        pressed = Input::get_mouse_button_down(0);
        held = Input::get_mouse_button(0);
    }
    mouse_pos = pointer;
    bool inside = in_drag_area(pointer);
    // The press point becomes the anchor that the steps below are measured from.
    if (pressed && inside) dir_rot = pointer;
    if (held && inside) {
        // Half the gap to the anchor, at most 5 degrees a frame, while the anchor follows by up to
        // 20 pixels. A sudden 30 pixel move gives 5 degrees and leaves a gap of 10, the next frame
        // gives 5 more, then the turning stops.
        Vec2 step = (mouse_pos - dir_rot) * 0.5f;
        cam_rot = {clamp(step.x, -5.0f, 5.0f), clamp(step.y, -5.0f, 5.0f)};
        if (cam_rot.x != 0) dir_rot.x = move_towards(dir_rot.x, pointer.x, 20);
        if (cam_rot.y != 0) dir_rot.y = move_towards(dir_rot.y, pointer.y, 20);
        time_to_forward = now + add_time_to_forvard;
    } else if (!held) {
        // cam_rot is added on every call, so it must be cleared on release or the view would keep
        // turning.
        cam_rot = {0, 0};
    }
    y -= cam_rot.y;
    pos_cam += cam_rot.x;
}

// Index 0 is the faint colour and 1 the stronger one in the default palette. Called only at speed
// 1 or below, so the buttons keep their last colours during faster movement.
void PlayerCamera::colour_buttons(float target_yaw) {
    if (h == 0 && v == 0) {
        set_color(button_run, 0);
        bool aligned = std::floor(repeat(pos_cam, 180)) == std::floor(repeat(target_yaw, 180));
        set_color(button_allignCamera, aligned ? 0 : 1);
    } else {
        set_color(button_run, 1);
        set_color(button_allignCamera, 0);
    }
}

// A missing image or a palette too short for the index leaves the colour as it was.
void PlayerCamera::set_color(const Ref<Image>& img, size_t index) {
    Image* i = img.get();
    if (i && index < colors_button.size()) i->color = colors_button[index];
}

}  // namespace qn
